// The generator is deterministic: a second run into an empty folder writes the robot and battleship folders
// byte for byte as the build wrote them.
#include "robot_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace robotdata;

TEST(RobotGeneration, ASecondRunWritesTheSameRobotFoldersByteForByte) {
    const char* build = std::getenv("BUILD_DIR");
    ASSERT_TRUE(build);
    const fs::path out = fs::temp_directory_path() / ("robot_gen_" + std::to_string(::getpid()));
    fs::remove_all(out);
    const std::string command = std::string(build) + "/tools/datagen " + out.string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(GameDir()) / "robo")) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), GameDir());
        ASSERT_TRUE(fs::exists(out / relative)) << relative;
        EXPECT_TRUE(ReadFileBytes(entry.path().string()) == ReadFileBytes((out / relative).string())) << relative;
        ++compared;
    }
    EXPECT_GT(compared, 16 * 30);
    fs::remove_all(out);
}
