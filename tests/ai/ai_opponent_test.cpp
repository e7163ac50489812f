// The opponent table: its levels and the two fixed names, the rows an index outside it gives, and the pick drawn
// from the battle generator.
#include "client/engine/app/random.h"
#include "client/robots/pilot/ai_opponent.h"
#include "platform/os/text.h"
#include "support/random_draws.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Pins the table row by row. The level list has 22 entries in row order, so an inserted or moved
// row shows up as a wrong level at its index.
TEST(AIOpponentTable, RowsHoldTheirLevelsAndNames) {
    const int32_t levels[kAIOpponentRows] = {10, 10, 10, 10, 10, 9, 9, 8, 8, 8, 7, 7, 6, 5, 5, 4, 3, 1, 1, 10, 1, 2};
    for (int32_t i = 0; i < kAIOpponentRows; ++i) {
        AIOpponent row;
        ASSERT_EQ(GetAIOpponent(&row, i), &row);
        EXPECT_EQ(row.level, levels[i]) << i;
        const std::string name = plat::os::Cp932ToUtf8(row.name);
        // rfind with start position 0 can only match at the very beginning, so this is a prefix
        // test.
        EXPECT_EQ(name.rfind("(AI)", 0), 0u) << i << " " << name;
        EXPECT_GT(name.size(), 4u) << i;
        EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << i << " " << name; // no broken character
    }
    AIOpponent row;
    EXPECT_EQ(plat::os::Cp932ToUtf8(GetAIOpponent(&row, 20)->name), "(AI)一般兵");
    EXPECT_EQ(plat::os::Cp932ToUtf8(GetAIOpponent(&row, 21)->name), "(AI)上等兵");
}

TEST(AIOpponentTable, IndexOutsideTheTableGivesRowZero) {
    AIOpponent first;
    GetAIOpponent(&first, 0);
    for (int32_t i : {22, -1, 1000, INT32_MIN}) {
        AIOpponent row;
        // The fill has no terminator and matches no row, so a call that left the name untouched
        // could not pass the comparison.
        std::memset(row.name, 'x', sizeof row.name);
        GetAIOpponent(&row, i);
        EXPECT_STREQ(row.name, first.name) << i;
        EXPECT_EQ(row.level, 10) << i;
    }
    // Row 21 must differ from row 0; otherwise a fallback that began one index too early would go
    // unnoticed.
    AIOpponent last;
    GetAIOpponent(&last, 21);
    EXPECT_STRNE(last.name, first.name);
}

TEST(AIOpponentTable, PickTakesOneBattleDrawModulo22) {
    for (uint32_t seed : {1u, 2u, 12345u}) {
        RandomSeed(seed);
        // Reads the draw ahead; the same seed is then set again so that the pick meets this very
        // number. A draw of 45, for example, must pick row 1.
        const uint32_t draw = RandomNext();
        RandomSeed(seed);
        testsupport::RandomDrawCounter draws;
        AIOpponent picked, expected;
        PickAIOpponent(&picked);
        EXPECT_EQ(draws.Draws(), 1u);
        GetAIOpponent(&expected, int32_t(draw % 22));
        EXPECT_STREQ(picked.name, expected.name) << seed;
        EXPECT_EQ(picked.level, expected.level) << seed;
    }
}

} // namespace
