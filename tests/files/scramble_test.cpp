// The scrambled-file layout, the whole-file reader and the mapping of Windows data names onto host files.
#include "client/engine/files/file_buffer.h"
#include "client/engine/files/file_handle.h"
#include "client/engine/files/scramble.h"
#include "platform/os/file_io.h"
#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Byte i is 0x11 * (i + 1) cut to eight bits: 0x11, 0x22, up to 0xFF at i = 14, then 0x10 at i =
// 15. Neighbouring bytes differ, so a byte that is moved, skipped or scrambled with the wrong key
// byte shows up in a comparison.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(0x11 * (i + 1));
    return bytes;
}

TEST(ScrambleTest, ScramblesWholeWordsBelowTheLastFourBytes) {
    // Size -> bytes that change: files of four bytes or less stay plain, and the last one to four bytes always do.
    const struct {
        size_t size;
        // For a size above 0 this is (size - 1) / 4 * 4 in whole numbers: 12 gives 11 / 4 = 2
        // words, so 8 bytes, while 13 gives 3 words, so 12 bytes.
        size_t scrambled;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0},  {4, 0},   {5, 4},   {6, 4},
                 {7, 4}, {8, 4}, {9, 8}, {12, 8}, {13, 12}, {16, 12}, {17, 16}};
    for (const uint32_t key : {0xA1B2C3D4u, kDataFileKey}) {
        // The key bytes are taken lowest first by shifting, so the expected layout doesn't depend
        // on the host's byte order. With 0xA1B2C3D4 the first data byte 0x11 becomes 0x11 ^ 0xD4 =
        // 0xC5.
        const uint8_t keyBytes[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                                     static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << " key " << std::hex << key);
            const std::vector<uint8_t> plain = Pattern(c.size);
            std::vector<uint8_t> bytes = plain;
            ScrambleBytes(bytes.data(), bytes.size(), key);
            for (size_t i = 0; i < c.size; ++i) {
                const uint8_t expected = i < c.scrambled ? plain[i] ^ keyBytes[i % 4] : plain[i];
                EXPECT_EQ(bytes[i], expected) << "byte " << i;
            }
            // XOR with the same key undoes itself, but only if the size is the same too, because
            // the size decides where the plain tail begins.
            ScrambleBytes(bytes.data(), bytes.size(), key);
            EXPECT_EQ(bytes, plain) << "twice gives the original";
            ScrambleBytes(bytes.data(), bytes.size(), 0);
            EXPECT_EQ(bytes, plain) << "key 0 changes nothing";
        }
    }
}

// There is no expectation: returning at all is the pass. Size 16 matters, since it would otherwise
// mean 12 bytes to change through the null pointer.
TEST(ScrambleTest, NullDataIsIgnored) {
    ScrambleBytes(nullptr, 16, kDataFileKey);
}

class FileBufferTest : public testing::Test {
protected:
    // Each test gets a folder named after itself. It is removed before it is created, so files
    // left by an interrupted run can't stand in for ones a test expects to be missing.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(testing::TempDir()) / (std::string("script_") + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Makes the parent folders as needed and returns the host path. The stream closes when the
    // function returns, so the bytes are in the file before the caller loads it. An empty vector
    // leaves an empty file.
    std::string Write(const fs::path& relative, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    fs::path dir;
};

TEST_F(FileBufferTest, LoadReadsTheWholeFileAndUnscramblesInPlace) {
    const std::vector<uint8_t> plain = Pattern(13);
    std::vector<uint8_t> stored = plain;
    ScrambleBytes(stored.data(), stored.size(), kDataFileKey);
    const std::string path = Write("data.bin", stored);

    FileBuffer buffer;
    ASSERT_EQ(buffer.Load(path), 1);
    ASSERT_EQ(buffer.size, 13);
    EXPECT_EQ(buffer.cursor, buffer.data.get());
    // Load hands over the stored bytes as they are; nothing is decoded until Unscramble is called
    // with the key. Of these 13 bytes the first 12 differ from the plain ones.
    EXPECT_EQ(std::vector<uint8_t>(buffer.data.get(), buffer.data.get() + 13), stored);
    buffer.Unscramble(kDataFileKey);
    EXPECT_EQ(std::vector<uint8_t>(buffer.data.get(), buffer.data.get() + 13), plain);
}

TEST_F(FileBufferTest, EmptyFileLoadsAsNullDataOfSizeZero) {
    FileBuffer buffer;
    // A full file is loaded first, so the null pointers and size 0 below prove that the second
    // Load reset the buffer, not merely that it began empty.
    ASSERT_EQ(buffer.Load(Write("full.bin", Pattern(8))), 1);
    ASSERT_EQ(buffer.Load(Write("empty.bin", {})), 1);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.cursor, nullptr);
    EXPECT_EQ(buffer.size, 0);
    // Unscramble has to accept the null data that an empty file leaves behind.
    buffer.Unscramble(kDataFileKey);
}

