// Token rules of the script reader, its variables, and opening scrambled script files.
#include "client/engine/files/scramble.h"
#include "client/engine/files/script_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// %g keeps six significant digits and drops trailing zeros, so 150.0f gives "150" and -0.25f gives
// "-0.25". Floats can then share one list of strings with the other results.
std::string Num(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Runs one operation per letter: i ReadInt, f ReadFloat, s ReadString, n NextLine, b SkipBlanks.
std::vector<std::string> Ops(ScriptReader& reader, const std::string& ops) {
    // Only i, f and s add a result; n and b just move the cursor. A case with ops "ini" therefore
    // lists two results.
    std::vector<std::string> results;
    for (const char op : ops) {
        char buffer[kScriptStringBytes];
        switch (op) {
        case 'i':
            results.push_back(std::to_string(reader.ReadInt()));
            break;
        case 'f':
            results.push_back(Num(reader.ReadFloat()));
            break;
        case 's':
            results.push_back(reader.ReadString(buffer));
            break;
        case 'n':
            reader.NextLine();
            break;
        case 'b':
            reader.SkipBlanks();
            break;
        default:
            // The failure is recorded and the loop goes on, so a mistyped letter in a table can't
            // pass unnoticed.
            ADD_FAILURE() << "unknown op " << op;
        }
    }
    return results;
}

// Key 0 leaves the text plain. The variables are set after opening because opening a script resets
// them. A failed ASSERT here leaves only this helper, not the test that called it.
void Open(ScriptReader& reader, const std::string& text) {
    ASSERT_EQ(reader.OpenBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 0), 1);
    reader.variables[0] = 0.5f;
    reader.variables[3] = 2.75f;
    reader.variables[7] = -4.5f;
    // 1e20 lies far outside the int range and NaN has no integer value. Converting either with a
    // bare cast is undefined in C++, so the reader has to handle both: they give 2147483647 and 0.
    reader.variables[8] = 1e20f;
    reader.variables[9] = std::numeric_limits<float>::quiet_NaN();
    reader.variables[12] = 12.0f;
    // 99 is the highest index a script can name; @100 already reads 0.
    reader.variables[99] = 9.0f;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::string ops;
    std::vector<std::string> results;
    // The text left at the cursor afterwards.
    std::string rest;
};

// These two strings must stay above the table: globals in one source file are built in order of
// definition, and the table copies them. With "12" added, the zeros make 100 characters; the cut
// at 99 drops the 2, so the number read is 1.
const std::string k98Zeros(98, '0');
const std::string k300As(300, 'a');

// Each row is a small trace. In "  12 , 7;x" the blanks are skipped, 12 is read and the comma
// consumed, which leaves " 7;x". A token cut for length is still consumed whole, so the long
// string leaves just "x". The index 4294967299 is 2^32 + 3: wrapped to 32 bits it would read
// variable 3 and give 2.75 instead of 0.
const TokenCase kTokenCases[] = {
    {"comma is consumed", "  12 , 7;x", "i", {"12"}, " 7;x"},
    {"semicolon is consumed", "  12 , 7;x", "ii", {"12", "7"}, "x"},
    {"close bracket stays", "@3)", "f", {"2.75"}, ")"},
    {"equals stays", "word =1", "s", {"word "}, "=1"},
    {"leading blanks skipped, inner kept", " \t a b\t;", "s", {"a b\t"}, ""},
    {"CR LF ends a token and stays", "5\r\n6", "i", {"5"}, "\r\n6"},
    {"next line after CR LF", "5\r\n6", "ini", {"5", "6"}, ""},
    {"lone CR is part of the token", "1\r2,5", "s", {"1\r2"}, "5"},
    {"lone CR counts towards the number text", "12\r3,", "i", {"12"}, ""},
    {"lone CR is no line end", "a\rb\r\nc", "n", {}, "c"},
    {"next line on the last line goes to the end", "a\r\nlast line", "nnifs", {"0", "0", ""}, ""},
    {"empty text", "", "ifsn", {"0", "0", ""}, ""},
    {"skip blanks", " \t x", "b", {}, "x"},
    {"inner blank shortens the number text", "1 2,", "i", {"1"}, ""},
    {"blanks around the number", "\t-7\t;", "i", {"-7"}, ""},
    {"integer stops at a non-digit", "-12abc,", "i", {"-12"}, ""},
    {"no digits give 0", "abc,+-3,", "ii", {"0", "0"}, ""},
    {"integer saturates", "99999999999,-99999999999", "ii", {"2147483647", "-2147483648"}, ""},
    {"float forms", "1.5e2, +2.5; -.25 ,x", "ffff", {"150", "2.5", "-0.25", "0"}, ""},
    {"float stops at the terminator", "3.5=", "f", {"3.5"}, "="},
    {"variable as int truncates toward zero", "@7,@3", "ii", {"-4", "2"}, ""},
    {"variable as float is unchanged", "@99;@12", "ff", {"9", "12"}, ""},
    {"blank after the at sign", "@ 3,", "f", {"2.75"}, ""},
    {"at sign alone reads variable 0", "@,", "f", {"0.5"}, ""},
    {"index above 99 reads 0", "@100,@4294967299,@123456789012", "fff", {"0", "0", "0"}, ""},
    {"negative index reads 0", "@-1,@-2147483649", "ii", {"0", "0"}, ""},
    {"variable beyond int range saturates", "@8,@9", "ii", {"2147483647", "0"}, ""},
    {"number text is cut at 99 characters", k98Zeros + "12,", "i", {"1"}, ""},
    {"string is cut at 255 characters", k300As + ",x", "s", {std::string(255, 'a')}, "x"},
    {"reads at the end stay at the end", "7", "iiifs", {"7", "0", "0", "0", ""}, ""},
};

