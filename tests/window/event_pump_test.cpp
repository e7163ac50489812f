// Window messages from SDL events, replayed input and signals; the key state by Windows key code.
#include "platform/window/event_pump.h"
#include "platform/window/replay.h"
#include "platform/window/window.h"
#include "support/test_support.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace plat::window;

// Hand-built SDL events, raised signals and replay files go into the event pump, and the tests
// check the Windows-style messages and key state that come out. Key and WindowEvent feed the pump
// directly; Drain then empties the queue through PeekMessage and GetMessage, and Codes reduces the
// result to message and wParam where window and lParam do not matter. The pump's state outlives a
// single test, so the fixture resets it before and after each one. A test that sets the replay
// variable must reset the pump again before it starts pumping.
struct Seen {
    Window* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Drain drops whatever this does not list, so the tests can compare whole sequences and exact
// counts. Mouse messages are not listed; the mouse replay test filters for itself.
bool IsInput(uint32_t m) {
    return m == kMsgKeyDown || m == kMsgKeyUp || m == kMsgChar || m == kMsgSysKeyDown || m == kMsgSysKeyUp ||
           m == kMsgClose || m == kMsgKillFocus;
}

class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = Window::Create("main", 0, 0, 64, 48, kStyleCaption);
        ASSERT_TRUE(main_);
        // Takes out anything that creating the window queued, so a test's first Drain holds only
        // what the test caused.
        Drain();
        ResetEventPump();
    }
    void TearDown() override {
        main_.reset();
        ResetEventPump();
    }
    // Every waiting input message, as the main loop would take them.
    std::vector<Seen> Drain() {
        std::vector<Seen> out;
        Message m;
        // PeekMessage comes first so that the loop ends on an empty queue instead of asking
        // GetMessage for a message that is not there.
        while (PeekMessage() && GetMessage(&m)) {
            if (IsInput(m.message))
                out.push_back({m.window, m.message, m.wParam, m.lParam});
        }
        return out;
    }
    // Only the scancode and modifiers are filled in; keysym.sym stays 0, so the pump has to work
    // from the scancode. The default window id 0 belongs to no SDL window, and NumLock counts as
    // on unless the caller passes other modifiers.
    static void Key(SDL_Scancode sc, bool down, uint16_t mod = KMOD_NUM, uint32_t windowId = 0, bool repeat = false) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        FeedEvent(e);
    }
    static void WindowEvent(uint8_t which, uint32_t windowId) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.windowID = windowId;
        FeedEvent(e);
    }
    // In the returned byte, bit 0x80 means the key is held and bit 0 is the toggle.
    static uint8_t KeyState(uint8_t vk) {
        uint8_t keys[kKeyStateSize];
        GetKeyboardState(keys);
        return keys[vk];
    }

    std::unique_ptr<Window> main_;
};

std::vector<std::pair<uint32_t, uintptr_t>> Codes(const std::vector<Seen>& seen) {
    std::vector<std::pair<uint32_t, uintptr_t>> out;
    for (const Seen& s : seen)
        out.emplace_back(s.message, s.wParam);
    return out;
}

// Enter, Backspace and Escape produce their character from the key press itself, between key-down
// and key-up. V gives none here because printable text comes from SDL_TEXTINPUT, and the arrow key
// has no character at all.
TEST_F(EventPumpTest, ControlKeysTypeTheirCharactersAfterTheKeyDown) {
    using Pairs = std::vector<std::pair<uint32_t, uintptr_t>>;
    struct Case {
        SDL_Scancode key;
        Pairs expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, {{kMsgKeyDown, 13}, {kMsgChar, 13}, {kMsgKeyUp, 13}}},
        {SDL_SCANCODE_KP_ENTER, {{kMsgKeyDown, 13}, {kMsgChar, 13}, {kMsgKeyUp, 13}}},
        {SDL_SCANCODE_BACKSPACE, {{kMsgKeyDown, 8}, {kMsgChar, 8}, {kMsgKeyUp, 8}}},
        {SDL_SCANCODE_ESCAPE, {{kMsgKeyDown, 27}, {kMsgChar, 27}, {kMsgKeyUp, 27}}},
        {SDL_SCANCODE_V, {{kMsgKeyDown, 'V'}, {kMsgKeyUp, 'V'}}},
        {SDL_SCANCODE_LEFT, {{kMsgKeyDown, 0x25}, {kMsgKeyUp, 0x25}}},
    };
    for (const Case& c : cases) {
        Key(c.key, true);
        Key(c.key, false);
        EXPECT_EQ(Codes(Drain()), c.expected) << SDL_GetScancodeName(c.key);
    }
}

