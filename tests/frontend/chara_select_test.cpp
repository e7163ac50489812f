// The selection scene driven by scripted keys: the fade-in, the robot ring with its preview loaded at rest and
// released on every move, the pilot ring, the stage choice, the start of each game mode with what it writes into
// the App, and Esc back to the title; the robot records.
#include "select_fixture.h"

#include "client/engine/app/random.h"
#include "client/frontend/select/select_ring.h"

namespace selecttest {
namespace {

int CountTasks(CharaSelectScene* s) {
    return s->tasks.Count();
}

TEST_F(SelectTest, TasksStandInTheirOrderAndTheRingStartsAtTheLastRobot) {
    Open();
    std::vector<std::string> kinds;
    for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next) {
        const char* k = dynamic_cast<CharaSelectFadeInTask*>(t)       ? "fade-in"
                        : dynamic_cast<CharaSelectModelTask*>(t)      ? "model"
                        : dynamic_cast<CharaSelectGlowTargetTask*>(t) ? "glow-target"
                        : dynamic_cast<CharaSelectGlowModelTask*>(t)  ? "glow-model"
                        : dynamic_cast<CharaSelectBloomTask*>(t)      ? "bloom"
                        : dynamic_cast<CharaSelectScreenTask*>(t)     ? "screen"
                        : dynamic_cast<CharaSelectInputTask*>(t)      ? "input"
                        : dynamic_cast<CharaSelectOverlayTask*>(t)    ? "overlay"
                                                                      : "?";
        kinds.push_back(k);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"fade-in", "model", "glow-target", "glow-model", "bloom", "screen",
                                               "input", "overlay"}));
    EXPECT_EQ(scene->state, kSelectFadeIn);
    EXPECT_FLOAT_EQ(scene->robotRingPos, 2.0f);
    EXPECT_FLOAT_EQ(scene->spinAngle, 90.0f);
    EXPECT_NE(scene->previewModel.root, nullptr); // robot 0's model is there from the start
    EXPECT_TRUE(scene->pictures[0].HasImage());
    EXPECT_FALSE(scene->pictures[3].HasImage());
    EXPECT_TRUE(scene->textures[kSelectDotTexture].HasImage());
    EXPECT_EQ(GetApp().envCubeMap, &scene->envCubeMap);
    EXPECT_EQ(GetApp().renderThisFrame, 1);
}

TEST_F(SelectTest, FadeInIgnoresKeysFor42FramesAndOpensTheRingAtThe43rd) {
    Open();
    auto* fade = dynamic_cast<CharaSelectFadeInTask*>(scene->tasks.First());
    ASSERT_NE(fade, nullptr);
    CharaSelectOverlayTask* overlay = fade->overlay;
    std::vector<int32_t> shown;
    for (int frame = 1; frame < kFadeFrames; ++frame) {
        Frame(frame % 2 ? std::initializer_list<uint8_t>{kRight} : std::initializer_list<uint8_t>{kEnter});
        shown.push_back(overlay->alpha);
        ASSERT_EQ(scene->state, kSelectFadeIn) << frame;
    }
    EXPECT_EQ(shown.front(), 255);
    EXPECT_EQ(shown.back(), 9);
    EXPECT_EQ(scene->robotIndex, 0);
    // The ring is neither drawn nor turned until the fade-in ends; then it turns from the last robot to robot 0.
    EXPECT_FLOAT_EQ(scene->robotRingPos, 2.0f);
    const int before = CountTasks(scene);
    Frame();
    EXPECT_EQ(scene->state, kSelectRobotRing);
    EXPECT_EQ(CountTasks(scene), before - 2); // the fade-in and its overlay are gone
    EXPECT_FLOAT_EQ(scene->robotRingPos, 1.8f);
}

