// The millisecond clock across its wrap, the registry stand-in's file, temporary files, message boxes without a
// display, and CP932 and UTF-8 text.
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/registry.h"
#include "platform/os/temp_file.h"
#include "platform/os/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// The expected values are those of a 32-bit subtraction whose result is read as signed. 5 minus
// 0xFFFFFFFB wraps to 10, so a time taken just after the counter starts over still counts as later
// than one taken just before.
TEST(ClockTest, DifferencesStayRightAcrossTheWrap) {
    struct Case {
        uint32_t later, earlier;
        int32_t diff;
    };
    const Case cases[] = {
        {1016, 1000, 16}, {1000, 1016, -16}, {5, 0xFFFFFFFBu, 10}, {0xFFFFFFFBu, 5, -10}, {0, 0xFFFFFFFFu, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::os::ClockDiff(c.later, c.earlier), c.diff);
        // ClockReached must agree with the sign of the difference: 5 has reached 0xFFFFFFFB,
        // though it is the smaller number, and not the other way round.
        EXPECT_EQ(plat::os::ClockReached(c.later, c.earlier), c.diff >= 0);
    }
}

TEST(ClockTest, RealClockAdvancesWithSleep) {
    const uint32_t t0 = plat::os::ClockMs();
    plat::os::SleepMs(5);
    // The two readings are compared through ClockDiff, not with a plain >=, so the check holds
    // even if the counter wraps during the sleep. There is no upper bound because a sleep may last
    // longer than asked.
    EXPECT_GE(plat::os::ClockDiff(plat::os::ClockMs(), t0), 5);
}

TEST(RegistryTest, ValuesSurviveReopeningAndForeignLinesAreKept) {
    testsupport::TempDir home;
    // Must be set before RegistryFilePath is called, as the path is expected to lie under this
    // folder.
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", home.path().c_str());
    const std::string file = plat::os::RegistryFilePath();
    EXPECT_EQ(file, home / "korranth/registry");
    // The other key also has a value V, so a lookup by value name alone would be caught. The CR LF
    // line ends are there to be compared with the plain LF of the rewritten file.
    testsupport::WriteFile(file, "; a note\r\nHKEY_LOCAL_MACHINE\\software\\Other\\V=dword:00000002\r\n");
    {
        auto key = plat::os::RegistryKey::Open("HKEY_LOCAL_MACHINE\\software\\Test");
        ASSERT_TRUE(key);
        uint32_t v = 0;
        // V exists under Other but not under Test, and that must read as missing.
        EXPECT_EQ(key->ReadDword("V", &v), plat::os::RegistryRead::kMissing);
        EXPECT_TRUE(key->WriteDword("V", 0x1234));
        EXPECT_TRUE(key->WriteDword("v", 5)); // names are matched without regard to case
    }
    // The first key object is gone by now, so the value has to come from what its writes left
    // behind. The path is spelled in another case to show that key names fold as value names do.
    auto again = plat::os::RegistryKey::Open("hkey_local_machine\\SOFTWARE\\test");
    ASSERT_TRUE(again);
    uint32_t v = 0;
    ASSERT_EQ(again->ReadDword("V", &v), plat::os::RegistryRead::kDword);
    EXPECT_EQ(v, 5u);
    const std::string content = testsupport::ReadFile(file);
    // The writes to "V" and "v" leave one line, with the first spelling and the last number, as
    // eight hex digits. The note and the foreign value stay ahead of it, without their CR.
    EXPECT_EQ(content, "; a note\nHKEY_LOCAL_MACHINE\\software\\Other\\V=dword:00000002\n"
                       "HKEY_LOCAL_MACHINE\\software\\Test\\V=dword:00000005\n");
}

TEST(RegistryTest, ValuesThatAreNotNumbersReadAsOther) {
    testsupport::TempDir home;
    testsupport::ScopedEnv env("XDG_CONFIG_HOME", home.path().c_str());
    // A has no dword prefix, B has one digit where D has eight, and C ends in a letter that is no
    // hex digit. All three exist, so they must read as kOther and not as kMissing. D checks that a
    // number with all 32 bits set comes through whole.
    testsupport::WriteFile(plat::os::RegistryFilePath(),
                           "K\\A=hello\nK\\B=dword:1\nK\\C=dword:0000000g\nK\\D=dword:FFFFFFFF\n");
    auto key = plat::os::RegistryKey::Open("K");
    ASSERT_TRUE(key);
    uint32_t v = 0;
    EXPECT_EQ(key->ReadDword("A", &v), plat::os::RegistryRead::kOther);
    EXPECT_EQ(key->ReadDword("B", &v), plat::os::RegistryRead::kOther);
    EXPECT_EQ(key->ReadDword("C", &v), plat::os::RegistryRead::kOther);
    EXPECT_EQ(key->ReadDword("D", &v), plat::os::RegistryRead::kDword);
    EXPECT_EQ(v, 0xFFFFFFFFu);
}

