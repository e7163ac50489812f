// Headless typing: SDL text, key and composition events pushed into SDL's queue go through the event pump and the
// window procedure to the text-input handler as CP932 bytes and control characters, and edit App::textInput.
#include "client/engine/app/app.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/os/text.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Received = std::pair<int32_t, uint32_t>; // message, wParam
constexpr int32_t kDown = 0x100;
constexpr int32_t kChar = 0x102;

// Global because Handler is a free function that cannot reach the fixture. SetUp and Pump clear
// it.
std::vector<Received> g_received;

// What a scene's handler does with the line.
void Handler(int32_t message, uint32_t wParam, int32_t) {
    // Recorded before the edit and for every message, so the tests also see keys that change
    // nothing in the line.
    g_received.emplace_back(message, wParam);
    if (message == kDown)
        GetApp().textInput.OnKeyDown(wParam);
    else if (message == kChar)
        GetApp().textInput.OnChar(wParam);
}

// Installed as the window procedure in SetUp. It passes each dispatched message to the App,
// through which it reaches Handler.
intptr_t Proc(plat::window::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return GetApp().WndProc(w, message, wParam, lParam);
}

// Members are destroyed in reverse order, so the fonts go before the device and the device before
// the window it was created on.
struct Shared {
    std::unique_ptr<plat::window::Window> window;
    std::unique_ptr<plat::gfx::Device> device;
    std::unique_ptr<plat::gfx::Font> font;
    std::unique_ptr<plat::gfx::Font> largeFont;
};

// Built on the first call and kept for all the tests. Each step runs only if the one before it
// succeeded, so a null pointer marks the failure: SetUp checks the window, and the measuring test
// checks the fonts.
Shared& GetShared() {
    static Shared s = [] {
        Shared r;
        r.window = plat::window::Window::Create("typing", 0, 0, 64, 48, 0);
        if (r.window)
            r.device = plat::gfx::Device::Create(*r.window, false);
        if (r.device) {
            // The font description takes the face name in CP932, while this source is UTF-8.
            const std::string face = plat::os::Utf8ToCp932("ＭＳ ゴシック");
            r.font = plat::gfx::Font::Create(*r.device, plat::gfx::FontDesc{face, 24});
            r.largeFont = plat::gfx::Font::Create(*r.device, plat::gfx::FontDesc{face, 48});
        }
        return r;
    }();
    return s;
}

// Gives each test the shared window and App in a known state: a reset pump, both handlers
// installed, an empty line and the input method attached. TearDown takes the handlers out again.
// The reset matters because some tests leave keys pressed, such as Home and End.
class Typing : public ::testing::Test {
protected:
    void SetUp() override {
        Shared& s = GetShared();
        ASSERT_TRUE(s.window) << SDL_GetError();
        window = s.window.get();
        plat::window::ResetEventPump();
        plat::window::SetWindowProc(Proc);
        GetApp().textInputHandler = Handler;
        g_received.clear();
        input().SetText("");
        input().AttachIme(window);
    }
    void TearDown() override {
        input().ReleaseIme();
        GetApp().textInputHandler = nullptr;
        plat::window::SetWindowProc(nullptr);
    }
    static TextInput& input() { return GetApp().textInput; }

    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->Id();
        // The event was zeroed and at most size - 1 bytes are copied, so the text stays
        // terminated; longer text would be cut. PushLongEditing exists for compositions that do
        // not fit.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    void PushKey(SDL_Scancode code, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window->Id();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = code;
        // Only Num Lock is set, even while the paste test holds Ctrl. Pushed events do not change
        // SDL's own keyboard state either, so Ctrl has to be known from its own key events.
        e.key.keysym.mod = KMOD_NUM;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // cursor counts characters, not bytes; the window code turns it into a byte offset in the
    // CP932 text.
    void PushEditing(const char* utf8, int cursor) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = window->Id();
        std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
        e.edit.start = cursor;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // A composition too long for a plain editing event; its text is SDL's to free once taken.
    void PushLongEditing(const char* utf8, int cursor) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING_EXT;
        e.editExt.windowID = window->Id();
        e.editExt.text = SDL_strdup(utf8);
        e.editExt.start = cursor;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // Runs the main loop's message half until the queue is empty.
    std::vector<Received> Pump() {
        // Cleared first, so the result holds only what this call delivered, and a test can pump
        // its preparation away before the part it checks.
        g_received.clear();
        while (plat::window::PeekMessage()) {
            plat::window::Message m;
            if (plat::window::GetMessage(&m))
                plat::window::DispatchMessage(m);
        }
        return g_received;
    }

