// App::UpdateKeyState: the window layer's key state (fed here by a replay file) plus controller 0.
#include "client/engine/app/app.h"
#include "client/engine/input/input_manager.h"

#include "platform/input/virtual_joystick.h"
#include "platform/window/event_pump.h"

#include "config/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Keys = std::array<uint8_t, 256>;

// The input manager here is the shared one from GetInputManager, not a member. Each test must
// therefore start and end with it released, and call Init itself once its pad, if it has one, is
// attached.
class KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTestDir("key_state");
        replayPath = dir / "replay.txt";
        input().Release();
        ASSERT_EQ(input().Init(nullptr), 1);
        const int real = input().controllerCount;
        input().Release();
        if (real > 0)
            GTEST_SKIP() << "a controller is attached to this machine";
    }
    void TearDown() override {
        input().Release();
        pad.reset();
        // The variable is removed before the pump is reset, so the fresh pump has no replay to
        // pick up, and only then is the folder with the file deleted.
        unsetenv("ROBOT_REPLAY");
        plat::window::ResetEventPump();
        fs::remove_all(dir);
    }
    static InputManager& input() { return GetInputManager(); }

    // Presses keys through the replay, as a headless run does, and lets the pump take them.
    void HoldKeys(const char* replay) {
        std::ofstream(replayPath) << replay;
        // The order matters: the file is complete, the variable names it, and the reset makes the
        // pump start over with it. The single PeekMessage call must deliver all the replay lines,
        // because Frame does not pump.
        setenv("ROBOT_REPLAY", replayPath.c_str(), 1);
        plat::window::ResetEventPump();
        plat::window::PeekMessage();
    }
    Keys Frame() {
        Keys keys;
        // 0xEE has the bit 0x80 set, so an entry that UpdateKeyState failed to write would count
        // as a held key and fail the checks.
        keys.fill(0xEE);
        app.UpdateKeyState(keys.data());
        return keys;
    }

    fs::path dir;
    fs::path replayPath;
    App app;
    std::unique_ptr<plat::input::VirtualJoystick> pad;
};

TEST_F(KeyStateTest, KeyboardAloneWithoutController) {
    ASSERT_EQ(input().Init(nullptr), 1);
    HoldKeys("0 down Z\n0 down Left\n");
    const Keys keys = Frame();
    for (int k = 0; k < 256; ++k) {
        const bool down = k == 'Z' || k == 37;
        // Only the bit 0x80 means held. The lower bits are left open, so the comparison masks them
        // out.
        EXPECT_EQ(keys[k] & 0x80, down ? 0x80 : 0) << k;
    }
}

TEST_F(KeyStateTest, ControllerAddsToTheKeyboardKeys) {
    pad = plat::input::VirtualJoystick::Attach(2, 16, 0);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(input().Init(nullptr), 1);
    // 255 means that no button is assigned, the value ReadConfig stores for a missing JOY key.
    // With the other entries out of the way, button 4 can only act through entry 8, which produces
    // key 13.
    std::fill(std::begin(app.joyButtons), std::end(app.joyButtons), uint8_t{255});
    app.joyButtons[8] = 4; // start on button 4
    ASSERT_TRUE(pad->SetButton(4, true));
    // The stick goes fully right, key 39, while the keyboard holds left, key 37. Both must be
    // reported: the controller only adds keys and does not cancel the opposite direction.
    ASSERT_TRUE(pad->SetAxis(0, 32767));
    HoldKeys("0 down X\n0 down Left\n");

    const Keys keys = Frame();
    for (int k = 0; k < 256; ++k) {
        const bool down = k == 'X' || k == 37 || k == 39 || k == 13;
        EXPECT_EQ(keys[k] & 0x80, down ? 0x80 : 0) << k;
    }

    ASSERT_TRUE(pad->SetButton(4, false));
    ASSERT_TRUE(pad->SetAxis(0, 0));
    // With the button up again key 13 must be clear, so a controller key does not stick from the
    // previous call.
    EXPECT_EQ(Frame()[13] & 0x80, 0);
}

} // namespace
