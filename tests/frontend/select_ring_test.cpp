// The ring rule of the selection scene: a tenth of the remaining way, the shorter way round, wrapping at both ends.
#include "client/frontend/select/select_ring.h"

#include <gtest/gtest.h>

namespace {

struct RingCase {
    float position;
    int32_t index;
    int32_t positions;
    float expected;
};

TEST(SelectRing, MovesATenthOfTheShorterWayAndWraps) {
    const RingCase cases[] = {
        {0, 13, 50, 1.3f},                          // forward
        {13, 0, 50, 11.7f},                         // back
        {0, 24, 50, 2.4f},                          // just under half the ring: still forward
        {0, 25, 50, 47.5f},                         // half the ring: the other way, wrapping below 0
        {25, 0, 50, 27.5f},                         // half the ring from above: the other way, forward
        {0.5f, 49, 50, 0.35f},                      // the short way across the seam
        {0.05f, 49, 50, 49.945f},                   // ... and over it
        {49.5f, 0, 50, 49.55f},                     // toward 0 from the top end
        {0, 49, 100, 4.9f},                         // the pilot ring's half is 50
        {0, 50, 100, 95.0f},      {7, 7, 50, 7.0f}, // at rest
    };
    for (const RingCase& c : cases)
        EXPECT_NEAR(MoveRing(c.position, c.index, c.positions), c.expected, 1e-4f)
            << c.position << " -> " << c.index << " of " << c.positions;
}

TEST(SelectRing, ResultStaysOnTheRingAndReachesTheIndex) {
    float p = 13;
    for (int i = 0; i < 100; ++i) {
        p = MoveRing(p, 0, kRobotRingPositions);
        ASSERT_GE(p, 0.0f);
        ASSERT_LT(p, 50.0f);
    }
    EXPECT_LT(p, 0.01f);
    // Across the seam the position only creeps toward the ring's end, staying on it.
    p = 45;
    for (int i = 0; i < 400; ++i) {
        p = MoveRing(p, 0, kRobotRingPositions);
        ASSERT_GE(p, 0.0f);
        ASSERT_LT(p, 50.0f);
    }
    EXPECT_GT(p, 49.99f);
}

TEST(SelectRing, RestsWithinAHundredthRoundTheRing) {
    EXPECT_TRUE(RingRestsAt(3.0f, 3, 50));
    EXPECT_TRUE(RingRestsAt(3.0099f, 3, 50));
    EXPECT_FALSE(RingRestsAt(3.0101f, 3, 50));
    EXPECT_FALSE(RingRestsAt(2.9899f, 3, 50));
    // Where the seam leaves the position just short of the ring's end.
    EXPECT_TRUE(RingRestsAt(49.995f, 0, 50));
    EXPECT_FALSE(RingRestsAt(49.985f, 0, 50));
}

TEST(SelectRing, StepsWrapAtBothEnds) {
    EXPECT_EQ(StepIndex(0, -1, 14), 13);
    EXPECT_EQ(StepIndex(13, 1, 14), 0);
    EXPECT_EQ(StepIndex(12, 1, 14), 13);
    EXPECT_EQ(StepIndex(99, 1, 100), 0);
    EXPECT_EQ(StepIndex(0, -1, 100), 99);
    EXPECT_EQ(StepIndex(0, 1, 0), 0); // no list: nothing to step to
}

} // namespace