TEST_F(FileBufferTest, MissingFileOrFolderFailsAndFreesThePreviousData) {
    FileBuffer buffer;
    ASSERT_EQ(buffer.Load(Write("full.bin", Pattern(8))), 1);
    EXPECT_EQ(buffer.Load((dir / "missing.bin").string()), 0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    // On Linux a plain open for reading can succeed on a folder, so this case needs a refusal of
    // its own.
    EXPECT_EQ(buffer.Load(dir.string()), 0) << "a folder is not a file";
}

// Read returns the number of bytes delivered, 0 at the end of the file and -1 when no file is
// open, so a caller can tell the end from a failure. Here 3 + 2 bytes make up the five.
TEST_F(FileBufferTest, FileHandleReadsInPiecesAndFailsWhenClosed) {
    FileHandle file;
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), -1);
    ASSERT_EQ(file.Open(Write("five.bin", Pattern(5))), 1);
    EXPECT_EQ(file.GetSize(), 5);
    uint8_t got[8] = {};
    EXPECT_EQ(file.Read(got, 3), 3);
    EXPECT_EQ(file.Read(got + 3, 8), 2) << "a read stops at the end of the file";
    EXPECT_EQ(file.Read(got, 1), 0);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 5), Pattern(5));
    file.Close();
    EXPECT_EQ(file.Read(got, 1), -1);
    EXPECT_EQ(file.Open((dir / "missing.bin").string()), 0);
}

TEST_F(FileBufferTest, WindowsNamesFindFilesInAnotherCaseAndCp932Folders) {
    // "ソ" is 0x83 0x5C in CP932: its second byte must not become a path separator.
    const std::string folderUtf8 = "ソード";
    const std::string folderCp932 = plat::os::Utf8ToCp932(folderUtf8);
    // The cases below prove something only if the name really holds 0x5C as a second byte, so the
    // conversion is checked first.
    ASSERT_EQ(folderCp932.substr(0, 2), "\x83\x5C");
    Write(fs::path("Robots") / "Alpha" / "Script.spt", Pattern(6));
    Write(fs::path(folderUtf8) / "pilot.spt", Pattern(7));

    const struct {
        std::string name;
        // Size 0 marks a name that must not load. The "Beta" row shows that the loose matching of
        // case doesn't slip into a different folder.
        int32_t size;
    } cases[] = {
        {dir.string() + "\\Robots\\Alpha\\Script.spt", 6},      {dir.string() + "/robots\\ALPHA/script.SPT", 6},
        {dir.string() + "\\" + folderCp932 + "\\PILOT.spt", 7}, {dir.string() + "/" + folderUtf8 + "/pilot.spt", 7},
        {dir.string() + "\\Robots\\Beta\\Script.spt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileBuffer buffer;
        EXPECT_EQ(buffer.Load(c.name), c.size > 0 ? 1 : 0);
        EXPECT_EQ(buffer.size, c.size);
    }
}

// The one-letter contents tell which file was opened. "DATA.TXT" has no exact match; 'D' (0x44)
// sorts below 'd' (0x64), so "Data.txt" wins. The three names are separate files only on a
// case-sensitive file system.
TEST_F(FileBufferTest, CaseFallbackPrefersTheExactNameThenTheSmallest) {
    Write("Data.txt", {'U'});
    Write("data.txt", {'l'});
    Write("dATA.txt", {'m'});
    FileBuffer buffer;
    ASSERT_EQ(buffer.Load((dir / "data.txt").string()), 1);
    EXPECT_EQ(buffer.data[0], 'l');
    ASSERT_EQ(buffer.Load((dir / "DATA.TXT").string()), 1);
    EXPECT_EQ(buffer.data[0], 'U') << "\"Data.txt\" is the byte-wise smallest match";
}

// The data tool: its default key is the client's, and scrambling twice restores the file.
TEST_F(FileBufferTest, ScrambleCommandWritesWhatTheClientReads) {
    const char* buildDir = std::getenv("BUILD_DIR");
    // The tests run in the generated data folder, one level below the build folder.
    const std::string tool = std::string(buildDir ? buildDir : "..") + "/tools/scramble";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    const std::vector<uint8_t> plain = Pattern(11);
    const std::string in = Write("plain.bin", plain);
    const std::string out = (dir / "stored.bin").string();
    const std::string back = (dir / "back.bin").string();
    // Gives the status from std::system, where 0 means success. The tool's error output is
    // dropped, because the last three runs are meant to fail.
    const auto run = [&](const std::string& args) { return std::system((tool + " " + args + " 2>/dev/null").c_str()); };

    ASSERT_EQ(run(in + " " + out), 0);
    FileBuffer buffer;
    ASSERT_EQ(buffer.Load(out), 1);
    // Eight of the 11 bytes are scrambled, so a tool that merely copied its input would be caught
    // here, before the decoding check.
    EXPECT_NE(std::vector<uint8_t>(buffer.data.get(), buffer.data.get() + 11), plain);
    buffer.Unscramble(kDataFileKey);
    EXPECT_EQ(std::vector<uint8_t>(buffer.data.get(), buffer.data.get() + 11), plain);

    // 0x01020304 and 16909060 are the same number, so the second run undoes the first and also
    // shows that hexadecimal and decimal keys are both read. The result is compared without
    // Unscramble.
    ASSERT_EQ(run(in + " " + out + " 0x01020304"), 0);
    ASSERT_EQ(run(out + " " + back + " 16909060"), 0);
    ASSERT_EQ(buffer.Load(back), 1);
    EXPECT_EQ(std::vector<uint8_t>(buffer.data.get(), buffer.data.get() + 11), plain);

    // Cut to 32 bits this key would be 0, and the file would be written plain with no sign of an
    // error. In the same way -1 could wrap round to 0xFFFFFFFF.
    EXPECT_NE(run(in + " " + out + " 0x100000000"), 0) << "a key wider than 32 bits is refused";
    EXPECT_NE(run(in + " " + out + " -1"), 0);
    EXPECT_NE(run((dir / "missing.bin").string() + " " + out), 0);
}

} // namespace
