// A robot-like folder loaded into its type: meshes, scripts and the animation file, every name looked up in the
// folder and nothing beside the program.
#include "client/engine/render/graphics_manager.h"
#include "robot_fixtures.h"
#include "support/robot_folder.h"

#include <filesystem>

using robottest::Utf8Boxes;

namespace {

class RobotFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::TempDir();
        ASSERT_TRUE(testsupport::WriteRobotFolder(folder_->path() + "/KD-99"));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void TearDown() override { type.Release(); }
    std::string Folder() const { return folder_->path() + "/KD-99"; }

    static testsupport::TempDir* folder_;
    RobotType type;
};

testsupport::TempDir* RobotFolder::folder_ = nullptr;

} // namespace

TEST_F(RobotFolder, LoadsEveryPartOfTheTypeWithoutAMessage) {
    testsupport::MessageBoxRecorder boxes;
    EXPECT_EQ(type.LoadFolder(Folder().c_str()), 1);
    EXPECT_TRUE(boxes.boxes().empty()) << Utf8Boxes(boxes)[0].first;
    EXPECT_EQ(type.loaded.load(), 1);

    // The hit meshes, with their bounds and collision tables.
    for (const Mesh* hit : {&type.hitMesh, &type.hitUpMesh}) {
        EXPECT_EQ(hit->faceCount, 2u * 12 * 5);
        EXPECT_NE(hit->collisionTriangles, nullptr);
        EXPECT_NEAR(hit->boxMax.x, 0.5f, 1e-4f);
        EXPECT_EQ(hit->adjacency, nullptr); // nobody asked for it
    }
    EXPECT_NEAR(type.hitMesh.boxMax.y, 1.9f, 1e-4f);
    EXPECT_NEAR(type.hitUpMesh.boxMin.y, 1.9f, 1e-4f);

    // The settings.
    EXPECT_STREQ(type.name, "Test Frame RX-7");
    EXPECT_EQ(type.hp, 1000);
    EXPECT_EQ(type.restBody, 3);
    EXPECT_EQ(type.lockDist, 90);
    EXPECT_EQ(type.generator, 1200);
    EXPECT_EQ(type.burnerMode[0], 2);
    EXPECT_STREQ(type.weaponPointPart[0], "Gun_R.x");
    EXPECT_EQ(type.colourSets[1].used[0], 1);
    EXPECT_EQ(type.reader.text, nullptr); // freed once compiled

    // The model: its nodes by the names the robots look for, each with its mesh from the folder.
    const std::vector<std::string>& names = testsupport::RobotFolderNodeNames();
    ASSERT_EQ(type.model.nodeCount, int32_t(names.size()));
    for (int32_t i = 0; i < type.model.nodeCount; ++i) {
        EXPECT_EQ(type.model.nodeArray[i]->meshName, names[size_t(i)]);
        EXPECT_GT(type.model.nodeArray[i]->mesh->faceCount, 0u) << names[size_t(i)];
    }
    for (const char* part : {"Body_d.x", "Body.x", "Head.x", "Gun_R.x"})
        EXPECT_NE(type.model.FindNode(part), nullptr) << part;
    EXPECT_EQ(type.model.FindNode("Body_d.x")->mesh->faceCount, 2u * 16 * 9);
    // The palette's pictures are shared under their names in the folder.
    const Mesh& palette = *type.model.root->mesh;
    ASSERT_EQ(palette.materialCount, 4u);
    Texture* picture = GetGraphicsManager().textureManager.Find((Folder() + "/pal2.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture, palette.textures[2]);
    EXPECT_EQ(picture->info.width, 16u);
    picture->Release();

    // Key frames and event lists; the events use a variable the settings script set.
    int keyed = 0, withEvents = 0;
    for (int a = 0; a < kRobotAnimations; ++a) {
        keyed += type.model.RootKeyCount(a) > 0;
        withEvents += type.eventCount[a] > 0;
        if (type.eventCount[a] > 0) {
            EXPECT_EQ(type.events[a][type.eventCount[a] - 1].time, kEndRecordTime);
        }
    }
    EXPECT_EQ(keyed, 25);
    EXPECT_EQ(withEvents, 25);
    EXPECT_EQ(type.model.RootKeyCount(7), 12);
    ASSERT_EQ(type.eventCount[14], 5);
    EXPECT_EQ(type.events[14][3].procArgs[3].words[0], 2); // "@5", set to 2.5 by the settings
    EXPECT_EQ(type.events[14][3].procArgs[3].words[1], 200);
}

TEST_F(RobotFolder, ReleaseEmptiesTheTypeAndItLoadsAgain) {
    type.LoadFolder(Folder().c_str());
    type.Release();
    EXPECT_EQ(type.loaded.load(), 0);
    EXPECT_EQ(type.model.root, nullptr);
    EXPECT_EQ(type.hitMesh.faceCount, 0u);
    for (int a = 0; a < kRobotAnimations; ++a)
        ASSERT_EQ(type.events[a], nullptr);
    // The shared pictures went with the model.
    EXPECT_EQ(GetGraphicsManager().textureManager.Find((Folder() + "/pal0.png").c_str()), nullptr);
    type.Reset();
    type.LoadFolder(Folder().c_str());
    EXPECT_EQ(type.model.nodeCount, 20);
    EXPECT_EQ(type.eventCount[0], 3);
}

TEST_F(RobotFolder, AMissingFolderLeavesAnEmptyTypeMarkedLoaded) {
    testsupport::MessageBoxRecorder boxes;
    type.LoadFolder((Folder() + "-missing").c_str());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(type.loaded.load(), 1);
    ASSERT_NE(type.model.root, nullptr); // the fresh root of the load
    EXPECT_EQ(type.model.root->children[0], nullptr);
    EXPECT_EQ(type.hitMesh.faceCount, 0u);
    EXPECT_EQ(type.name[0], '\0');
    EXPECT_EQ(type.lockDist, 80);
}

TEST_F(RobotFolder, BattleshipsHaveNoUpperHitMeshAndNoLoadedFlag) {
    type.LoadBattleshipFolder(Folder().c_str());
    EXPECT_EQ(type.loaded.load(), 0);
    EXPECT_GT(type.hitMesh.faceCount, 0u);
    EXPECT_EQ(type.hitUpMesh.faceCount, 0u);
    EXPECT_EQ(type.model.nodeCount, 20);
}