// Ctrl with a letter types the letter's place in the alphabet: 'V' is 0x56, and its low five bits
// are 22. Left Ctrl is reported under the shared code 0x11, not its sided code 0xA2.
TEST_F(EventPumpTest, CtrlVTypesThePasteCharacter) {
    Key(SDL_SCANCODE_LCTRL, true, KMOD_NUM | KMOD_LCTRL);
    Key(SDL_SCANCODE_V, true, KMOD_NUM | KMOD_LCTRL);
    const auto seen = Codes(Drain());
    EXPECT_EQ(seen,
              (std::vector<std::pair<uint32_t, uintptr_t>>{{kMsgKeyDown, 0x11}, {kMsgKeyDown, 'V'}, {kMsgChar, 22}}));
}

TEST_F(EventPumpTest, TypedTextArrivesAsCp932BytesOneCharacterMessageEach) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // The three UTF-8 bytes E3 81 82 become the two CP932 bytes 82 A0, so with the 'a' three
    // messages are due, lead byte before trail byte.
    std::strcpy(e.text.text, "a\xE3\x81\x82"); // "aあ"
    FeedEvent(e);
    const auto seen = Codes(Drain());
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uintptr_t>>{{kMsgChar, 'a'}, {kMsgChar, 0x82}, {kMsgChar, 0xA0}}));
}

// lParam holds the repeat count 1 in its low word, the SDL scancode from bit 16, "was already
// down" in bit 30 and "going up" in bit 31. With A as scancode 4, the press gives 0x40001, the
// repeat 0x40040001 and the release 0xC0040001.
TEST_F(EventPumpTest, KeyMessagesCarryWindowsFlags) {
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, KMOD_NUM, 0, true);
    Key(SDL_SCANCODE_A, false);
    const auto seen = Drain();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].lParam, 1 | (SDL_SCANCODE_A << 16));
    EXPECT_EQ(seen[1].lParam, 1 | (SDL_SCANCODE_A << 16) | (intptr_t{1} << 30));
    EXPECT_EQ(seen[2].lParam, 1 | (SDL_SCANCODE_A << 16) | (intptr_t{1} << 30) | (intptr_t{1} << 31));
    // The event named window 0, so this also checks that a key without a known window goes to the
    // main window.
    EXPECT_EQ(seen[0].window, main_.get());
}

TEST_F(EventPumpTest, AltCombinationsAreSystemKeys) {
    Key(SDL_SCANCODE_LALT, true, KMOD_NUM | KMOD_LALT);
    // Alt+F4 must stay a plain system key-down: IsInput lets kMsgClose through, so a close message
    // made from it would break the comparison.
    Key(SDL_SCANCODE_F4, true, KMOD_NUM | KMOD_LALT);
    Key(SDL_SCANCODE_RETURN, true, KMOD_NUM | KMOD_LALT);
    const auto seen = Codes(Drain());
    // No character for Enter while Alt is held, and no key-down a text handler could see.
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uintptr_t>>{
                        {kMsgSysKeyDown, 0x12}, {kMsgSysKeyDown, 0x73}, {kMsgSysKeyDown, 13}}));
}

TEST_F(EventPumpTest, KeyStateKeepsBothSidesAndTheSharedCode) {
    Key(SDL_SCANCODE_LSHIFT, true);
    EXPECT_TRUE(KeyState(0xA0) & 0x80);
    EXPECT_TRUE(KeyState(0x10) & 0x80);
    Key(SDL_SCANCODE_RSHIFT, true);
    // Left goes up while right is still down, which catches a shared code that simply follows the
    // last event.
    Key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_FALSE(KeyState(0xA0) & 0x80);
    EXPECT_TRUE(KeyState(0x10) & 0x80) << "right Shift is still held";
    Key(SDL_SCANCODE_RSHIFT, false);
    EXPECT_FALSE(KeyState(0x10) & 0x80);
    // Bit 0 toggles with every press, not with repeats.
    const uint8_t before = KeyState('Q') & 1;
    Key(SDL_SCANCODE_Q, true);
    Key(SDL_SCANCODE_Q, true, KMOD_NUM, 0, true);
    Key(SDL_SCANCODE_Q, false);
    // The press and its repeat differ only in the repeat flag. If both toggled, the bit would flip
    // twice and end up equal to its old value.
    EXPECT_NE(KeyState('Q') & 1, before);
}