TEST_F(SelectTest, RobotRingWrapsAndLoadsThePreviewOnlyAtRest) {
    Open();
    PassFadeIn();
    SettleRing();
    ASSERT_NE(scene->previewModel.root, nullptr);
    Frame({kLeft});
    EXPECT_EQ(scene->robotIndex, 2); // left of robot 0 is the last robot
    EXPECT_EQ(scene->previewModel.root, nullptr);
    int loadedAfter = 0;
    for (int i = 1; i < 200 && !scene->previewModel.root; ++i) {
        Frame();
        loadedAfter = i;
        if (!scene->previewModel.root) {
            ASSERT_FALSE(RingRestsAt(scene->robotRingPos, 2, kRobotRingPositions)) << i;
        }
    }
    ASSERT_NE(scene->previewModel.root, nullptr);
    EXPECT_GT(loadedAfter, 20);
    EXPECT_FLOAT_EQ(scene->spinAngle, 90.0f);
    EXPECT_NEAR(scene->robotRingPos, 2.0f, 0.01f);

    Frame({kRight});
    EXPECT_EQ(scene->robotIndex, 0); // right of the last robot is robot 0
    EXPECT_EQ(scene->previewModel.root, nullptr);
    Frame();
    EXPECT_LT(scene->robotRingPos, 2.0f); // back over robot 1, not round the ring
    SettleRing();
    EXPECT_NE(scene->previewModel.root, nullptr);
}

TEST_F(SelectTest, HeldArrowMovesOnceASecond) {
    Open();
    PassFadeIn();
    // 16 ms a frame: the second move comes at the 64th frame held (1008 ms after the first).
    for (int i = 0; i < 63; ++i)
        Frame({kRight});
    EXPECT_EQ(scene->robotIndex, 1);
    Frame({kRight});
    EXPECT_EQ(scene->robotIndex, 2);
}

TEST_F(SelectTest, EnterWithLeftOpensThePilotRingAndMovesTheRobot) {
    Open();
    PassFadeIn();
    SettleRing();
    Frame({kEnter, kLeft});
    EXPECT_EQ(scene->state, kSelectPilotRing);
    EXPECT_EQ(scene->robotIndex, 2);
    // Set to the index before the move, then a tenth of the way toward the new one.
    EXPECT_NEAR(scene->robotRingPos, 0.2f, 1e-5f);
    EXPECT_EQ(scene->previewModel.root, nullptr);
}

TEST_F(SelectTest, ScriptedKeysGoThroughRobotPilotAndStageToTheBattle) {
    App& app = GetApp();
    Open();
    PassFadeIn();
    Press(kRight);
    SettleRing();
    Press(kEnter);
    ASSERT_EQ(scene->state, kSelectPilotRing);
    const int named = NamedPilot();
    ASSERT_GE(named, 0) << "no pilot folder was loaded";
    // Position 99 has no pilot folder: Enter is ignored there.
    Press(kLeft);
    EXPECT_EQ(scene->pilotIndex, 99);
    Press(kEnter);
    EXPECT_EQ(scene->state, kSelectPilotRing);
    Press(kRight);
    ASSERT_EQ(scene->pilotIndex, 0);
    while (scene->pilotIndex != named)
        Press(kRight);
    Press(kEnter);
    ASSERT_EQ(scene->state, kSelectStage);
    EXPECT_EQ(app.pilotIndex, named);
    EXPECT_TRUE(scene->textures[kSelectStageTexture].HasImage());

    // Esc steps back one screen at a time and the choices stay.
    Press(kRight);
    EXPECT_EQ(scene->stageIndex, 1);
    Press(kEsc);
    EXPECT_EQ(scene->state, kSelectPilotRing);
    EXPECT_EQ(scene->pilotIndex, named);
    Press(kEsc);
    EXPECT_EQ(scene->state, kSelectRobotRing);
    EXPECT_EQ(scene->robotIndex, 1);
    Press(kEnter);
    Press(kEnter);
    ASSERT_EQ(scene->state, kSelectStage);
    EXPECT_EQ(scene->stageIndex, 1);
    Press(kLeft);
    Press(kLeft);
    EXPECT_EQ(scene->stageIndex, 2); // left of the first stage is the last

    const int tasks = CountTasks(scene);
    Frame({kEnter});
    EXPECT_EQ(scene->state, kSelectStarting);
    EXPECT_EQ(app.stageIndex, 2);
    // The input task left, a start fade and its overlay came.
    EXPECT_EQ(CountTasks(scene), tasks + 1);
    int frames = 1;
    while (scene && Frame() != kTaskSceneSwitched)
        ++frames;
    EXPECT_EQ(frames, kFadeFrames);
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(CurrentCharaSelectScene(), nullptr);
    ASSERT_NE(CurrentBattleScene(), nullptr);
    EXPECT_EQ(app.scene, CurrentBattleScene());
    EXPECT_EQ(app.battleRobots[0], 1);
    EXPECT_EQ(app.battleRobots[1], -1);
    EXPECT_EQ(app.stageIndex, 2);
    EXPECT_EQ(app.gameMode, kGameModeSurvival);
    // The select scene let go of its cube map; the one the App points at now is the battle set-up's own.
    EXPECT_NE(app.envCubeMap, nullptr);
}

