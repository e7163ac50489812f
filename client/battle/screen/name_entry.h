// The Survival end: the score and kill count, the name entry of a ranked score, the ranking table of the ten best
// and the save of "data/score.dat" before the fade to the title.
#pragma once

#include "client/engine/app/task.h"
#include "client/engine/assets/texture.h"

#include <cstdint>
#include <memory>
#include <vector>

class BattleScene;
struct ScoreEntry;

constexpr uint32_t kNameEntryKey = 1;
constexpr uint32_t kNameEntryDisplayKey = 10000;
constexpr uint32_t kSaveScoreKey = 1;
constexpr uint32_t kRankingTableKey = 10000;
constexpr int32_t kNameEntryCursors = 3;

class NameEntryDisplayTask : public Task {
public:
    NameEntryDisplayTask();
    void Draw2D() override;

    int32_t rank = 0;
    int32_t cursor = 0;
    int32_t kills = 0;
    int32_t score = 0;
    Texture result;
    Texture cursorPicture;
    Texture font;
};

class NameEntryInputTask : public Task {
public:
    // Enters the score in App::scoreTable with the name "AAA" and shows it.
    void Init(BattleScene* battle, int32_t robot, int32_t score, int32_t kills);
    int Update() override;

    BattleScene* scene = nullptr;
    NameEntryDisplayTask* display = nullptr;
    int32_t rank = 0;
    int32_t cursor = 0;
};

class RankingTableTask : public Task {
public:
    // Loads the table's picture and the face of every robot folder.
    RankingTableTask();
    void Draw2D() override;

    Texture ranking;
    std::vector<std::unique_ptr<Texture>> faces;
};

class SaveScoreTask : public Task {
public:
    int Update() override;

    BattleScene* scene = nullptr;
    RankingTableTask* ranking = nullptr;
    int32_t leaving = 0;
};

// Three name symbols as 64 x 64 cells of the name font, from layout point (x, y) to the right.
void DrawScoreName(BattleScene& scene, Texture& font, const ScoreEntry& entry, float x, float y);

// The name entry as the Survival end starts it.
NameEntryInputTask* StartNameEntry(BattleScene& scene, int32_t robot, int32_t score, int32_t kills);
// The ranking table with the task that saves the table and leaves for the title.
SaveScoreTask* StartSaveScore(BattleScene& scene);
