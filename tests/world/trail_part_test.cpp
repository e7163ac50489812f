// Ribbon points and their limits, the camera-facing strip and its 499-point cap, segments, and the sprite
// object's ribbon and mesh drawing.
#include "world_fixture.h"

#include "client/engine/assets/mesh.h"
#include "client/world/sprite_object.h"
#include "client/world/world_math.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cmath>

namespace worldtest {
namespace {

using plat::math::Vec3;

// Each test builds a TrailPart by hand, adds points or segments and then checks the list itself or
// the vertices a draw left in the ribbon's shared buffer. The list is walked from newest to
// oldest, so expected values read backwards from the order of adding. Drawing tests take the
// device from RibbonDraw's SetUp and compare its draw count before and after a call, whatever
// earlier tests drew. The sprite tests reach the same ribbon through SpriteObject, and the last
// tests check vector and transform helpers without a device.
std::vector<float> Xs(const TrailPart& t) {
    std::vector<float> out;
    for (TrailPoint* p = t.points.First(); !t.points.IsEnd(p); p = p->next)
        out.push_back(p->position.x);
    return out;
}

// A ribbon with the given maximum and points at x = 0, 1, 2 ... added in that order (newest last).
void Fill(TrailPart* t, int32_t max, int n) {
    t->maxPoints = max;
    for (int i = 0; i < n; ++i)
        t->AddPoint({float(i), 0, 0});
}

struct LimitCase {
    int32_t max;
    int added;
    std::vector<float> kept;
};

class RibbonLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RibbonLimit, KeepsTheNewestPointsUpToTheMaximum) {
    const LimitCase c = GetParam();
    TrailPart t;
    Fill(&t, c.max, c.added);
    EXPECT_EQ(Xs(t), c.kept);
    EXPECT_EQ(t.count, int32_t(c.kept.size()));
}

// Covers exactly full, one over, a ribbon of a single point, and a maximum of 0, where the list
// must stay empty and the count 0.
INSTANTIATE_TEST_SUITE_P(Points, RibbonLimit,
                         ::testing::Values(LimitCase{5, 5, {4, 3, 2, 1, 0}}, LimitCase{5, 6, {5, 4, 3, 2, 1}},
                                           LimitCase{1, 3, {2}}, LimitCase{0, 2, {}}));

TEST(Ribbon, InsertOnAFullRibbonDropsTheNewestWithTheFlagAndTheOldestWithout) {
    for (const int32_t flag : {1, 0}) {
        TrailPart t;
        Fill(&t, 3, 3); // 2 1 0
        TrailPoint* middle = t.points.First()->next;
        // The new point goes on the older side of middle, which would read 2 1 9 0, one too many:
        // with the flag 2 goes from the front, without it 0 goes from the back.
        t.InsertPoint({9, 0, 0}, middle, flag);
        EXPECT_EQ(Xs(t), flag ? (std::vector<float>{1, 9, 0}) : (std::vector<float>{2, 1, 9})) << "flag " << flag;
        EXPECT_EQ(t.count, 3);
        EXPECT_EQ(t.points.First()->next->life, kTrailPointLife);
    }
    TrailPart room;
    Fill(&room, 4, 2); // 1 0
    room.InsertPoint({7, 0, 0}, room.points.First(), 1);
    EXPECT_EQ(Xs(room), (std::vector<float>{1, 7, 0}));
}

TEST(Ribbon, DropOldestAndFirstPointOnEmptyAndFilledRibbons) {
    TrailPart t;
    EXPECT_EQ(t.FirstPoint(), nullptr);
    // On an empty ribbon this must change nothing; taking one off regardless would turn the count
    // to -1.
    t.DropOldest();
    EXPECT_EQ(t.count, 0);
    Fill(&t, 5, 3);
    EXPECT_EQ(t.FirstPoint()->position.x, 2);
    t.DropOldest();
    EXPECT_EQ(Xs(t), (std::vector<float>{2, 1}));
    EXPECT_EQ(t.count, 2);
}

TEST(Ribbon, SegmentsKeepTheirVectorAndOverflowLikePoints) {
    TrailPart t;
    t.maxPoints = 2;
    t.AddSegment({1, 0, 0}, {0, 2, 0});
    t.AddSegment({2, 0, 0}, {0, 3, 0});
    t.AddSegment({3, 0, 0}, {0, 4, 0});
    EXPECT_EQ(Xs(t), (std::vector<float>{3, 2}));
    // The vector is stored at full length: 4, not a unit direction.
    EXPECT_EQ(t.FirstPoint()->direction.y, 4);
}

class RibbonDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so no test goes on to use a
        // null device.
        ASSERT_TRUE(EnsureDevice()) << "no OpenGL 4.5 device";
        device = GetGraphicsManager().device.get();
    }
    plat::gfx::Device* device = nullptr;
};

