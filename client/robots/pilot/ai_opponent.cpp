// The built-in opponent table.
#include "client/robots/pilot/ai_opponent.h"

#include "client/engine/app/random.h"

#include <cstring>

namespace {

// Supplies computer opponents as a name and a level from a fixed table. GetAIOpponent copies one
// row into the caller's structure, and PickAIOpponent draws a random index and goes through it.
// The table itself is never changed or handed out.
struct OpponentRow {
    const char* name;
    int32_t level;
};

// Row order matters, as callers select by index and row 0 is the fallback. A hex escape takes in
// every hex digit that follows, so a second byte that looks like one is escaped too, as \x65 is in
// the third row.
const OpponentRow kOpponents[kAIOpponentRows] = {
    {"(AI)\x83G\x81[\x83X", 10},                 // (AI)エース
    {"(AI)\x91\xE0\x92\xB7", 10},                // (AI)隊長
    {"(AI)\x83x\x83\x65\x83\x89\x83\x93", 10},   // (AI)ベテラン
    {"(AI)\x8BS\x8B\xB3\x8A\xAF", 10},           // (AI)鬼教官
    {"(AI)\x8D\x95\x8BR\x8Em", 10},              // (AI)黒騎士
    {"(AI)\x91_\x8C\x82\x8E\xE8", 9},            // (AI)狙撃手
    {"(AI)\x90\xD8\x8D\x9E\x91\xE0\x92\xB7", 9}, // (AI)切込隊長
    {"(AI)\x91\x82\x92\xB7", 8},                 // (AI)曹長
    {"(AI)\x8CR\x91\x82", 8},                    // (AI)軍曹
    {"(AI)\x8C\xDE\x92\xB7", 8},                 // (AI)伍長
    {"(AI)\x8C\xC3\x8EQ\x95\xBA", 7},            // (AI)古参兵
    {"(AI)\x93\xCB\x8C\x82\x95\xBA", 7},         // (AI)突撃兵
    {"(AI)\x96\x43\x95\xBA", 6},                 // (AI)砲兵
    {"(AI)\x89q\x90\xB6\x95\xBA", 5},            // (AI)衛生兵
    {"(AI)\x92\xCA\x90M\x95\xBA", 5},            // (AI)通信兵
    {"(AI)\x95\xE2\x8B\x8B\x95\xBA", 4},         // (AI)補給兵
    {"(AI)\x8CP\x97\xFB\x90\xB6", 3},            // (AI)訓練生
    {"(AI)\x90V\x95\xBA", 1},                    // (AI)新兵
    {"(AI)\x8C\xA9\x8FK\x82\xA2", 1},            // (AI)見習い
    {"(AI)\x93\xE4\x82\xCC\x92j", 10},           // (AI)謎の男
    {"(AI)\x88\xEA\x94\xCA\x95\xBA", 1},         // (AI)一般兵
    {"(AI)\x8F\xE3\x93\x99\x95\xBA", 2},         // (AI)上等兵
};

} // namespace

AIOpponent* GetAIOpponent(AIOpponent* out, int32_t i) {
    if (!out)
        return nullptr;
    // An index of -1 or of kAIOpponentRows gives row 0, with level 10.
    const OpponentRow& row = kOpponents[i >= 0 && i < kAIOpponentRows ? i : 0];
    std::memset(out->name, 0, sizeof out->name);
    // Copying one byte less than the cleared buffer keeps the name terminated even when it is cut.
    std::strncpy(out->name, row.name, sizeof out->name - 1);
    out->level = row.level;
    return out;
}

AIOpponent* PickAIOpponent(AIOpponent* out) {
    const uint32_t draw = RandomNext();
    // The remainder is taken while the draw is still unsigned, so the index cannot turn negative.
    return GetAIOpponent(out, int32_t(draw % kAIOpponentRows));
}