TEST_F(SelectTest, EscInTheRobotRingFadesBackToTheTitleWritingNothing) {
    App& app = GetApp();
    app.battleRobots[0] = 5;
    app.stageIndex = 3;
    app.colourSet = 2;
    Open();
    PassFadeIn();
    EXPECT_EQ(Frame({kEsc}), kTaskSceneSwitched); // the rest of that frame is skipped
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->state, kSelectLeaving);
    for (int i = 1; i < kFadeFrames; ++i)
        ASSERT_EQ(Frame(), 0) << i;
    EXPECT_EQ(Frame(), kTaskSceneSwitched);
    EXPECT_NE(dynamic_cast<TitleMarkerScene*>(app.scene), nullptr);
    EXPECT_EQ(app.battleRobots[0], 5);
    EXPECT_EQ(app.stageIndex, 3);
    EXPECT_EQ(app.colourSet, 2);
}

TEST_F(SelectTest, StartFadeShowsRisingAlphasAndSpinStopsOnlyAfterTheStageChoice) {
    App& app = GetApp();
    app.gameMode = kGameModeTeamBattle;
    Open();
    PassFadeIn();
    Press(kEnter);
    const int named = NamedPilot();
    ASSERT_GE(named, 0);
    while (scene->pilotIndex != named)
        Press(kRight);
    Frame({kEnter});
    ASSERT_EQ(scene->state, kSelectStarting);
    CharaSelectOverlayTask* overlay = nullptr;
    for (Task* t = scene->tasks.First(); !scene->tasks.IsEnd(t); t = t->next)
        if (auto* o = dynamic_cast<CharaSelectOverlayTask*>(t))
            overlay = o;
    ASSERT_NE(overlay, nullptr);
    std::vector<int32_t> alphas;
    float spin = scene->spinAngle;
    for (int i = 1; i < kFadeFrames; ++i) {
        Frame();
        alphas.push_back(overlay->alpha);
        // TeamBattle keeps the input task, so the preview keeps turning.
        EXPECT_GT(scene->spinAngle, spin);
        spin = scene->spinAngle;
    }
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas[1], 6);
    EXPECT_EQ(alphas.back(), 246);
}

struct StartCase {
    int32_t mode;
    bool stageScreen;
    // -2: kept as it was, -3: a random robot (the draws in slot order).
    int32_t slots[4];
    int32_t stage; // -2: the chosen stage
};

