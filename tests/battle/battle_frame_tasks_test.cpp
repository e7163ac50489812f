// The battle's frame tasks: the banner's and the fade's frame counts, the deferred removals, the pilot-line keys
// and their cooldown, bloom and shadow keys, leaving a demo, the sinking wrecks, the scrolls and sky, pausing, the
// timers and the sound listener.
#include "battle_fixture.h"

#include "client/engine/app/random.h"
#include "client/battle/screen/pause_menu_task.h"
#include "client/engine/app/game_mode.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/robot_spawn.h"
#include "client/world/battle_ui_tasks.h"
#include "client/world/map_cell.h"
#include "platform/audio/device.h"
#include "platform/math/matrix.h"
#include "platform/window/key_map.h"

#include <cmath>
#include <vector>

namespace battletest {
namespace {

namespace vk = plat::window::vk;

// A world object that asks for its removal with the result it is given, and counts what is done to it.
class Probe : public WorldObject {
public:
    explicit Probe() = default;
    // The count is static because a deleted probe can no longer be read; WorldFrameTest clears it
    // in SetUp, since it outlives each test.
    ~Probe() override { ++deleted; }
    int32_t Update() override {
        ++updates;
        return result;
    }
    void Collide() override { ++collisions; }
    int32_t Kind() override { return kKindEffect; }

    // Returned from every Update: 0 keeps the object, 1 deletes it at the end of the same pass,
    // and 3 makes it inert at once and deletes it in the third pass.
    int32_t result = 0;
    int updates = 0;
    int collisions = 0;
    static int deleted;
};
int Probe::deleted = 0;

// Re-arms a key's repeat entry, shared by every caller of KeyPressed.
void Rearm(uint8_t key) {
    // A key table with nothing down lets the repeat entry see the key as released, so the next
    // press counts as a fresh one whatever an earlier test left behind.
    const uint8_t up[256] = {};
    KeyPressed(up, key, 1);
}

using BannerTest = FrameTaskTest;

// Alpha climbs by 10 a frame: 25 frames give 250, and the 26th would give 260 and is clamped to
// 255. After the hold it falls by 5 a frame, so 51 frames bring it to 0 and the 52nd ends the
// banner, 198 frames in all.
TEST_F(BannerTest, FadesInOverTwentySixFramesHoldsOneHundredTwentyAndFadesOutOverFiftyTwo) {
    BattleStartBanner* banner = Make<BattleStartBanner>();
    banner->Init();
    CenteredPictureTask* picture = banner->picture;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->key, kStartPictureKey);
    EXPECT_EQ(picture->alpha, 0);
    std::vector<int32_t> alphas;
    int frames = 0;
    int result = kTaskKeep;
    // The limit turns a banner that never ends into a failed check instead of a hang. The loop
    // only records the result and does not act on kTaskRemove, so banner and picture are still
    // read after it.
    while (result == kTaskKeep && frames < 1000) {
        result = banner->Update();
        alphas.push_back(picture->alpha);
        ++frames;
    }
    EXPECT_EQ(result, kTaskRemove);
    EXPECT_EQ(frames, 26 + 120 + 52);
    EXPECT_EQ(alphas[24], 250);
    EXPECT_EQ(alphas[25], 255) << "clamped on the frame it passes 255";
    EXPECT_EQ(banner->phase, 2);
    EXPECT_EQ(alphas[26 + 119], 255) << "still held on the last frame of the hold";
    EXPECT_EQ(alphas[26 + 120], 250);
    // Index 196 is the 51st frame of the fade-out: 255 - 51 * 5 = 0.
    EXPECT_EQ(alphas[frames - 2], 0);
    EXPECT_EQ(alphas.back(), -1) << "the picture removes itself";
}

TEST_F(BannerTest, PauseStopsTheBannerAndTheFade) {
    BattleStartBanner* banner = Make<BattleStartBanner>();
    banner->Init();
    BattleFadeIn* fade = Make<BattleFadeIn>();
    fade->Init();
    scene->paused = 1;
    // 300 frames is more than the 198 of the banner and the 128 of the fade, so either would have
    // finished if the pause did not hold it.
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(banner->Update(), kTaskKeep);
        EXPECT_EQ(fade->Update(), kTaskKeep);
    }
    EXPECT_EQ(banner->picture->alpha, 0);
    EXPECT_EQ(fade->alpha, 255);
}

