// The generated stages: each loads through its map script without a message, fills the grid as its kind of place
// needs, and is drawn by the battle's frame step from a fixed camera; the pictures are saved in the build folder.
#include "world_fixture.h"

#include "stage_view.h"

#include "platform/gfx/image_save.h"
#include "platform/math/vector.h"

#include <cstdlib>

namespace worldtest {
namespace {

struct StageCase {
    const char* folder;
    const char* picture;
    plat::math::Vec3 eye, target;
};

class GeneratedStage : public ::testing::TestWithParam<StageCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureDevice()) << "no OpenGL 4.5 device";
        ResetBattleApp();
        App& app = GetApp();
        const char* game = std::getenv("GAME_DIR");
        ASSERT_TRUE(game);
        std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
        app.width = kDeviceWidth;
        app.height = kDeviceHeight;
        app.far = 5;
        app.renderThisFrame = 1;
        GetGraphicsManager().SetDefaultStates();
        scene = std::make_unique<BattleScene>();
        const std::string script = std::string(game) + "/" + GetParam().folder + "/Script.spt";
        scene->stage.Reset();
        scene->stage.LoadMapScript(script.c_str(), kDataFileKey);
        BuildMapGrid(*scene);
    }
    void TearDown() override {
        scene.reset();
        ResetBattleApp();
    }

    int Buildings() const {
        int n = 0;
        for (const MapCell& c : scene->cells)
            n += c.buildings.Count();
        return n;
    }
    int WaterCells() const {
        int n = 0;
        for (const MapCell& c : scene->cells)
            n += c.waterHeight > kNoWater ? 1 : 0;
        return n;
    }

    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<BattleScene> scene;
};

TEST_P(GeneratedStage, LoadsWholeAndIsDrawnFromAFixedCamera) {
    const StageCase c = GetParam();
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].first;
    const StageRecord& s = scene->stage;
    EXPECT_TRUE(s.skyMesh.mesh);
    EXPECT_GT(s.hitMesh.CollisionCount(), 0u);
    EXPECT_TRUE(s.waterMesh.mesh);
    EXPECT_GT(s.materialMesh.materialCount, 3u);
    EXPECT_EQ(s.clearColour >> 24, 0xFFu);
    EXPECT_NE(s.lightColour, 0u);
    EXPECT_NE(s.bgmNames[0][0], '\0');
    EXPECT_GT(Buildings(), 1000);

    StageView* view = scene->tasks.CreateOf<StageView>(1);
    view->scene = scene.get();
    scene->camera.world = plat::math::MatrixTranslation(c.eye.x, c.eye.y, c.eye.z);
    scene->camera.LookAt(c.target, {0, 1, 0});
    scene->camera.SetView();
    ASSERT_EQ(scene->Step(), 0);
    ASSERT_EQ(view->frame.size(), size_t(kDeviceWidth) * kDeviceHeight);
    const std::string path = std::string(std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".") + "/" + c.picture;
    EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, view->frame.data()));
    // Something other than the clear colour nearly everywhere: sky above, the place below.
    int clear = 0;
    for (uint32_t p : view->frame)
        clear += (p & 0xFFFFFF) == (s.clearColour & 0xFFFFFF) ? 1 : 0;
    EXPECT_LT(clear, int(view->frame.size()) / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GeneratedStage,
    ::testing::Values(StageCase{"map/City", "stage_City.png", {1628, 5, 1590}, {1700, 9, 1660}},
                      StageCase{"map/In", "stage_In.png", {1500, 8, 1440}, {1500, 6, 1540}},
                      StageCase{"map/City2", "stage_City2.png", {1705, 6, 1470}, {1715, 3, 1560}},
                      StageCase{"map/City3", "stage_City3.png", {1628, 5, 1590}, {1700, 9, 1660}},
                      StageCase{"map/City_tac", "stage_City_tac.png", {1380, 30, 1900}, {1400, 10, 1800}}),
    [](const ::testing::TestParamInfo<StageCase>& info) {
        std::string n = info.param.picture;
        return n.substr(6, n.size() - 10);
    });

} // namespace
} // namespace worldtest