TEST_F(SelectTest, EachStartKindWritesItsBattleIntoTheApp) {
    constexpr int32_t kKept = -2, kRandom = -3;
    const StartCase cases[] = {
        {kGameModeSurvival, true, {1, -1, kRandom, kRandom}, kKept},
        {kGameModePractice, true, {1, kRandom, kKept, kKept}, kKept},
        {kGameModeTeamBattle, false, {1, -1, kRandom, kRandom}, 0},
        {kGameModeBlitzTactics, false, {1, -1, -1, -1}, 0},
    };
    App& app = GetApp();
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.mode);
        app.gameMode = c.mode;
        const int32_t before[4] = {7, 8, 9, 10};
        std::copy(before, before + 4, app.battleRobots);
        app.stageIndex = 2;
        app.demoPlay = 1;
        app.chatEnabled = 1;
        app.colourSet = 3;
        app.bgmList = {"MyBgm/a.ogg", "MyBgm/b.ogg"};
        Open();
        PassFadeIn();
        Press(kRight);
        Press(kEnter);
        const int named = NamedPilot();
        ASSERT_GE(named, 0);
        while (scene->pilotIndex != named)
            Press(kRight);
        if (c.stageScreen) {
            Press(kEnter);
            ASSERT_EQ(scene->state, kSelectStage);
            Press(kRight);
        }
        Frame({kEnter});
        ASSERT_EQ(scene->state, kSelectStarting);
        for (int i = 1; i < kFadeFrames; ++i)
            ASSERT_EQ(Frame(), 0);
        RandomSeed(4242);
        const uint32_t first = RandomNext() % 3u;
        const uint32_t second = RandomNext() % 3u;
        RandomSeed(4242);
        // Action 1 ('X') held as the fade ends.
        ASSERT_EQ(Frame({app.actionKeys[1]}), kTaskSceneSwitched);
        uint32_t draws[2] = {first, second};
        int drawn = 0;
        for (int s = 0; s < 4; ++s) {
            int32_t want = c.slots[s];
            if (want == kKept)
                want = before[s];
            else if (want == kRandom)
                want = int32_t(draws[drawn++]);
            EXPECT_EQ(app.battleRobots[s], want) << "slot " << s;
        }
        EXPECT_EQ(app.stageIndex, c.stage == kKept ? 1 : c.stage);
        EXPECT_EQ(app.colourSet, 2);
        EXPECT_EQ(app.demoPlay, 0);
        EXPECT_EQ(app.chatEnabled, 0);
        EXPECT_TRUE(app.bgmList.empty());
        EXPECT_EQ(app.bgmList.capacity(), 0u);
        EXPECT_EQ(app.gameMode, c.mode);
        EXPECT_EQ(app.pilotIndex, named);
        delete app.scene;
        app.scene = nullptr;
    }
}

TEST(SelectStart, ColourSetFollowsTheLastHeldActionKey) {
    App& app = GetApp();
    struct Case {
        std::vector<int> actions; // action indexes held
        int32_t colourSet;
    };
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{1}, 2}, {{2}, 3}, {{1, 2}, 3}, {{0, 1}, 2}, {{3}, 0}};
    for (const Case& c : cases) {
        uint8_t keys[256] = {};
        for (int a : c.actions)
            keys[app.actionKeys[a]] = 0x80;
        keys[app.actionKeys[0]] |= 0x01; // the toggle bit alone is not a held key
        WriteBattleStart(kGameModeBlitzTactics, 0, keys);
        EXPECT_EQ(app.colourSet, c.colourSet) << c.actions.size();
    }
}

TEST_F(SelectTest, PreviewOfAnUnreadableModelIsTriedEveryFrameAndHoldsTheView) {
    Open();
    PassFadeIn();
    SettleRing();
    std::filesystem::remove(dir_ / "robo/R1/robo.hod");
    Press(kRight);
    for (int i = 0; i < 120; ++i)
        Frame();
    ASSERT_TRUE(RingRestsAt(scene->robotRingPos, 1, kRobotRingPositions));
    EXPECT_EQ(scene->previewModel.root, nullptr);
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(scene->spinAngle, 90.0f);
    }
}

TEST_F(SelectTest, RecordsGiveNamesWeaponsAndTechniquesAndAMissingFileTheEmptyRecord) {
    Open();
    const RobotSelectRecord& blue = scene->robotRecords[0];
    EXPECT_STREQ(blue.name, "Blue Knight\n");
    EXPECT_STREQ(blue.weapons[0], "Beam Rifle\n");
    EXPECT_STREQ(blue.weapons[4], "Missiles\n");
    EXPECT_EQ(blue.technique, 0);
    const RobotSelectRecord& none = scene->robotRecords[1];
    EXPECT_STREQ(none.name, "");
    EXPECT_STREQ(none.weapons[2], "");
    EXPECT_EQ(none.technique, 0);
    const RobotSelectRecord& mirror = scene->robotRecords[2];
    EXPECT_EQ(mirror.technique, 1);
    EXPECT_FLOAT_EQ(mirror.reflection, 0.6f);
}

TEST_F(SelectTest, ShadersDisabledDrawEveryRobotFixedFunction) {
    GetApp().disableShader = 1;
    Open();
    EXPECT_EQ(scene->robotRecords[2].technique, 0);
    // F4 then only switches the glow off.
    GetApp().hdr = 0;
    Frame({kF4});
    EXPECT_EQ(GetApp().hdr, 0);
    GetApp().hdr = 1;
    Frame();
    Frame({kF4});
    EXPECT_EQ(GetApp().hdr, 0);
}

