// The run switches read from the environment: the fixed seed's numbers and what is refused, and the flags.
#include "platform/os/run_options.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(RunOptions, FixedSeedTakesDecimalOrHexUpToThirtyTwoBitsAndRefusesTheRest) {
    struct Case {
        const char* value;
        bool taken;
        uint32_t seed;
    };
    // The limits are taken from both sides: 4294967295 is the largest 32-bit number, and one more
    // is refused instead of wrapping to 0. "0012" gives 12, so a leading zero does not mean octal,
    // where it would be 10.
    const Case cases[] = {
        {"1234", true, 1234},
        {"0012", true, 12},
        {"0x1F", true, 31},
        {"4294967295", true, 0xFFFFFFFFu},
        {"0xFFFFFFFF", true, 0xFFFFFFFFu},
        {"4294967296", false, 0},
        {"0x100000000", false, 0},
        {"", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"-1", false, 0},
        {" 7", false, 0},
    };
    for (const Case& c : cases) {
        testsupport::ScopedEnv env("ROBOT_SEED", c.value);
        // No case expects 77, so a seed that was reported as taken but never written fails the
        // comparison below.
        uint32_t seed = 77;
        EXPECT_EQ(plat::os::FixedSeed(&seed), c.taken) << '"' << c.value << '"';
        if (c.taken) {
            EXPECT_EQ(seed, c.seed) << c.value;
        }
    }
    testsupport::ScopedEnv unset("ROBOT_SEED", nullptr);
    uint32_t seed = 0;
    EXPECT_FALSE(plat::os::FixedSeed(&seed));
}

TEST(RunOptions, FlagsAreOnForAnyValueButEmptyAndZero) {
    // The first pair fixes the element type, which lets the others be bare braces. "yes" shows
    // that the value need not be a number.
    for (auto [value, on] : {std::pair{"1", true}, {"yes", true}, {"0", false}, {"", false}}) {
        testsupport::ScopedEnv fast("ROBOT_FAST_CLOCK", value);
        testsupport::ScopedEnv draw("ROBOT_NO_DRAW", value);
        EXPECT_EQ(plat::os::FastClockRequested(), on) << value;
        EXPECT_EQ(plat::os::DrawingSkipped(), on) << value;
    }
}

} // namespace
