// The room scene's tasks: keep-alive, the waiting room, readiness and the start, the switch into the battle, the
// lost server, the spinning backdrop and the panel.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class SelfEndingTask;

constexpr uint32_t kRoomTaskKey = 1;
constexpr int32_t kPingPeriodFrames = 180;
constexpr int32_t kPingPhase = 90;
constexpr int32_t kStartPictureFrames = 60;
constexpr uint32_t kLeaveWhileReadyWaitMs = 1000;
constexpr uint32_t kDisconnectWaitMs = 500;
constexpr float kBackdropDegreesPerFrame = 0.05f;
constexpr float kBackdropScale = 350.0f;

// Quit requests, players leaving a battle, ping and frame-rate reports.
class RoomKeepAliveTask : public Task {
public:
    int Update() override;
};

// The waiting room: a lost server, mouse clicks, the enable rules, Esc, and F1 to get ready.
class RoomUiTask : public Task {
public:
    int Update() override;

private:
    void HandleMouse();
    // F1: ready with the own files uploaded; 1 when this task ends.
    int GetReady();
};

// Ready: F1 again cancels once the room confirmed; the battle's start shows its picture, 60 frames later the battle.
class RoomStartWaitTask : public Task {
public:
    int Update() override;

    int32_t started = 0;
    int32_t count = 0;
};

// The room's settings into the battle's, then the battle scene.
class RoomEnterBattleTask : public Task {
public:
    int Update() override;
};

// The server is gone: Enter goes back to the title.
class RoomDisconnectTask : public Task {
public:
    int Update() override;

    SelfEndingTask* box = nullptr;
};

class BackdropSpinTask : public Task {
public:
    int Update() override;
};

class BackdropDrawTask : public Task {
public:
    void Draw3D() override;
};

// The players, the settings, the chat and every button.
class RoomPanelDrawTask : public Task {
public:
    void Draw2D() override;
};

// True while some slot is announced and in a battle (a battle is running).
bool RoomBattleRunning();
// Both connections down; then the scene switches to the next one; -1.
int LeaveRoomTo(class Scene* (*next)());
