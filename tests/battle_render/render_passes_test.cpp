// The render passes one by one: their order, the fog of the viewed unit's cell, the cells the map pass visits,
// the buildings the camera stands in, and the switches that leave the shadow and bloom passes idle.
#include "render_pass_fixture.h"

#include "client/engine/app/app.h"
#include "platform/gfx/effect.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace passtest {
namespace {

using plat::gfx::RenderState;
using testsupport::BattleView;
using testsupport::BattleViewOptions;

class RenderPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureBattleDevice());
        BattleViewOptions o;
        o.stageFolder = nullptr;
        view = std::make_unique<BattleView>(o);
        // Shadows are switched on where a test wants them.
        Scene().shadowsOn = 0;
    }
    // The device outlives the test: a test that counts every face gives back the default culling.
    void TearDown() override { Device().SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullCcw); }
    BattleScene& Scene() { return view->Scene(); }

    std::unique_ptr<BattleView> view;
};

TEST_F(RenderPasses, TwentyPassesOfKeyOneFollowTheTasksMadeBeforeThem) {
    BattleScene scene;
    Task* before = scene.tasks.CreateOf<Task>(1);
    Task* later = scene.tasks.CreateOf<Task>(2);
    CreateRenderPassTasks(scene);
    const char* const order[] = {"FogPass",          "ShadowMapBegin", "RobotShadowPass",   "MapShadowPass",
                                 "ShadowMapEnd",     "MapPass",        "RobotPass",         "SkyPass",
                                 "DrawQueuePass",    "BloomBegin",     "RobotGlowPass",     "QueueGlowPass",
                                 "BloomBlur",        "BackdropPass",   "TranslucentBegin",  "EffectPass",
                                 "AttackObjectPass", "TranslucentEnd", "NearMapObjectPass", "BloomComposite"};
    Task* t = scene.tasks.First();
    ASSERT_EQ(t, before);
    t = t->next;
    for (const char* name : order) {
        ASSERT_NE(t, later) << "missing " << name;
        EXPECT_EQ(t->key, 1u);
        EXPECT_STREQ(static_cast<RenderPassTask*>(t)->name, name);
        EXPECT_EQ(t->Update(), kTaskKeep);
        t = t->next;
    }
    EXPECT_EQ(t, later);
}

struct FogCase {
    int32_t far;
    float waterHeight; // of the viewed unit's cell
    float cameraY;
    float unitX;
    float start, end;
    uint32_t colour;
};

constexpr uint32_t kClear = 0xFF8090A0;
constexpr uint32_t kUnderwater = 0xFF1D4E77;

TEST_F(RenderPasses, FogFollowsTheViewedUnitsCellAboveAndBelowWater) {
    const FogCase cases[] = {
        {5, kNoWater, 10, 45, 90, 150, kClear},
        {5, 12, 10, 45, 0, 75, kUnderwater},
        // Level with the camera is not under water.
        {5, 10, 10, 45, 90, 150, kClear},
        {5, 10.01f, 10, 45, 0, 75, kUnderwater},
        {1, kNoWater, 10, 45, 18, 30, kClear},
        {2, 12, 10, 45, 0, 30, kUnderwater},
        // A missing or hand-edited distance counts as 1: the fog stays finite.
        {0, kNoWater, 10, 45, 18, 30, kClear},
        {-3, 12, 10, 45, 0, 15, kUnderwater},
        // Off the grid the map fog applies, whatever the water of the cells.
        {5, 12, 10, -31, 90, 150, kClear},
        {5, 12, 10, 3001, 90, 150, kClear},
    };
    BattleScene& s = Scene();
    s.stage.clearColour = kClear;
    StandInUnit unit;
    s.units[3] = &unit;
    s.viewedUnit = 3;
    plat::gfx::Effect& fx = *GetGraphicsManager().effect;
    const int vFog = fx.GetParameterByName("vFog");
    for (const FogCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "far " << c.far << " water " << c.waterHeight << " x " << c.unitX);
        GetApp().far = c.far;
        for (MapCell& cell : s.cells)
            cell.waterHeight = c.waterHeight;
        unit.at = plat::math::MatrixTranslation(c.unitX, 0, 45);
        s.camera.world = plat::math::MatrixTranslation(45, c.cameraY, 20);
        RunPass(s, "FogPass");
        const plat::gfx::Device& d = Device();
        EXPECT_FLOAT_EQ(plat::gfx::BitsFloat(d.GetRenderState(RenderState::kFogStart)), c.start);
        EXPECT_FLOAT_EQ(plat::gfx::BitsFloat(d.GetRenderState(RenderState::kFogEnd)), c.end);
        EXPECT_EQ(d.GetRenderState(RenderState::kFogColor), c.colour);
        EXPECT_EQ(d.GetRenderState(RenderState::kFogEnable), 1u);
        const std::vector<float> f = fx.GetFloats(vFog);
        ASSERT_EQ(f.size(), 4u);
        // The shader's factor (end - distance) / (end - start): 1 at the start, 0 at the end.
        EXPECT_NEAR(f[0] + f[1] * c.start, 1.0f, 1e-5f);
        EXPECT_NEAR(f[0] + f[1] * c.end, 0.0f, 1e-5f);
    }
    s.units[3] = nullptr;
}

