// App::ReadConfig: every Config.ini key, its member, its default and the rules applied while reading.
#include "client/engine/app/app.h"
#include "client/engine/app/config_keys.h"

#include "platform/os/text.h"

#include "config/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The Japanese literals in this file are UTF-8, while Config.ini and the key tables hold CP932
// bytes. A key written without this conversion would simply read as missing.
std::string Cp932(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

class ReadConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTestDir("read_config");
        app = std::make_unique<App>();
        // ReadConfig looks for Config.ini in startDirectory, so the member must be set before the
        // first call. The working directory of the test run plays no part.
        std::snprintf(app->startDirectory, sizeof app->startDirectory, "%s", dir.c_str());
    }
    void TearDown() override { fs::remove_all(dir); }

    void WriteConfig(const std::string& text) const { std::ofstream(dir / "Config.ini", std::ios::binary) << text; }
    // A Config.ini holding only the given [GameSetting] lines.
    void WriteGameSetting(const std::string& lines) const { WriteConfig("[GameSetting]\r\n" + lines); }

    fs::path dir;
    std::unique_ptr<App> app;
};

TEST_F(ReadConfigTest, MissingFileReadsAsAllZerosAndNoButtons) {
    // The members start at 7 so that a zero afterwards proves that ReadConfig wrote it. A missing
    // file gives no fallback settings: even width and height become 0.
    app->fullScreen = app->width = app->height = app->textureLevel = app->far = 7;
    app->hdr = app->maxFrameSkip = app->volumeBgm = app->volumeSe = app->volumeVoice = 7;
    app->disableShader = app->shadow = 7;
    std::memset(app->keyCodes, 7, sizeof app->keyCodes);
    EXPECT_EQ(app->ReadConfig(), 1);
    for (int32_t v : {app->fullScreen, app->width, app->height, app->textureLevel, app->far, app->hdr,
                      app->maxFrameSkip, app->volumeBgm, app->volumeSe, app->volumeVoice})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(app->disableShader, 0);
    EXPECT_EQ(app->shadow, 0);
    // A missing button reads as 0, and 0 minus one is -1, whose low byte is 255, the mark for no
    // button. Key codes have no such shift, so a missing one stays 0.
    for (uint8_t b : app->joyButtons)
        EXPECT_EQ(b, 255);
    for (uint8_t k : app->keyCodes)
        EXPECT_EQ(k, 0);
}

