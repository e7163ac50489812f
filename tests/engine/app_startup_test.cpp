// Start-up order and failure paths, the window procedure's routing, and the Direct3D registry values.
#include "engine_fixture.h"

#include <filesystem>

#include "client/engine/app/game_texts.h"
#include "client/engine/app/registry_psgp.h"
#include "platform/os/registry.h"

#include <SDL2/SDL.h>
#include <unistd.h>

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// The game's title stand-in: the fakes give no scene, and the main loop needs one to end.
Scene* DefaultTitle() {
    return DefaultAppServices().titleScene();
}

// Runs start-up in a folder of its own, and the program's end after it.
class StartupTest : public EngineTest {
protected:
    // The base set-up comes first and the title is put in after it. The old folder must be stored
    // before a test enters its own, as the effect file is read relative to it.
    void SetUp() override {
        EngineTest::SetUp();
        FakeServices::title = DefaultTitle;
        ASSERT_NE(getcwd(oldDir_, sizeof oldDir_), nullptr);
        // The generated effect file, so start-up has no reason to complain about it.
        const std::string effect = testsupport::ReadFile(std::string(oldDir_) + "/data/HLSL.fx");
        ASSERT_FALSE(effect.empty());
        std::filesystem::create_directories(dir_ / "data");
        testsupport::WriteFile(dir_ / "data/HLSL.fx", effect);
    }
    // Goes back before the rest is torn down: the next test finds data/HLSL.fx through the current
    // folder.
    void TearDown() override {
        ASSERT_EQ(chdir(oldDir_), 0);
        EngineTest::TearDown();
    }
    void EnterFolder(const std::string& dir) { ASSERT_EQ(chdir(dir.c_str()), 0); }
    void WriteConfig(const std::string& text) { testsupport::WriteFile(dir_ / "Config.ini", text); }
    // Ends a started program through its main loop, as a close would.
    void EndProgram() {
        // The request is set before Run, so the loop has its reason to end from the start. Run
        // also does the releasing: after it the scene and the device are null.
        GetApp().quitRequest = 1;
        GetApp().Run();
    }
    // Gives 0xDEAD when the key cannot be opened, the value is missing or it is not a dword. The
    // tests expect 0 or 1, so a failed read cannot pass as a value.
    uint32_t ReadValue(const char* name) {
        auto key = plat::os::RegistryKey::Open(kDirect3DKey);
        uint32_t v = 0xDEAD;
        if (!key || key->ReadDword(name, &v) != plat::os::RegistryRead::kDword)
            return 0xDEAD;
        return v;
    }

    // Both the current folder during a test and the place of its Config.ini and data folder.
    testsupport::TempDir dir_;
    char oldDir_[4096] = {};
    // Records the message boxes as pairs of text and caption, so a test can check what the player
    // would have been shown.
    testsupport::MessageBoxRecorder boxes_;
};