TEST_F(BannerTest, OpeningFadeTakesOneHundredTwentyEightFramesThenFreesTheCombatants) {
    Robot* a = NewRobot(scene->combatants, 1);
    Robot* b = NewRobot(scene->combatants, 2);
    BattleFadeIn* fade = Make<BattleFadeIn>();
    fade->Init();
    ScreenFadeTask* overlay = fade->fade;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->key, kFadePictureKey);
    EXPECT_EQ(overlay->alpha, 255);
    for (int frame = 1; frame < 128; ++frame) {
        ASSERT_EQ(fade->Update(), kTaskKeep) << frame;
        // The overlay still stands at 255 after the first Update and loses 2 with each later one,
        // which leaves 3 after the 127th. The combatants stay inactive through all of these
        // frames.
        EXPECT_EQ(overlay->alpha, 257 - 2 * frame);
        EXPECT_EQ(a->active, 0);
    }
    EXPECT_EQ(fade->Update(), kTaskRemove);
    EXPECT_EQ(overlay->alpha, -1);
    EXPECT_EQ(fade->alpha, 0);
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(b->active, 1);
}

class WorldFrameTest : public FrameTaskTest {
protected:
    void SetUp() override {
        FrameTaskTest::SetUp();
        update = Make<BattleUpdate>(kBattleUpdateKey);
        collide = Make<CollisionPass>(kCollisionPassKey);
        Probe::deleted = 0;
    }
    // The update pass has to come first: a removal asked for in Update is then already marked when
    // the collision pass reaches the object.
    void Frame() {
        update->Update();
        collide->Update();
    }
    BattleUpdate* update = nullptr;
    CollisionPass* collide = nullptr;
};

// The three probes sit in three different lists, so the removal is seen to work per list. The
// pointer once is dead after the first Frame and later after the third, so neither may be read
// beyond that; only the static count and the list sizes are.
TEST_F(WorldFrameTest, RemovalAfterOneFrameDeletesAtTheEndOfThatPassAndAfterThreeTwoFramesLater) {
    Probe* once = scene->attackObjects.Create<Probe>(1);
    Probe* later = scene->fieldObjects.Create<Probe>(1);
    Probe* stays = scene->effects.Create<Probe>(1);
    once->result = 1;
    later->result = 3;
    Frame();
    EXPECT_EQ(Probe::deleted, 1) << "the object that returned 1 is gone after the update pass";
    EXPECT_EQ(scene->attackObjects.Count(), 0);
    EXPECT_EQ(later->removed, 1);
    EXPECT_EQ(later->collisions, 0) << "a removed object is not collided";
    Frame();
    EXPECT_EQ(Probe::deleted, 1);
    EXPECT_EQ(scene->fieldObjects.Count(), 1) << "inert but still in its list";
    // The count stays at 1 because an object marked as removed is not updated again while it waits
    // for deletion.
    EXPECT_EQ(later->updates, 1);
    EXPECT_EQ(later->collisions, 0);
    Frame();
    EXPECT_EQ(Probe::deleted, 2);
    EXPECT_EQ(scene->fieldObjects.Count(), 0);
    EXPECT_EQ(stays->updates, 3);
}

TEST_F(WorldFrameTest, PauseStopsTheWorldButNotTheCamera) {
    Probe* p = scene->effects.Create<Probe>(1);
    CameraUpdate* camera = Make<CameraUpdate>(kCameraUpdateKey);
    scene->camera.world = plat::math::MatrixTranslation(3, 4, 5);
    scene->paused = 1;
    scene->scroll[2] = 0.5f;
    Frame();
    // Frame runs only the update and collision passes, so the camera task is called by hand. Row 3
    // of the matrix holds the translation, so a previous z of 5 shows that the pose was copied in
    // spite of the pause.
    camera->Update();
    EXPECT_EQ(p->updates, 0);
    EXPECT_FLOAT_EQ(scene->scroll[2], 0.5f);
    EXPECT_FLOAT_EQ(scene->camera.previous.m[3][2], 5.0f);
    scene->paused = 0;
    Frame();
    EXPECT_EQ(p->updates, 1);
}