TEST_F(ReadConfigTest, ReadsEveryKeyIntoItsMember) {
    // DisableShader is 0 here on purpose, since a nonzero value would force HDR to 0 and hide
    // whether HDR=1 was read.
    WriteConfig("[Window]\r\nFullScreen=1\r\nw=1280\r\nh=720\r\n"
                "[D3DSetting]\r\nTextureLevel=2\r\n"
                "[GameSetting]\r\nFar=3\r\nHDR=1\r\nMaxFrameSkip=5\r\nVolumeBGM=60\r\nVolumeSE=70\r\n"
                "VolumeVOICE=80\r\nDisableShader=0\r\nShadow=2\r\nPMQuality=50\r\n" +
                Cp932("JOY_ジャンプ=3\r\nJOY_ショット=1\r\nJOY_サーベル=2\r\nJOY_ガード=6\r\nJOY_タゲ変更=4\r\n"
                      "JOY_サブ１=5\r\nJOY_サブ２=7\r\nJOY_サブ３=8\r\nJOY_START=10\r\nJOY_CANCEL=9\r\n"
                      "KEY_左=37\r\nKEY_上=38\r\nKEY_右=39\r\nKEY_下=40\r\nKEY_ジャンプ=90\r\nKEY_ショット=88\r\n"
                      "KEY_サーベル=67\r\nKEY_ガード=86\r\nKEY_タゲ変更=83\r\nKEY_サブ１=65\r\nKEY_サブ２=68\r\n"
                      "KEY_サブ３=70\r\n"));
    // The file holds PMQuality=50, so a 0 that is still there after the read shows that the key
    // was ignored.
    app->pmQuality = 0;
    app->ReadConfig();
    EXPECT_EQ(app->fullScreen, 1);
    EXPECT_EQ(app->width, 1280);
    EXPECT_EQ(app->height, 720);
    EXPECT_EQ(app->textureLevel, 2);
    EXPECT_EQ(app->far, 3);
    EXPECT_EQ(app->hdr, 1);
    EXPECT_EQ(app->maxFrameSkip, 5);
    EXPECT_EQ(app->volumeBgm, 60);
    EXPECT_EQ(app->volumeSe, 70);
    EXPECT_EQ(app->volumeVoice, 80);
    EXPECT_EQ(app->disableShader, 0);
    EXPECT_EQ(app->shadow, 2);
    EXPECT_EQ(app->pmQuality, 0); // only written, never read at start-up
    // These are the file's numbers minus one, in the order of the key table: 3, 1, 2, 6 become 2,
    // 0, 1, 5, and JOY_START=10 becomes 9. The key codes below are stored unchanged, so 90 is 'Z'.
    const uint8_t buttons[10] = {2, 0, 1, 5, 3, 4, 6, 7, 9, 8};
    const uint8_t keys[12] = {37, 38, 39, 40, 'Z', 'X', 'C', 'V', 'S', 'A', 'D', 'F'};
    EXPECT_EQ(std::memcmp(app->joyButtons, buttons, sizeof buttons), 0);
    EXPECT_EQ(std::memcmp(app->keyCodes, keys, sizeof keys), 0);
}

// The position in these tables decides which entry of joyButtons or keyCodes a key fills, so the
// order is checked along with the bytes. Swapping two names would swap two controls.
TEST_F(ReadConfigTest, KeyNamesAreTheCp932Spellings) {
    const char* joy[10] = {"JOY_ジャンプ", "JOY_ショット", "JOY_サーベル", "JOY_ガード", "JOY_タゲ変更",
                           "JOY_サブ１",   "JOY_サブ２",   "JOY_サブ３",   "JOY_START",  "JOY_CANCEL"};
    const char* key[12] = {"KEY_左",       "KEY_上",     "KEY_右",       "KEY_下",     "KEY_ジャンプ", "KEY_ショット",
                           "KEY_サーベル", "KEY_ガード", "KEY_タゲ変更", "KEY_サブ１", "KEY_サブ２",   "KEY_サブ３"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(kJoyButtonKeys[i], Cp932(joy[i])) << joy[i];
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kKeyCodeKeys[i], Cp932(key[i])) << key[i];
}

TEST_F(ReadConfigTest, ShaderHdrAndShadowRules) {
    // Both values are read as numbers and cut to their low byte before they are used: 257 is 0x101
    // and gives 1, 515 is 0x203 and gives 3, and -1 gives 255. HDR is forced to 0 whenever that
    // byte of DisableShader is not zero, so 256 leaves it on.
    const struct {
        const char* disableShader;
        const char* shadow;
        uint8_t disableShaderMember, shadowMember;
        int32_t hdr;
    } cases[] = {
        {"1", "1", 1, 1, 0},     // shaders off: no glow
        {"256", "256", 0, 0, 1}, // low byte 0: shaders stay on and HDR keeps its value
        {"257", "515", 1, 3, 0}, // low bytes 1 and 3
        {"-1", "-1", 255, 255, 0}, {"0", "3", 0, 3, 1}, {"x", "2abc", 0, 2, 1},
    };
    for (const auto& c : cases) {
        // The same App is used for the whole table. HDR must come back to 1 in the second row
        // after the first forced it to 0, so the rule may not leave anything behind.
        WriteGameSetting(std::string("HDR=1\r\nDisableShader=") + c.disableShader + "\r\nShadow=" + c.shadow + "\r\n");
        app->ReadConfig();
        EXPECT_EQ(app->disableShader, c.disableShaderMember) << c.disableShader;
        EXPECT_EQ(app->shadow, c.shadowMember) << c.shadow;
        EXPECT_EQ(app->hdr, c.hdr) << c.disableShader;
    }
}

