// The title scene on the generated data: its start, the press-start prompt and its pulse, the menu with its wrap,
// key repeat and fade into the chosen mode, the demos on F1, F2, F3 and after 1,500 idle frames, closing, and a
// drawn frame saved as title_scene.png.
#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/app/random.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/title_scene.h"
#include "client/frontend/title_tasks.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/image_save.h"
#include "platform/os/message_box.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"
#include "support/sprite_recorder.h"
#include "support/test_support.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace titletest {
namespace {

constexpr int kW = 1024, kH = 768;
// The tests pick from this table with the low three bits of a random draw, so it must keep eight
// entries in this order.
constexpr int32_t kDemoRobots[8] = {0, 1, 4, 5, 6, 7, 8, 10};

// Time in milliseconds as the game sees it. It moves when a test or Frame changes it, which makes
// key repeat exact.
uint32_t g_now = 0;
uint32_t FakeNow() {
    return g_now;
}

// The static initialiser runs once, so the tests share one window and device, and a failure is
// remembered too. The exit handler is registered after the window variable exists, so the graphics
// manager is released before the window is destroyed.
bool EnsureDevice() {
    static std::unique_ptr<plat::window::Window> window;
    static const bool up = [] {
        window = plat::window::Window::Create("title test", 0, 0, kW, kH, 0);
        std::atexit([] { GetGraphicsManager().Release(); });
        return window && GetGraphicsManager().Init(window.get(), kW, kH, false) == 1;
    }();
    return up;
}

// The key counts as held until the matching release is fed, so a test can run several frames in
// between. Zeroing the event leaves no stray values in the fields not set here.
void FeedKey(SDL_Scancode sc, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    plat::window::FeedEvent(e);
}

// Records the App fields a battle would be set up from, without setting one up.
struct SetupRecord {
    // The defaults differ from what a demo is expected to write: -1 for the numbers and 99 for the
    // music count, where 0 is a real result.
    int calls = 0;
    int32_t mode = -1, demo = -1, stage = -1, pilot = -1;
    int32_t robots[4] = {};
    size_t bgm = 99;
};
SetupRecord g_setup;

// Copies the values at the moment of the call, because later steps may change App. The tests
// install this with SetBattleSetup, which takes a plain function, so the record is global.
void RecordSetup(BattleScene&) {
    const App& app = GetApp();
    ++g_setup.calls;
    g_setup.mode = app.gameMode;
    g_setup.demo = app.demoPlay;
    g_setup.stage = app.stageIndex;
    g_setup.pilot = app.pilotIndex;
    std::memcpy(g_setup.robots, app.battleRobots, sizeof g_setup.robots);
    g_setup.bgm = app.bgmList.size();
}

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureDevice());
        // The last argument 0 keeps a driver that is already set in the environment. It has to
        // come before the sound manager starts.
        setenv("ALSOFT_DRIVERS", "null", 0);
        GetSoundManager().Init(nullptr);
        plat::window::ResetEventPump();
        plat::os::SetMessageBoxSink([](const char*, const char*) {});
        g_now = 100000;
        previousClock_ = SetMsClock(FakeNow);
        // The repeat table is shared: what an earlier test left in it must not swallow this test's presses.
        const uint8_t up[256] = {};
        // Reporting all 256 keys as up clears their entries. Without this, a key pressed near the
        // end of one test could still be waiting for its repeat time in the next.
        for (int k = 0; k < 256; ++k)
            KeyPressed(up, uint8_t(k), 1);
        g_setup = SetupRecord{};
        SetBattleSetup(RecordSetup);
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_NE(game, nullptr);
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.width = kW;
        app.height = kH;
        app.scaleX = app.scaleY = 1.0f;
        app.FillFolderLists();
        app.exitRequested = 0;
        app.quitRequest = 0;
        app.demoPlay = 0;
        // One entry is put in so that a demo emptying the list can be seen: the recorded size must
        // then be 0.
        app.bgmList = {"mybgm01.ogg"};
        app.scene = GetTitleScene();
        title = CurrentTitleScene();
        ASSERT_NE(title, nullptr);
        // The cast is unchecked and relies on the menu task being first in the list, which the
        // first test confirms with dynamic_cast.
        menu = static_cast<TitleMenuTask*>(title->tasks.First());
    }
    void TearDown() override {
        App& app = GetApp();
        // After a switch the current scene is no longer the title, so the scene is deleted through
        // App and not through the title pointer.
        delete app.scene;
        app.scene = nullptr;
        SetBattleSetup(nullptr);
        SetMsClock(previousClock_);
        plat::window::ResetEventPump();
        plat::os::SetMessageBoxSink(nullptr);
        GetSoundManager().Release();
        app.exitRequested = 0;
        app.quitRequest = 0;
        app.demoPlay = 0;
        app.bgmList.clear();
    }
    // One frame; false when the title switched away (or asked for the end).
    bool Frame() {
        // The clock moves before the frame runs, so the frame already sees the new time. Tests
        // that set g_now to hit an exact moment must subtract these 16 ms.
        g_now += 16;
        return title->RunFrame() != kTaskSceneSwitched;
    }
    // Takes two frames, one with the key down and one with it up. If the first switches scenes,
    // the second is skipped, because the title pointer may no longer be used.
    bool Press(SDL_Scancode sc) {
        FeedKey(sc, true);
        const bool stayed = Frame();
        FeedKey(sc, false);
        return stayed && Frame();
    }
    // Works from the prompt and uses two frames. A failed ASSERT leaves this helper but not the
    // calling test.
    void OpenMenu() {
        ASSERT_TRUE(Press(SDL_SCANCODE_RETURN));
        ASSERT_EQ(menu->stateUpdate, &TitleMenuTask::MenuUpdate);
    }

    TitleScene* title = nullptr;
    TitleMenuTask* menu = nullptr;
    MsClockFn previousClock_ = nullptr;
};