TEST(ScriptReaderTest, TokenRules) {
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(c.name);
        ScriptReader reader;
        Open(reader, c.text);
        EXPECT_EQ(Ops(reader, c.ops), c.results);
        // Building a string from the cursor relies on the NUL that the reader keeps after the
        // text.
        EXPECT_EQ(std::string(reader.cursor), c.rest);
        EXPECT_GE(reader.cursor, reader.text.get());
        // The cursor may stand on the closing NUL but not beyond it, even after reads at the end.
        EXPECT_LE(reader.cursor, reader.text.get() + c.text.size());
    }
}

TEST(ScriptReaderTest, TextEndsAtItsFirstNul) {
    // The length is given because a string built from the literal alone would stop at the NUL. The
    // first read takes "1," and leaves the cursor at offset 2; the next read and NextLine both
    // stay there, so the 2 is not reached.
    const std::string text("1,\0 2,", 6);
    ScriptReader reader;
    Open(reader, text);
    EXPECT_EQ(Ops(reader, "iin"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(reader.cursor, reader.text.get() + 2);
}

// A reader that was never opened has a null cursor, and every operation must cope with it: numbers
// give 0, strings are empty and the cursor stays null.
TEST(ScriptReaderTest, ReadsBeforeAnyTextGiveNothing) {
    ScriptReader reader;
    EXPECT_EQ(Ops(reader, "ifsnb"), (std::vector<std::string>{"0", "0", ""}));
    EXPECT_EQ(reader.cursor, nullptr);
}

class ScriptFileTest : public testing::Test {
protected:
    void SetUp() override {
        // A folder of the test's own: the tests run side by side, each in a process of its own.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) / (std::string("script_reader_") + info->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The temporary stream closes at the end of its statement, so the file is complete on return.
    // Binary mode keeps CR LF and scrambled bytes unchanged.
    std::string Write(const std::string& name, std::string bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir;
};

TEST_F(ScriptFileTest, OpenUnscramblesAndClearsTheVariables) {
    // The text is 15 bytes long, so the first 12 are scrambled and "3\r\n" is stored plain.
    std::string stored = "Speed=1.25,@3\r\n";
    ScrambleBytes(reinterpret_cast<uint8_t*>(stored.data()), stored.size(), kDataFileKey);
    const std::string path = Write("scrambled.spt", stored);

    ScriptReader reader;
    // This old value must not survive Open. It is checked directly and again through the script,
    // where @3 reads as 0.
    reader.variables[3] = 5.0f;
    ASSERT_EQ(reader.Open(path, kDataFileKey), 1);
    EXPECT_EQ(reader.variables[3], 0.0f);
    EXPECT_EQ(Ops(reader, "s"), (std::vector<std::string>{"Speed"}));
    // An equals sign ends a token but is not consumed, so the caller steps over it before reading
    // the value.
    ++reader.cursor;
    EXPECT_EQ(Ops(reader, "ffn"), (std::vector<std::string>{"1.25", "0"}));
    EXPECT_EQ(*reader.cursor, '\0');
    EXPECT_EQ(reader.cursor, reader.text.get() + stored.size());
}

TEST_F(ScriptFileTest, EmptyFileOpensAsEmptyTextAndMissingFileFails) {
    ScriptReader reader;
    ASSERT_EQ(reader.Open(Write("empty.spt", ""), kDataFileKey), 1);
    // An empty script still gets a cursor, standing on a NUL, whereas an empty FileBuffer has null
    // data. Callers can thus tell an empty script from a failed open.
    ASSERT_NE(reader.cursor, nullptr);
    EXPECT_EQ(*reader.cursor, '\0');

    reader.variables[1] = 3.0f;
    // A failed open also drops the earlier text and clears the variables, so the reader behaves as
    // if it had never been opened.
    EXPECT_EQ(reader.Open((dir / "missing.spt").string(), kDataFileKey), 0);
    EXPECT_EQ(reader.cursor, nullptr);
    EXPECT_EQ(reader.variables[1], 0.0f);
    EXPECT_EQ(Ops(reader, "ifs"), (std::vector<std::string>{"0", "0", ""}));
}

TEST(ScriptGeneratedDataTest, ReadsTheGeneratedSampleThroughAWindowsName) {
    // Written by the data generator with the client's key into the working folder; the name is given as the
    // Windows data would give it.
    ScriptReader reader;
    ASSERT_EQ(reader.Open("TEST\\scriptsample.SPT", kDataFileKey), 1);
    reader.NextLine();
    // Set after Open, which would have cleared it. Read as an integer, 70.5 is cut to the 70
    // expected below.
    reader.variables[7] = 70.5f;
    EXPECT_EQ(Ops(reader, "s"), (std::vector<std::string>{"Name "}));
    ++reader.cursor;
    EXPECT_EQ(Ops(reader, "sns"), (std::vector<std::string>{"Sample Robot ", "Values "}));
    ++reader.cursor;
    // An opening bracket does not end a token, so the string runs on to "Call(4". The closing
    // bracket does end it and stays at the cursor, until NextLine moves past it.
    EXPECT_EQ(Ops(reader, "ifiins"), (std::vector<std::string>{"12", "-3.5", "70", "1", "Call(4"}));
    EXPECT_EQ(*reader.cursor, ')');
    EXPECT_EQ(Ops(reader, "ns"), (std::vector<std::string>{"last line"}));
}

} // namespace