TEST_F(WorldFrameTest, EscHeldThroughAFrameHeldForTheNetworkOpensTheMenuOnceTheWorldRuns) {
    // The mode is global and would leak into later tests, so the last line puts it back; the
    // checks between are EXPECTs, which do not leave the test early.
    GetApp().gameMode = kGameModeOnline; // the menu does not pause an online battle
    auto menus = [this] {
        int n = 0;
        for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
            n += t->key == kPauseMenuKey ? 1 : 0;
        return n;
    };
    Frame(); // Esc seen up
    // The high bit, 0x80, marks a key as down. It stays set for the rest of the test, so the later
    // frames see one long press.
    scene->keys[plat::window::vk::kEscape] = 0x80;
    scene->paused = 2; // held for the network
    Frame();
    // The held frame must neither open the menu nor use up the press; if it did use it up, the key
    // would look already held in the next frame and no menu would come.
    EXPECT_EQ(menus(), 0);
    scene->paused = 0;
    Frame();
    EXPECT_EQ(menus(), 1);
    Frame(); // still down: one menu a press
    EXPECT_EQ(menus(), 1);
    GetApp().gameMode = 0;
}

// Each update adds 0.0005 to scroll[0] and scroll[1] and 0.01 to scroll[2]. A wrap drops the
// excess: 0.995 + 0.01 = 1.005 becomes 0, not 0.005.
TEST_F(WorldFrameTest, SkyFollowsTheCameraAndScrollsWrap) {
    scene->camera.world = plat::math::MatrixTranslation(100, 50, -30);
    struct Case {
        float start0, start2;
        float after0, after2;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0005f, 0.01f},
        {0.9994f, 0.995f, 0.9999f, 0.0f}, // [2] past 1 returns to 0
        {0.9996f, 0.985f, 0.0f, 0.995f},  // [0] reaching 1 returns to 0
    };
    for (const Case& c : cases) {
        scene->scroll[0] = scene->scroll[1] = c.start0;
        scene->scroll[2] = c.start2;
        update->Update();
        EXPECT_NEAR(scene->scroll[0], c.after0, 1e-6);
        EXPECT_NEAR(scene->scroll[1], c.after0, 1e-6);
        EXPECT_NEAR(scene->scroll[2], c.after2, 1e-6);
    }
    // The sky is scaled by 350 and takes the camera's x and z, while its y comes out at -20 with
    // the camera at 50.
    const plat::math::Matrix& sky = scene->sky.world;
    EXPECT_FLOAT_EQ(sky.m[0][0], 350);
    EXPECT_FLOAT_EQ(sky.m[2][2], 350);
    EXPECT_FLOAT_EQ(sky.m[3][0], 100);
    EXPECT_FLOAT_EQ(sky.m[3][1], -20);
    EXPECT_FLOAT_EQ(sky.m[3][2], -30);
}