TEST_F(ReadConfigTest, JoyValuesAreStoredMinusOneWithZeroOrMissingAsNone) {
    // The file counts buttons from one, the member from zero. There is no upper limit at 128: 129
    // is stored as 128. Text without a number reads as 0 and so ends up as 255, the same as a
    // missing key, while " 12abc" gives 12 and then 11.
    const struct {
        const char* line; // value of "JOY_ショット", or null for a missing key
        uint8_t button;
    } cases[] = {
        {"1", 0}, {"0", 255}, {nullptr, 255}, {"128", 127}, {"129", 128}, {"abc", 255}, {" 12abc", 11}, {"", 255},
    };
    for (const auto& c : cases) {
        // For the missing case the file still has its section and another key, so it is the absent
        // key that is tested and not an absent file.
        WriteGameSetting(c.line ? Cp932("JOY_ショット=") + c.line + "\r\n" : std::string("Far=1\r\n"));
        app->ReadConfig();
        EXPECT_EQ(app->joyButtons[1], c.button) << (c.line ? c.line : "missing");
        // The key of entry 0 is in none of these files, so it must stay at 255 whatever entry 1
        // holds.
        EXPECT_EQ(app->joyButtons[0], 255);
    }
}

TEST_F(ReadConfigTest, KeyCodesKeepTheLowByteAndMissingGivesZero) {
    // 294 is 256 + 38, so its low byte is 38, and -1 becomes 255. Here 255 is just a stored code,
    // unlike in joyButtons.
    WriteGameSetting(Cp932("KEY_左=37\r\nKEY_上=294\r\nKEY_右=-1\r\nKEY_ショット=88\r\n"));
    app->ReadConfig();
    EXPECT_EQ(app->keyCodes[0], 37);
    EXPECT_EQ(app->keyCodes[1], 38);
    EXPECT_EQ(app->keyCodes[2], 255);
    // KEY_下 is not in the file, and entry 3 must read 0 rather than take a neighbour's value.
    EXPECT_EQ(app->keyCodes[3], 0);
    EXPECT_EQ(app->keyCodes[4], 0); // KEY_ジャンプ missing
    EXPECT_EQ(app->keyCodes[5], 'X');
}

TEST_F(ReadConfigTest, KeysAreReadFromTheirOwnSectionWithoutRegardToCase) {
    // Section and key names differ in case from the usual spelling and must still match, but a key
    // under the wrong section must not be found.
    WriteConfig("[window]\r\nFULLSCREEN=1\r\nW=800\r\n"
                "[GameSetting]\r\nh=600\r\nTextureLevel=3\r\nfar=4\r\n");
    app->ReadConfig();
    EXPECT_EQ(app->fullScreen, 1);
    EXPECT_EQ(app->width, 800);
    EXPECT_EQ(app->height, 0);       // "h" stands under GameSetting
    EXPECT_EQ(app->textureLevel, 0); // belongs under D3DSetting
    EXPECT_EQ(app->far, 4);
}

TEST_F(ReadConfigTest, ReadsTheFileOfTheStartDirectory) {
    WriteGameSetting("Far=2\r\n");
    fs::create_directories(dir / "other");
    // Both files exist with different values, so the result tells which one was opened: 2 from the
    // start directory, 5 from the folder below it.
    std::ofstream(dir / "other" / "Config.ini", std::ios::binary) << "[GameSetting]\r\nFar=5\r\n";
    app->ReadConfig();
    EXPECT_EQ(app->far, 2);
    // Changing startDirectory is enough to switch files, because the path is built anew on each
    // ReadConfig call.
    std::snprintf(app->startDirectory, sizeof app->startDirectory, "%s", (dir / "other").c_str());
    app->ReadConfig();
    EXPECT_EQ(app->far, 5);
}

} // namespace
