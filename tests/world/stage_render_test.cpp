// The generated stages: each loads through its map script without a message, fills the grid as its kind of place
// needs, and is drawn by the battle's frame step from a fixed camera; the pictures are saved in the build folder.
#include "world_fixture.h"

#include "stage_view.h"

#include "platform/gfx/image_save.h"
#include "platform/math/vector.h"

#include <cstdlib>

namespace worldtest {
namespace {

// Loads each stage from the folder named by GAME_DIR, checks that its contents suit the kind of
// place it is, and draws one frame of it. The small counting functions walk the built grid, and
// each stage's check function compares their results with limits of its own. Loading and
// BuildMapGrid happen in SetUp; the test then adds a StageView to the scene's tasks, places the
// camera and runs a single Step. The frame that the view keeps is saved as a picture and searched
// for pixels that nothing covered.
struct StageCase {
    const char* folder;
    const char* picture;
    plat::math::Vec3 eye, target;
    // What makes the place what it is.
    void (*check)(const BattleScene& scene);
};

int Buildings(const BattleScene& s) {
    int n = 0;
    for (const MapCell& c : s.cells)
        n += c.buildings.Count();
    return n;
}

// A cell is wet when its water height lies above kNoWater, the value that marks a dry cell.
int WaterCells(const BattleScene& s) {
    int n = 0;
    for (const MapCell& c : s.cells)
        n += c.waterHeight > kNoWater ? 1 : 0;
    return n;
}

// Open means without buildings only: a cell with ground pieces or water still counts.
int OpenCells(const BattleScene& s) {
    int n = 0;
    for (const MapCell& c : s.cells)
        n += c.buildings.Count() == 0 ? 1 : 0;
    return n;
}

// Heights are tops in the mesh's own frame, so the height a building is placed at does not count.
// The result is 0 if there are no buildings.
float TallestBuilding(const BattleScene& s) {
    float top = 0;
    for (const MapCell& c : s.cells)
        for (const BuildingNode* b = c.buildings.First(); !c.buildings.IsEnd(b); b = b->next)
            top = std::max(top, b->drawMesh->boxMax.y);
    return top;
}

// The playable width: the whole-map mesh's walls.
float BoundaryWidth(const BattleScene& s) {
    // Measured along x only, so a map longer in z would not show here.
    return s.stage.hitMesh.boxMax.x - s.stage.hitMesh.boxMin.x;
}

void CheckCity(const BattleScene& s) {
    // The grid has 10,000 cells, so this asks for more than one building per cell on average, with
    // under one cell in a hundred left open.
    EXPECT_GT(Buildings(s), 10000);
    EXPECT_LT(OpenCells(s), 100);
    EXPECT_GT(TallestBuilding(s), 30);
    EXPECT_EQ(WaterCells(s), 0);
    EXPECT_NEAR(BoundaryWidth(s), 1200, 1);
}

void CheckHangar(const BattleScene& s) {
    // Walled and roofed: inside, every cell has a ceiling above; outside there is nothing.
    int roofed = 0;
    for (const MapCell& c : s.cells) {
        // A ceiling is a hit mesh that lies wholly above 30. A wall that starts at the floor does
        // not count, however high it reaches.
        for (const Mesh* m : c.hitMeshes)
            roofed += m && m->boxMin.y > 30 ? 1 : 0;
    }
    // 28 cells of 30 units make 840, the width checked below, so each cell inside the walls has
    // exactly one ceiling.
    EXPECT_EQ(roofed, 28 * 28);
    EXPECT_EQ(s.cells[0].drawMeshes[0], nullptr);
    EXPECT_GT(Buildings(s), 500);
    EXPECT_EQ(WaterCells(s), 0);
    EXPECT_NEAR(BoundaryWidth(s), 840, 1);
}

void CheckHarbour(const BattleScene& s) {
    EXPECT_GT(WaterCells(s), 600);
    EXPECT_GT(Buildings(s), 8000);
}

void CheckRuins(const BattleScene& s) {
    // Rubble that no damage removes, and towers broken off lower than the clean city's.
    int heaps = 0;
    for (const MapCell& c : s.cells)
        for (const BuildingNode* b = c.buildings.First(); !c.buildings.IsEnd(b); b = b->next)
            heaps += b->hitPoints == 999999999 ? 1 : 0;
    EXPECT_GT(heaps, 1000);
    // The city check wants something taller than 30, so the two limits cannot both hold for the
    // same set of towers.
    EXPECT_LT(TallestBuilding(s), 28);
}

void CheckTactical(const BattleScene& s) {
    // 98 cells of 30 units, nearly the whole 3000 of the grid.
    EXPECT_NEAR(BoundaryWidth(s), 2940, 1);
    EXPECT_GT(WaterCells(s), 0);
    // Open country: most cells hold nothing at all.
    EXPECT_GT(OpenCells(s), 7000);
    EXPECT_GT(Buildings(s), 500);
}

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
        // Sets both how many cells are drawn around the camera and where the fog lies in
        // StageView.
        app.far = 5;
        app.renderThisFrame = 1;
        GetGraphicsManager().SetDefaultStates();
        scene = std::make_unique<BattleScene>();
        const std::string script = std::string(game) + "/" + GetParam().folder + "/Script.spt";
        scene->stage.Reset();
        scene->stage.LoadMapScript(script.c_str(), kDataFileKey);
        // Must come after the load, since the cells are filled from the rows and meshes the script
        // has just set.
        BuildMapGrid(*scene);
    }
    void TearDown() override {
        scene.reset();
        ResetBattleApp();
    }