TEST_F(WorldFrameTest, WreckOfSinkCountTenSmokesWhenItReachesFiveAndZeroAndGoesWithTheSecond) {
    BuildingNode* b = scene->cells[0].buildings.CreateOf<BuildingNode>(1);
    b->state = kBuildingSinking;
    b->sinkCount = 10;
    b->position = {100, 5, 200};
    // The entry only points at the building. When the entry goes on frame 10 the building stays
    // alive, which is why its fields can still be checked after that.
    scene->wrecks.CreateOf<WreckEntry>(1)->building = b;
    // Smoke is detected through the random generator: puffs draw from it, so a changed state means
    // smoke and an unchanged one means none.
    RandomSeed(77);
    for (int frame = 1; frame <= 10; ++frame) {
        SCOPED_TRACE(frame);
        const uint32_t before = RandomState();
        SinkWrecks(*scene);
        const bool smoked = RandomState() != before;
        EXPECT_EQ(smoked, frame == 5 || frame == 10);
        if (smoked) {
            // Five puffs of three draws each.
            uint32_t s = before;
            // Steps the generator by hand from the state before the call; unsigned overflow
            // supplies the modulus. An equal state at the end proves exactly 15 draws, no more and
            // no fewer.
            for (int i = 0; i < 15; ++i)
                s = s * 48828125u + 1u;
            EXPECT_EQ(RandomState(), s);
        }
        EXPECT_EQ(b->sinkCount, 10 - frame);
        // Odd frames stand 0.1 to the side and even frames are back at 100, so the shaking does
        // not add up to a drift. The height does add up: 0.02 a frame takes it from 5 to 4.8 in
        // ten frames.
        EXPECT_NEAR(b->position.x, frame % 2 == 1 ? 100.1f : 100.0f, 1e-4) << "it shakes";
        EXPECT_NEAR(b->position.y, 5 - 0.02f * float(frame), 1e-4);
        EXPECT_EQ(b->state, frame < 10 ? kBuildingSinking : kBuildingGone);
        EXPECT_EQ(scene->wrecks.Count(), frame < 10 ? 1 : 0);
    }
}

class KeysTest : public FrameTaskTest {
protected:
    void SetUp() override {
        FrameTaskTest::SetUp();
        keys = Make<BattleKeys>(kBattleKeysKey);
        own = NewRobot(scene->combatants, 1);
        scene->units[0] = own;
        // Repeat entries outlive a test, so the digits and the bloom and shadow keys, F4 and F5,
        // are re-armed before each one.
        for (int d = 0; d <= 9; ++d)
            Rearm(uint8_t('0' + d));
        Rearm(vk::kF1 + 3);
        Rearm(vk::kF1 + 4);
    }
    void TearDown() override {
        // The app settings are global and outlive the scene, so whatever a test switched on is
        // cleared here.
        GetApp().demoPlay = 0;
        GetApp().hdr = 0;
        GetApp().disableShader = 0;
        GetApp().shadow = 0;
        FrameTaskTest::TearDown();
    }
    // One frame with the key down, then released in the next frame's state.
    void Tap(uint8_t key) {
        // No Update follows the release, so a second Tap of the same key straight afterwards would
        // look like a held key. Tests that tap a key again call Rearm first.
        Press(key);
        keys->Update();
        Release(key);
    }
    BattleKeys* keys = nullptr;
    Robot* own = nullptr;
};

// The first line starts the cooldown. After 59 quiet frames the second tap falls on the 60th frame
// and is ignored; after 60 it falls on the 61st and is taken.
TEST_F(KeysTest, DigitWithinSixtyFramesOfTheLastLineIsIgnoredAndTheNextFrameTakesIt) {
    for (int quietFrames : {59, 60}) {
        SCOPED_TRACE(quietFrames);
        scene->pilotLineCooldown = 0;
        own->pendingSpeech = kNoSpeech;
        Rearm('1');
        Rearm('2');
        Tap('1');
        EXPECT_EQ(own->pendingSpeech, 1);
        EXPECT_EQ(scene->pilotLineCooldown, kPilotLineCooldown);
        own->pendingSpeech = kNoSpeech;
        for (int i = 0; i < quietFrames; ++i)
            keys->Update();
        Tap('2');
        if (quietFrames < 60) {
            EXPECT_EQ(own->pendingSpeech, kNoSpeech) << "the cooldown's last frame";
        } else {
            EXPECT_EQ(own->pendingSpeech, 2);
        }
    }
}

