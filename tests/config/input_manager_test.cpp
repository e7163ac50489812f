// Game controllers through InputManager, with SDL's virtual joysticks standing in for real ones.
#include "client/engine/input/input_manager.h"

#include "platform/input/virtual_joystick.h"
#include "platform/os/message_box.h"
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::input::JoystickState;
using plat::input::VirtualJoystick;

// The hat bits can be combined for diagonals: down and left together are 0x04 | 0x08 = 0x0C.
constexpr uint8_t kSdlHatUp = 0x01, kSdlHatRight = 0x02, kSdlHatDown = 0x04, kSdlHatLeft = 0x08;

// Pads must be attached before Init to be counted by it. Tests therefore call AddPad first and
// Init themselves; SetUp leaves manager untouched.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Real controllers on the test machine would shift the virtual ones' slots.
        InputManager check{};
        ASSERT_EQ(check.Init(nullptr), 1);
        const int real = check.controllerCount;
        // The count is saved before the release because Release sets controllerCount back to 0.
        check.Release();
        if (real > 0)
            GTEST_SKIP() << "a controller is attached to this machine";
    }
    // The manager lets go of its controllers before the virtual devices are destroyed. This also
    // runs after a skip and in tests that never call Init, so Release has to cope with a manager
    // that was not started.
    void TearDown() override {
        manager.Release();
        pads.clear();
    }
    // The returned pointer stays good while more pads are added: the vector may move its
    // unique_ptrs, but not the objects they own. EXPECT is used because ASSERT cannot return from
    // a function that has a result.
    VirtualJoystick* AddPad(int axes = 6, int buttons = 32, int hats = 1) {
        pads.push_back(VirtualJoystick::Attach(axes, buttons, hats));
        EXPECT_NE(pads.back(), nullptr);
        return pads.back().get();
    }
    // Filling the record with a known byte shows which fields a poll writes: a field that still
    // has the pattern was left alone.
    JoystickState Filled(uint8_t byte) const {
        JoystickState s;
        std::memset(&s, byte, sizeof s);
        return s;
    }

    InputManager manager{};
    std::vector<std::unique_ptr<VirtualJoystick>> pads;
};

// The count is global because the message box sink below is a lambda that captures nothing.
int g_boxes = 0;

TEST_F(InputManagerTest, NoControllerStartsQuietlyAndPollsNothing) {
    g_boxes = 0;
    plat::os::SetMessageBoxSink([](const char*, const char*) { ++g_boxes; });
    EXPECT_EQ(manager.Init(nullptr), 1);
    plat::os::SetMessageBoxSink(nullptr);
    EXPECT_EQ(g_boxes, 0);
    EXPECT_EQ(manager.controllerCount, 0);
    JoystickState state = Filled(0x5A);
    const JoystickState before = state;
    // Slots 0, 1 and 15 exist but are empty, while 16 and -1 lie outside the table of sixteen.
    // Both kinds return 0 and must leave the record as it was.
    for (int index : {0, 1, 15, 16, -1})
        EXPECT_EQ(manager.PollJoystick(&state, index), 0) << index;
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);
}

// This test uses no fixture, so it still runs on a machine where an attached controller makes the
// others skip.
TEST(InputManagerTexts, FailureTextIsTheCp932Original) {
    EXPECT_EQ(std::string(kInputCreateFailed), plat::os::Utf8ToCp932("DirectInput8オブジェクトの作成に失敗"));
}

TEST_F(InputManagerTest, ReadsAxesButtonsAndHatsOfAVirtualController) {
    VirtualJoystick* pad = AddPad(8, 130, 2);
    ASSERT_EQ(manager.Init(nullptr), 1);
    ASSERT_EQ(manager.controllerCount, 1);
    EXPECT_EQ(manager.present[0], 1);
    EXPECT_EQ(manager.present[1], 0);

    // The full range maps to -1000..1000. A raw 100 is about 3.05 and reads as 3, and -100 reads
    // as -3 rather than -4, so small values shrink toward zero on both sides. A raw 1 disappears
    // into 0.
    const int16_t raw[8] = {-32768, 32767, 0, -16384, 16384, 1, 100, -100};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(pad->SetAxis(i, raw[i]));
    // Buttons 128 and 129 are pressed on the device, but the last one expected in the record is
    // 127. They must be dropped without disturbing other fields.
    for (int b : {0, 5, 127, 128, 129})
        ASSERT_TRUE(pad->SetButton(b, true));
    ASSERT_TRUE(pad->SetHat(0, kSdlHatDown | kSdlHatLeft));

    JoystickState state = Filled(0x33);
    ASSERT_EQ(manager.PollJoystick(&state, 0), 1);
    EXPECT_EQ(state.x, -1000);
    EXPECT_EQ(state.y, 1000);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.rx, -500);
    EXPECT_EQ(state.ry, 500);
    EXPECT_EQ(state.rz, 0);
    EXPECT_EQ(state.slider[0], 3);
    EXPECT_EQ(state.slider[1], -3);
    // Hats are given in hundredths of a degree, clockwise from up: down-left is 225 degrees, so
    // 22500, and up-right further down is 45 degrees, so 4500. The device has two hats, so hat[2]
    // reads as centred for lack of a source.
    EXPECT_EQ(state.hat[0], 22500u);
    EXPECT_EQ(state.hat[1], plat::input::kHatCentred);
    EXPECT_EQ(state.hat[2], plat::input::kHatCentred);
    for (int b = 0; b < plat::input::kStateButtons; ++b) {
        const bool down = b == 0 || b == 5 || b == 127;
        EXPECT_EQ(state.buttons[b], down ? plat::input::kButtonDown : 0) << b;
    }
    // No axis feeds these fields, yet they must be cleared; left alone they would still hold the
    // 0x33 fill.
    EXPECT_EQ(state.vx, 0);
    EXPECT_EQ(state.fslider[1], 0);

    ASSERT_TRUE(pad->SetButton(5, false));
    ASSERT_TRUE(pad->SetHat(0, kSdlHatUp | kSdlHatRight));
    // The record is reused without clearing, so the released button must be written as 0 and not
    // merely skipped.
    ASSERT_EQ(manager.PollJoystick(&state, 0), 1);
    EXPECT_EQ(state.buttons[5], 0);
    EXPECT_EQ(state.hat[0], 4500u);
}

