// The tasks that move a battle on each frame: the start banner and the opening fade, the battle keys, the world
// update with its deferred removals and sinking wrecks, the collision pass, the camera, the sound listener and the
// two battle timers.
#pragma once

#include "client/engine/app/task.h"
#include "client/world/battle_scene.h"

#include <cstdint>

class CenteredPictureTask;
class ScreenFadeTask;

// Keys of the battle's frame tasks and of the pictures they show.
constexpr uint32_t kBattleIntroKey = 1;
constexpr uint32_t kBattleKeysKey = 10;
constexpr uint32_t kBattleUpdateKey = 20;
constexpr uint32_t kCollisionPassKey = 30;
constexpr uint32_t kCameraUpdateKey = 40;
constexpr uint32_t kListenerUpdateKey = 50;
constexpr uint32_t kStartPictureKey = 199;
constexpr uint32_t kFadePictureKey = 200;
constexpr uint32_t kBattleTimerKey = 1;

// Frames a pilot line keeps the digit keys quiet.
constexpr int32_t kPilotLineCooldown = 60;

// Base of the tasks that act on their battle.
class BattleTask : public Task {
public:
    BattleScene* scene = nullptr;
};

// "BATTLE START" fades in, holds for 120 frames and fades out; then the task ends.
class BattleStartBanner : public BattleTask {
public:
    void Init();
    int Update() override;

    uint8_t phase = 0; // 0 fading in, 1 holding, 2 fading out
    int32_t frameCounter = 0;
    CenteredPictureTask* picture = nullptr;
};

// Black lifts over 128 frames; at its end every combatant may act.
class BattleFadeIn : public BattleTask {
public:
    void Init();
    int Update() override;

    int32_t alpha = 0;
    ScreenFadeTask* fade = nullptr;
};

// Bloom (F4), shadows (F5), leaving a demo, pilot lines on the digit keys.
class BattleKeys : public BattleTask {
public:
    int Update() override;
};

// Esc, the four world lists with their removals, the sky, the sinking wrecks and the texture scrolls.
class BattleUpdate : public BattleTask {
public:
    int Update() override;
};

// Collisions, then every combatant's place on the screen.
class CollisionPass : public BattleTask {
public:
    int Update() override;
};

// The viewed unit's camera (also while paused).
class CameraUpdate : public BattleTask {
public:
    int Update() override;
};

// The 3D sound listener follows the camera (also while paused).
class ListenerUpdate : public BattleTask {
public:
    int Update() override;
};

class TimerCountUpTask : public BattleTask {
public:
    int Update() override;
};

// Stops at 0.
class TimerCountDownTask : public BattleTask {
public:
    int Update() override;
};

// A frame task of the scene's list, after the tasks of an equal key, bound to the scene.
template <class T> T* CreateBattleTask(BattleScene& scene, uint32_t key) {
    T* task = scene.tasks.CreateOf<T>(key);
    task->scene = &scene;
    return task;
}

// One frame of the sinking wrecks: each shakes, sinks and smokes every fifth frame, and goes at the end.
void SinkWrecks(BattleScene& scene);