TEST_F(TitleTest, StartMakesItsTasksLoadsItsDataAndResetsTheRoomAndPilotRecords) {
    App& app = GetApp();
    std::vector<uint32_t> keys;
    for (Task* t = title->tasks.First(); !title->tasks.IsEnd(t); t = t->next)
        keys.push_back(t->key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{1, 2, 10000}));
    EXPECT_NE(dynamic_cast<TitleMenuTask*>(title->tasks.Nth(0)), nullptr);
    EXPECT_NE(dynamic_cast<TitleSpinTask*>(title->tasks.Nth(1)), nullptr);
    EXPECT_NE(dynamic_cast<FadeInTask*>(title->tasks.Nth(2)), nullptr);
    EXPECT_TRUE(title->textures[kTitleLogoTexture].HasImage());
    EXPECT_TRUE(title->textures[kTitleDotTexture].HasImage());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(title->pictures[i].HasImage()) << i;
    for (int m : {kTitleEarthMesh, kTitleCloudMesh, kTitleGalaxyMesh})
        EXPECT_GT(title->meshes[m].faceCount, 0u) << m;
    EXPECT_FLOAT_EQ(title->galaxy.world.m[0][0], 9000);
    EXPECT_EQ(app.renderThisFrame, 1);
    SoundManager& sm = GetSoundManager();
    EXPECT_EQ(sm.count, 100);
    ASSERT_NE(sm.GetSound(kTitleMusicSound), nullptr);
    EXPECT_EQ(sm.GetSound(kTitleMusicSound)->buffers.First()->category, 2) << "title0.ogg plays as music";

    // Coming back to the title empties the room's slots again and seeds from the clock, or the fixed seed.
    std::snprintf(app.players[4].name, kPlayerNameSize, "left");
    app.players[4].kind = kPlayerHuman;
    // The old scene goes before the new one is made, so the title pointer is stale until it is set
    // again at the end. The menu pointer is not renewed and must not be used after this.
    delete app.scene;
    testsupport::ScopedEnv seed("ROBOT_SEED", "987654");
    app.scene = GetTitleScene();
    EXPECT_EQ(app.players[4].kind, kPlayerEmpty);
    EXPECT_EQ(app.players[4].name[0], '\0');
    EXPECT_EQ(RandomState(), 987654u);
    title = CurrentTitleScene();
}

// Each frame takes 5 off: 255 - 5 * 50 leaves 5 after 50 frames. The next one reaches 0 and
// removes the task, so the fade pointer must not be read after it and the task count is checked
// instead.
TEST_F(TitleTest, FadeInLiftsOverFiftyOneFrames) {
    FadeInTask* fade = static_cast<FadeInTask*>(title->tasks.Nth(2));
    EXPECT_EQ(fade->alpha, 255);
    for (int i = 1; i <= 50; ++i) {
        ASSERT_TRUE(Frame());
        ASSERT_EQ(fade->alpha, 255 - 5 * i);
    }
    ASSERT_TRUE(Frame());
    EXPECT_EQ(title->tasks.Count(), 2) << "gone on the 51st frame";
}

