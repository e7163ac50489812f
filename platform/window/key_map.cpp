// SDL scancodes (USB usage ids) to Windows key codes.
#include "platform/window/key_map.h"

#include <SDL2/SDL_scancode.h>

#include <array>

namespace plat::window {

namespace {

// Turns an SDL scancode into a Windows key code by indexing one flat array. The pairs here,
// together with letter, digit and function-key runs filled in by arithmetic, go into that array
// once, at the first lookup that reaches it. The keypad digits and keypad period stay out of it,
// because their code depends on the Num Lock state passed with each call. Folding left and right
// modifier codes into a shared one is a separate step that needs neither table.
struct KeyPair {
    SDL_Scancode scancode;
    uint8_t vk;
};

constexpr KeyPair kFixedKeys[] = {
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_RETURN2, vk::kReturn},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_BACKSPACE, vk::kBack},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_MINUS, vk::kOemMinus},
    {SDL_SCANCODE_EQUALS, vk::kOemPlus},
    {SDL_SCANCODE_LEFTBRACKET, vk::kOem4},
    {SDL_SCANCODE_RIGHTBRACKET, vk::kOem6},
    {SDL_SCANCODE_BACKSLASH, vk::kOem5},
    {SDL_SCANCODE_NONUSHASH, vk::kOem5},
    {SDL_SCANCODE_SEMICOLON, vk::kOem1},
    {SDL_SCANCODE_APOSTROPHE, vk::kOem7},
    {SDL_SCANCODE_GRAVE, vk::kOem3},
    {SDL_SCANCODE_COMMA, vk::kOemComma},
    {SDL_SCANCODE_PERIOD, vk::kOemPeriod},
    {SDL_SCANCODE_SLASH, vk::kOem2},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::kOem102},
    {SDL_SCANCODE_INTERNATIONAL1, vk::kOem102}, // the Japanese "ro" key
    {SDL_SCANCODE_INTERNATIONAL3, vk::kOem5},   // the Japanese yen key
    {SDL_SCANCODE_INTERNATIONAL4, vk::kConvert},
    {SDL_SCANCODE_INTERNATIONAL5, vk::kNonConvert},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital},
    {SDL_SCANCODE_PRINTSCREEN, vk::kSnapshot},
    {SDL_SCANCODE_SCROLLLOCK, vk::kScroll},
    {SDL_SCANCODE_PAUSE, vk::kPause},
    {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_PAGEUP, vk::kPrior},
    {SDL_SCANCODE_DELETE, vk::kDelete},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_PAGEDOWN, vk::kNext},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd},
    {SDL_SCANCODE_APPLICATION, vk::kApps},
    {SDL_SCANCODE_SLEEP, vk::kSleep},
    {SDL_SCANCODE_LCTRL, vk::kLControl},
    {SDL_SCANCODE_LSHIFT, vk::kLShift},
    {SDL_SCANCODE_LALT, vk::kLMenu},
    {SDL_SCANCODE_LGUI, vk::kLWin},
    {SDL_SCANCODE_RCTRL, vk::kRControl},
    {SDL_SCANCODE_RSHIFT, vk::kRShift},
    {SDL_SCANCODE_RALT, vk::kRMenu},
    {SDL_SCANCODE_RGUI, vk::kRWin},
};

// Keypad keys: the code with Num Lock on, then with it off.
struct KeypadKey {
    SDL_Scancode scancode;
    uint8_t withNumLock;
    uint8_t withoutNumLock;
};

// These scancodes have no entry in the flat table, where they would read as 0, so a lookup has to
// search this list first.
constexpr KeypadKey kKeypadKeys[] = {
    {SDL_SCANCODE_KP_0, vk::kNumpad0 + 0, vk::kInsert},  {SDL_SCANCODE_KP_1, vk::kNumpad0 + 1, vk::kEnd},
    {SDL_SCANCODE_KP_2, vk::kNumpad0 + 2, vk::kDown},    {SDL_SCANCODE_KP_3, vk::kNumpad0 + 3, vk::kNext},
    {SDL_SCANCODE_KP_4, vk::kNumpad0 + 4, vk::kLeft},    {SDL_SCANCODE_KP_5, vk::kNumpad0 + 5, vk::kClear},
    {SDL_SCANCODE_KP_6, vk::kNumpad0 + 6, vk::kRight},   {SDL_SCANCODE_KP_7, vk::kNumpad0 + 7, vk::kHome},
    {SDL_SCANCODE_KP_8, vk::kNumpad0 + 8, vk::kUp},      {SDL_SCANCODE_KP_9, vk::kNumpad0 + 9, vk::kPrior},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal, vk::kDelete},
};

// The array starts zeroed, so a scancode that nothing below fills means "no key code". The loops
// rely on SDL numbering each run without gaps: SDL_SCANCODE_A + 2 is the C key and gets 'C'.
std::array<uint8_t, SDL_NUM_SCANCODES> BuildTable() {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (int i = 0; i < 26; ++i)
        t[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // SDL orders the digit row 1..9, 0.
    for (int i = 0; i < 9; ++i)
        t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(vk::kF1 + i);
    // SDL's F13 does not follow its F12, hence a second loop, while the Windows codes run on: F13
    // gets 0x70 + 12 = 0x7C.
    for (int i = 0; i < 12; ++i)
        t[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(vk::kF1 + 12 + i);
    // Several scancodes may share one key code, as Return and keypad Enter do, but a scancode
    // listed twice would keep its last code.
    for (const KeyPair& k : kFixedKeys)
        t[k.scancode] = k.vk;
    return t;
}

const std::array<uint8_t, SDL_NUM_SCANCODES>& Table() {
    // Built on first use, so a lookup during another file's static initialisation still finds a
    // filled table.
    static const std::array<uint8_t, SDL_NUM_SCANCODES> table = BuildTable();
    return table;
}

} // namespace

uint8_t ScancodeToVirtualKey(int scancode, bool numLock) {
    // Keeps the array index below in range; SDL_NUM_SCANCODES itself is already one past the end.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    // With Num Lock on, keypad 7 gives 0x60 + 7 = 0x67; with it off, kHome, 0x24.
    for (const KeypadKey& k : kKeypadKeys) {
        if (k.scancode == scancode)
            return numLock ? k.withNumLock : k.withoutNumLock;
    }
    return Table()[scancode];
}

// Codes without a left or right form come back unchanged, the shared codes included, so applying
// it twice does no harm. Right Shift, 0xA1, becomes 0x10.
uint8_t SharedVirtualKey(uint8_t code) {
    switch (code) {
    case vk::kLShift:
    case vk::kRShift:
        return vk::kShift;
    case vk::kLControl:
    case vk::kRControl:
        return vk::kControl;
    case vk::kLMenu:
    case vk::kRMenu:
        return vk::kMenu;
    default:
        return code;
    }
}

} // namespace plat::window
