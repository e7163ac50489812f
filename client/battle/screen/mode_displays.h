// The mode's displays (key 100): the viewed unit's remaining lives, the battle timer and the team scores.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

constexpr uint32_t kModeDisplayKey = 100;

class LivesIconsTask : public Task {
public:
    void Draw2D() override;
};

class TimerDisplayTask : public Task {
public:
    void Draw2D() override;
};

class TeamScoreTask : public Task {
public:
    void Draw2D() override;
};