TEST_F(TitleTest, PromptPulsesOverNinetyDrawsInWhiteShadowAndOrange) {
    testsupport::SpriteRecorder recorder;
    // Sampling runs a frame itself, so each call also moves the pulse on by one draw. The draw
    // counts below include these calls.
    auto promptAlphas = [&] {
        recorder.Clear();
        Frame();
        std::vector<uint32_t> out;
        for (const testsupport::RecordedText& t : recorder.texts)
            if (t.font == 2)
                out.push_back(t.argb);
        return out;
    };
    std::vector<uint32_t> first = promptAlphas();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], 0x7FFFFFFFu) << "sin 0: half";
    EXPECT_EQ(first[1], 0x7FFF6432u);
    EXPECT_EQ(recorder.texts[0].rect.left, 3);
    EXPECT_EQ(recorder.texts[0].format, 1u);
    // With the first sample these 21 frames make 22 draws, steps 0 to 21. The next sample is step
    // 22, and at 360 / 90 = 4 degrees a step that is 88 degrees, close to full brightness.
    for (int i = 1; i < 22; ++i)
        Frame();
    EXPECT_EQ(promptAlphas()[1] >> 24, 254u) << "88 degrees";
    // Steps 23 to 89 finish the round, so the sample after them is step 0 again and must match the
    // first one in both colours.
    for (int i = 23; i < 90; ++i)
        Frame();
    EXPECT_EQ(promptAlphas(), first) << "the pulse repeats after 90 draws";
}

TEST_F(TitleTest, EscAtThePromptEndsTheProgram) {
    FeedKey(SDL_SCANCODE_ESCAPE, true);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(GetApp().exitRequested, 1);
}

TEST_F(TitleTest, MenuWrapsAtBothEndsAndHeldUpRepeatsOnceASecond) {
    OpenMenu();
    EXPECT_EQ(menu->menuIndex, 0);
    ASSERT_TRUE(Press(SDL_SCANCODE_UP));
    EXPECT_EQ(menu->menuIndex, kGameModeOnline) << "up from the first entry";
    ASSERT_TRUE(Press(SDL_SCANCODE_DOWN));
    EXPECT_EQ(menu->menuIndex, 0) << "down from the last entry";
    ASSERT_TRUE(Press(SDL_SCANCODE_DOWN));
    EXPECT_EQ(menu->menuIndex, 1);
    // Held: a move at once, none 999 ms later, the next at 1000 ms.
    FeedKey(SDL_SCANCODE_UP, true);
    // The time the next frame will see, since Frame adds 16 ms first. That frame takes the press,
    // so the repeat delay counts from here.
    const uint32_t t0 = g_now + 16;
    Frame();
    EXPECT_EQ(menu->menuIndex, 0);
    // Frame brings this to exactly t0 + 999, one millisecond short of a repeat. The frame after it
    // sees t0 + 1015, past the limit, and the held key wraps from entry 0 to 4.
    g_now = t0 + 999 - 16;
    Frame();
    EXPECT_EQ(menu->menuIndex, 0);
    Frame();
    EXPECT_EQ(menu->menuIndex, 4);
    FeedKey(SDL_SCANCODE_UP, false);
    Frame();
    FeedKey(SDL_SCANCODE_ESCAPE, true);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(menu->stateUpdate, &TitleMenuTask::PressStartUpdate);
    EXPECT_EQ(menu->promptCounter, 1) << "back to the prompt, counted from 0 and drawn once";
}

TEST_F(TitleTest, MenuDrawShowsTheChosenModeInItsColour) {
    OpenMenu();
    ASSERT_TRUE(Press(SDL_SCANCODE_DOWN));
    testsupport::SpriteRecorder recorder;
    Frame();
    std::vector<testsupport::RecordedText> names;
    // The left edge tells the mode names apart from other text drawn in the same frame.
    for (const testsupport::RecordedText& t : recorder.texts)
        if (t.rect.left == 0)
            names.push_back(t);
    ASSERT_EQ(names.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i].text, GameModeName(i));
        EXPECT_EQ(names[i].argb, i == 1 ? 0xFFFF0078u : 0x80646464u) << i;
        // Rows are 50 apart from 476 down, so the entry at index 3 sits at 476 + 150 = 626.
        EXPECT_FLOAT_EQ(names[i].transform.m[3][1], 476.0f + 50.0f * float(i));
    }
    ASSERT_FALSE(recorder.pictures.empty());
    EXPECT_EQ(recorder.pictures[0].argb, 0xB4000000u) << "the darkened backdrop first";
}

