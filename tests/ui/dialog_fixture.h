// Shared set-up for the dialog tests: a fresh App configuration, a start folder of its own, and an answers file.
#pragma once

#include "client/engine/app/app.h"
#include "platform/ui/dialog_answers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Gives a dialog test a private temporary folder, a reset App and a way to script dialogs through
// an answers file named in ROBOT_DIALOG_ANSWERS. SetUp points the App at the folder, so a
// Config.ini written by a dialog lands there and the Config helpers can read it back. The App and
// the environment variable are shared by the whole process, so a derived class that overrides
// SetUp or TearDown must still call the base version.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id keeps test programs running side by side apart, and the test name
        // separates the tests within one process.
        dir = fs::temp_directory_path() / ("ui_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an aborted run may have left a folder of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        App& app = GetApp();
        std::snprintf(app.startDirectory, sizeof app.startDirectory, "%s", dir.c_str());
        app.width = app.height = app.fullScreen = app.textureLevel = app.far = 0;
        app.hdr = app.maxFrameSkip = app.pmQuality = app.volumeBgm = app.volumeSe = app.volumeVoice = 0;
        app.disableShader = app.shadow = app.stereo = 0;
        std::memset(app.keyCodes, 0, sizeof app.keyCodes);
        for (int i = 0; i < kActionCount; ++i)
            app.joyButtons[i] = static_cast<uint8_t>(i);
        unsetenv("ROBOT_DIALOG_ANSWERS");
        plat::ui::ResetDialogAnswers();
    }
    void TearDown() override {
        unsetenv("ROBOT_DIALOG_ANSWERS");
        plat::ui::ResetDialogAnswers();
        std::filesystem::remove_all(dir);
    }
    // The answers for the dialogs opened from now on, one line per opening.
    void Answer(const std::string& lines) {
        const std::string path = (dir / "answers.txt").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is published.
        std::ofstream(path, std::ios::binary) << lines;
        setenv("ROBOT_DIALOG_ANSWERS", path.c_str(), 1);
        plat::ui::ResetDialogAnswers();
    }
    std::string ConfigPath() const { return (dir / "Config.ini").string(); }
    bool ConfigExists() const { return std::filesystem::exists(dir / "Config.ini"); }
    std::string ConfigText() const {
        // A missing file gives empty text, the same as an empty one.
        std::ifstream in(ConfigPath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteConfig(const std::string& text) const { std::ofstream(ConfigPath(), std::ios::binary) << text; }

    std::filesystem::path dir;
};
