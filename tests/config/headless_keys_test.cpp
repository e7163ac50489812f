// The real client, run headless, sees the keys its replay file presses in every frame's key state.
#include "config/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HeadlessKeys, ReplayedKeysReachTheKeyState) {
    const char* buildDir = std::getenv("BUILD_DIR");
    ASSERT_NE(buildDir, nullptr) << "run through ctest";
    const fs::path dir = MakeTestDir("headless_keys");
    const fs::path replay = dir / "replay.txt";
    const fs::path trace = dir / "trace.txt";
    // Z held for frames 2 to 7, then Left until the window closes.
    std::ofstream(replay) << "2 down Z\n8 up Z\n8 down Left\n14 close\n";

    // Leak checks of a sanitizer build stay off in the child: the GL driver keeps an allocation past exit.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 ROBOT_REPLAY='" + replay.string() + "' ROBOT_KEY_TRACE='" +
                                trace.string() + "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null timeout 120 '" +
                                (fs::path(buildDir) / "bin" / "robot").string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Frames are paced, so only the order of the states is fixed, not how many frames each lasts.
    std::vector<std::string> states;
    for (const std::string& line : ReadLines(trace)) {
        if (states.empty() || states.back() != line)
            states.push_back(line);
    }
    EXPECT_EQ(states, (std::vector<std::string>{"", "90", "37"}));
    fs::remove_all(dir);
}

} // namespace