TEST_F(RibbonDraw, OnePointDrawsNothingAndTwoDrawOneStripFacingTheCamera) {
    TrailPart t;
    Fill(&t, 10, 1);
    const uint64_t before = device->DrawCount();
    t.Draw({0, 0, -10}, 0.5f, 0xFF00FF00);
    EXPECT_EQ(device->DrawCount(), before);
    t.AddPoint({1, 0, 0}); // newest at x 1, oldest at x 0
    t.Draw({0.5f, 0, -10}, 0.5f, 0xFF00FF00);
    EXPECT_EQ(device->DrawCount(), before + 1);
    // Each point gives two vertices, one per side: 0 and 1 belong to the newest point, 2 and 3 to
    // the oldest. Read them before another ribbon draws, since the buffer is shared.
    const RibbonVertex* v = RibbonVertices();
    // Direction along +x, view toward -z: the sides lie along y, half a unit each way.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(std::fabs(v[i].y), 0.5f, 1e-4f) << i;
        EXPECT_NEAR(v[i].z, 0, 1e-4f) << i;
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }
    EXPECT_FLOAT_EQ(v[0].x, 1);
    EXPECT_FLOAT_EQ(v[2].x, 0);
    EXPECT_EQ(v[0].u, 0);
    EXPECT_EQ(v[1].u, 1);
    EXPECT_EQ(v[0].v, 0);
    EXPECT_EQ(v[3].v, 1);
    EXPECT_FLOAT_EQ(v[0].y, -v[1].y);
    // Both points store the ribbon's direction, the oldest from its newer neighbour.
    EXPECT_FLOAT_EQ(t.points.First()->direction.x, 1);
    EXPECT_FLOAT_EQ(t.points.First()->next->direction.x, 1);
}

// The shared buffer holds 499 points: a longer ribbon draws its 499 newest, v still stepping by 1 / (count - 1).
TEST_F(RibbonDraw, RibbonsPastFourHundredNinetyNinePointsDrawOnlyTheNewest) {
    for (const int n : {499, 500, 700}) {
        TrailPart t;
        Fill(&t, 1000, n);
        t.Draw({0, 10, 0}, 0.1f, 0xFFFFFFFF);
        const RibbonVertex* v = RibbonVertices();
        const RibbonVertex& last = v[kRibbonVertexCount - 1];
        // With 700 points the newest is at x = 699, so the 499th drawn lies at 700 - 499 = 201.
        EXPECT_FLOAT_EQ(last.x, float(n - kRibbonMaxPoints)) << n;
        // For 700 points this is 498 / 699, about 0.71: the step comes from the full count, so a
        // capped strip ends short of 1.
        EXPECT_FLOAT_EQ(last.v, float(kRibbonMaxPoints - 1) * (1.0f / float(n - 1))) << n;
        // Points past the cap keep no direction from this draw.
        TrailPoint* oldest = t.points.tail->prev;
        // At 499 every point is drawn and the oldest gets its direction; at 500 the point at x = 0
        // is the one left out.
        EXPECT_EQ(oldest->direction.x, n == 499 ? 1.0f : 0.0f) << n;
    }
}