TEST(TempFileTest, CreatesUniqueEmptyFilesWithThePrefix) {
    testsupport::TempDir tmp;
    // The temporary file is expected in the folder TMPDIR names, so the variable is set before the
    // first call.
    testsupport::ScopedEnv env("TMPDIR", tmp.path().c_str());
    const std::string a = plat::os::CreateTempFile("ogg");
    const std::string b = plat::os::CreateTempFile("ogg");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the path
    // begins with the folder and prefix.
    EXPECT_EQ(a.rfind(tmp / "ogg", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(a));
    EXPECT_EQ(std::filesystem::file_size(a), 0u);
    EXPECT_TRUE(plat::os::RemoveFile(a.c_str()));
    EXPECT_FALSE(std::filesystem::exists(a));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(plat::os::RemoveFile(a.c_str()));
}

TEST(MessageBoxTest, HeadlessBoxGoesToStderrInUtf8AndNeverBlocks) {
    testsupport::ScopedEnv env("SDL_VIDEODRIVER", "offscreen");
    // An ASSERT, so that the test ends here rather than showing a real box if the driver setting
    // does not count as headless.
    ASSERT_TRUE(plat::os::IsHeadless());
    testing::internal::CaptureStderr();
    // Text comes first and title second, both in CP932. Second bytes such as 'G' (0x47) and 's'
    // (0x73) are plain letters, which a converter working byte by byte would let through as they
    // are.
    plat::os::ShowMessageBox("DirectSound\x8F\x89\x8A\xFA\x89\xBB\x8E\xB8\x94s", "\x83G\x83\x89\x81[");
    const std::string out = testing::internal::GetCapturedStderr();
    // The title is printed first, in brackets, then the text and a line feed.
    EXPECT_EQ(out, "[\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC] DirectSound\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE5\xA4\xB1"
                   "\xE6\x95\x97\n");
}

TEST(TextTest, ConvertsBothWaysAndReplacesWhatHasNoForm) {
    struct Case {
        std::string utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xE3\x83\xA1"
         "a",
         "\x83\x81"
         "a"},                                            // "メa": a trail byte that looks like a letter follows
        {"\xEF\xBC\xAD\xEF\xBC\xB3", "\x82\x6C\x82\x72"}, // "ＭＳ"
        {"\xE2\x91\xA0", "\x87\x40"},                     // a CP932 extension character
    };
    // Each pair is checked in both directions, so the table holds only characters that survive the
    // round trip.
    for (const Case& c : cases) {
        EXPECT_EQ(plat::os::Utf8ToCp932(c.utf8), c.cp932);
        EXPECT_EQ(plat::os::Cp932ToUtf8(c.cp932), c.utf8);
    }
    // No CP932 form (an emoji), and broken UTF-8: one '?' each, the rest kept.
    EXPECT_EQ(plat::os::Utf8ToCp932("a\xF0\x9F\x98\x80"
                                    "b"),
              "a?b");
    EXPECT_EQ(plat::os::Utf8ToCp932("a\xE3\x83"
                                    "b"),
              "a?b");
    // A lone lead byte followed by a space keeps the space.
    EXPECT_EQ(plat::os::Cp932ToUtf8("\x81 x"), "\xEF\xBF\xBD x");
    // A lead byte at the very end has no second byte to look at and still gives U+FFFD, which is
    // EF BF BD in UTF-8.
    EXPECT_EQ(plat::os::Cp932ToUtf8("\x81"), "\xEF\xBF\xBD");
}

TEST(TextTest, TellsUtf8FromCp932AndBrokenSequences) {
    // The CP932 word is refused at its first byte: 0x83 is a continuation byte in UTF-8 and cannot
    // start a character.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"robo/KD-05", true},
        {"\xE3\x82\xBD\xE3\x83\xBC\xE3\x83\x89", true}, // "ソード"
        {"\xF0\x9F\x98\x80", true},
        {"\x83\x5C\x81\x5B\x83\x68", false}, // "ソード" in CP932
        {"\xE3\x82", false},                 // cut short
        {"\xC0\xAF", false},                 // overlong '/'
        {"\xF4\x90\x80\x80", false},         // beyond U+10FFFF
        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::os::IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(TextTest, PrefixNeverEndsInsideATwoByteCharacter) {
    // "アイ" is 83 41 83 43 in CP932; the trail bytes read as 'A' and 'C'.
    const std::string kana = "\x83\x41\x83\x43";
    // With kana and a limit of 3, the first character takes bytes 0 and 1 and the second would end
    // at 4, so the length is 2. With an 'a' in front, the first kana ends at exactly 3 and fits.
    const struct {
        std::string text;
        size_t maxBytes;
        size_t length;
    } cases[] = {
        {"abc", 5, 3},        {"abc", 2, 2},      {kana, 4, 4},     {kana, 3, 2}, {kana, 1, 0},
        {"a" + kana, 2, 1},   {"a" + kana, 3, 3}, {"ab\x83", 3, 3}, // a lone lead byte that fits is kept
        {"ab\x83\x41", 3, 2},                                       // but not half of a character
        {"", 0, 0},           {kana, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::os::Cp932PrefixLength(c.text, c.maxBytes), c.length)
            << testing::PrintToString(c.text) << " in " << c.maxBytes;
}

TEST(TextTest, AsciiLettersMatchInEitherCaseAndOtherBytesOnlyThemselves) {
    using plat::os::EqualIgnoringAsciiCase;
    EXPECT_TRUE(EqualIgnoringAsciiCase("Config.INI", "config.ini"));
    EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
    // The shorter text is a prefix of the longer one, which is not enough for a match.
    EXPECT_FALSE(EqualIgnoringAsciiCase("config.ini", "config.in"));
    // '[' and '{' lie 0x20 apart, just as 'A' and 'a' do, so folding by flipping that bit without
    // a range check would wrongly match them.
    EXPECT_FALSE(EqualIgnoringAsciiCase("a[", "A{")) << "only letters fold";
    // Bytes above 0x7F never fold: "Ａ" and "ａ" in UTF-8 differ.
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xEF\xBC\xA1", "\xEF\xBD\x81"));
}

} // namespace