TEST_F(TitleTest, OnlineChoiceFadesOutUnchangeableThenOpensTheLogin) {
    App& app = GetApp();
    OpenMenu();
    ASSERT_TRUE(Press(SDL_SCANCODE_UP));
    // The key is fed by hand because Press would run a second frame and put the count below off by
    // one.
    FeedKey(SDL_SCANCODE_RETURN, true);
    ASSERT_TRUE(Frame());
    FeedKey(SDL_SCANCODE_RETURN, false);
    ASSERT_NE(menu->fadeOut, nullptr);
    EXPECT_EQ(menu->fadeOut->key, kTitleFadeKey);
    EXPECT_EQ(GetSoundManager().GetSound(kTitleDecideSound)->buffers.First()->category, 0);
    // 5 a frame from 5: 255 on the 51st frame after the choice, the switch in the frame after.
    int frames = 1;
    bool stayed = true;
    while (stayed && frames < 100) {
        // Tries to disturb the choice during the fade. Over four frames Down goes down, Up is
        // released, Down is released and Up goes down, so both keys keep giving fresh presses.
        FeedKey(frames % 2 ? SDL_SCANCODE_DOWN : SDL_SCANCODE_UP, frames % 4 < 2);
        stayed = Frame();
        // The menu is read only while the title stayed; after the switch the title is no longer
        // current and its tasks must not be touched.
        if (stayed) {
            EXPECT_EQ(menu->menuIndex, kGameModeOnline);
        }
        ++frames;
    }
    EXPECT_EQ(frames, 52);
    EXPECT_EQ(app.gameMode, kGameModeOnline);
    EXPECT_EQ(CurrentTitleScene(), nullptr);
    EXPECT_NE(CurrentNetLoginScene(), nullptr);
    EXPECT_EQ(app.scene, CurrentNetLoginScene());
    EXPECT_EQ(g_setup.calls, 0);
}

TEST_F(TitleTest, OfflineChoiceOpensTheCharacterSelectForItsMode) {
    OpenMenu();
    ASSERT_TRUE(Press(SDL_SCANCODE_DOWN));
    ASSERT_TRUE(Press(SDL_SCANCODE_DOWN));
    ASSERT_TRUE(Press(SDL_SCANCODE_RETURN));
    int frames = 0;
    // The limit of 100 frames stops a title that never switches from hanging the test; the scene
    // checks below then fail.
    while (Frame() && frames < 100)
        ++frames;
    EXPECT_EQ(g_setup.calls, 0);
    EXPECT_EQ(GetApp().gameMode, kGameModeTeamBattle);
    ASSERT_NE(CurrentCharaSelectScene(), nullptr);
    EXPECT_EQ(GetApp().scene, CurrentCharaSelectScene());
}

TEST_F(TitleTest, IdleDemoStartsOnTheFrameAfterFifteenHundredEvenWithTheMenuOpen) {
    OpenMenu();
    // Set directly to save running 1,499 frames. The next frame brings it to 1500, which must not
    // start the demo yet; the one after does.
    title->idleFrames = 1499;
    ASSERT_TRUE(Frame()) << "1500 idle frames: not yet";
    // Seeding right before the switching frame makes the demo's draws start from a known state.
    RandomSeed(4321);
    EXPECT_FALSE(Frame());
    ASSERT_EQ(g_setup.calls, 1);
    uint32_t s = 4321;
    // Repeats the game's generator step, with 32-bit wrap-around. The draws must be taken in the
    // game's order: stage, first robot, then the other three. From 4321 the low three bits go 1,
    // 6, 7, so the stage is 0 and the first robot is entry 7 of the table, number 10.
    auto next = [&s] { return s = s * 48828125u + 1u; };
    const int32_t stage = int32_t(next() & 1);
    const int32_t first = kDemoRobots[next() & 7];
    EXPECT_EQ(g_setup.mode, kGameModeSurvival);
    EXPECT_EQ(g_setup.demo, 1);
    EXPECT_EQ(g_setup.stage, stage);
    EXPECT_EQ(g_setup.robots[0], first);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(g_setup.robots[k], int32_t(next() % 14u)) << k;
    EXPECT_EQ(g_setup.bgm, 0u) << "a demo plays the stage's music";
}