TEST_F(RenderPasses, FogIsLeftAloneWithoutAViewedUnit) {
    BattleScene& s = Scene();
    GetApp().far = 5;
    GetGraphicsManager().SetFog(1, 2, 0xFF010203);
    for (int32_t viewed : {0, -1, kBattleUnits}) {
        s.viewedUnit = viewed;
        RunPass(s, "FogPass");
        EXPECT_EQ(Device().GetRenderState(RenderState::kFogColor), 0xFF010203u) << viewed;
        EXPECT_FLOAT_EQ(plat::gfx::BitsFloat(Device().GetRenderState(RenderState::kFogEnd)), 2.0f);
    }
}

// A stage of one-material boxes: one piece in every cell, and one building in the cell (50, 50).
constexpr uint64_t kBoxFaces = 12;

class BoxStage : public RenderPasses {
protected:
    void SetUp() override {
        RenderPasses::SetUp();
        StageRecord& st = Scene().stage;
        ASSERT_TRUE(worldtest::LoadBoxes(&st.pieceMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        ASSERT_TRUE(worldtest::LoadBoxes(&st.materialMesh, {{0, 0, 0, 1, 1, 1}}));
        ASSERT_TRUE(worldtest::LoadBoxes(&st.buildingMeshes[kBuildingStanding][0], {{-4, 0, -4, 4, 8, 4}}));
        st.rows[0].pieces[0] = 0;
        st.rows[1].pieces[0] = 0;
        st.rows[1].placements[0] = BuildingPlacement{0, 100, 1, 15, 0, 15};
        st.cellRows[50][50] = 1;
        BuildMapGrid(Scene());
    }
};

struct CellRange {
    int32_t far;
    int column, row; // of the camera
    uint64_t cells;
};

TEST_F(BoxStage, MapPassVisitsTheCellsWithinFarOfTheCameraOnTheGrid) {
    const CellRange cases[] = {
        {1, 40, 40, 9}, {5, 40, 40, 121}, {0, 40, 40, 9},  {-1, 40, 40, 9},
        {1, 0, 0, 4},   {2, 99, 99, 9},   {2, 99, 50, 15}, {6, 40, 40, 169},
    };
    BattleScene& s = Scene();
    for (const CellRange& c : cases) {
        SCOPED_TRACE(testing::Message() << "far " << c.far << " cell " << c.column << ", " << c.row);
        GetApp().far = c.far;
        s.camera.world = plat::math::MatrixTranslation(c.column * 30.0f + 15, 5, c.row * 30.0f + 15);
        SeeEverything(s);
        // Every face counts, the ones facing away too.
        Device().SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
        EXPECT_EQ(CountPrimitives([&] { RunPass(s, "MapPass"); }), c.cells * kBoxFaces);
    }
}

TEST_F(BoxStage, MapPassLeavesOutWhatLiesOutsideTheView) {
    BattleScene& s = Scene();
    GetApp().far = 5;
    // Looking along +z from the middle of cell (40, 40): the cells behind the camera are not drawn.
    PlaceCamera(s, {1215, 5, 1215}, {1215, 5, 1400});
    Device().SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
    const uint64_t drawn = CountPrimitives([&] { RunPass(s, "MapPass"); }) / kBoxFaces;
    EXPECT_GT(drawn, 20u);
    EXPECT_LT(drawn, 90u);
}

TEST_F(BoxStage, BuildingHoldingTheCameraIsDrawnHalfClearAfterTheMap) {
    BattleScene& s = Scene();
    GetApp().far = 1;
    GraphicsManager& gm = GetGraphicsManager();
    const int diffuse = gm.effect->GetParameterByName("Diffuse");
    gm.SetDirectionalLight(0, {0, -1, 0}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1});
    struct Case {
        plat::math::Vec3 eye;
        bool inside;
        int32_t shadows;
    };
    // The building's sphere: centre (1515, 4, 1515), radius sqrt(48) = 6.93.
    for (const Case& c :
         {Case{{1515, 4, 1521.8f}, true, 0}, Case{{1515, 4, 1522.1f}, false, 0}, Case{{1515, 4, 1521.8f}, true, 1}}) {
        SCOPED_TRACE(testing::Message() << (c.inside ? "inside" : "outside") << " shadows " << c.shadows);
        s.shadowsOn = c.shadows;
        PlaceCamera(s, c.eye, {1515, 4, 1600});
        SeeEverything(s);
        Device().SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
        EXPECT_EQ(CountPrimitives([&] { RunPass(s, "MapPass"); }), (c.inside ? 9 : 10) * kBoxFaces);
        ASSERT_EQ(s.nearMapObjects.Count(), c.inside ? 1 : 0);
        Device().SetMaterial({});
        gm.effect->SetVector(diffuse, {0, 0, 0, 0});
        const uint64_t late = CountDraws([&] { RunPass(s, "NearMapObjectPass"); });
        EXPECT_EQ(late, c.inside ? 1u : 0u);
        if (c.inside) {
            // Half clear: through the shadowed scene's effect with shadows on, fixed-function without.
            const float alpha = c.shadows ? gm.effect->GetFloats(diffuse)[3] : Device().GetMaterial().diffuse.a;
            EXPECT_FLOAT_EQ(alpha, 0.5f);
        }
        EXPECT_EQ(s.nearMapObjects.Count(), 0);
    }
}

TEST_F(BoxStage, SinkingWrecksAreDrawnWhereverTheyStand) {
    BattleScene& s = Scene();
    GetApp().far = 1;
    s.camera.world = plat::math::MatrixTranslation(315, 5, 315);
    SeeEverything(s);
    const uint64_t without = CountDraws([&] { RunPass(s, "MapPass"); });
    MapCell& far = s.cells[50 * kMapCells + 50];
    s.wrecks.CreateOf<WreckEntry>(1)->building = far.buildings.First();
    EXPECT_EQ(CountDraws([&] { RunPass(s, "MapPass"); }), without + 1);
    s.wrecks.Reset();
}

class GeneratedBattle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureBattleDevice());
        view = std::make_unique<BattleView>();
        robot = view->AddRobot(0, 1530, 1530, 45, 0);
        view->Update(60);
        view->Chase(*robot, 8, 3);
    }
    BattleScene& Scene() { return view->Scene(); }

    std::unique_ptr<BattleView> view;
    Robot* robot = nullptr;
};