    // A member and not a local, so it is already recording when SetUp loads the script.
    testsupport::MessageBoxRecorder boxes;
    std::unique_ptr<BattleScene> scene;
};

TEST_P(GeneratedStage, LoadsWholeAndIsDrawnFromAFixedCamera) {
    const StageCase c = GetParam();
    // The streamed text is evaluated only when the check fails, so the first box is never read
    // from an empty list.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes()[0].first;
    const StageRecord& s = scene->stage;
    EXPECT_TRUE(s.skyMesh.mesh);
    EXPECT_GT(s.hitMesh.CollisionCount(), 0u);
    EXPECT_TRUE(s.waterMesh.mesh);
    EXPECT_GT(s.materialMesh.materialCount, 3u);
    EXPECT_EQ(s.clearColour >> 24, 0xFFu);
    EXPECT_NE(s.lightColour, 0u);
    EXPECT_NE(s.bgmNames[0][0], '\0');
    c.check(*scene);

    // The scene's task list holds the view, and Step reaches Draw3D through it.
    StageView* view = scene->tasks.CreateOf<StageView>(1);
    view->scene = scene.get();
    // The position goes in first, because the direction to the target depends on where the camera
    // stands.
    scene->camera.world = plat::math::MatrixTranslation(c.eye.x, c.eye.y, c.eye.z);
    scene->camera.LookAt(c.target, {0, 1, 0});
    scene->camera.SetView();
    ASSERT_EQ(scene->Step(), 0);
    // The frame starts empty, so a full size also proves that Draw3D was called.
    ASSERT_EQ(view->frame.size(), size_t(kDeviceWidth) * kDeviceHeight);
    const std::string path = std::string(std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".") + "/" + c.picture;
    EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, view->frame.data()));
    // Something other than the clear colour nearly everywhere: sky above, the place below.
    int clear = 0;
    // Alpha is masked off before comparing. Things lost in full fog count as clear too, as the fog
    // has the clear colour.
    for (uint32_t p : view->frame)
        clear += (p & 0xFFFFFF) == (s.clearColour & 0xFFFFFF) ? 1 : 0;
    EXPECT_LT(clear, int(view->frame.size()) / 4);
}

// City and City3 use the same camera, so their pictures can be laid side by side.
INSTANTIATE_TEST_SUITE_P(
    Stages, GeneratedStage,
    ::testing::Values(StageCase{"map/City", "stage_City.png", {1628, 5, 1590}, {1700, 9, 1660}, CheckCity},
                      StageCase{"map/In", "stage_In.png", {1165, 7, 1290}, {1090, 5, 1350}, CheckHangar},
                      StageCase{"map/City2", "stage_City2.png", {1745, 9, 1485}, {1695, 1, 1560}, CheckHarbour},
                      StageCase{"map/City3", "stage_City3.png", {1628, 5, 1590}, {1700, 9, 1660}, CheckRuins},
                      StageCase{
                          "map/City_tac", "stage_City_tac.png", {1368, 10, 1795}, {1300, 3, 1690}, CheckTactical}),
    [](const ::testing::TestParamInfo<StageCase>& info) {
        std::string n = info.param.picture;
        // Cuts the 6 characters of "stage_" and the 4 of ".png": "stage_City.png" has 14, so 4 are
        // left and the test is named City.
        return n.substr(6, n.size() - 10);
    });

} // namespace
} // namespace worldtest
