// A battle of generated robots (the game's own robot folders) for the tests that need real motions: the scene
// with the game folder as its start directory, a flat stage or a generated one, robots made by folder name, and a
// frame that runs the updates, the collisions and the camera as the battle's tasks do.
#pragma once

#include "world/world_fixture.h"

#include "client/engine/app/app.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace actiontest {

class GeneratedBattle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        App& app = GetApp();
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.FillFolderLists();
        NewScene();
    }
    void TearDown() override {
        scene.reset();
        worldtest::ResetBattleApp();
    }

    // A fresh battle on the flat stage (ground at height 0 everywhere).
    void NewScene() {
        scene.reset();
        scene = std::make_unique<BattleScene>();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&s.pieceHitMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        s.rows[0].pieces[0] = 0;
        BuildMapGrid(*scene);
    }

    // The robot folder's index in the game's list; -1 when it is not there.
    static int32_t TypeOf(const char* folder) {
        const NameList& list = GetApp().robotFolders;
        const std::string name = std::string("robo/") + folder;
        for (int32_t i = 0; i < list.count; ++i) {
            if (name == list.name[i])
                return i;
        }
        return -1;
    }

    Robot* Make(const char* folder, float x, float z, int32_t team, float yaw, int32_t slot) {
        const int32_t type = TypeOf(folder);
        EXPECT_GE(type, 0) << folder;
        Robot* r = scene->CreateRobot(type, x, 0, z, 1.0f, team, kControlNetwork, 0, yaw);
        r->active = 1;
        scene->units[slot] = r;
        return r;
    }

    // One battle frame as the battle's tasks run it: the world's updates, the collisions, then the camera of the
    // viewed unit (its previous pose kept first).
    void Frame() {
        ++scene->frameCounter;
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
        scene->camera.previous = scene->camera.world;
        const int32_t v = scene->viewedUnit;
        if (v >= 0 && v < kBattleUnits && scene->units[v] && scene->units[v]->Kind() == kKindRobot)
            static_cast<Robot*>(scene->units[v])->UpdateCamera();
    }

    std::unique_ptr<BattleScene> scene;
};

} // namespace actiontest