TEST_F(StartupTest, StartsInOrderWithDialogBeforeAnyWindow) {
    WriteConfig("[Window]\r\nw=800\r\nh=600\r\n");
    EnterFolder(dir_.path());
    // Init gives 1 when the program may run and 0 when start-up was stopped. The checks below need
    // a started program, so a failure ends the test here.
    ASSERT_EQ(GetApp().Init(), 1);
    const std::string score = "score:" + dir_.path() + "/data/score.dat";
    // The whole log is compared, so an extra or repeated call fails as well as a wrong order. The
    // score path is built from the start folder, which must be known by then.
    EXPECT_EQ(Log(), (Strings{"input", "dialog", "sound", "ime", score, "title"}));
    App& app = GetApp();
    EXPECT_STREQ(app.startDirectory, dir_.path().c_str());
    EXPECT_EQ(app.pmQuality, 100);
    // The scales relate the window to a 1024 by 768 layout: 800 / 1024 and 600 / 768 both give
    // 0.78125.
    EXPECT_FLOAT_EQ(app.scaleX, 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(app.scaleY, 600.0f / 768.0f);
    ASSERT_NE(app.hwnd, nullptr);
    int w = 0, h = 0;
    app.hwnd->GetClientSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_EQ(app.leftWindow, nullptr);
    EXPECT_NE(app.scene, nullptr);
    // Fog and the six screen fonts of every scene.
    const plat::gfx::Device& device = *GetGraphicsManager().device;
    // Render states hold 32-bit integers, so the float distances are compared by their bit
    // patterns.
    EXPECT_EQ(device.GetRenderState(plat::gfx::RenderState::kFogStart), plat::gfx::FloatBits(1.0f));
    EXPECT_EQ(device.GetRenderState(plat::gfx::RenderState::kFogEnd), plat::gfx::FloatBits(150.0f));
    EXPECT_EQ(device.GetRenderState(plat::gfx::RenderState::kFogColor), 0xFFC2D6F0u);
    const int fontHeights[] = {12, 24, 48, 64, 18, 36};
    for (int slot = 0; slot < 6; ++slot) {
        EXPECT_EQ(GetGraphicsManager().fontDescs[slot].faceCp932, texts::kFontFace) << slot;
        EXPECT_EQ(GetGraphicsManager().fontDescs[slot].height, fontHeights[slot]) << slot;
    }
    // Slot 1 holds the app's own pair. A lost device needs both: one to let go of its resources,
    // one to set them up after the reset.
    EXPECT_EQ(GetGraphicsManager().resetCallbacks[1], &App::OnDeviceReset);
    EXPECT_EQ(GetGraphicsManager().lostCallbacks[1], &App::OnDeviceLost);
    // The value is 1 while the program runs and must be back at 0 once it has ended, as checked
    // after EndProgram.
    EXPECT_EQ(ReadValue("DisablePSGP"), 1u);
    EXPECT_TRUE(boxes_.boxes().empty());
    // Emptied so that the order of the releases is checked apart from the start-up calls.
    Log().clear();
    EndProgram();
    EXPECT_EQ(Log(), (Strings{"sound-release", "input-release", "ime-release"}));
    EXPECT_EQ(app.scene, nullptr);
    EXPECT_EQ(GetGraphicsManager().device, nullptr);
    EXPECT_EQ(ReadValue("DisablePSGP"), 0u);
    EXPECT_EQ(ReadValue("DisableD3DXPSGP"), 0u);
}

TEST_F(StartupTest, MainWindowCarriesTheVersionTitle) {
    EnterFolder(dir_.path());
    ASSERT_EQ(GetApp().Init(), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(GetApp().hwnd->Native()), "Korranth rv-3 Ver 1.028");
    EndProgram();
}

TEST_F(StartupTest, StereoViewOpensTwoWindowsSideBySideAndEitherClosesTheGame) {
    WriteConfig("[Window]\r\nw=320\r\nh=240\r\n");
    EnterFolder(dir_.path());
    // Set before Init, which decides there between one window and two.
    FakeServices::stereo = 1;
    ASSERT_EQ(GetApp().Init(), 1);
    App& app = GetApp();
    ASSERT_NE(app.leftWindow, nullptr);
    ASSERT_NE(app.rightWindow, nullptr);
    // SDL gives window titles in UTF-8, so the expected title is written out as UTF-8 bytes.
    EXPECT_STREQ(SDL_GetWindowTitle(app.leftWindow->Native()),
                 "\xE5\xB7\xA6\xE5\x81\xB4\xE3\x82\xA6\xE3\x82\xA3\xE3\x83\xB3\xE3\x83\x89\xE3\x82\xA6"
                 "(\xE5\x8F\xB3\xE7\x9B\xAE\xE3\x81\xA7\xE8\xA6\x8B\xE3\x82\x8B)");
    int leftOuterW = 0, leftOuterH = 0, x = -1, y = -1, w = 0, h = 0;
    app.leftWindow->GetOuterSize(&leftOuterW, &leftOuterH);
    app.rightWindow->GetPosition(&x, &y);
    // The right window starts where the left one ends, measured by its outer width. With the
    // client width of 320 a window frame would be overlapped.
    EXPECT_EQ(x, leftOuterW);
    EXPECT_EQ(y, 0);
    app.rightWindow->GetClientSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Closing the right window ends the game like closing the main one.
    SDL_Event e{};
    // A close event as SDL would send it. The window id alone says which window is meant, so it
    // must be the right one's for this test to prove anything.
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = app.rightWindow->Id();
    plat::window::FeedEvent(e);
    // No quit request is set by hand here: Run can only return because the fed event was taken as
    // a close.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.scene, nullptr);
    EXPECT_EQ(app.leftWindow, nullptr);
}

TEST_F(StartupTest, CancelledDialogEndsBeforeAnyWindowAndRestoresTheRegistry) {
    EnterFolder(dir_.path());
    // A dialog result of 1 means cancelled. Init then gives 0, and the test does not call Run, so
    // the registry must be restored by Init itself.
    FakeServices::dialogResult = 1;
    EXPECT_EQ(GetApp().Init(), 0);
    EXPECT_EQ(Log(), (Strings{"input", "dialog"}));
    EXPECT_EQ(GetApp().hwnd, nullptr);
    EXPECT_EQ(plat::window::WindowByIndex(0), nullptr);
    // 0 and not the 0xDEAD of a missing value: start-up had already written the values and then
    // gave them back.
    EXPECT_EQ(ReadValue("DisablePSGP"), 0u);
    EXPECT_EQ(ReadValue("DisableD3DXPSGP"), 0u);
}

TEST_F(StartupTest, InputFailureIsShownAndStartUpGoesOn) {
    EnterFolder(dir_.path());
    FakeServices::inputResult = 0;
    ASSERT_EQ(GetApp().Init(), 1);
    // An ASSERT, because the next lines index the first box.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].first, texts::kInputInitFailed);
    EXPECT_EQ(boxes_.boxes()[0].second, texts::kError);
    // The dialog follows the input call directly, so the failure changed nothing in the order.
    EXPECT_EQ(Log()[1], "dialog");
    EndProgram();
}

TEST_F(StartupTest, SoundFailureIsShownOnceReleasedAndStartUpGoesOn) {
    EnterFolder(dir_.path());
    FakeServices::soundResult = 0;
    ASSERT_EQ(GetApp().Init(), 1);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].first, texts::kSoundInitFailed);
    EXPECT_EQ(boxes_.boxes()[0].second, texts::kError);
    // Positions 0 and 1 are input and dialog. The release comes straight after the failed start,
    // before the steps that follow it.
    EXPECT_EQ(Log()[2], "sound");
    EXPECT_EQ(Log()[3], "sound-release");
    EXPECT_EQ(Log().back(), "title");
    EXPECT_NE(GetApp().scene, nullptr);
    EndProgram();
    // Counted again after the end, since releasing the sound a second time must not bring up
    // another message.
    EXPECT_EQ(boxes_.boxes().size(), 1u);
}

