// The start-up prompt: choices by number or name, the room message file read and written back as Windows does.
#include "server/settings_dialog.h"

#include "platform/os/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the dialog in a scratch directory with the given answers (no further answer = end of input).
class SettingsDialogTest : public ::testing::Test {
protected:
    // Message files are opened by bare name, such as Room03_msg.txt, so the current directory
    // decides which ones the dialog sees. The process id and test name keep parallel runs apart.
    void SetUp() override {
        oldDir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("settings_dialog_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Leaves the scratch directory before deleting it, so the process is never left in one
        // that is gone.
        fs::current_path(oldDir_);
        fs::remove_all(dir_);
    }

    // Returns what Show returns: 0 after OK, 1 after a cancel. The reader lambda holds references
    // to next and answers, so dialog_ may be inspected afterwards but not shown again.
    int Run(const std::vector<std::string>& answers) {
        size_t next = 0;
        dialog_ = std::make_unique<SettingsDialog>(
            [&](std::string* line) {
                if (next >= answers.size())
                    return 0;
                *line = answers[next++];
                return 1;
            },
            [&](const std::string& text) { shown_ += text; });
        return dialog_->Show();
    }

    static void WriteFile(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the dialog reads them.
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path oldDir_, dir_;
    std::unique_ptr<SettingsDialog> dialog_;
    std::string shown_;
};

TEST_F(SettingsDialogTest, ChosenRoomLoadsItsMessageAndOkWritesItBackUnchanged) {
    const std::string file = plat::os::Utf8ToCp932("ようこそ、初心者歓迎") + "\r\nsecond line\r\n";
    WriteFile("Room03_msg.txt", file);
    WriteFile("Room00_msg.txt", "room zero");
    // The answers are room, game mode, message and confirmation. An empty message keeps the line
    // loaded from the file.
    ASSERT_EQ(Run({"ジュピター", "1", "", "y"}), 0);
    EXPECT_EQ(dialog_->roomNumber, 3);
    EXPECT_EQ(dialog_->gameMode, 1);
    EXPECT_EQ(dialog_->roomMessage, plat::os::Utf8ToCp932("ようこそ、初心者歓迎") + "\n");
    EXPECT_NE(shown_.find("ようこそ、初心者歓迎"), std::string::npos);
    // Only the first line survives, its newline written as CR LF.
    EXPECT_EQ(ReadFile("Room03_msg.txt"), plat::os::Utf8ToCp932("ようこそ、初心者歓迎") + "\r\n");
    EXPECT_EQ(ReadFile("Room00_msg.txt"), "room zero");
}

TEST_F(SettingsDialogTest, LongFirstLineShowsFirst198BytesAndWritesThemBack) {
    WriteFile("Room01_msg.txt", std::string(300, 'a') + "\r\n");
    ASSERT_EQ(Run({"1", "2", "", ""}), 0);
    // The cut falls before the line's end, so no newline is kept and none is written back.
    EXPECT_EQ(dialog_->roomMessage, std::string(198, 'a'));
    EXPECT_EQ(dialog_->gameMode, 2);
    EXPECT_EQ(ReadFile("Room01_msg.txt"), std::string(198, 'a'));
}

TEST_F(SettingsDialogTest, LineThatJustFitsKeepsItsNewline) {
    WriteFile("Room00_msg.txt", std::string(197, 'b') + "\r\nrest");
    ASSERT_EQ(Run({"", "", "", ""}), 0);
    // 197 letters and the newline make exactly 198. On disk the newline takes two bytes, giving
    // 199.
    EXPECT_EQ(dialog_->roomMessage, std::string(197, 'b') + "\n");
    EXPECT_EQ(ReadFile("Room00_msg.txt"), std::string(197, 'b') + "\r\n");
}

TEST_F(SettingsDialogTest, TypedMessageIsCutTo199BytesOnACharacterBoundary) {
    std::string typed;
    for (int i = 0; i < 150; ++i)
        typed += "あ";
    ASSERT_EQ(Run({"4", "タイムサバイバル", "x" + typed, "Y"}), 0);
    // Each あ takes two bytes in CP932, so x and 99 of them fill the 199 bytes without splitting a
    // character.
    const std::string expected = CutCp932("x" + plat::os::Utf8ToCp932(typed), 199);
    EXPECT_EQ(expected.size(), 199u);
    EXPECT_EQ(dialog_->roomMessage, expected);
    EXPECT_EQ(ReadFile("Room04_msg.txt"), expected);
}

TEST_F(SettingsDialogTest, MissingFileGivesEmptyMessageAndOkCreatesIt) {
    ASSERT_EQ(Run({"2", "", "", "y"}), 0);
    EXPECT_EQ(dialog_->roomMessage, "");
    ASSERT_TRUE(fs::exists("Room02_msg.txt"));
    EXPECT_EQ(ReadFile("Room02_msg.txt"), "");
}

TEST_F(SettingsDialogTest, UnknownAnswerIsAskedAgain) {
    // 7 and Venus are refused as rooms before 1 is taken, then 3 is refused as a mode before 0 is
    // taken. The two empty answers keep the message and confirm.
    ASSERT_EQ(Run({"7", "Venus", "1", "3", "0", "", ""}), 0);
    EXPECT_EQ(dialog_->roomNumber, 1);
    EXPECT_EQ(dialog_->gameMode, 0);
}

TEST_F(SettingsDialogTest, CancelOrEndOfInputAtAnyStepLeavesTheFileAlone) {
    // Input ends one question later in each of the first four runs; the last two answer everything
    // but refuse at the confirmation.
    const std::vector<std::vector<std::string>> runs = {
        {}, {"3"}, {"3", "0"}, {"3", "0", "new text"}, {"3", "0", "new text", "n"}, {"3", "0", "", "no"}};
    for (const auto& answers : runs) {
        WriteFile("Room03_msg.txt", "old\r\n");
        EXPECT_EQ(Run(answers), 1) << answers.size() << " answers";
        EXPECT_EQ(ReadFile("Room03_msg.txt"), "old\r\n");
    }
}

TEST_F(SettingsDialogTest, StopRequestedDuringThePromptCancels) {
    // A reader result of -1 stands apart from 0, the end of input, yet Show answers both with 1.
    dialog_ = std::make_unique<SettingsDialog>([](std::string*) { return -1; }, [](const std::string&) {});
    EXPECT_EQ(dialog_->Show(), 1);
}

} // namespace
