// Text-mode reading and writing as a Windows program's stdio does it.
#include "platform/os/text_mode_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// One row: the bytes in the file, the most characters to read, and the line expected back.
struct LineCase {
    std::string file;
    int maxBytes;
    std::string line;
};

// The process id in the name keeps test runs at the same time from sharing a file.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

TEST(TextModeFile, FirstLineReadsAsTextModeFgets) {
    // CR LF counts as one character against the limit: "abcde" and its line feed just fill 6,
    // while "abcdef" fills it without one. 0x1A ends the text, and its literal is split because
    // "def" would otherwise be read as more hex digits.
    const LineCase cases[] = {
        {"abc\r\ndef", 10, "abc\n"},
        {"abc\ndef", 10, "abc\n"},
        {"a\rb\r\n", 10, "a\rb\n"},
        {"abc\x1A"
         "def\r\n",
         10, "abc"},
        {"abcdef\r\n", 6, "abcdef"},
        {"abcde\r\n", 6, "abcde\n"},
        {"", 10, ""},
        {"tail\r", 10, "tail\r"},
    };
    const std::string path = TempPath("first_line");
    for (const LineCase& c : cases) {
        std::ofstream(path, std::ios::binary) << c.file;
        // Stale content shows that the line is replaced even when the file is empty.
        std::string line = "junk";
        EXPECT_TRUE(plat::os::ReadFirstLineTextMode(path, c.maxBytes, &line));
        EXPECT_EQ(line, c.line) << c.file;
    }
    std::filesystem::remove(path);
    std::string line = "junk";
    // A missing file returns false and clears the line, whereas an empty file returns true.
    EXPECT_FALSE(plat::os::ReadFirstLineTextMode(path, 10, &line));
    EXPECT_EQ(line, "");
}

TEST(TextModeFile, WriteTurnsEveryLineFeedIntoCrLf) {
    const std::string path = TempPath("write");
    ASSERT_TRUE(plat::os::WriteTextMode(path, "a\nb\rc\n"));
    std::ifstream in(path, std::ios::binary);
    // Read back in binary to see the bytes as stored: a lone CR passes through unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a\r\nb\rc\r\n");
    std::filesystem::remove(path);
    EXPECT_FALSE(plat::os::WriteTextMode("/nonexistent-dir/x.txt", "a"));
}

} // namespace