TEST_F(StartupTest, LoginStartSceneOpensTheOnlineLoginInPlaceOfTheTitle) {
    struct Case {
        const char* value;
        const char* first;
    };
    // Only the exact value login changes the scene. An empty variable counts like an unset one,
    // for which the null stands.
    const Case cases[] = {{"login", "login"}, {"title", "title"}, {"", "title"}, {nullptr, "title"}};
    for (const Case& c : cases) {
        // Each pass starts the program anew, so the app and the log must not carry anything over
        // from the pass before.
        ResetApp();
        Log().clear();
        AppServices services = FakeServices::Make();
        // Logs its own name and returns the default title, so the main loop has a scene it can end
        // with.
        services.netLoginScene = [] {
            Log().push_back("login");
            return DefaultTitle();
        };
        GetApp().services = services;
        // Lives until the end of this pass, so it covers Init and does not leak the value into the
        // next case.
        testsupport::ScopedEnv start("ROBOT_START_SCENE", c.value);
        EnterFolder(dir_.path());
        ASSERT_EQ(GetApp().Init(), 1);
        EXPECT_EQ(Log().back(), c.first) << (c.value ? c.value : "unset");
        EndProgram();
    }
}

TEST_F(StartupTest, MissingWindowSizeFallsBackTo640x480) {
    // No file, no sizes, sizes of 0, and a width without a height. In the last case the valid 1024
    // is dropped too: the result is 640x480, not 1024x480.
    const char* configs[] = {nullptr, "[Window]\r\nFullScreen=0\r\n", "[Window]\r\nw=0\r\nh=0\r\n",
                             "[Window]\r\nw=1024\r\n"};
    for (const char* config : configs) {
        ResetApp();
        GetApp().services = FakeServices::Make();
        // The folder is shared by all passes, so the previous file must go or the case without one
        // would read it. Removing a file that is not there does no harm.
        std::remove((dir_ / "Config.ini").c_str());
        if (config)
            WriteConfig(config);
        EnterFolder(dir_.path());
        ASSERT_EQ(GetApp().Init(), 1);
        int w = 0, h = 0;
        GetApp().hwnd->GetClientSize(&w, &h);
        EXPECT_EQ(GetApp().width, 640) << (config ? config : "no Config.ini");
        EXPECT_EQ(GetApp().height, 480);
        // The client area is checked beside the stored size, since the fallback has to reach the
        // window and not just the fields.
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_FLOAT_EQ(GetApp().scaleX, 0.625f);
        EndProgram();
    }
}