    plat::window::Window* window = nullptr;
};

// Takes ints so that values above 0x7F can be listed without a narrowing error, and so that a
// letter after a byte cannot be read as part of a hex escape.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

TEST_F(Typing, JapaneseTextArrivesAsOneCharacterPerCp932ByteLeadFirst) {
    PushText("aメ日本");
    // Four characters become seven messages: one byte for the letter and two for each of the three
    // others, which also puts the caret at 7.
    const std::vector<Received> expected = {{kChar, 'a'},  {kChar, 0x83}, {kChar, 0x81}, {kChar, 0x93},
                                            {kChar, 0xFA}, {kChar, 0x96}, {kChar, 0x7B}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(input().GetText(), Bytes({'a', 0x83, 0x81, 0x93, 0xFA, 0x96, 0x7B}));
    EXPECT_EQ(input().GetCaret(), 7);
}

TEST_F(Typing, BackspaceIsAKeyAndCharacterEightAndRepeats) {
    PushText("aメ日本");
    // Delivers the typed text now, so that only the backspace messages are left to compare.
    Pump();
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true, true);
    PushKey(SDL_SCANCODE_BACKSPACE, false);
    // The first press and the repeat each give a key and a character, the release gives nothing.
    // Only the character erases, so two of them remove the last two characters and leave three
    // bytes.
    const std::vector<Received> expected = {{kDown, 8}, {kChar, 8}, {kDown, 8}, {kChar, 8}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(input().GetText(), Bytes({'a', 0x83, 0x81}));
}

TEST_F(Typing, CtrlVPastesTheClipboardAsCp932) {
    ASSERT_EQ(SDL_SetClipboardText("コピー"), 0) << SDL_GetError();
    PushText("a");
    PushKey(SDL_SCANCODE_LCTRL, true);
    PushKey(SDL_SCANCODE_V, true);
    PushKey(SDL_SCANCODE_V, true, true);
    PushKey(SDL_SCANCODE_V, false);
    PushKey(SDL_SCANCODE_LCTRL, false);
    // With Ctrl held, V gives its key and then character 22, which pastes; the key itself edits
    // nothing. The repeat pastes a second time, so the caret ends at 1 + 6 + 6 = 13.
    const std::vector<Received> expected = {{kChar, 'a'}, {kDown, 0x11}, {kDown, 'V'},
                                            {kChar, 22},  {kDown, 'V'},  {kChar, 22}};
    EXPECT_EQ(Pump(), expected);
    const std::string copy = Bytes({0x83, 0x52, 0x83, 0x73, 0x81, 0x5B});
    EXPECT_EQ(input().GetText(), "a" + copy + copy);
    EXPECT_EQ(input().GetCaret(), 13);
}

TEST_F(Typing, EnterReachesTheHandlerOnlyAsAKey) {
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_RETURN, false);
    const std::vector<Received> expected = {{kDown, 13}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(input().GetLength(), 0);
}

TEST_F(Typing, EditingKeysMoveTheCaretOverTypedText) {
    // The typed text is 4 bytes long. Left and its repeat move the caret from 4 to 3 and then to
    // 1, over the double-byte character, which Delete then erases.
    PushText("aメb");
    PushKey(SDL_SCANCODE_LEFT, true);
    PushKey(SDL_SCANCODE_LEFT, true, true);
    PushKey(SDL_SCANCODE_LEFT, false);
    PushKey(SDL_SCANCODE_DELETE, true);
    PushKey(SDL_SCANCODE_DELETE, false);
    Pump();
    EXPECT_EQ(input().GetText(), "ab");
    EXPECT_EQ(input().GetCaret(), 1);
    PushKey(SDL_SCANCODE_HOME, true);
    Pump();
    EXPECT_EQ(input().GetCaret(), 0);
    PushKey(SDL_SCANCODE_END, true);
    Pump();
    EXPECT_EQ(input().GetCaret(), 2);
}

TEST_F(Typing, CompositionArrivesAsCp932WithAByteCursorAfterAKeyDown) {
    PushEditing("にほん", 2);
    // The composition itself is not passed to the handler as characters; all it sees is this key
    // code, which leaves the typed text alone.
    const std::vector<Received> expected = {{kDown, 0xE5}};
    EXPECT_EQ(Pump(), expected);
    EXPECT_EQ(input().GetComposition(), Bytes({0x82, 0xC9, 0x82, 0xD9, 0x82, 0xF1}));
    // Two characters of two bytes each lie before the cursor, hence byte 4.
    EXPECT_EQ(input().GetCompositionCursor(), 4);
    EXPECT_EQ(input().GetLength(), 0) << "a composition is not typed text";

    // Committing: the text arrives as characters, the composition closes.
    PushText("日本");
    // An empty editing event is what closes the composition; the committed text comes separately,
    // as ordinary characters.
    PushEditing("", 0);
    Pump();
    EXPECT_EQ(input().GetText(), Bytes({0x93, 0xFA, 0x96, 0x7B}));
    EXPECT_EQ(input().GetComposition(), "");
    EXPECT_EQ(input().GetCompositionCursor(), 0);
}

TEST_F(Typing, LongCompositionArrivesWhole) {
    const char* longText = "にほんごのにゅうりょくをためしています"; // 19 characters, 57 UTF-8 bytes
    PushLongEditing(longText, 19);
    Pump();
    EXPECT_EQ(input().GetComposition(), plat::os::Utf8ToCp932(longText));
    // All 19 characters take two bytes in CP932, so a cursor behind the last one is at byte 38.
    EXPECT_EQ(input().GetCompositionCursor(), 38);
}

TEST_F(Typing, CursorBeyondTheCompositionStopsAtItsEnd) {
    // The text has two characters in three bytes, so a cursor of 7 is held at byte 3.
    PushEditing("aに", 7);
    Pump();
    EXPECT_EQ(input().GetCompositionCursor(), 3);
}

TEST_F(Typing, ReleasedInputMethodStopsTextInputAndComposition) {
    // SetUp attached the input method, and that is what started SDL's text input.
    EXPECT_TRUE(SDL_IsTextInputActive());
    PushEditing("にほん", 1);
    Pump();
    input().ReleaseIme();
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(input().GetComposition(), "");
    PushEditing("に", 1);
    // After the release an editing event is dropped entirely: no composition and no key code for
    // the handler.
    EXPECT_TRUE(Pump().empty());
    input().OnKeyDown(0x41);
    EXPECT_EQ(input().GetComposition(), "");
    // Attaching again must start text input once more, and it gives TearDown an attached input
    // method to release.
    input().AttachIme(window);
    EXPECT_TRUE(SDL_IsTextInputActive());
}

TEST_F(Typing, TextAndCompositionAreMeasuredLeftOfTheirCursorsWithTheChosenFont) {
    Shared& s = GetShared();
    ASSERT_TRUE(s.font && s.largeFont) << "no device or font";
    // No font has been chosen yet, so the measured size is zero in both directions.
    TextExtent none = input().MeasureText();
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);

    std::unique_ptr<plat::gfx::Font> slot = std::move(s.font);
    // The line is given the address of the pointer, not of the font, so it follows when the slot
    // later holds another font. The slot must therefore outlive its use here.
    input().SetMeasureDC(&slot);
    PushText("aメb");
    // Moves the caret from 4 to 3, so the part to its left is the letter and the double-byte
    // character: the 3 bytes measured below.
    PushKey(SDL_SCANCODE_LEFT, true);
    PushEditing("にほん", 2);
    Pump();
    const std::string text = input().GetText();
    int w = 0, h = 0;
    slot->Measure(text.c_str(), 3, &w, &h);
    const TextExtent left = input().MeasureText();
    EXPECT_GT(w, 0);
    EXPECT_EQ(left.width, w);
    EXPECT_EQ(left.height, h);
    int aw = 0;
    slot->Measure("a", 1, &aw, nullptr);
    // Shows that the expected width includes the double-byte character and not just the letter
    // before it.
    EXPECT_LT(aw, w);

    const std::string comp = input().GetComposition();
    // The cursor behind two characters is at byte 4. The full width, measured with -1, has to be
    // larger, which proves that the measurement stops at the cursor.
    slot->Measure(comp.c_str(), 4, &w, &h);
    const TextExtent composing = input().MeasureComposition();
    EXPECT_EQ(composing.width, w);
    int whole = 0;
    slot->Measure(comp.c_str(), -1, &whole, nullptr);
    EXPECT_LT(composing.width, whole);

    // A device reset makes the slot's font anew: the line measures with the new one.
    std::swap(slot, s.largeFont);
    // The text and the caret are unchanged, so a larger width can only come from the 48 font now
    // in the slot.
    EXPECT_GT(input().MeasureText().width, left.width);
    // Puts both fonts back where they were, since Shared serves the other tests too.
    std::swap(slot, s.largeFont);
    s.font = std::move(slot);
    // The slot is a local variable, so the line must drop its address before the test returns.
    input().SetMeasureDC(nullptr);
}

} // namespace