TEST_F(SelectTest, F4SwitchesTheGlowOncePerPress) {
    GetApp().hdr = 0;
    Open();
    Frame({kF4});
    EXPECT_EQ(GetApp().hdr, 1);
    for (int i = 0; i < 100; ++i)
        Frame({kF4});
    EXPECT_EQ(GetApp().hdr, 1);
    Frame();
    Frame({kF4});
    EXPECT_EQ(GetApp().hdr, 0);
}

struct LineCase {
    size_t nameLength;
    const char* expectWeapon1;
};

TEST(RobotSelectRecordFile, LinesAreReadWith99ByteBuffers) {
    testsupport::TempDir dir;
    // A 97-character line and its break fit; a 98-character line leaves its break to the next read.
    const LineCase cases[] = {{97, "Rifle\n"}, {98, "\n"}};
    for (const LineCase& c : cases) {
        const std::string file = dir / "charaselect.sdt";
        testsupport::WriteFile(file, std::string(c.nameLength, 'N') + "\r\nRifle\r\nA\r\nB\r\nC\r\nD\r\n1,0.25\r\n");
        RobotSelectRecord r;
        ASSERT_EQ(ReadRobotSelectRecord(file.c_str(), 0, &r), 1);
        EXPECT_EQ(std::string(r.name).substr(0, c.nameLength), std::string(c.nameLength, 'N'));
        EXPECT_STREQ(r.weapons[0], c.expectWeapon1) << c.nameLength;
    }
    // Text mode: Ctrl-Z ends the file; a missing number pair leaves technique 0.
    const std::string file = dir / "short.sdt";
    testsupport::WriteFile(file, "Name\r\nW1\r\n\x1AW2\r\n");
    RobotSelectRecord r;
    r.technique = 5;
    ASSERT_EQ(ReadRobotSelectRecord(file.c_str(), 0, &r), 1);
    EXPECT_STREQ(r.weapons[0], "W1\n");
    EXPECT_STREQ(r.weapons[1], "");
    EXPECT_EQ(r.technique, 0);
    EXPECT_EQ(ReadRobotSelectRecord((dir / "missing.sdt").c_str(), 0, &r), 0);
    EXPECT_STREQ(r.name, "");
    // Only a value of exactly 1 disables the shaders.
    testsupport::WriteFile(file, "N\nA\nB\nC\nD\nE\n1,0.5\n");
    ReadRobotSelectRecord(file.c_str(), 2, &r);
    EXPECT_EQ(r.technique, 1);
    EXPECT_FLOAT_EQ(r.reflection, 0.5f);
    ReadRobotSelectRecord(file.c_str(), 1, &r);
    EXPECT_EQ(r.technique, 0);
}

// Thirty robots: the ring from the last robot to robot 0 goes forward over the seam, and still comes to rest.
class ManyRobots : public SelectTest {
protected:
    std::vector<FixtureRobot> Robots() const override {
        std::vector<FixtureRobot> robots(30);
        for (size_t i = 0; i < robots.size(); ++i) {
            robots[i].folder = "robo/M" + std::to_string(i);
            robots[i].boxes = RobotBoxes(0.5f, 0.5f, 0.5f, 0.5f);
            robots[i].picture = false;
        }
        return robots;
    }
};

TEST_F(ManyRobots, RingComesToRestOverTheSeam) {
    Open();
    EXPECT_FLOAT_EQ(scene->robotRingPos, 29.0f);
    PassFadeIn();
    Press(kLeft);
    EXPECT_EQ(scene->robotIndex, 29);
    SettleRing();
    ASSERT_NE(scene->previewModel.root, nullptr);
    Press(kRight);
    EXPECT_EQ(scene->robotIndex, 0);
    SettleRing();
    EXPECT_NE(scene->previewModel.root, nullptr);
    EXPECT_GT(scene->robotRingPos, 49.0f); // it crept toward the end of the ring, the short way
}

} // namespace
} // namespace selecttest
