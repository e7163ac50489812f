// The Config.ini helpers: cleared 256-byte reads, atoi conversion and "%d" writes.
#include "client/engine/files/ini.h"

#include "config/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class IniHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTestDir("ini_helpers");
        path = (dir / "Config.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each call rewrites the whole file with the single key k, so a value from an earlier table
    // row cannot linger.
    void WriteValue(const std::string& value) const {
        std::ofstream(path, std::ios::binary) << "[S]\r\nk=" << value << "\r\n";
    }

    fs::path dir;
    std::string path;
};

TEST_F(IniHelpersTest, ReadIntConvertsLikeAtoi) {
    // Conversion stops at the first character that is no digit, so "0x10" gives 0 and "- 3" gives
    // 0 because a sign must touch its number. Quotes are already gone when the number is read.
    // Values beyond 32 bits stop at the nearest limit: 99999999999 gives INT32_MAX, where wrapping
    // would give 1215752191.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0x10", 0},
        {"256", 256},
        {"- 3", 0},
        {"\"-12\"", -12},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases) {
        WriteValue(c.text);
        EXPECT_EQ(IniReadInt(path.c_str(), "S", "k"), c.expected) << c.text;
    }
    // A missing key and a missing file both read as 0, so a caller cannot tell them from a stored
    // 0 or from text such as "abc".
    EXPECT_EQ(IniReadInt(path.c_str(), "S", "missing"), 0);
    EXPECT_EQ(IniReadInt((dir / "none.ini").c_str(), "S", "k"), 0);
}

TEST_F(IniHelpersTest, ReadStringClearsWholeBufferAndReadsAtMost255Bytes) {
    // The value and the buffer are both longer than the 256-byte read, so it is the read's own
    // limit that cuts the text to 255 characters and a terminator.
    WriteValue(std::string(300, 'a'));
    char buf[300];
    std::memset(buf, 'x', sizeof buf);
    IniReadString(path.c_str(), "S", "k", buf, sizeof buf);
    EXPECT_EQ(std::strlen(buf), 255u);
    // The 'x' fill would show through if only the terminator were written; bytes 255 to 299 must
    // all be zero.
    for (size_t i = 255; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], '\0') << i;

    std::memset(buf, 'x', sizeof buf);
    // The clearing does not depend on finding the key, so callers get a zeroed buffer here too,
    // not just an empty string.
    IniReadString(path.c_str(), "S", "missing", buf, sizeof buf);
    for (char c : buf)
        ASSERT_EQ(c, '\0');
}

TEST_F(IniHelpersTest, ReadStringNeverWritesPastASmallBuffer) {
    WriteValue("abcdefghij");
    char buf[12];
    std::memset(buf, 'x', sizeof buf);
    // The call is told of 6 bytes although buf has 12. Five characters and the terminator fill
    // those, and the other six must still hold 'x', so the clearing also has to respect the given
    // size.
    IniReadString(path.c_str(), "S", "k", buf, 6);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(std::string(buf + 6, 6), "xxxxxx");
}

TEST_F(IniHelpersTest, WriteIntAndStringReadBack) {
    IniWriteInt(path.c_str(), "GameSetting", "VolumeBGM", -15);
    IniWriteInt(path.c_str(), "GameSetting", "VolumeSE", 80);
    IniWriteString(path.c_str(), "GameSetting", "DefaultIP", "127.0.0.1");
    // The second write of VolumeBGM replaces -15 where it stands, which is why the expected text
    // still has it first and only once.
    IniWriteInt(path.c_str(), "GameSetting", "VolumeBGM", 90);
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[GameSetting]\r\nVolumeBGM=90\r\nVolumeSE=80\r\nDefaultIP=127.0.0.1\r\n");
    EXPECT_EQ(IniReadInt(path.c_str(), "GameSetting", "VolumeSE"), 80);
}

} // namespace
