// The title's tasks: the menu with its press-start prompt and the demo keys, the turning globe with the orbiting
// camera, and the fades to and from black.
#pragma once

#include "client/engine/app/task.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/transform.h"

#include <cstdint>

class TitleScene;
class FadeOutTask;

constexpr uint32_t kTitleMenuKey = 1;
constexpr uint32_t kTitleSpinKey = 2;
constexpr uint32_t kTitleFadeKey = 10000;
constexpr int kTitleMenuEntries = 5;

class TitleMenuTask : public Task {
public:
    using StateUpdate = int (TitleMenuTask::*)();
    using StateDraw = void (TitleMenuTask::*)();

    // The demo keys and the idle demo first, then the state's own update.
    int Update() override { return StartDemo(); }
    void Draw2D() override { (this->*stateDraw)(); }

    int StartDemo();
    int PressStartUpdate();
    void PressStartDraw();
    int MenuUpdate();
    void MenuDraw();
    int OnModeDecided();

    int32_t promptCounter = 0;
    StateUpdate stateUpdate = &TitleMenuTask::PressStartUpdate;
    StateDraw stateDraw = &TitleMenuTask::PressStartDraw;
    FadeOutTask* fadeOut = nullptr;
    int32_t menuIndex = 0;
    TitleScene* scene = nullptr;
};

class TitleSpinTask : public Task {
public:
    int Update() override;
    void Draw3D() override;

    float orbitAngle = 45.0f; // degrees
    float cloudAngle = 0.0f;
    TitleScene* scene = nullptr;
};

// The window covered by one colour at the alpha.
class FadeTask : public Task {
public:
    void Draw2D() override;

    Texture dot;
    Transform transform;
    int32_t alpha = 0;
    uint8_t step = 1;
    uint8_t red = 0, green = 0, blue = 0;
};

// From opaque to clear, then the task ends.
class FadeInTask : public FadeTask {
public:
    FadeInTask() { alpha = 255; }
    int Update() override;
};

// From clear to opaque, where it stays.
class FadeOutTask : public FadeTask {
public:
    int Update() override;
};

// Fades of key 10000 in the scene's list, "Texture/dot.png" loaded, with the step given, in black.
FadeInTask* CreateTitleFadeIn(TitleScene& scene, uint8_t step);
FadeOutTask* CreateTitleFadeOut(TitleScene& scene, uint8_t step);
