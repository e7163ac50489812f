// The online scoreboard (key 201): Tab shows and hides it; a row per unit of slots 0-9 with name, robot type,
// frame rate, ping and how long the lockstep has waited for it, lives and HP.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class BattleScene;

constexpr uint32_t kScoreboardKey = 201;
constexpr int kScoreboardRows = 10;
// Wait counts (frames) from which a row shows how long the lockstep has waited for its player.
constexpr int32_t kScoreboardWaitShown = 10;

class ScoreboardTask : public Task {
public:
    int Update() override;
    void Draw2D() override;

    int32_t visible = 0;
    char text[320] = {};

private:
    void DrawRow(BattleScene& scene, int slot);
};

// Made in the battle's task list and kept as BattleScene::scoreboard.
ScoreboardTask* CreateScoreboard(BattleScene& scene);
