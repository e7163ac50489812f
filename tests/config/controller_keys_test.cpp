// Controller 0 pressing keys in the frame's key state, with a virtual controller.
#include "client/engine/input/controller_keys.h"

#include "client/engine/input/input_manager.h"
#include "platform/input/virtual_joystick.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

using Keys = std::array<uint8_t, 256>;

constexpr uint8_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
// Indexed by action, in the same order as joyButtons. 13 is Enter and 27 is Esc.
constexpr uint8_t kDefaultActionKeys[10] = {'Z', 'X', 'C', 'V', 'S', 'A', 'D', 'F', 13, 27};

// The raw SDL value the controller record reports as scaled (the scale itself is tested with the controllers).
int16_t RawFor(int32_t scaled) {
    // Tries every raw value from the lowest up and returns the first match. The counter is an int
    // because an int16_t could never go past 32767 to end the loop.
    for (int raw = -32768; raw <= 32767; ++raw) {
        if (plat::input::ScaleAxis(static_cast<int16_t>(raw)) == scaled)
            return static_cast<int16_t>(raw);
    }
    ADD_FAILURE() << "no raw value gives " << scaled;
    return 0;
}

class ControllerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts the real controllers before the virtual one is attached. With a real one present,
        // controller 0 might not be the pad, so the test is skipped.
        InputManager probe{};
        ASSERT_EQ(probe.Init(nullptr), 1);
        const int real = probe.controllerCount;
        probe.Release();
        if (real > 0)
            GTEST_SKIP() << "a controller is attached to this machine";
        // 130 buttons, so that 128 and 129 exist beyond index 127. The pad must be attached before
        // input.Init for it to be counted.
        pad = plat::input::VirtualJoystick::Attach(2, 130, 0);
        ASSERT_NE(pad, nullptr);
        ASSERT_EQ(input.Init(nullptr), 1);
        ASSERT_EQ(input.controllerCount, 1);
    }
    void TearDown() override {
        input.Release();
        pad.reset();
    }
    // Works on a copy of held and returns the state afterwards, so a test can compare the two.
    Keys Frame(const Keys& held) {
        Keys keys = held;
        AddControllerKeys(input, keys.data(), joyButtons, kDefaultActionKeys);
        return keys;
    }
    static Keys Pressed(std::initializer_list<uint8_t> codes) {
        Keys keys{};
        for (uint8_t c : codes)
            keys[c] = kKeyDownBit;
        return keys;
    }

    InputManager input{};
    std::unique_ptr<plat::input::VirtualJoystick> pad;
    // 255 means no button. Each test maps only the actions it needs.
    uint8_t joyButtons[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

TEST_F(ControllerKeysTest, StickPressesArrowsOnlyBeyondThreshold) {
    // The threshold itself doesn't press: 300 gives nothing and 301 gives the key. Negative values
    // are left and up.
    const struct {
        int32_t scaled;
        uint8_t xKey, yKey; // 0: nothing pressed
    } cases[] = {
        {-1000, kLeft, kUp}, {-301, kLeft, kUp}, {-300, 0, 0},         {-299, 0, 0},          {0, 0, 0},
        {299, 0, 0},         {300, 0, 0},        {301, kRight, kDown}, {1000, kRight, kDown},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pad->SetAxis(0, RawFor(c.scaled)));
        // The other axis is centred each time, because the comparison covers all 256 keys and a
        // second arrow would fail it.
        ASSERT_TRUE(pad->SetAxis(1, 0));
        EXPECT_EQ(Frame({}), c.xKey ? Pressed({c.xKey}) : Keys{}) << "x " << c.scaled;
        ASSERT_TRUE(pad->SetAxis(0, 0));
        ASSERT_TRUE(pad->SetAxis(1, RawFor(c.scaled)));
        EXPECT_EQ(Frame({}), c.yKey ? Pressed({c.yKey}) : Keys{}) << "y " << c.scaled;
    }
}

TEST_F(ControllerKeysTest, MappedButtonsPressTheActionsDefaultKeys) {
    joyButtons[0] = 0;   // jump: 'Z'
    joyButtons[1] = 1;   // shot: not held
    joyButtons[2] = 255; // saber: no button
    joyButtons[3] = 128; // guard: beyond the record's buttons
    joyButtons[8] = 127; // start: Enter
    joyButtons[9] = 0;   // cancel shares button 0: Esc
    // Button 1 stays up and 128 is down, so neither 'X' nor 'V' may appear. Button 0 presses both
    // 'Z' and Esc.
    for (int b : {0, 127, 128, 129})
        ASSERT_TRUE(pad->SetButton(b, true));
    EXPECT_EQ(Frame({}), Pressed({'Z', 13, 27}));

    ASSERT_TRUE(pad->SetButton(127, false));
    EXPECT_EQ(Frame({}), Pressed({'Z', 27}));
}

TEST_F(ControllerKeysTest, ControllerOnlySetsBits) {
    joyButtons[0] = 0;
    ASSERT_TRUE(pad->SetAxis(0, RawFor(1000)));
    Keys held;
    // 37 is odd, so i * 37 modulo 256 takes each byte value once, giving the keys many different
    // bit patterns that must survive.
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = static_cast<uint8_t>(i * 37);
    held[kLeft] = kKeyDownBit; // the keyboard holds left while the stick pushes right
    Keys expected = held;
    expected[kRight] |= kKeyDownBit;
    expected['Z'] |= kKeyDownBit;
    ASSERT_TRUE(pad->SetButton(0, true));
    EXPECT_EQ(Frame(held), expected);

    // With the stick centred and the button up, the state must come back unchanged, including keys
    // that are already down.
    ASSERT_TRUE(pad->SetAxis(0, 0));
    ASSERT_TRUE(pad->SetButton(0, false));
    EXPECT_EQ(Frame(held), held);
}

TEST_F(ControllerKeysTest, UnreadableOrAbsentControllerAddsNothing) {
    joyButtons[0] = 0;
    ASSERT_TRUE(pad->SetButton(0, true));
    ASSERT_TRUE(pad->SetAxis(0, RawFor(-1000)));
    // Shows that the pad does press keys, so the empty results below come from losing it.
    ASSERT_EQ(Frame({}), Pressed({'Z', kLeft}));

    pad->Detach();
    EXPECT_EQ(Frame({}), Keys{});
    // TearDown releases input a second time after this, so Release must accept being called twice.
    input.Release();
    EXPECT_EQ(Frame({}), Keys{});
}

} // namespace
