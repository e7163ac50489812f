// The tasks of the selection scene: the fades, the input, the state screens and the preview with its glow.
#pragma once

#include "client/engine/app/game_mode.h"
#include "client/engine/app/task.h"
#include "client/world/battle_ui_tasks.h"

#include <cstdint>

class CharaSelectScene;

constexpr uint32_t kSelectTaskKey = 1;
constexpr uint32_t kSelectInputKey = 10;
constexpr uint32_t kSelectOverlayKey = 100000;
constexpr int32_t kSelectFadeStep = 6;

// Black over the whole window at the alpha; removes itself at -1.
class CharaSelectOverlayTask : public OverlayTask {
public:
    void Draw2D() override;
};

class CharaSelectFadeInTask : public Task {
public:
    int Update() override;

    int32_t alpha = 255;
    CharaSelectOverlayTask* overlay = nullptr;
};

// Camera, spin, F4 and the keys of the current state.
class CharaSelectInputTask : public Task {
public:
    int Update() override;

private:
    int UpdateRobotRing(CharaSelectScene& scene);
    void UpdatePilotRing(CharaSelectScene& scene);
    int UpdateStage(CharaSelectScene& scene);
};

class CharaSelectScreenTask : public Task {
public:
    void Draw2D() override;
};

// The turning preview, drawn with the robot's technique.
class CharaSelectModelTask : public Task {
public:
    void Draw3D() override;
};

// The glow: the window-sized target cleared, the preview's highlights drawn into it, blurred and added on top.
class CharaSelectGlowTargetTask : public Task {
public:
    void Draw3D() override;
};

class CharaSelectGlowModelTask : public Task {
public:
    void Draw3D() override;
};

class CharaSelectBloomTask : public Task {
public:
    void Draw3D() override;
};

// A fade to black over 43 updates, then the completion of its kind, which switches the scene.
class SelectFadeOutTask : public Task {
public:
    int Update() override;
    // Alpha 0 and a new overlay in the scene's list.
    void Init();

    int32_t alpha = 0;
    CharaSelectOverlayTask* overlay = nullptr;

protected:
    // Writes what the kind writes and switches the scene; always -1.
    virtual int Complete() = 0;
};

// Writes the battle's parameters for its game mode and starts the battle.
template <int32_t Mode> class SelectStartFadeTask : public SelectFadeOutTask {
protected:
    int Complete() override;
};

class SelectBackToTitleTask : public SelectFadeOutTask {
protected:
    int Complete() override;
};

// The App fields a start of the mode writes (robots, stage, colour set from the action keys held in keys, demo,
// chat, music list); the robot and the pilot are the scene's choice.
void WriteBattleStart(int32_t gameMode, int32_t robotIndex, const uint8_t* keys);
