// Ini files: private-profile reads and in-place writes over CP932 bytes and CR LF lines.
#include "platform/os/ini_file.h"

#include "config/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// CP932 spellings of the names the game stores.
const std::string kJoyJump = "JOY_\x83\x57\x83\x83\x83\x93\x83\x76"; // JOY_ジャンプ
// JOY_ヘャンプ: differs from JOY_ジャンプ only in a trail byte that reads as 'w' against 'W'.
const std::string kJoyHe = "JOY_\x83\x77\x83\x83\x83\x93\x83\x76";
// The trail byte 0xB6 stands for no ASCII character, so this key is the plain double-byte case
// next to the two names above, whose trail bytes double as letters.
const std::string kKeyLeft = "KEY_\x8d\xb6";                 // KEY_左
// A header reader that stops at the first 0x5D byte would take this name for the lone lead byte
// 0x83, and the lookup of z in the first test would miss. The second character ends in 0x5B, which
// is '[', so both brackets occur inside one name.
const std::string kZoneSection = "\x83\x5d\x81\x5b\x83\x93"; // ゾーン: its first trail byte is ']'

// The fixture only picks a file name. Config.ini does not exist until WriteFile or Set makes it,
// and the tests for a missing or newly created file depend on that.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTestDir("ini_file");
        path = (dir / "Config.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps CR and LF bytes exactly as the test spells them. The stream is a temporary
    // that closes at the end of the statement, so the text is on disk before the next read, and a
    // second call replaces the old content.
    void WriteFile(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string ReadFile() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string Get(const std::string& section, const std::string& key, size_t size = 256) const {
        char buf[512];
        const size_t n = plat::os::IniGetString(path.c_str(), section.c_str(), key.c_str(), "<none>", buf, size);
        // The count leaves out the terminator and describes the text after any cut: "abcdef" read
        // with size 4 gives "abc" and 3.
        EXPECT_EQ(n, std::string(buf).size());
        return buf;
    }
    void Set(const std::string& section, const std::string& key, const std::string& value) const {
        EXPECT_TRUE(plat::os::IniSetString(path.c_str(), section.c_str(), key.c_str(), value.c_str()));
    }

    fs::path dir;
    std::string path;
};

TEST_F(IniFileTest, ReadsValuesLikeWindowsPrivateProfiles) {
    // The key kJoyHe stands before kJoyJump on purpose. A lookup that folded the case of single
    // bytes would turn its trail byte 0x77 into 0x57, take the first line as a match and return 9
    // where 3 is expected.
    WriteFile("; settings\r\n"
              "[Window]\r\n"
              "FullScreen=1\r\n"
              "  w = 1024 \t\r\n"
              "h=\"768\"\r\n"
              "q=' x y '\r\n"
              "lone=\"abc\r\n"
              "empty=\r\n"
              "emptyQuoted=\"\"\r\n"
              "emptySingle=''\r\n"
              "oneQuote=\"\r\n"
              "mixed=\"'\r\n"
              ";w=5\r\n"
              "novalue\r\n"
              "\r\n"
              "[GameSetting]\r\n" +
              kJoyHe + "=9\r\n" + kJoyJump + "=3\r\n" + kKeyLeft + "=37\r\n" + "[" + kZoneSection +
              "]\r\nz=1\r\n[ Spaced ]\r\ns=2\r\n");
    // The rows cover three rules. Blanks around a key, value or section name are dropped unless
    // quotes protect them, as in q. A line without '=' counts as missing. A search ends at the
    // next header, so kJoyJump under Window and FullScreen under GameSetting give the default
    // although both exist elsewhere.
    const struct {
        std::string section, key, expected;
    } cases[] = {
        {"Window", "FullScreen", "1"},
        {"wINDOW", "fullscreen", "1"},
        {"Window", "w", "1024"},
        {"Window", "h", "768"},
        {"Window", "q", " x y "},
        {"Window", "lone", "\"abc"},
        {"Window", "empty", ""},
        // Two matching quotes are the shortest quoted value; one alone is a plain character.
        {"Window", "emptyQuoted", ""},
        {"Window", "emptySingle", ""},
        {"Window", "oneQuote", "\""},
        {"Window", "mixed", "\"'"},
        {"Window", "novalue", "<none>"},
        {"Window", "missing", "<none>"},
        {"Window", kJoyJump, "<none>"},
        {"Missing", "w", "<none>"},
        {"GameSetting", kJoyJump, "3"},
        {"GameSetting", "joy_\x83\x57\x83\x83\x83\x93\x83\x76", "3"},
        {"GameSetting", kJoyHe, "9"},
        {"GameSetting", kKeyLeft, "37"},
        {"GameSetting", "FullScreen", "<none>"},
        {kZoneSection, "z", "1"},
        {"Spaced", "s", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, MissingFileGivesDefault) {
    EXPECT_EQ(Get("Window", "w"), "<none>");
    char buf[8] = "xxxxxxx";
    // A null default acts as an empty string. The buffer starts full of 'x', so the empty result
    // shows that the terminator was written even though there was no file to read.
    EXPECT_EQ(plat::os::IniGetString(path.c_str(), "Window", "w", nullptr, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
}

TEST_F(IniFileTest, ReadsLfAndLoneCrLineEnds) {
    // If a lone CR did not end a line, y would swallow the rest of the text and section B would
    // not exist. The last line has no line end at all and still counts.
    WriteFile("[A]\nx=1\ny=2\r[B]\rz=3");
    EXPECT_EQ(Get("A", "x"), "1");
    EXPECT_EQ(Get("A", "y"), "2");
    EXPECT_EQ(Get("B", "z"), "3");
}

TEST_F(IniFileTest, CutsValuesToBufferWithoutSplittingDoubleByteCharacters) {
    WriteFile("[S]\r\nascii=abcdef\r\nkana=\x83\x41\x83\x43\x83\x45\r\n"); // kana=アイウ
    // The size includes the terminator, so 4 leaves room for three bytes, and the size of 1 below
    // holds the terminator alone.
    EXPECT_EQ(Get("S", "ascii", 4), "abc");
    EXPECT_EQ(Get("S", "ascii", 1), "");
    // Three bytes would fit, but the third is the lead byte 0x83 of the next character, so the
    // value ends after two. With size 5 four bytes fit, which are two whole characters.
    EXPECT_EQ(Get("S", "kana", 4), "\x83\x41");
    EXPECT_EQ(Get("S", "kana", 5), "\x83\x41\x83\x43");
    // With size 0 there is no room even for a terminator, so the call must return 0 and leave the
    // one byte it was given alone.
    char untouched = 'x';
    EXPECT_EQ(plat::os::IniGetString(path.c_str(), "S", "ascii", "", &untouched, 0), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(IniFileTest, WritingCreatesFileWithCrLf) {
    Set("GameSetting", kJoyJump, "4");
    // A new file gets the section header first, then the key, both ended by CR LF because there
    // are no older lines whose style could be followed.
    EXPECT_EQ(ReadFile(), "[GameSetting]\r\n" + kJoyJump + "=4\r\n");
    EXPECT_EQ(Get("GameSetting", kJoyJump), "4");
}

TEST_F(IniFileTest, RoundTripKeepsUnrelatedLinesCommentsAndCp932Keys) {
    const std::string original = "; written by hand\r\n"
                                 "[Window]\r\n"
                                 "FullScreen=0\r\n"
                                 "  W = 640 ; not a comment\r\n"
                                 "h=480\r\n"
                                 "\r\n"
                                 "[GameSetting]\r\n" +
                                 kJoyJump + "=3\r\n" + kKeyLeft + "=37\r\n" + "\r\n" + "; trailing note\r\n";
    WriteFile(original);

    // Everything after the '=' is the value, so "640 ; not a comment" is replaced as a whole. The
    // indent and the capital W stay, while the blanks around '=' go: "  W = 640 ; not a comment"
    // becomes "  W=1024".
    Set("window", "w", "1024");      // replaced in place, key spelling kept
    // The new line goes directly after h=480 and before the blank line, so the gap between the
    // sections survives.
    Set("Window", "Extra", "x");     // new key after the last key of its section
    Set("GameSetting", kJoyHe, "7"); // a different CP932 key is a new key
    // A section that is not there yet is appended at the very end, after the trailing note.
    Set("D3DSetting", "TextureLevel", "2");

    EXPECT_EQ(ReadFile(), "; written by hand\r\n"
                          "[Window]\r\n"
                          "FullScreen=0\r\n"
                          "  W=1024\r\n"
                          "h=480\r\n"
                          "Extra=x\r\n"
                          "\r\n"
                          "[GameSetting]\r\n" +
                              kJoyJump + "=3\r\n" + kKeyLeft + "=37\r\n" + kJoyHe + "=7\r\n" + "\r\n" +
                              "; trailing note\r\n"
                              "[D3DSetting]\r\n"
                              "TextureLevel=2\r\n");
    EXPECT_EQ(Get("GameSetting", kJoyJump), "3");
    EXPECT_EQ(Get("GameSetting", kJoyHe), "7");
}

TEST_F(IniFileTest, WritingKeepsTheFilesOwnLineEnds) {
    // The text uses LF only and its last line is unfinished. Appending z must first end the line
    // y=2, or the two would run together as "y=2z=3", and the added lines must not bring CR LF
    // into an LF file.
    WriteFile("[A]\nx=1\ny=2");
    Set("A", "x", "5");
    Set("A", "z", "3");
    Set("B", "k", "v");
    EXPECT_EQ(ReadFile(), "[A]\nx=5\ny=2\nz=3\n[B]\nk=v\n");
}

TEST_F(IniFileTest, WrittenValueCannotAddLines) {
    // The value is cut at its first line break. Written whole, it would add a Window section with
    // w=1 that later reads would take for a real setting.
    Set("GameSetting", "DefaultName", "bob\r\n[Window]\r\nw=1");
    EXPECT_EQ(ReadFile(), "[GameSetting]\r\nDefaultName=bob\r\n");
}

TEST_F(IniFileTest, FileNameMatchesWithoutRegardToCase) {
    // Only the upper-case file exists while path says Config.ini, so both the read and the write
    // have to find it by comparing names without case.
    const std::string upper = (dir / "CONFIG.INI").string();
    std::ofstream(upper, std::ios::binary) << "[Window]\r\nw=800\r\n";
    EXPECT_EQ(Get("window", "W"), "800");
    Set("Window", "h", "600");
    // A write that missed the existing file would have created a second one here, and the two
    // would then hold different settings. The check needs a file system that tells upper from
    // lower case.
    EXPECT_FALSE(fs::exists(path));
    std::ifstream in(upper, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "[Window]\r\nw=800\r\nh=600\r\n");
}

TEST_F(IniFileTest, WritingFailsWhenTheFolderIsMissing) {
    // The writer creates a missing file but not a missing folder, and it reports that through its
    // result.
    const std::string bad = (dir / "no" / "Config.ini").string();
    EXPECT_FALSE(plat::os::IniSetString(bad.c_str(), "A", "x", "1"));
}

} // namespace