TEST_F(RibbonDraw, RibbonIsSeenOnScreenAcrossTheView) {
    GraphicsManager& gm = GetGraphicsManager();
    device->SetRenderTarget(device->BackBuffer());
    gm.SetDefaultStates();
    // Without lighting the vertex colour reaches the pixel unchanged, and with culling off the
    // strip shows whichever way it winds.
    device->SetRenderState(plat::gfx::RenderState::kLighting, 0);
    device->SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullNone);
    device->SetTransform(plat::gfx::TransformType::kView, plat::math::MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}));
    device->SetTransform(
        plat::gfx::TransformType::kProjection,
        plat::math::MatrixPerspectiveFovLH(1.0471976f, float(kDeviceWidth) / kDeviceHeight, 0.1f, 100));
    TrailPart t;
    Fill(&t, 10, 0);
    t.AddPoint({-3, 0, 0});
    t.AddPoint({0, 0.5f, 0});
    t.AddPoint({3, 0, 0});
    device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000, 1, 0);
    ASSERT_TRUE(device->BeginScene());
    t.Draw({0, 0, -5}, 0.3f, 0xFFFF0000);
    device->EndScene();
    const std::vector<uint32_t> px = device->ReadBackBuffer();
    auto at = [&](int x, int y) { return px[size_t(y) * kDeviceWidth + x]; };
    // Red along the band through the middle, black well above and below it.
    EXPECT_GT((at(kDeviceWidth / 2, kDeviceHeight / 2 - 10) >> 16) & 0xFF, 200u);
    EXPECT_GT((at(kDeviceWidth / 4, kDeviceHeight / 2) >> 16) & 0xFF, 200u);
    EXPECT_EQ(at(kDeviceWidth / 2, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(at(kDeviceWidth / 2, kDeviceHeight - 5) & 0xFFFFFF, 0u);
}

TEST_F(RibbonDraw, SegmentsDrawAStripFromFirstPointsToTheirEnds) {
    TrailPart t;
    t.maxPoints = 5;
    t.AddSegment({0, 0, 0}, {0, 1, 0});
    const uint64_t before = device->DrawCount();
    t.DrawSegments(2.0f, 0xFF0000FF, 0xFFFF0000);
    EXPECT_EQ(device->DrawCount(), before);
    t.AddSegment({1, 0, 0}, {0, 1, 0});
    t.DrawSegments(2.0f, 0xFF0000FF, 0xFFFF0000);
    EXPECT_EQ(device->DrawCount(), before + 1);
    const RibbonVertex* v = RibbonVertices();
    EXPECT_FLOAT_EQ(v[0].x, 1);
    // The end is the first point plus the vector times the length argument: 0 + 1 * 2 = 2. The
    // start takes the first colour and the end the second.
    EXPECT_FLOAT_EQ(v[1].y, 2);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
    EXPECT_EQ(v[1].colour, 0xFFFF0000u);
    EXPECT_EQ(v[3].v, 1);
}

class SpriteDraw : public RibbonDraw {};

TEST_F(SpriteDraw, BlendModeChoosesTheBlendAndOtherModesDrawNoRibbon) {
    SpriteObject s;
    // Launch leaves one point at the matrix's translation row, (1, 2, 3); a ribbon of one point
    // draws nothing, so a second is added below.
    s.Launch(plat::math::MatrixTranslation(1, 2, 3), 0.2f, 8, kRibbonAdditive, nullptr, 0xFF112233);
    EXPECT_EQ(s.trail.count, 1);
    EXPECT_EQ(s.trail.FirstPoint()->position.z, 3);
    EXPECT_EQ(s.TargetMatrix()->m[3][1], 2);
    // The pointers must match: Matrix() hands out the trail's own matrix, not a copy.
    EXPECT_EQ(s.Matrix(), &s.trail.world);
    s.trail.AddPoint({0, 0, 0});
    struct Case {
        int32_t mode;
        bool draws;
        uint32_t destBlend;
    };
    for (const Case c : {Case{0, true, plat::gfx::kBlendInvSrcAlpha}, Case{1, true, plat::gfx::kBlendOne},
                         Case{2, false, 0}, Case{-1, false, 0}}) {
        s.blendMode = c.mode;
        // Zeroing the state first shows whether Draw touched it: modes 2 and -1 must leave the 0
        // in place.
        device->SetRenderState(plat::gfx::RenderState::kDestBlend, 0);
        const uint64_t before = device->DrawCount();
        EXPECT_EQ(s.Draw(), 0);
        EXPECT_EQ(device->DrawCount(), before + (c.draws ? 1 : 0)) << c.mode;
        EXPECT_EQ(device->GetRenderState(plat::gfx::RenderState::kDestBlend), c.destBlend) << c.mode;
    }
}

TEST_F(SpriteDraw, MeshPassesDrawNothingWithoutAMeshAndGlowRestoresTheMaterials) {
    SpriteObject s;
    s.Launch(plat::math::MatrixTranslation(0, 0, 5), 0.2f, 8, kRibbonAlpha, nullptr, 0xFFFFFFFF);
    uint64_t before = device->DrawCount();
    s.Render();
    s.DrawGlow();
    EXPECT_EQ(device->DrawCount(), before);

    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "box.x", BoxesX({{-1, -1, -1, 1, 1, 1}}));
    Mesh mesh;
    ASSERT_EQ(mesh.LoadX((dir / "box.x").c_str(), -1, nullptr), 1);
    // Values unlike the loaded material's zeros, so the checks after DrawGlow can tell a restored
    // emissive from a cleared one.
    mesh.materials[0].emissive = {0.5f, 0.25f, 0, 1};
    s.mesh = &mesh;
    auto scene = std::make_unique<BattleScene>();
    s.Render();
    EXPECT_EQ(device->GetTransform(plat::gfx::TransformType::kWorld).m[3][2], 5);
    EXPECT_GT(device->DrawCount(), before);
    before = device->DrawCount();
    s.DrawGlow();
    // One box has one material, and the glow pass costs two draws for it.
    EXPECT_EQ(device->DrawCount(), before + 2);
    EXPECT_EQ(mesh.materials[0].emissive.g, 0.25f);
    EXPECT_EQ(mesh.materials[0].diffuse.r, 1.0f);
    s.renderMode = 5;
    before = device->DrawCount();
    s.Render();
    s.DrawGlow();
    EXPECT_EQ(device->DrawCount(), before);
}