TEST_F(GeneratedBattle, ShadowPassesDrawOnlyWhileShadowsAreOn) {
    BattleScene& s = Scene();
    plat::math::Matrix untouched;
    untouched.m[0][1] = 7;
    for (int32_t on : {0, 1, 0}) {
        SCOPED_TRACE(on);
        s.shadowsOn = on;
        s.lightViewProj = untouched;
        Fill(s.shadowTarget, 0xFF808080);
        view->Draw();
        const std::vector<uint32_t> depth = ReadTarget(s.shadowTarget);
        // The red channel holds the stored depth (0.5 as filled; 1 where nothing was drawn).
        const auto at = [&](uint32_t red) {
            return std::count_if(depth.begin(), depth.end(), [red](uint32_t p) { return ((p >> 16) & 0xFF) == red; });
        };
        if (on) {
            EXPECT_NE(s.lightViewProj.m[0][1], 7.0f);
            EXPECT_GT(at(0xFF), long(depth.size() / 2));
            EXPECT_LT(at(0xFF), long(depth.size()));
        } else {
            EXPECT_EQ(s.lightViewProj.m[0][1], 7.0f);
            EXPECT_EQ(at(0x80), long(depth.size()));
        }
    }
}

TEST_F(GeneratedBattle, BloomPassesDrawOnlyWhileBloomIsOn) {
    BattleScene& s = Scene();
    for (int32_t hdr : {0, 1, 0}) {
        SCOPED_TRACE(hdr);
        GetApp().hdr = hdr;
        Fill(s.screenTarget, 0xFF204060);
        for (Texture& t : s.bloomTargets)
            Fill(t, 0xFF204060);
        s.savedFrustumFar = -1;
        view->Draw();
        // The glow passes cut the view to 30 units and the blur gives it back.
        EXPECT_FLOAT_EQ(s.frustum.farDistance, 150.0f);
        EXPECT_FLOAT_EQ(s.savedFrustumFar, hdr ? 150.0f : -1.0f);
        const std::vector<uint32_t> glow = ReadTarget(s.screenTarget);
        EXPECT_EQ(glow[0], hdr ? 0xFF000000u : 0xFF204060u);
        for (Texture& t : s.bloomTargets)
            EXPECT_EQ(ReadTarget(t)[0], hdr ? 0xFF000000u : 0xFF204060u);
    }
}

