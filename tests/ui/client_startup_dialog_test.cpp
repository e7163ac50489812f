// The real client, run headless, takes its settings dialog's answer: cancel quits before anything is written,
// start stores the chosen settings and the game goes on.
#include "tests/ui/dialog_fixture.h"

#include <sys/wait.h>

namespace {

class ClientStartupDialogTest : public DialogFixture {
protected:
    // Runs the client in the test's folder; its exit code, or -1 when it did not exit normally.
    int RunClient(const std::string& answers, const std::string& replay) {
        const std::string answersPath = (dir / "answers.txt").string();
        const std::string replayPath = (dir / "replay.txt").string();
        std::ofstream(answersPath) << answers;
        std::ofstream(replayPath) << replay;
        const char* build = std::getenv("BUILD_DIR");
        EXPECT_NE(build, nullptr);
        // Leak checks of a sanitizer build stay off in the child: the GL driver keeps an allocation past exit.
        const std::string command = "cd '" + dir.string() + "' && ASAN_OPTIONS=detect_leaks=0 ROBOT_DIALOG_ANSWERS='" +
                                    answersPath + "' ROBOT_REPLAY='" + replayPath +
                                    "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null timeout 120 '" + build +
                                    "/bin/robot' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ClientStartupDialogTest, CancelQuitsWithNothingWritten) {
    EXPECT_EQ(RunClient("SETTINGDIALOG cancel select=1001:1\n", "3 close\n"), 0);
    EXPECT_FALSE(ConfigExists());
}

TEST_F(ClientStartupDialogTest, StartStoresTheChosenSettings) {
    WriteConfig("[Window]\r\nw=1024\r\nh=768\r\n[GameSetting]\r\nHDR=1\r\nShadow=3\r\n");
    EXPECT_EQ(RunClient("SETTINGDIALOG ok select=1001:1 check=1009:1\n", "3 close\n"), 0);
    const std::string text = ConfigText();
    EXPECT_NE(text.find("w=640\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("h=480\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DisableShader=1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("HDR=0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Shadow=0\r\n"), std::string::npos) << text;
}

} // namespace