TEST_F(EventPumpTest, FocusLossReleasesEveryKey) {
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_LEFT, true);
    Key(SDL_SCANCODE_LCTRL, true);
    // No key-up is fed for the three held keys; the focus loss alone has to clear them, for Ctrl
    // under both its sided and its shared code.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, main_->Id());
    for (uint8_t vk : {uint8_t('A'), uint8_t(0x25), uint8_t(0xA2), uint8_t(0x11)})
        EXPECT_FALSE(KeyState(vk) & 0x80) << int(vk);
}

TEST_F(EventPumpTest, CloseGoesToTheWindowThatWasClosed) {
    auto second = Window::Create("second", 0, 0, 32, 32, kStyleCaption);
    ASSERT_TRUE(second);
    Drain();
    // The newer window is closed first, so sending every close to the main window, or ordering
    // closes by creation, would fail.
    WindowEvent(SDL_WINDOWEVENT_CLOSE, second->Id());
    WindowEvent(SDL_WINDOWEVENT_CLOSE, main_->Id());
    const auto seen = Drain();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, kMsgClose);
    EXPECT_EQ(seen[0].window, second.get());
    EXPECT_EQ(seen[1].window, main_.get());
}

TEST_F(EventPumpTest, TerminationSignalClosesTheMainWindowOnceItExists) {
    main_.reset();
    ResetEventPump();
    InstallCloseSignals();
    std::raise(SIGTERM);
    // The request has to survive this pumping with no window present and be delivered after the
    // next window is created.
    EXPECT_TRUE(Drain().empty()) << "no window yet";
    main_ = Window::Create("main", 0, 0, 64, 48, kStyleCaption);
    const auto seen = Drain();
    // The default handler is restored before the assertions, because a failed ASSERT leaves the
    // test at once and would skip it.
    std::signal(SIGTERM, SIG_DFL);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, kMsgClose);
    EXPECT_EQ(seen[0].window, main_.get());
}

TEST_F(EventPumpTest, InterruptSignalClosesTheMainWindowToo) {
    InstallCloseSignals();
    std::raise(SIGINT);
    const auto seen = Drain();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, kMsgClose);
    EXPECT_EQ(seen[0].window, main_.get());
}