TEST_F(TitleTest, HiddenKeysStartTheirDemos) {
    App& app = GetApp();
    struct Case {
        SDL_Scancode key;
        int32_t mode;
    };
    for (const Case& c : {Case{SDL_SCANCODE_F1, kGameModeSurvival}, Case{SDL_SCANCODE_F2, kGameModeTeamBattle},
                          Case{SDL_SCANCODE_F3, kGameModeBlitzTactics}}) {
        SCOPED_TRACE(c.mode);
        // 13 marks the slots before each demo, so a demo that fills just the first one can be told
        // from one that fills all four.
        app.battleRobots[1] = app.battleRobots[2] = app.battleRobots[3] = 13;
        g_setup = SetupRecord{};
        RandomSeed(99);
        FeedKey(c.key, true);
        EXPECT_FALSE(Frame());
        FeedKey(c.key, false);
        uint32_t s = 99;
        auto next = [&s] { return s = s * 48828125u + 1u; };
        ASSERT_EQ(g_setup.calls, 1);
        EXPECT_EQ(g_setup.mode, c.mode);
        EXPECT_EQ(g_setup.demo, 1);
        // Unlike the idle demo, the survival demo on F1 draws its first robot from all 14 numbers
        // and not from the table. The other two keys use one draw, for the first robot, and keep
        // stage 0.
        if (c.mode == kGameModeSurvival) {
            EXPECT_EQ(g_setup.stage, int32_t(next() & 1));
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(g_setup.robots[k], int32_t(next() % 14u)) << k;
        } else {
            EXPECT_EQ(g_setup.stage, 0);
            EXPECT_EQ(g_setup.robots[0], kDemoRobots[next() & 7]);
            EXPECT_EQ(g_setup.robots[3], 13) << "the others are left as they were";
        }
        // The demo switched the title away, so the next key needs a new title scene and new
        // pointers to it and its menu.
        delete app.scene;
        app.scene = GetTitleScene();
        title = CurrentTitleScene();
        menu = static_cast<TitleMenuTask*>(title->tasks.First());
    }
}

TEST_F(TitleTest, ClosedWindowEndsTheProgramWithoutAFrame) {
    App& app = GetApp();
    app.quitRequest = 1;
    const int32_t idle = title->idleFrames;
    // Called directly because Frame would run RunFrame and skip the check for a closed window. The
    // unchanged idle count shows that no title frame ran.
    title->FrameStep();
    EXPECT_EQ(app.exitRequested, 1);
    EXPECT_EQ(title->idleFrames, idle);
}

TEST_F(TitleTest, DrawnTitleShowsTheLitEarthUnderTheLogo) {
    // Sixty frames are enough for the fade-in, gone after 51, to be off the picture, and far too
    // few to start the idle demo.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(Frame());
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    std::vector<uint32_t> pixels = device->ReadBackBuffer();
    ASSERT_EQ(pixels.size(), size_t(kW) * kH);
    const char* build = std::getenv("BUILD_DIR");
    ASSERT_NE(build, nullptr);
    EXPECT_TRUE(plat::gfx::SavePng((std::string(build) + "/title_scene.png").c_str(), kW, kH, pixels.data()));
    auto at = [&](int x, int y) { return pixels[size_t(y) * kW + size_t(x)]; };
    auto bright = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
    int earth = 0, logo = 0;
    // Looks at every fourth pixel both ways, so one hit stands for 16 pixels: the 2000 asked of
    // the earth cover about 32,000.
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4) {
            const uint32_t c = at(x, y);
            // The margin is added to red and not subtracted from blue, because these are unsigned
            // values and a difference below zero would wrap to a huge number.
            const bool blue = (c & 0xFF) > ((c >> 16) & 0xFF) + 30;
            earth += blue && y > 300 ? 1 : 0;
            // The box is 630 wide and centred: (1024 - 630) / 2 = 197. Brightness is the sum of
            // three channels, at most 765, so 400 passes light letters and leaves out the dark
            // background.
            logo += (x >= 197 && x < 197 + 630 && y >= 100 && y < 320 && bright(c) > 400) ? 1 : 0;
        }
    EXPECT_GT(earth, 2000) << "sea below the logo";
    EXPECT_GT(logo, 200) << "the logo's letters";
}

} // namespace
} // namespace titletest
