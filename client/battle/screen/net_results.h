// The online results: the individual results list (slot, name, kills, score, best first) and the score ranking
// picture of the time rule, which also gives every slot its result place.
#pragma once

#include "client/engine/app/task.h"
#include "client/engine/assets/texture.h"

#include <cstdint>

class BattleScene;

constexpr int kResultRows = 10;
constexpr uint32_t kIndividualResultsKey = 10000;
constexpr uint32_t kNetResultKey = 5001;

struct ResultRow {
    int16_t slot = 0;
    char name[256] = {};
    int32_t kills = 0;
    int32_t score = 0;
    int32_t inUse = 0;
    uint32_t colour = 0;
};

class IndividualResultsTask : public Task {
public:
    void Draw2D() override;
    // The rows from slots 0-9 of the unit table, highest score first (equal scores keep their slot order).
    void Fill(BattleScene& scene);
    // Writes the rows' places to the digest file of a test run, as NoteResultPlaces does.
    void NotePlaces() const;

    int32_t visible = 0;
    ResultRow rows[kResultRows];
};

class NetResultTask : public Task {
public:
    // Loads its picture.
    NetResultTask();
    int Update() override { return removeFlag ? kTaskRemove : kTaskKeep; }
    void Draw2D() override;

    int32_t removeFlag = 0;
    Texture picture;
};

// Fills places[i] for units of descending scores: position + 1, or the previous unit's place on an equal score.
void AssignResultPlaces(const int32_t* scores, int count, int32_t* places);
// The units of the table best first (equal scores keep their slot order) with their places; returns their count.
int RankUnits(const BattleScene& scene, int* slots, int32_t* places);
// Writes the ranking ("results slot:place ...") to the digest file of a test run, where one is kept.
void NoteResultPlaces(const BattleScene& scene);
