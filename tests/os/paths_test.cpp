// Data paths from Windows names: CP932 names, separators, letter case, folders listed in file-system order, the
// start folder.
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <unistd.h>

namespace {

using plat::os::HostPath;

// Gives each test its own folder tree with names in mixed case, which the tests then ask for in
// other spellings. The expected results are always built from the spelling on disk, so a path
// returned merely as it was asked for fails wherever the case differs.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteFile(dir_ / "robo/KD-05/Script.spt", "x");
        testsupport::WriteFile(dir_ / "data/HLSL.fx", "x");
        std::filesystem::create_directories(dir_ / "pilot/Aoi");
    }
    testsupport::TempDir dir_;
};

TEST_F(PathsTest, MapsBackslashesAndFindsNamesInAnyLetterCase) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The path is corrected part by part: in DATA/score.dat the folder is found as "data", while
    // the file matches nothing and keeps its spelling.
    const Case cases[] = {
        {dir_ / "robo/KD-05/Script.spt", dir_ / "robo/KD-05/Script.spt"},
        {dir_.path() + "\\robo\\KD-05\\Script.spt", dir_ / "robo/KD-05/Script.spt"},
        {dir_ / "ROBO/kd-05/script.SPT", dir_ / "robo/KD-05/Script.spt"},
        {dir_.path() + "\\Data\\hlsl.FX", dir_ / "data/HLSL.fx"},
        // What matches nothing stays as written, for files about to be made.
        {dir_ / "DATA/score.dat", dir_ / "data/score.dat"},
        {dir_ / "Missing/Deeper/file.txt", dir_ / "Missing/Deeper/file.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostPath(c.in.c_str()), c.out) << c.in;
}

TEST_F(PathsTest, Cp932NamesBecomeUtf8AndTheirSecondByteIsNoSeparator) {
    // "ソ" is 0x83 0x5C in CP932: its second byte must not become a path separator.
    const std::string folderUtf8 = "ソード";
    const std::string folderCp932 = plat::os::Utf8ToCp932(folderUtf8);
    // Checks the premise first: without 0x5C as the second byte the rest of the test would prove
    // nothing.
    ASSERT_EQ(folderCp932.substr(0, 2), "\x83\x5C");
    testsupport::WriteFile(dir_ / (folderUtf8 + "/pilot.spt"), "x");
    // The 0x5C inside the folder name stands between two real backslashes, so the separators can
    // be told apart only by reading the name as double-byte text.
    EXPECT_EQ(HostPath(dir_.path() + "\\" + folderCp932 + "\\PILOT.spt"), dir_ / (folderUtf8 + "/pilot.spt"));
    // The same folder given in UTF-8 has to lead to the same file.
    EXPECT_EQ(HostPath(dir_ / (folderUtf8 + "/Pilot.SPT")), dir_ / (folderUtf8 + "/pilot.spt"));
    // A name that reads as UTF-8 is kept, even where it would also be CP932.
    EXPECT_EQ(HostPath(dir_ / "\xC3\xA9.txt"), dir_ / "\xC3\xA9.txt");
}

// This needs a file system that tells case apart, since the three names must be three files. The
// smallest is meant in byte order, where capitals come before small letters: "SCORE.dat",
// "Score.dat", "score.DAT".
TEST_F(PathsTest, SeveralCaseMatchesPickTheSmallestNameWhateverTheFolderOrder) {
    // Made in different orders in two folders, so folder order cannot decide.
    for (const char* name : {"score.DAT", "Score.dat", "SCORE.dat"})
        testsupport::WriteFile(dir_ / (std::string("one/") + name), "x");
    for (const char* name : {"SCORE.dat", "Score.dat", "score.DAT"})
        testsupport::WriteFile(dir_ / (std::string("two/") + name), "x");
    EXPECT_EQ(HostPath(dir_ / "one/ScOrE.DaT"), dir_ / "one/SCORE.dat");
    // The folder name is matched without regard to case too, so both steps of the path are
    // resolved.
    EXPECT_EQ(HostPath(dir_ / "TWO/scoRE.dat"), dir_ / "two/SCORE.dat");
    EXPECT_EQ(HostPath(dir_ / "one/Score.dat"), dir_ / "one/Score.dat") << "an exact name is taken as it is";
}

TEST_F(PathsTest, RelativePathsResolveAgainstTheCurrentFolder) {
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The current folder belongs to the whole process, so it has to be put back for later tests.
    // The checks in between are EXPECTs, which do not leave the test on failure and so let it
    // reach that step.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // A relative name gives a relative result and is not turned into an absolute path.
    EXPECT_EQ(HostPath("Robo\\kd-05\\SCRIPT.spt"), "robo/KD-05/Script.spt");
    EXPECT_TRUE(plat::os::FileExists("DATA\\hlsl.fx"));
    EXPECT_TRUE(plat::os::IsDirectory("PILOT/aoi"));
    // A folder does not count as an existing file.
    EXPECT_FALSE(plat::os::FileExists("PILOT/aoi"));
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(PathsTest, ListerReportsFoldersAndFiles) {
    testsupport::WriteFile(dir_ / "pilot/readme.txt", "x");
    std::filesystem::create_directories(dir_ / "pilot/Ren");
    plat::os::DirectoryLister lister;
    ASSERT_TRUE(lister.Open((dir_.path() + "\\PILOT").c_str()));
    // Entries are gathered in a set and looked up singly, as the order of the listing is not fixed
    // and further entries may appear in it.
    std::set<std::pair<std::string, bool>> seen;
    plat::os::DirEntry e;
    while (lister.Next(&e))
        seen.insert({e.name, e.isDirectory});
    EXPECT_TRUE(seen.count({"Aoi", true}));
    EXPECT_TRUE(seen.count({"Ren", true}));
    EXPECT_TRUE(seen.count({"readme.txt", false}));
    plat::os::DirectoryLister missing;
    EXPECT_FALSE(missing.Open((dir_ / "nothing").c_str()));
    // After a failed Open the lister acts like an empty folder, so a loop over Next ends at once.
    EXPECT_FALSE(missing.Next(&e));
}

TEST(CurrentDirectoryTest, FailsWithAnEmptyBufferWhenThePathDoesNotFit) {
    char buf[4096];
    ASSERT_TRUE(plat::os::GetCurrentDirectory(buf, sizeof buf));
    const size_t len = std::strlen(buf);
    char exact[4096];
    // len + 1 is the smallest size that works: the path and its terminating zero.
    EXPECT_TRUE(plat::os::GetCurrentDirectory(exact, len + 1));
    EXPECT_STREQ(exact, buf);
    // Filled beforehand, so that the check below proves the failing call emptied the buffer.
    char small[4096] = "old";
    // One byte short: the characters would fit but the terminating zero would not.
    EXPECT_FALSE(plat::os::GetCurrentDirectory(small, len));
    EXPECT_EQ(small[0], '\0');
}

} // namespace
