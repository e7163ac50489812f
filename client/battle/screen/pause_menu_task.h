// The pause menu that Esc opens (key 1): go on, a free camera for screenshots, leave for the title and, online,
// leave for the room. Its dimming, cursor bar and labels are the battle's own 2D tasks.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class BattleScene;
class ColorRectTask;
class ScreenFadeTask;
class TextLabelTask;

constexpr uint32_t kPauseMenuKey = 1;
constexpr int kPauseMenuMaxItems = 4;
constexpr int kPauseMenuOfflineItems = 3;

enum PauseMenuItem : int32_t { kMenuGoOn = 0, kMenuCamera = 1, kMenuToTitle = 2, kMenuToRoom = 3 };

class PauseMenuTask : public Task {
public:
    using State = int (PauseMenuTask::*)();

    int Update() override { return state ? (this->*state)() : kTaskRemove; }
    void Init(BattleScene* battle);

    int Menu();
    int CameraMode();
    int WaitRoom();

    BattleScene* scene = nullptr;
    int32_t itemCount = 0;
    ScreenFadeTask* fade = nullptr;
    ColorRectTask* cursor = nullptr;
    TextLabelTask* items[kPauseMenuMaxItems] = {};
    TextLabelTask* description = nullptr;
    int32_t selected = 0;
    int32_t pulse = 0;
    State state = nullptr;

private:
    // Fade, labels and cursor shown as the menu shows them, or hidden for the free camera.
    void ShowMenu(bool shown);
    void Close();
};

// Made in the battle's task list and initialised.
PauseMenuTask* OpenPauseMenu(BattleScene& scene);