TEST(WorldMaths, ClampedDotStaysWithinPlusMinusOne) {
    struct Case {
        Vec3 a, b;
        float dot;
    };
    // Lengths above one push the raw dot product to 2 and -3, which must come back as 1 and -1;
    // 0.5 lies inside the range and passes through.
    for (const Case c : {Case{{1, 0, 0}, {2, 0, 0}, 1}, Case{{1, 0, 0}, {-3, 0, 0}, -1}, Case{{1, 0, 0}, {1, 0, 0}, 1},
                         Case{{0.5f, 0, 0}, {1, 0, 0}, 0.5f}, Case{{0, 1, 0}, {1, 0, 0}, 0}})
        EXPECT_EQ(ClampedDot(c.a, c.b), c.dot);
}

TEST(WorldMaths, TranslateMovesThePositionAndRotateZLocalTurnsAboutTheOwnForwardAxis) {
    Transform t;
    t.SetRotationY(90); // the own Z axis along world +x
    t.Translate({5, 1, 2});
    // Turning after the move must leave the translation row at (5, 1, 2), because the turn is
    // about the object's own axis and not the world's.
    t.RotateZLocal(90);
    const plat::math::Matrix& m = t.world;
    EXPECT_NEAR(m.m[3][0], 5, 1e-5f);
    EXPECT_NEAR(m.m[3][1], 1, 1e-5f);
    EXPECT_NEAR(m.m[3][2], 2, 1e-5f);
    // The forward axis stays; the right axis turns onto the old up axis.
    const Vec3 forward = plat::math::RowVec3(m, 2);
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    const Vec3 right = plat::math::RowVec3(m, 0);
    EXPECT_NEAR(right.y, 1, 1e-5f);
}

} // namespace
} // namespace worldtest
