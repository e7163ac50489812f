// The text line's editing: every key and character on Shift-JIS text, as a table of (text, caret, input) ->
// (text, caret), with pastes from the clipboard of SDL's offscreen video driver.
#include "client/engine/text/text_input.h"
#include "platform/os/text.h"
#include "platform/window/key_map.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace vk = plat::window::vk;

// Bytes of a CP932 text, for messages.
std::string Hex(const std::string& s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        // Two digits, a space and the terminating NUL fill the four bytes of b.
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

// "メ" ends in 0x81, a byte that is also a lead byte; "ア" ends in 'A'; "ソ" in '\'.
const std::string kMe = "\x83\x81";
const std::string kA = "\x83\x41";
const std::string kSo = "\x83\x5C";

// One input event: the test passes a kKey code to OnKeyDown and a kChar code to OnChar.
struct Input {
    enum Kind { kKey, kChar } kind;
    uint32_t code;
};
Input Key(uint32_t k) {
    return {Input::kKey, k};
}
Input Char(uint32_t c) {
    return {Input::kChar, c};
}

// One row of the editing table. Both carets are byte offsets, so the end of "a" + kMe + "b" is 4
// although it has three characters. The starting caret has to lie on a character boundary, or
// Place fails the test.
struct EditCase {
    const char* name;
    std::string text;
    int caret;
    std::vector<Input> inputs;
    std::string expectedText;
    int expectedCaret;
    const char* clipboardUtf8 = nullptr; // put on the clipboard first when set
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const std::string kHiraganaA = "\x82\xA0"; // "あ"

// The rows with kMe catch a scan that looks only at the bytes next to the caret. In kMe + "a" (83
// 81 61) with the caret at 3, the 81 before the letter could pass for a lead byte and send Left to
// 1; the right answer is 2, found by knowing where characters start. The paste rows test a limit
// of 1023 bytes: 511 double-byte characters make 1022 and a 512th would not fit, while "x" plus
// 511 of them makes exactly 1023.
std::vector<EditCase> Cases() {
    // These are static because the rows keep bare c_str() pointers to two of them, which are read
    // after this function has returned.
    static const std::string twoThousandX(2000, 'x');
    // This is UTF-8 for the clipboard, three bytes a character; the expected texts use kHiraganaA,
    // the same character as two CP932 bytes.
    static const std::string twoThousandA = Repeat("あ", 2000);
    static const std::string xThenA = "x" + Repeat("あ", 2000);
    return {
        {"EndGoesToTheEnd", "a" + kMe + "b", 0, {Key(vk::kEnd)}, "a" + kMe + "b", 4},
        {"HomeGoesToTheStart", "a" + kMe + "b", 4, {Key(vk::kHome)}, "a" + kMe + "b", 0},
        {"LeftStepsOverADoubleByteCharacter", "a" + kMe, 3, {Key(vk::kLeft)}, "a" + kMe, 1},
        {"LeftTwiceOverMixedTextReachesTheStart", "a" + kMe, 3, {Key(vk::kLeft), Key(vk::kLeft)}, "a" + kMe, 0},
        {"RightStepsOverADoubleByteCharacter", "a" + kMe, 1, {Key(vk::kRight)}, "a" + kMe, 3},
        {"LeftAtTheStartStays", "ab", 0, {Key(vk::kLeft)}, "ab", 0},
        {"LeftAfterALetterBehindATrailThatLooksLikeALead", kMe + "a", 3, {Key(vk::kLeft)}, kMe + "a", 2},
        {"LeftOntoATrailThatLooksLikeALeadStaysOnTheBoundary",
         kMe + kMe + "a",
         4,
         {Key(vk::kLeft)},
         kMe + kMe + "a",
         2},
        {"LeftOverTrailThatLooksLikeALetter", "z" + kA + kSo, 5, {Key(vk::kLeft), Key(vk::kLeft)}, "z" + kA + kSo, 1},
        {"RightStepsOverASingleByte", "ab", 0, {Key(vk::kRight)}, "ab", 1},
        {"RightAtTheEndStays", "a" + kMe, 3, {Key(vk::kRight)}, "a" + kMe, 3},
        {"RightOverALoneLeadByteAtTheEndStopsAtTheEnd", "a\x83", 1, {Key(vk::kRight)}, "a\x83", 2},
        {"DeleteErasesADoubleByteCharacter", "a" + kMe + "b", 1, {Key(vk::kDelete)}, "ab", 1},
        {"DeleteErasesASingleByte", "abc", 1, {Key(vk::kDelete)}, "ac", 1},
        {"DeleteAtTheEndDoesNothing", "a" + kMe, 3, {Key(vk::kDelete)}, "a" + kMe, 3},
        {"DeleteOfALoneLeadByteErasesOnlyIt", "a\x83", 1, {Key(vk::kDelete)}, "a", 1},
        {"OtherKeysLeaveTheText", "ab", 1, {Key(vk::kUp), Key(vk::kF1), Key(vk::kReturn), Key(0xE5)}, "ab", 1},

        {"CharacterInsertedAtTheCaret", "ab", 1, {Char('x')}, "axb", 2},
        {"DoubleByteCharacterArrivesAsTwoBytes", "ab", 1, {Char(0x83), Char(0x81)}, "a" + kMe + "b", 3},
        {"NulAnd28And255AreInserted", "", 0, {Char(0), Char(28), Char(255)}, std::string("\0\x1C\xFF", 3), 3},
        {"ControlCharactersAreIgnored",
         "ab",
         1,
         {Char(1), Char(7), Char(9), Char(13), Char(21), Char(23), Char(27), Char(256)},
         "ab",
         1},
        {"BackspaceAtTheStartDoesNothing", "ab", 0, {Char(8)}, "ab", 0},
        {"BackspaceOnEmptyTextDoesNothing", "", 0, {Char(8)}, "", 0},
        {"BackspaceErasesASingleByte", "abc", 2, {Char(8)}, "ac", 1},
        {"BackspaceErasesADoubleByteCharacter", "a" + kMe, 3, {Char(8)}, "a", 1},
        {"BackspaceAfterALetterBehindATrailThatLooksLikeALead", kMe + "a", 3, {Char(8)}, kMe, 2},
        {"BackspaceOfTheSecondOfTwoDoubleByteCharacters", kMe + kMe + "a", 4, {Char(8)}, kMe + "a", 2},
        {"BackspaceOfALoneLeadByteAtTheEnd", "a\x83", 2, {Char(8)}, "a", 1},
        {"BackspaceAfterATrailThatLooksLikeALetter", kA + "b", 2, {Char(8)}, "b", 0},

        {"PasteInsertsAtTheCaret",
         "ab",
         1,
         {Char(22)},
         "a\x83\x65\x83\x58\x83\x67"
         "b",
         7,
         "テスト"},
        {"PasteOf2000LettersInserts1023", "", 0, {Char(22)}, twoThousandX.substr(0, 1023), 1023, twoThousandX.c_str()},
        {"PasteOf2000DoubleByteCharactersStopsOnACharacterBoundary",
         "",
         0,
         {Char(22)},
         Repeat(kHiraganaA, 511),
         1022,
         twoThousandA.c_str()},
        {"PasteThatEndsExactlyOnTheLimitKeepsTheLastCharacter",
         "",
         0,
         {Char(22)},
         "x" + Repeat(kHiraganaA, 511),
         1023,
         xThenA.c_str()},
        {"PasteWithAnEmptyClipboardLeavesTheText", "ab", 1, {Char(22)}, "ab", 1, ""},
    };
}

class TextInputEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The clipboard is the video driver's: offscreen keeps it in the process.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    // Balances the start above, so that TextInputWithoutVideo later runs with no video driver and
    // therefore no clipboard.
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // The caret is placed the way a user would: Home, then Right until it gets there.
    static void Place(TextInput& t, const std::string& text, int caret) {
        t.SetText(text.c_str());
        // SetText leaves the caret at the end, so Home is needed before stepping right.
        t.OnKeyDown(vk::kHome);
        // The caret asked for must not exceed the text's length: Right stays put at the end, and
        // the loop would not finish.
        while (t.GetCaret() < caret)
            t.OnKeyDown(vk::kRight);
        // Right jumps over both bytes of a character, so a caret of 2 in "a" + kMe goes from 1 to
        // 3 and is caught here.
        ASSERT_EQ(t.GetCaret(), caret) << "caret not on a character boundary";
    }
};

TEST_F(TextInputEdit, EveryKeyAndCharacterEditsAsTheTableSays) {
    for (const EditCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Rows without a clipboard text leave the previous one in place, which does not matter as
        // each row that sends character 22 sets its own. An empty string is not null, so it does
        // get set.
        if (c.clipboardUtf8) {
            ASSERT_EQ(SDL_SetClipboardText(c.clipboardUtf8), 0);
        }
        TextInput t;
        // Texts with a NUL are typed, since SetText stops at it.
        if (c.text.find('\0') == std::string::npos) {
            Place(t, c.text, c.caret);
        }
        for (const Input& in : c.inputs) {
            if (in.kind == Input::kKey)
                t.OnKeyDown(in.code);
            else
                t.OnChar(in.code);
        }
        // Compared as hex so that a failure shows the bytes of CP932 text, including an embedded
        // NUL.
        EXPECT_EQ(Hex(t.GetText()), Hex(c.expectedText));
        EXPECT_EQ(t.GetCaret(), c.expectedCaret);
        // The length is in bytes and counts a typed NUL, so it is compared with size() and not
        // with strlen.
        EXPECT_EQ(t.GetLength(), static_cast<int>(c.expectedText.size()));
    }
}

TEST_F(TextInputEdit, PasteFromClipboardCutsAndTerminates) {
    char buffer[kPasteBufferSize];
    // Filling the buffer with a letter proves that the NUL checked at index 1023 was written by
    // the paste.
    std::memset(buffer, 'Q', sizeof buffer);
    ASSERT_EQ(SDL_SetClipboardText(std::string(2000, 'y').c_str()), 0);
    ASSERT_EQ(TextInput::PasteFromClipboard(buffer), 0);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(buffer[1023], '\0');

    // A shorter text over the old content: Hex reads the buffer up to its first NUL, so leftover
    // letters would show if the six new bytes were not terminated.
    ASSERT_EQ(SDL_SetClipboardText("日本語"), 0);
    ASSERT_EQ(TextInput::PasteFromClipboard(buffer), 0);
    EXPECT_EQ(Hex(buffer), Hex(plat::os::Utf8ToCp932("日本語")));

    ASSERT_EQ(SDL_SetClipboardText(""), 0);
    // An empty clipboard is reported as -1, and the caller's buffer must keep what it held.
    std::strcpy(buffer, "kept");
    EXPECT_EQ(TextInput::PasteFromClipboard(buffer), -1);
    EXPECT_STREQ(buffer, "kept");
}

// A plain TEST without the fixture, so the video subsystem is not started. Character 22 then finds
// nothing to paste, and the text and the caret, left at 2 by SetText, stay as they were.
TEST(TextInputWithoutVideo, PasteFindsNoClipboardAndChangesNothing) {
    TextInput t;
    t.SetText("ab");
    t.OnChar(22);
    EXPECT_EQ(t.GetText(), "ab");
    EXPECT_EQ(t.GetCaret(), 2);
    char buffer[kPasteBufferSize];
    EXPECT_EQ(TextInput::PasteFromClipboard(buffer), -1);
}

// chars counts a double-byte character once, length counts its bytes: "a" + kMe + "b" has 3
// characters in 4 bytes.
struct CountCase {
    std::string text;
    int chars;
    int length;
};

TEST(TextInputCount, DoubleByteCharactersCountOnce) {
    // The last row ends in a lead byte without its trail, which counts as one character of one
    // byte.
    const CountCase cases[] = {
        {"", 0, 0}, {"a" + kMe + "b", 3, 4}, {kMe + kMe, 2, 4}, {kA + kSo + "z", 3, 5}, {"a\x83", 2, 2},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(Hex(c.text));
        TextInput t;
        t.SetText(c.text.c_str());
        EXPECT_EQ(t.CountChars(), c.chars);
        EXPECT_EQ(t.GetLength(), c.length);
        // SetText puts the caret behind the last byte, which Place and the clipboard test above
        // depend on or work around.
        EXPECT_EQ(t.GetCaret(), c.length);
    }
}

TEST(TextInputCount, SetTextOfNullEmptiesTheLine) {
    TextInput t;
    // Gives the null call something to clear; a new line would be empty anyway.
    t.SetText("abc");
    t.SetText(nullptr);
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_EQ(t.GetCaret(), 0);
}

} // namespace