// Centre of the brightness of a 128 x 128 picture along x (axis 0) or y (axis 1), in texels.
double Centroid(const std::vector<uint32_t>& px, int axis) {
    double sum = 0, weighted = 0;
    for (int y = 0; y < kBloomTargetSize; ++y) {
        for (int x = 0; x < kBloomTargetSize; ++x) {
            const double v = double((px[size_t(y) * kBloomTargetSize + size_t(x)] >> 8) & 0xFF);
            sum += v;
            weighted += v * (axis == 0 ? x : y);
        }
    }
    return sum > 0 ? weighted / sum : -1;
}

TEST_F(GeneratedBattle, BlurredGlowStaysWhereItShone) {
    BattleScene& s = Scene();
    GetApp().hdr = 1;
    // A bright square of 16 x 16 screen pixels at (512, 384): texel (64, 64) of the small targets.
    plat::gfx::Device& d = Device();
    d.SetTexture(0, nullptr);
    s.screenTarget.SetAsRenderTarget();
    d.Clear(plat::gfx::kClearTarget, 0xFF000000, 1.0f, 0);
    d.SetRenderState(RenderState::kZEnable, 0);
    d.SetRenderState(RenderState::kAlphaBlendEnable, 0);
    GetGraphicsManager().DrawRect(504, 376, 16, 16, 0xFFFFFFFF);
    GetGraphicsManager().RestoreDefaultTarget();
    d.SetRenderState(RenderState::kZEnable, 1);
    RunPass(s, "BloomBlur");
    const std::vector<uint32_t> blurred = ReadTarget(s.bloomTargets[kBloomTargets - 1]);
    EXPECT_NEAR(Centroid(blurred, 0), 63.5, 0.75);
    EXPECT_NEAR(Centroid(blurred, 1), 63.5, 0.75);
    // Spread out over its neighbours.
    EXPECT_LT((blurred[64 * kBloomTargetSize + 64] >> 8) & 0xFF, 0xF0u);
    EXPECT_GT((blurred[64 * kBloomTargetSize + 65] >> 8) & 0xFF, 0x10u);
}

} // namespace
} // namespace passtest