// The cooldown started by one digit does not shut out another in the same Update. The order of the
// Press calls does not matter, since both keys are simply down in the same state.
TEST_F(KeysTest, TwoDigitsInOneFrameBothActAndTheHigherIsTheLine) {
    Press('7');
    Press('3');
    keys->Update();
    EXPECT_EQ(own->pendingSpeech, 7);
    EXPECT_EQ(scene->pilotLineCooldown, kPilotLineCooldown);
    // Without an own unit the keys still start the cooldown.
    scene->units[0] = nullptr;
    // Cleared because the cooldown from the two digits above would otherwise swallow the tap of 4.
    scene->pilotLineCooldown = 0;
    Rearm('4');
    Tap('4');
    EXPECT_EQ(scene->pilotLineCooldown, kPilotLineCooldown);
}

TEST_F(KeysTest, BloomAndShadowKeysCannotTurnOnWhatTheSettingsForbid) {
    App& app = GetApp();
    // Turning bloom off works in either case; turning it on needs the shaders enabled, so hdr 0
    // with disableShader 1 stays 0.
    struct Bloom {
        int32_t hdr;
        uint8_t disableShader;
        int32_t after;
    };
    for (const Bloom& c : {Bloom{1, 0, 0}, Bloom{1, 1, 0}, Bloom{0, 0, 1}, Bloom{0, 1, 0}}) {
        app.hdr = c.hdr;
        app.disableShader = c.disableShader;
        Rearm(vk::kF1 + 3);
        Tap(vk::kF1 + 3);
        EXPECT_EQ(app.hdr, c.after) << c.hdr << " " << int(c.disableShader);
    }
    // Turning shadows on needs both a non-zero shadow setting and enabled shaders; turning them
    // off needs neither.
    struct Shadow {
        int32_t on;
        uint8_t disableShader;
        uint8_t shadow;
        int32_t after;
    };
    for (const Shadow& c :
         {Shadow{1, 0, 2, 0}, Shadow{1, 1, 0, 0}, Shadow{0, 0, 1, 1}, Shadow{0, 0, 0, 0}, Shadow{0, 1, 2, 0}}) {
        scene->shadowsOn = c.on;
        app.disableShader = c.disableShader;
        app.shadow = c.shadow;
        Rearm(vk::kF1 + 4);
        Tap(vk::kF1 + 4);
        EXPECT_EQ(scene->shadowsOn, c.after) << c.on << " " << int(c.disableShader) << " " << int(c.shadow);
    }
}

// The titleScene lambda captures nothing, so it hands the scene it makes to the test through this
// global. The pointer dangles once app.scene is deleted, until the next round sets it again.
Scene* g_titleStandIn = nullptr;

TEST_F(KeysTest, AnyControlKeyLeavesTheDemoForTheTitle) {
    App& app = GetApp();
    const AppServices saved = app.services;
    struct TitleStandIn : Scene {
        int FrameStep() override { return 0; }
    };
    app.keyCodes[4] = 'Z';
    for (uint8_t key : {uint8_t('Z'), vk::kReturn, vk::kEscape}) {
        SCOPED_TRACE(int(key));
        // The scene switch deletes the battle, so the fixture must give up ownership first or the
        // battle would be deleted twice.
        BattleScene* battle = scene.release();
        app.scene = battle;
        app.demoPlay = 1;
        app.services.titleScene = [] { return g_titleStandIn = new TitleStandIn(); };
        // The task belongs to this battle and goes with it, so k must not be touched after the
        // Update that switches scenes. The same holds for the keys task made in SetUp, which is
        // why it is made anew after the loop.
        BattleKeys* k = CreateBattleTask<BattleKeys>(*battle, kBattleKeysKey);
        battle->keys[int{'X'}] = 0x80; // not a control key
        EXPECT_EQ(k->Update(), kTaskKeep);
        battle->keys[key] = 0x80;
        EXPECT_EQ(k->Update(), kTaskSceneSwitched);
        EXPECT_EQ(CurrentBattleScene(), nullptr) << "the battle is deleted";
        EXPECT_EQ(app.scene, g_titleStandIn);
        delete app.scene;
        app.scene = nullptr;
        // Gives the fixture a live battle again, for the next round and for the checks after the
        // loop.
        scene = std::make_unique<BattleScene>();
    }
    // Outside a demo the same keys are the player's.
    keys = Make<BattleKeys>(kBattleKeysKey);
    app.demoPlay = 0;
    Press('Z');
    EXPECT_EQ(keys->Update(), kTaskKeep);
    app.services = saved;
    app.keyCodes[4] = 0;
}

