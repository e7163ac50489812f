// A battle made by the real set-up in a small start folder: five robot folders that all hold the robot-like fixture,
// no stage files and no pilots unless a test adds them. Keys held during the set-up are fed to the platform's key
// state.
#pragma once

#include "client/battle/battle_frame_tasks.h"
#include "client/engine/app/app.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/os/message_box.h"
#include "platform/window/event_pump.h"
#include "support/robot_folder.h"
#include "support/test_support.h"
#include "world/world_fixture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace battletest {

constexpr int kFixtureRobots = 5;
constexpr char kRobotFolder[] = "robo/frame";

inline void FeedKey(SDL_Scancode sc, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    plat::window::FeedEvent(e);
}

// The App's battle parameters back to a plain start.
inline void ResetModeFields() {
    App& app = GetApp();
    app.gameMode = 0;
    app.demoPlay = 0;
    app.battleRobots[0] = 0;
    app.battleRobots[1] = app.battleRobots[2] = app.battleRobots[3] = -1;
    app.colourSet = 0;
    app.stageIndex = 0;
    app.pilotIndex = -1;
    app.shadow = 0;
    app.hdr = 0;
    app.disableShader = 0;
    app.textureLevel = 0;
    app.bgmList.clear();
    app.bgmChoice = -1;
    app.chatEnabled = 0;
    app.hpRate = 1.0f;
    app.generatorRate = 1.0f;
    app.timeLimit = 0;
    app.battleSeed = 0;
    app.lobby.ownSlot = 0;
    app.lobby.roomRule = 0;
    app.textInputHandler = nullptr;
    app.robotFolders = NameList{};
    app.stageFolders = NameList{};
    app.netStageFolders = NameList{};
    app.pilots.count = 0;
    for (PlayerEntry& e : app.players)
        e.Reset();
    for (uint8_t& k : app.keyCodes)
        k = 0;
    app.scene = nullptr;
}

class SetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempDir();
        ASSERT_TRUE(testsupport::WriteRobotFolder(*folder_ / kRobotFolder));
        // Empty map scripts: a stage of no cells, read without complaint.
        testsupport::WriteFile(*folder_ / "map/none/Script.spt", "");
        testsupport::WriteFile(*folder_ / "map/City_tac/Script.spt", "");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        worldtest::ResetBattleApp();
        ResetModeFields();
        plat::window::ResetEventPump();
        plat::os::SetMessageBoxSink([](const char*, const char*) {});
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", folder_->path().c_str());
        for (int i = 0; i < kFixtureRobots; ++i)
            app.robotFolders.Set(i, kRobotFolder);
        app.robotFolders.count = kFixtureRobots;
        app.stageFolders.Set(0, "map/none");
        app.stageFolders.count = 1;
        app.netStageFolders = app.stageFolders;
        app.width = 640;
        app.height = 480;
        app.far = 5;
    }
    void TearDown() override {
        delete scene;
        scene = nullptr;
        plat::window::ResetEventPump();
        plat::os::SetMessageBoxSink(nullptr);
        ResetModeFields();
        worldtest::ResetBattleApp();
    }

    // A fresh scene through the real set-up, as GetBattleScene makes it.
    BattleScene* Build() {
        delete scene;
        scene = new BattleScene();
        scene->frameStep = &BattleScene::Step;
        GetApp().scene = scene;
        scene->Setup();
        return scene;
    }

    Robot* RobotIn(int slot) const {
        Combatant* c = scene->units[slot];
        return c && c->Kind() == kKindRobot ? static_cast<Robot*>(c) : nullptr;
    }

    static testsupport::TempDir* folder_;
    BattleScene* scene = nullptr;
};

inline testsupport::TempDir* SetupTest::folder_ = nullptr;

// A bare battle scene (no set-up) with its frame tasks made on demand.
class FrameTaskTest : public worldtest::BattleTest {
protected:
    template <class T> T* Make(uint32_t key = 1) { return CreateBattleTask<T>(*scene, key); }
    void Press(uint8_t key) { scene->keys[key] = 0x80; }
    void Release(uint8_t key) { scene->keys[key] = 0; }
};

} // namespace battletest
