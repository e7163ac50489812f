// Every generated robot and battleship folder compiles through the real loaders without a single message, and
// gives a model with its named parts and the motions the states play.
#include "world/world_fixture.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class GeneratedRobots : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice());
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        game_ = game;
        GetApp().FillFolderLists();
    }
    std::string game_;
};

TEST_F(GeneratedRobots, EveryRobotFolderLoadsWithoutAMessage) {
    const NameList& folders = GetApp().robotFolders;
    ASSERT_EQ(folders.count, 14);
    for (int i = 0; i < folders.count; ++i) {
        testsupport::MessageBoxRecorder boxes;
        auto type = std::make_unique<RobotType>();
        type->LoadFolder((game_ + "/" + folders.name[i]).c_str());
        EXPECT_TRUE(boxes.boxes().empty()) << folders.name[i] << ": " << boxes.boxes()[0].first;
        EXPECT_EQ(type->loaded.load(), 1) << folders.name[i];
        ASSERT_TRUE(type->model.root) << folders.name[i];
        EXPECT_TRUE(type->model.FindNode("Body_d.x")) << folders.name[i];
        EXPECT_TRUE(type->model.FindNode("Body.x")) << folders.name[i];
        EXPECT_TRUE(type->model.FindNode("Head.x")) << folders.name[i];
        EXPECT_GT(type->hp, 0) << folders.name[i];
        EXPECT_GT(type->hitMesh.CollisionCount(), 0u) << folders.name[i];
        EXPECT_GT(type->hitUpMesh.CollisionCount(), 0u) << folders.name[i];
        // Stand, walk and the fall have records ending in the end record.
        for (int motion : {0, 1, 7}) {
            ASSERT_GT(type->eventCount[motion], 1) << folders.name[i] << " motion " << motion;
            EXPECT_EQ(type->events[motion][type->eventCount[motion] - 1].time, kEndRecordTime);
        }
        type->Release();
    }
}

TEST_F(GeneratedRobots, EveryBattleshipFolderLoadsWithoutAMessage) {
    // The second name is stored behind the list's count of one, and every battle uses it as type row 1.
    const NameList& folders = GetApp().battleshipFolders;
    ASSERT_EQ(folders.count, 1);
    for (int i = 0; i < 2; ++i) {
        testsupport::MessageBoxRecorder boxes;
        auto type = std::make_unique<RobotType>();
        type->LoadBattleshipFolder((game_ + "/" + folders.name[i]).c_str());
        EXPECT_TRUE(boxes.boxes().empty()) << folders.name[i] << ": " << boxes.boxes()[0].first;
        ASSERT_TRUE(type->model.root) << folders.name[i];
        EXPECT_TRUE(type->model.FindNode("body.x")) << folders.name[i];
        EXPECT_GT(type->hitMesh.CollisionCount(), 0u) << folders.name[i];
        int turrets = 0;
        for (uint8_t used : type->turretUsed)
            turrets += used;
        EXPECT_GT(turrets, 0) << folders.name[i];
        type->Release();
    }
}

} // namespace