namespace passtest {
namespace {

TEST_F(BoxStage, WaterIsDrawnInTwoLayersAndTheMapStatesComeBack) {
    BattleScene& s = Scene();
    StageRecord& st = s.stage;
    ASSERT_TRUE(worldtest::LoadBoxes(&st.waterMesh, {{0, 0, 0, 30, 0.1f, 30}}));
    GetApp().far = 1;
    s.camera.world = plat::math::MatrixTranslation(315, 5, 315);
    SeeEverything(s);
    s.mapLodBias = -0.5f;
    s.scroll[0] = 0.25f;
    s.scroll[1] = 0.5f;
    // The nine pieces go together while no water comes between them.
    EXPECT_EQ(CountDraws([&] { RunPass(s, "MapPass"); }), 1u);
    st.rows[0].waterHeight = -2;
    BuildMapGrid(s);
    // Each of the nine cells: its piece, drawn before the water so that it shows through, then the water once
    // opaque and once half clear.
    EXPECT_EQ(CountDraws([&] { RunPass(s, "MapPass"); }), 9u * 3);
    const plat::gfx::Device& d = Device();
    EXPECT_EQ(d.GetMaterial().diffuse.a, 0.5f);
    // The half-clear layer scrolls the other way.
    const plat::math::Matrix& scrolled = d.GetTransform(plat::gfx::TransformType::kTexture0);
    EXPECT_EQ(scrolled.m[3][0], -0.25f);
    EXPECT_EQ(scrolled.m[3][1], -0.5f);
    EXPECT_EQ(d.GetTextureStageState(0, plat::gfx::StageState::kTransformFlags), plat::gfx::kTexTransformOff);
    EXPECT_EQ(d.GetRenderState(RenderState::kCullMode), plat::gfx::kCullCcw);
    EXPECT_EQ(d.GetRenderState(RenderState::kZWriteEnable), 1u);
    EXPECT_EQ(d.GetRenderState(RenderState::kAlphaTestEnable), 0u);
    EXPECT_EQ(plat::gfx::BitsFloat(d.GetSamplerState(0, plat::gfx::SamplerState::kMipLodBias)), 0.0f);
}

// What each state pass leaves behind for the passes after it.
TEST_F(RenderPasses, StatePassesSetAndRestoreWhatFollowsThem) {
    BattleScene& s = Scene();
    plat::gfx::Device& d = Device();
    struct Expect {
        RenderState state;
        uint32_t value;
    };
    struct Case {
        const char* pass;
        std::vector<Expect> after;
    };
    const Case cases[] = {
        {"TranslucentBegin",
         {{RenderState::kLighting, 0},
          {RenderState::kFogEnable, 0},
          {RenderState::kZWriteEnable, 0},
          {RenderState::kCullMode, plat::gfx::kCullNone}}},
        {"TranslucentEnd",
         {{RenderState::kLighting, 1},
          {RenderState::kFogEnable, 1},
          {RenderState::kZWriteEnable, 1},
          {RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha},
          {RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha},
          {RenderState::kCullMode, plat::gfx::kCullCcw}}},
        // The backdrop leaves culling off.
        {"BackdropPass",
         {{RenderState::kLighting, 1},
          {RenderState::kFogEnable, 1},
          {RenderState::kZWriteEnable, 1},
          {RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha},
          {RenderState::kCullMode, plat::gfx::kCullNone}}},
        {"SkyPass", {{RenderState::kLighting, 1}, {RenderState::kFogEnable, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        RunPass(s, c.pass);
        for (const Expect& e : c.after)
            EXPECT_EQ(d.GetRenderState(e.state), e.value) << int(e.state);
        EXPECT_EQ(d.GetTextureStageState(0, plat::gfx::StageState::kTransformFlags), plat::gfx::kTexTransformOff);
    }
    RunPass(s, "RobotPass");
    EXPECT_EQ(plat::gfx::BitsFloat(d.GetSamplerState(0, plat::gfx::SamplerState::kMipLodBias)), 0.0f);
}

} // namespace
} // namespace passtest