TEST_F(StartupTest, FillsTheBuiltInFolderLists) {
    EnterFolder(dir_.path());
    ASSERT_EQ(GetApp().Init(), 1);
    const App& app = GetApp();
    // With 14 entries the last index is 13, which is why the first and the last name are checked.
    EXPECT_EQ(app.robotFolders.count, 14);
    EXPECT_STREQ(app.robotFolders.name[0], "robo/KD-05");
    EXPECT_STREQ(app.robotFolders.name[13], "robo/KD-05_3");
    EXPECT_EQ(app.battleshipFolders.count, 1);
    EXPECT_STREQ(app.battleshipFolders.name[0], "robo/yamato");
    // The list stores this name past its count of 1, so a loop that goes by count stops before it.
    EXPECT_STREQ(app.battleshipFolders.name[1], "robo/senkan01");
    EXPECT_EQ(app.stageFolders.count, 4);
    EXPECT_EQ(app.netStageFolders.count, 4);
    EXPECT_STREQ(app.stageFolders.name[3], "map/City3");
    EXPECT_STREQ(app.netStageFolders.name[1], "map/In");
    EndProgram();
}

TEST_F(StartupTest, StartDirectoryThatDoesNotFitStopsStartUpWithAMessage) {
    std::string deep = dir_.path();
    // Grows the path to at least 300 characters, in folders short enough for the file system to
    // accept one by one.
    while (deep.size() < 300)
        deep += "/folder-with-a-long-name-to-pass-the-limit";
    std::filesystem::create_directories(deep);
    EnterFolder(deep);
    EXPECT_EQ(GetApp().Init(), 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    // The player is told why. A path cut to fit would make later file names point to the wrong
    // place, so the field is left empty instead.
    EXPECT_EQ(boxes_.boxes()[0].first, texts::kStartDirectoryTooLong);
    EXPECT_EQ(GetApp().startDirectory[0], '\0');
    EXPECT_EQ(plat::window::WindowByIndex(0), nullptr);
    // An empty log means that start-up stopped before its first service call, so nothing needs
    // releasing.
    EXPECT_TRUE(Log().empty());
}

TEST_F(EngineTest, GeneratedStartFolderGivesAPlayableWindowedStart) {
    // GAME_DIR must name the generated start folder, else the test fails at once.
    const char* gameDir = std::getenv("GAME_DIR");
    ASSERT_NE(gameDir, nullptr);
    App& app = GetApp();
    // Init is not run here, so the start directory it would have filled is set by hand before
    // ReadConfig.
    std::snprintf(app.startDirectory, sizeof app.startDirectory, "%s", gameDir);
    app.ReadConfig();
    EXPECT_EQ(app.width, 1024);
    EXPECT_EQ(app.height, 768);
    // rfind with position 0 can only match at the very start, so this asks whether the file begins
    // with these lines.
    EXPECT_EQ(testsupport::ReadFile(std::string(gameDir) + "/Config.ini").rfind("[Window]\r\nFullScreen=0\r\n", 0), 0u);
    app.pilots.ScanFolders(gameDir);
    EXPECT_GE(app.pilots.count, 3);
    for (const char* folder : {"robo", "map", "pilot", "data"})
        EXPECT_TRUE(std::filesystem::is_directory(std::string(gameDir) + "/" + folder)) << folder;
    OpenWindow();
    // The upper case folder and the backslash are on purpose: the file lies under data, so the
    // loader must resolve such names on a system that tells case apart.
    EXPECT_TRUE(window_->SetIconFromFile((std::string(gameDir) + "/DATA\\Icon.bmp").c_str()));
    EXPECT_FALSE(window_->SetIconFromFile((std::string(gameDir) + "/data/none.bmp").c_str()));
}

TEST_F(EngineTest, WindowProcedureRoutesKeysAndCharactersButNeverEnterAsCharacter) {
    // Static, so that the lambda can use it without a capture and stay convertible to a plain
    // function pointer.
    static std::vector<std::tuple<int32_t, uint32_t, int32_t>> calls;
    // A static outlives the test, so a repeated run would start with old calls.
    calls.clear();
    App& app = GetApp();
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        bool reachesHandler;
    };
    // Enter (13) passes as a key but not as a character, while backspace (8) passes as a
    // character. The last two rows are other messages, which must not reach the handler even with
    // a key code that would.
    const Case cases[] = {
        {kMsgKeyDown, 13, true}, {kMsgKeyDown, 'A', true}, {kMsgChar, 'a', true}, {kMsgChar, 8, true},
        {kMsgChar, 13, false},   {kMsgChar, 0x82, true},   {0x0101, 'A', false},  {0x0007, 0, false},
    };
    app.textInputHandler = [](int32_t m, uint32_t w, int32_t l) { calls.emplace_back(m, w, l); };
    for (const Case& c : cases) {
        calls.clear();
        // The result is 0 whether or not the handler was called, so it cannot tell the two apart;
        // the recorded calls do.
        EXPECT_EQ(app.WndProc(nullptr, c.message, c.wParam, 0x1C0001), 0);
        ASSERT_EQ(calls.size(), c.reachesHandler ? 1u : 0u) << c.message << " " << c.wParam;
        if (c.reachesHandler) {
            // Message, wParam and lParam must arrive unchanged.
            EXPECT_EQ(std::get<0>(calls[0]), static_cast<int32_t>(c.message));
            EXPECT_EQ(std::get<1>(calls[0]), c.wParam);
            EXPECT_EQ(std::get<2>(calls[0]), 0x1C0001);
        }
    }
    EXPECT_EQ(app.quitRequest, 0);
    // Without a handler a key message must still be answered with 0, and not call through null.
    app.textInputHandler = nullptr;
    EXPECT_EQ(app.WndProc(nullptr, kMsgKeyDown, 'A', 0), 0);
    // Closing only sets the request. The main loop is what ends the program on it.
    EXPECT_EQ(app.WndProc(nullptr, kMsgClose, 0, 0), 0);
    EXPECT_EQ(app.quitRequest, 1);
}