TEST_F(FrameTaskTest, TimersCountOnlyWhileTheWorldRunsAndTheCountdownStopsAtZero) {
    TimerCountUpTask* up = Make<TimerCountUpTask>();
    up->Update();
    up->Update();
    EXPECT_EQ(scene->timer, 2);
    scene->paused = 1;
    up->Update();
    EXPECT_EQ(scene->timer, 2);
    scene->paused = 0;
    // Both timer tasks work on the same scene->timer. They do not disturb each other here because
    // each one runs only when the test calls its Update.
    TimerCountDownTask* down = Make<TimerCountDownTask>();
    scene->timer = 1;
    down->Update();
    EXPECT_EQ(scene->timer, 0);
    down->Update();
    EXPECT_EQ(scene->timer, 0);
}

TEST_F(FrameTaskTest, CameraTaskKeepsThePreviousPoseWithoutAViewedUnit) {
    CameraUpdate* camera = Make<CameraUpdate>(kCameraUpdateKey);
    scene->camera.world = plat::math::MatrixTranslation(1, 2, 3);
    // An empty slot and an index outside the table both have to leave the task running; the
    // previous pose is stored even though there is no unit to follow.
    scene->viewedUnit = 5; // empty slot
    EXPECT_EQ(camera->Update(), kTaskKeep);
    EXPECT_FLOAT_EQ(scene->camera.previous.m[3][0], 1);
    scene->viewedUnit = -1; // out of the table
    EXPECT_EQ(camera->Update(), kTaskKeep);
}

class ListenerTest : public FrameTaskTest {
protected:
    void SetUp() override {
        FrameTaskTest::SetUp();
        // Has to be set before Init opens the device, so that no sound hardware is needed. The
        // last argument, 0, keeps a value the caller has already set.
        setenv("ALSOFT_DRIVERS", "null", 0);
        ASSERT_EQ(GetSoundManager().Init(nullptr), 1);
    }
    void TearDown() override {
        GetSoundManager().Release();
        FrameTaskTest::TearDown();
    }
};

TEST_F(ListenerTest, ListenerStandsAtTheCameraFacingItsForwardRowAndMovesBySixTimesTheFramesMove) {
    ASSERT_NE(GetSoundManager().listener, nullptr);
    ListenerUpdate* listener = Make<ListenerUpdate>(kListenerUpdateKey);
    // Turned a quarter about Y: forward (row 2) is -x, up (row 1) stays +y.
    plat::math::Matrix m = plat::math::MatrixRotationY(-1.5707964f);
    m.m[3][0] = 10;
    m.m[3][1] = 2;
    m.m[3][2] = -4;
    scene->camera.world = m;
    // The frame's move is (10 - 9, 2 - 2, -4 + 3.5) = (1, 0, -0.5), and six times that is the
    // expected velocity (6, 0, -3).
    scene->camera.previous = plat::math::MatrixTranslation(9, 2, -3.5f);
    listener->Update();
    plat::audio::Listener* l = GetSoundManager().listener;
    const plat::math::Vec3 p = l->GetPosition();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, -4, 1e-5);
    const plat::math::Vec3 v = l->GetVelocity();
    EXPECT_NEAR(v.x, 6, 1e-4);
    EXPECT_NEAR(v.y, 0, 1e-4);
    EXPECT_NEAR(v.z, -3, 1e-4);
    plat::math::Vec3 front, top;
    l->GetOrientation(&front, &top);
    EXPECT_NEAR(front.x, m.m[2][0], 1e-5);
    EXPECT_NEAR(front.z, m.m[2][2], 1e-5);
    // Shows that the quarter turn really took effect, since an unturned camera would have 0 here;
    // the sign is already covered by the comparison with row 2.
    EXPECT_NEAR(std::fabs(front.x), 1, 1e-5);
    EXPECT_NEAR(top.y, 1, 1e-5);
}

} // namespace
} // namespace battletest
