// Random generators, key repeat and the frame counter, with the engine clock replaced by a fake.
#include "client/engine/app/fps.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/app/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

uint32_t fakeNow = 0;
uint32_t FakeClock() {
    return fakeNow;
}

// The generators' state is process-wide and other tests draw from it, so the initial values are checked in a
// fresh process (the thread-safe death-test style re-runs this test alone).
TEST(RandomTest, BothGeneratorsStartAtOneInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool first = RandomNext() == 48828126u && RandomNext() == 2249193895u;
            const bool aux = RandomNextAux() == 48828126u && RandomNextAux() == 2249193895u;
            SetMsClock(FakeClock);
            fakeNow = 5000;
            const bool fps = CountFps() == 1;
            std::exit(first && aux && fps ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(RandomTest, ReseedRestartsOnlyTheBattleGenerator) {
    RandomSeed(1);
    EXPECT_EQ(RandomNext(), 48828126u);
    EXPECT_EQ(RandomNext(), 2249193895u);
    EXPECT_EQ(RandomNext(), 577808172u);
    EXPECT_EQ(RandomNext(), 1668331773u);

    const uint32_t aux = RandomNextAux();
    RandomSeed(1);
    EXPECT_EQ(RandomNext(), 48828126u);
    EXPECT_EQ(RandomNextAux(), aux * 48828125u + 1u) << "the second generator is never reseeded";
    RandomSeed(0);
    EXPECT_EQ(RandomNext(), 1u);
    EXPECT_EQ(RandomNext(), 48828126u);
}

class FakeClockTest : public testing::Test {
protected:
    void SetUp() override { previous = SetMsClock(FakeClock); }
    void TearDown() override { SetMsClock(previous); }
    MsClockFn previous = nullptr;
};

class KeyPressedTest : public FakeClockTest {
protected:
    void SetUp() override {
        FakeClockTest::SetUp();
        // Re-arm the key: the table is shared with every other test.
        KeyPressed(keys, kKey, 0);
        keys[kKey] = 0x80;
    }

    // Holds the key from start to start + heldMs, calling every stepMs; returns the times of the presses.
    std::vector<uint32_t> Hold(uint32_t start, uint32_t heldMs, uint32_t stepMs, uint32_t interval) {
        std::vector<uint32_t> presses;
        for (uint32_t t = 0; t <= heldMs; t += stepMs) {
            fakeNow = start + t;
            if (KeyPressed(keys, kKey, interval))
                presses.push_back(t);
        }
        return presses;
    }

    static constexpr uint8_t kKey = 0x26;
    uint8_t keys[kKeyRepeatKeys] = {};
};

TEST_F(KeyPressedTest, HeldKeyRepeatsEveryInterval) {
    EXPECT_EQ(Hold(10000, 250, 1, 100), (std::vector<uint32_t>{0, 100, 200}));
    keys[kKey] = 0;
    KeyPressed(keys, kKey, 100);
    keys[kKey] = 0x80;
    // At one call per 16 ms frame each repeat comes on the first frame at or after its time.
    EXPECT_EQ(Hold(20000, 250, 16, 100), (std::vector<uint32_t>{0, 112, 224}));
}

TEST_F(KeyPressedTest, LongIntervalFiresOncePerPress) {
    EXPECT_EQ(Hold(30000, 5000, 16, 999999), (std::vector<uint32_t>{0}));
    keys[kKey] = 0;
    EXPECT_EQ(KeyPressed(keys, kKey, 999999), 0);
    keys[kKey] = 0x80;
    EXPECT_EQ(Hold(35016, 5000, 16, 999999), (std::vector<uint32_t>{0})) << "a new press reports at once";
}

TEST_F(KeyPressedTest, OnlyBitSevenMeansDown) {
    keys[kKey] = 0x7F;
    fakeNow = 40000;
    EXPECT_EQ(KeyPressed(keys, kKey, 100), 0);
}

TEST_F(KeyPressedTest, TwoCallersShareOnePressPerFrame) {
    fakeNow = 50000;
    EXPECT_EQ(KeyPressed(keys, kKey, 999999), 1);
    EXPECT_EQ(KeyPressed(keys, kKey, 999999), 0) << "the first caller took the press";
    const uint8_t other = kKey + 1;
    keys[other] = 0x80;
    KeyPressed(keys, other, 0);
    EXPECT_EQ(KeyPressed(keys, other, 999999), 1) << "each key has its own entry";
}

class CountFpsTest : public FakeClockTest {
protected:
    // Brings the counter to a known state: a window of one frame has just closed at start.
    void Sync(uint32_t start) {
        fakeNow = start - 1000;
        CountFps();
        fakeNow = start;
        ASSERT_EQ(CountFps(), 1u);
    }
};

TEST_F(CountFpsTest, ReturnsThePreviousWindowUntilASecondHasPassed) {
    Sync(100000);
    for (uint32_t frame = 1; frame < 60; ++frame) {
        fakeNow = 100000 + frame * 16;
        ASSERT_EQ(CountFps(), 1u) << "frame " << frame;
    }
    fakeNow = 100999;
    EXPECT_EQ(CountFps(), 1u) << "999 ms is still inside the window";
    fakeNow = 101000;
    EXPECT_EQ(CountFps(), 61u) << "the call that closes the window counts in it";
    fakeNow = 101500;
    EXPECT_EQ(CountFps(), 61u);
}

TEST_F(CountFpsTest, WindowSurvivesTheClockWrapping) {
    Sync(0xFFFFFF00u);
    for (uint32_t frame = 1; frame <= 30; ++frame) {
        fakeNow = 0xFFFFFF00u + frame * 30;
        ASSERT_EQ(CountFps(), 1u) << "frame " << frame;
    }
    fakeNow = 0xFFFFFF00u + 1000;
    EXPECT_EQ(CountFps(), 31u);
}

} // namespace