// Registry values before start-up, after RegistryDisablePsgp, after RegistryRestorePsgp.
TEST_F(EngineTest, RegistryValuesAreHeldAtOneAndGivenBack) {
    struct Case {
        const char* before; // null: missing
        const char* afterDisable;
        const char* afterRestore;
    };
    // Missing or 0 becomes 1, and 1 becomes 0 on restore even if it was 1 before start-up. Any
    // other number, or a text, is left alone both times: 7 stays 7.
    const Case cases[] = {
        {nullptr, "dword:00000001", "dword:00000000"},
        {"dword:00000000", "dword:00000001", "dword:00000000"},
        {"dword:00000001", "dword:00000001", "dword:00000000"},
        {"dword:00000007", "dword:00000007", "dword:00000007"},
        {"text:hello", "text:hello", "text:hello"},
    };
    const std::string file = plat::os::RegistryFilePath();
    for (const Case& c : cases) {
        // A value of the same name under another key, put first in the file. It would change if
        // the code matched by value name alone.
        std::string content = "# kept\nHKEY_CURRENT_USER\\other\\DisablePSGP=dword:00000000\n";
        if (c.before)
            content += std::string("HKEY_LOCAL_MACHINE\\software\\Microsoft\\Direct3D\\DisablePSGP=") + c.before + "\n";
        testsupport::WriteFile(file, content);
        RegistryDisablePsgp();
        const std::string afterDisable = testsupport::ReadFile(file);
        // The search text includes the key's last part, so the line of the other key cannot
        // satisfy it.
        EXPECT_NE(afterDisable.find(std::string("Direct3D\\DisablePSGP=") + c.afterDisable), std::string::npos)
            << afterDisable;
        // This value is not in the prepared file, so each case also covers creating it and setting
        // it to 0 afterwards.
        EXPECT_NE(afterDisable.find("Direct3D\\DisableD3DXPSGP=dword:00000001"), std::string::npos);
        RegistryRestorePsgp();
        const std::string afterRestore = testsupport::ReadFile(file);
        EXPECT_NE(afterRestore.find(std::string("Direct3D\\DisablePSGP=") + c.afterRestore), std::string::npos)
            << afterRestore;
        EXPECT_NE(afterRestore.find("Direct3D\\DisableD3DXPSGP=dword:00000000"), std::string::npos);
        // Lines of other keys are never touched.
        EXPECT_EQ(afterRestore.find("# kept\nHKEY_CURRENT_USER\\other\\DisablePSGP=dword:00000000\n"), 0u);
    }
}

TEST_F(EngineTest, RegistryThatCannotBeOpenedIsLeftAlone) {
    // The store's folder is taken by a plain file: the key cannot be opened, so nothing is read or written.
    testsupport::WriteFile(configHome_ / "korranth", "not a folder");
    // Both calls must get past the failed open on their own. The second one runs without the first
    // having stored anything.
    RegistryDisablePsgp();
    RegistryRestorePsgp();
    EXPECT_EQ(testsupport::ReadFile(configHome_ / "korranth"), "not a folder");
}

} // namespace
} // namespace enginetest