TEST_F(InputManagerTest, MissingAxesReadZero) {
    // Two axes, four buttons and no hat: whatever the pad lacks must read as at rest, zero for
    // axes and buttons and centred for hats, instead of keeping the 0x7F fill.
    VirtualJoystick* pad = AddPad(2, 4, 0);
    ASSERT_EQ(manager.Init(nullptr), 1);
    ASSERT_TRUE(pad->SetAxis(1, 32767));
    JoystickState state = Filled(0x7F);
    ASSERT_EQ(manager.PollJoystick(&state, 0), 1);
    EXPECT_EQ(state.y, 1000);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.slider[1], 0);
    EXPECT_EQ(state.hat[0], plat::input::kHatCentred);
    EXPECT_EQ(state.buttons[4], 0);
}

TEST_F(InputManagerTest, AxisScaleIsMonotonicAndReachesBothEnds) {
    EXPECT_EQ(plat::input::ScaleAxis(-32768), -1000);
    EXPECT_EQ(plat::input::ScaleAxis(0), 0);
    EXPECT_EQ(plat::input::ScaleAxis(32767), 1000);
    int32_t previous = plat::input::ScaleAxis(-32768);
    // The loop variable is an int because an int16_t could never exceed 32767 and the loop would
    // not end. The two checks together mean the scale never falls and skips no value between -1000
    // and 1000.
    for (int raw = -32767; raw <= 32767; ++raw) {
        const int32_t v = plat::input::ScaleAxis(static_cast<int16_t>(raw));
        ASSERT_GE(v, previous) << raw;
        ASSERT_LE(v - previous, 1) << raw;
        previous = v;
    }
}

TEST_F(InputManagerTest, UnpluggedControllerKeepsTheRecordAndIsTakenBackWhenReplugged) {
    VirtualJoystick* pad = AddPad();
    ASSERT_EQ(manager.Init(nullptr), 1);
    pad->Detach();

    JoystickState state = Filled(0x11);
    const JoystickState before = state;
    // A lost controller still answers 1 and its slot stays in use, but the record is not touched.
    // The caller goes on seeing the last state it had, so a result of 1 does not prove fresh data.
    EXPECT_EQ(manager.PollJoystick(&state, 0), 1);
    EXPECT_EQ(std::memcmp(&state, &before, sizeof state), 0);

    // This is a new device, not the old one plugged in again. Slot 0 has to pick it up without
    // another Init.
    VirtualJoystick* again = AddPad();
    ASSERT_TRUE(again->SetAxis(0, 32767));
    ASSERT_TRUE(again->SetButton(3, true));
    EXPECT_EQ(manager.PollJoystick(&state, 0), 1); // taken back; this read still reports the loss
    EXPECT_EQ(manager.PollJoystick(&state, 0), 1);
    EXPECT_EQ(state.x, 1000);
    EXPECT_EQ(state.buttons[3], plat::input::kButtonDown);
}

TEST_F(InputManagerTest, OnlyTheFirstSixteenControllersAreUsed) {
    for (int i = 0; i < 17; ++i)
        AddPad(2, 2, 0);
    ASSERT_EQ(manager.Init(nullptr), 1);
    EXPECT_EQ(manager.controllerCount, kMaxControllers);
    for (int i = 0; i < kMaxControllers; ++i)
        EXPECT_EQ(manager.present[i], 1) << i;
    // Each slot reads its own device: the seventeenth pad's buttons reach no slot.
    ASSERT_TRUE(pads[15]->SetButton(1, true));
    // The seventeenth pad uses button 0 and the sixteenth button 1, so a slot reading the wrong
    // device would show the wrong button.
    ASSERT_TRUE(pads[16]->SetButton(0, true));
    JoystickState state{};
    for (int i = 0; i < kMaxControllers; ++i) {
        ASSERT_EQ(manager.PollJoystick(&state, i), 1);
        EXPECT_EQ(state.buttons[0], 0) << i;
        EXPECT_EQ(state.buttons[1], i == 15 ? plat::input::kButtonDown : 0) << i;
    }
}

TEST_F(InputManagerTest, ReleaseLeavesNoControllerPresent) {
    AddPad();
    ASSERT_EQ(manager.Init(nullptr), 1);
    manager.Release();
    EXPECT_EQ(manager.controllerCount, 0);
    EXPECT_FALSE(manager.joystickSystem);
    JoystickState state{};
    // After the release slot 0 answers 0 like an empty slot, unlike an unplugged controller, which
    // still answers 1.
    EXPECT_EQ(manager.PollJoystick(&state, 0), 0);
    manager.Release(); // a second release finds nothing to release
}

} // namespace
