// SDL scancodes to Windows key codes.
#include "platform/window/key_map.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace plat::window;

// Scancodes are translated with and without NumLock and compared with fixed Windows key codes,
// with no window or event pump involved. The first two tests check chosen keys one by one, and the
// third sweeps the whole scancode range to prove that the key dialog's codes can be produced. The
// last covers the separate step that folds left and right modifier codes into the one used in
// messages.
TEST(KeyMapTest, MapsEveryKeyGroupToItsWindowsCode) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t vk;
    };
    // Both ends of a run are listed where SDL's order breaks: SDL puts 0 after 9, and F13 does not
    // follow F12 directly. Both Enter keys share code 13, while modifiers keep their sides.
    const Case cases[] = {
        {SDL_SCANCODE_A, 'A'},
        {SDL_SCANCODE_Z, 'Z'},
        {SDL_SCANCODE_1, '1'},
        {SDL_SCANCODE_9, '9'},
        {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_UP, 0x26},
        {SDL_SCANCODE_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, 13},
        {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, 32},
        {SDL_SCANCODE_BACKSPACE, 8},
        {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_LSHIFT, 0xA0},
        {SDL_SCANCODE_RSHIFT, 0xA1},
        {SDL_SCANCODE_LCTRL, 0xA2},
        {SDL_SCANCODE_RCTRL, 0xA3},
        {SDL_SCANCODE_LALT, 0xA4},
        {SDL_SCANCODE_RALT, 0xA5},
        {SDL_SCANCODE_F1, 0x70},
        {SDL_SCANCODE_F10, 0x79},
        {SDL_SCANCODE_F12, 0x7B},
        {SDL_SCANCODE_F13, 0x7C},
        {SDL_SCANCODE_INSERT, 0x2D},
        {SDL_SCANCODE_DELETE, 0x2E},
        {SDL_SCANCODE_HOME, 0x24},
        {SDL_SCANCODE_END, 0x23},
        {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDL_SCANCODE_SEMICOLON, 0xBA},
        {SDL_SCANCODE_EQUALS, 0xBB},
        {SDL_SCANCODE_COMMA, 0xBC},
        {SDL_SCANCODE_MINUS, 0xBD},
        {SDL_SCANCODE_PERIOD, 0xBE},
        {SDL_SCANCODE_SLASH, 0xBF},
        {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_BACKSLASH, 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
        {SDL_SCANCODE_APOSTROPHE, 0xDE},
        {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
        {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScancodeToVirtualKey(c.scancode, true), c.vk) << SDL_GetScancodeName(c.scancode);
    // Values just outside the scancode range, one below and one past the end, must give 0 like an
    // unknown key.
    EXPECT_EQ(ScancodeToVirtualKey(-1, true), 0);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_NUM_SCANCODES, true), 0);
}

TEST(KeyMapTest, KeypadFollowsNumLock) {
    // Written out in digit order because SDL places keypad 0 after keypad 9, so the index i is
    // also the digit.
    const SDL_Scancode pad[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3,
                                SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7,
                                SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
    // The navigation key printed on each digit: keypad 7 gives 0x67 with NumLock and Home, 0x24,
    // without. Keypad 5 has no arrow and gives 0x0C.
    const uint8_t withoutNumLock[] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ScancodeToVirtualKey(pad[i], true), 0x60 + i);
        EXPECT_EQ(ScancodeToVirtualKey(pad[i], false), withoutNumLock[i]);
    }
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_KP_PERIOD, true), 0x6E);
    EXPECT_EQ(ScancodeToVirtualKey(SDL_SCANCODE_KP_PERIOD, false), 0x2E);
}

// Every code the key dialog can store from a keyboard (65-127, 32-36, 186-192, 219-222) that a PC keyboard has
// is reachable from some scancode.
TEST(KeyMapTest, EveryKeyDialogCodeOfAKeyboardIsReachable) {
    std::set<int> reachable;
    // Both NumLock states are collected because the keypad digit codes 96-105, which lie inside
    // the wanted range, appear only with NumLock on. Unmapped scancodes add 0, which does no harm
    // as the wanted codes start at 32.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        reachable.insert(ScancodeToVirtualKey(sc, true));
        reachable.insert(ScancodeToVirtualKey(sc, false));
    }
    std::set<int> wanted;
    for (int vk = 65; vk <= 127; ++vk)
        wanted.insert(vk);
    for (int vk = 32; vk <= 36; ++vk)
        wanted.insert(vk);
    for (int vk = 186; vk <= 192; ++vk)
        wanted.insert(vk);
    for (int vk = 219; vk <= 222; ++vk)
        wanted.insert(vk);
    // Not on PC keyboards: 94 is reserved, 108 the keypad separator (Brazilian keypads only).
    wanted.erase(94);
    wanted.erase(108);
    // EXPECT rather than ASSERT, so one run names all the codes that cannot be reached.
    for (int vk : wanted)
        EXPECT_TRUE(reachable.count(vk)) << "key code " << vk;
}

// Left and right fold in pairs, 0xA2 and 0xA3 both to 0x11 for example, and a code without sides
// comes back unchanged.
TEST(KeyMapTest, SidedModifiersShareOneMessageCode) {
    EXPECT_EQ(SharedVirtualKey(0xA0), 0x10);
    EXPECT_EQ(SharedVirtualKey(0xA1), 0x10);
    EXPECT_EQ(SharedVirtualKey(0xA2), 0x11);
    EXPECT_EQ(SharedVirtualKey(0xA3), 0x11);
    EXPECT_EQ(SharedVirtualKey(0xA4), 0x12);
    EXPECT_EQ(SharedVirtualKey(0xA5), 0x12);
    EXPECT_EQ(SharedVirtualKey('A'), 'A');
}

} // namespace