TEST_F(EventPumpTest, ReplayedEventsArriveBeforeTheirFrame) {
    testsupport::TempDir dir;
    // The "1 up" line stands last but must arrive before the events of frame 2, so delivery goes
    // by frame number. Events of the same frame keep their file order: the text, then the close.
    testsupport::WriteFile(dir / "replay", "# keys and a close\n"
                                           "0 down Return\n"
                                           "2 text hi \xE3\x81\x82\n"
                                           "2 close\n"
                                           "1 up Return\n");
    // Set before the reset so that the pump starts over with the replay file in view.
    testsupport::ScopedEnv env("ROBOT_REPLAY", (dir / "replay").c_str());
    ResetEventPump();
    // The main loop: a frame whenever no message waits.
    std::vector<std::pair<int, uint32_t>> seen; // (frames run so far, message)
    std::string typed;
    int frames = 0;
    // An empty queue counts as one frame. Five frames run past the last event at frame 2, so a
    // message delivered late or twice would show up.
    while (frames < 5) {
        Message m;
        if (PeekMessage() && GetMessage(&m)) {
            if (IsInput(m.message))
                seen.emplace_back(frames, m.message);
            // Limiting this to frame 2 leaves out the character 13 that Enter types at frame 0.
            if (m.message == kMsgChar && frames == 2)
                typed += static_cast<char>(m.wParam);
        } else {
            ++frames;
        }
    }
    const std::vector<std::pair<int, uint32_t>> expected = {{0, kMsgKeyDown}, {0, kMsgChar}, {1, kMsgKeyUp},
                                                            {2, kMsgChar},    {2, kMsgChar}, {2, kMsgChar},
                                                            {2, kMsgChar},    {2, kMsgChar}, {2, kMsgClose}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(typed, "hi \x82\xA0");
}

TEST_F(EventPumpTest, ReplayedMouseMovesThePointerAndPressesItsButtonInTheKeyState) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "replay", "0 mouse-move 40 30\n"
                                           "1 mouse-down\n"
                                           "2 mouse-up\n");
    testsupport::ScopedEnv env("ROBOT_REPLAY", (dir / "replay").c_str());
    ResetEventPump();
    std::vector<std::pair<uint32_t, intptr_t>> seen;
    std::vector<uint8_t> leftDown;
    for (int frames = 0; frames < 3;) {
        Message m;
        if (PeekMessage() && GetMessage(&m)) {
            // Relies on the move, button-down and button-up messages having consecutive numbers,
            // as they do in Windows.
            if (m.message >= kMsgMouseMove && m.message <= kMsgLButtonUp)
                seen.emplace_back(m.message, m.lParam);
        } else {
            // Sampled once the frame's messages are used up, so each entry shows the button after
            // that frame's events: up, held, up.
            leftDown.push_back(KeyState(0x01) & 0x80);
            ++frames;
        }
    }
    // x sits in the low word and y in the high word. The button lines give no position, so their
    // messages must repeat that of the last move.
    const intptr_t at = (30 << 16) | 40;
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, intptr_t>>{
                        {kMsgMouseMove, at}, {kMsgLButtonDown, at}, {kMsgLButtonUp, at}}));
    EXPECT_EQ(leftDown, (std::vector<uint8_t>{0, 0x80, 0}));
    int x = 0, y = 0;
    GetCursorPosition(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
}

TEST(ReplayTest, ParsesEveryEventKindAndRejectsBadLines) {
    struct Case {
        const char* line;
        bool ok;
        size_t events;
    };
    const Case cases[] = {
        {"", true, 0},
        {"   # comment", true, 0},
        {"3 down Left Shift", true, 1},
        {"3 up Keypad 8\r", true, 1},
        {"10 text hello world", true, 1},
        {"0 close", true, 1},
        {"0 close 2", true, 1},
        {"4 focus-lost 1", true, 1},
        {"down A", false, 0},
        {"3 down NoSuchKey", false, 0},
        {"3 jump A", false, 0},
        {"3 close 3", false, 0},
        {"3 text", false, 0},
        {"-1 close", false, 0},
        {"5 mouse-move 100 200", true, 1},
        {"5 mouse-move 100 200 1", true, 1},
        {"5 mouse-move 100", false, 0},
        {"5 mouse-move -1 3", false, 0},
        {"5 mouse-down", true, 1},
        {"5 mouse-up right", true, 1},
        {"5 mouse-down middle", false, 0},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so the size counts this line's events only; a rejected line must
        // add none and must explain itself in the error text.
        std::vector<ReplayEvent> events;
        std::string error;
        EXPECT_EQ(Replay::ParseLine(c.line, &events, &error), c.ok) << c.line;
        EXPECT_EQ(events.size(), c.events) << c.line;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    // This vector is kept across the three calls: ParseLine appends, so the results are found at
    // indexes 0, 1 and 2.
    std::vector<ReplayEvent> events;
    std::string error;
    ASSERT_TRUE(Replay::ParseLine("7 down Left Shift", &events, &error));
    EXPECT_EQ(events[0].frame, 7u);
    EXPECT_EQ(events[0].scancode, SDL_SCANCODE_LSHIFT);
    // Just one space separates the word text from its content; the second belongs to the text, and
    // inner runs of spaces are kept.
    ASSERT_TRUE(Replay::ParseLine("1 text  two  spaces", &events, &error));
    EXPECT_EQ(events[1].text, " two  spaces");
    ASSERT_TRUE(Replay::ParseLine("1 close 2", &events, &error));
    EXPECT_EQ(events[2].windowIndex, 2);
}

} // namespace
