// Listing of the pilot folders.
#include "client/engine/pilots/pilot_table.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Builds real folder trees in a temporary directory and checks which of them a scan puts into the
// pilot table. Each test scans once, then reads count and the folder paths, whose order is not
// relied on.
TEST(PilotTableTest, ListsAtMostHundredFoldersAndIgnoresFiles) {
    testsupport::TempDir dir;
    for (int i = 0; i < 150; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pilot/p%03d", i);
        std::filesystem::create_directories(dir / name);
        std::snprintf(name, sizeof name, "pilot/file%03d.txt", i);
        testsupport::WriteFile(dir / name, "x");
    }
    PilotTable table;
    table.ScanFolders(dir.path().c_str());
    EXPECT_EQ(table.count, 100);
    std::set<std::string> seen;
    for (int i = 0; i < table.count; ++i) {
        const std::string path = table.folder[i];
        EXPECT_EQ(path.rfind(dir.path() + "/pilot/p", 0), 0u) << path;
        EXPECT_TRUE(std::filesystem::is_directory(path));
        seen.insert(path);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// The preset count of 7 shows that a scan starts from zero instead of adding to the old result,
// even when there is no pilot folder to read.
TEST(PilotTableTest, MissingPilotFolderGivesNoneAndResetsTheCount) {
    testsupport::TempDir dir;
    PilotTable table;
    table.count = 7;
    table.ScanFolders(dir.path().c_str());
    EXPECT_EQ(table.count, 0);
}

TEST(PilotTableTest, FolderWhosePathDoesNotFitIsSkipped) {
    testsupport::TempDir dir;
    // For a temporary path of 40 characters the name gets 209, so the full path is 40 + 7 + 209 =
    // 256 characters.
    const std::string longName(255 - dir.path().size() - 6, 'n'); // "/pilot/" + name reaches 256 bytes or more
    std::filesystem::create_directories(dir / ("pilot/" + longName));
    std::filesystem::create_directories(dir / "pilot/short");
    PilotTable table;
    table.ScanFolders(dir.path().c_str());
    ASSERT_EQ(table.count, 1);
    EXPECT_EQ(std::string(table.folder[0]), dir / "pilot/short");
}

} // namespace
