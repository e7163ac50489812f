// What a player sees: a unit's big explosion a few frames in (growing fire balls, big explosions trailing
// debris) and an impact burst with a shock ring and smoke beside it, drawn by the battle's frame step over the
// generated city; the picture is saved as explosion.png in the build folder.
#include "effects_fixture.h"

#include "world/stage_view.h"

#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "platform/gfx/device.h"
#include "support/battle_picture.h"
#include "platform/gfx/image_save.h"
#include "platform/math/vector.h"

#include <cstdlib>
#include <string>

namespace effectstest {
namespace {

using testsupport::WorldStep;
using worldtest::kDeviceHeight;
using worldtest::kDeviceWidth;

// The translucent passes: effects, then attack objects, with lighting, fog, depth writes and culling off.
class TranslucentView : public Task {
public:
    void Draw3D() override {
        testsupport::BeginTranslucent();
        DrawWorldList(scene->effects);
        DrawWorldList(scene->attackObjects);
        frame = testsupport::EndTranslucent();
    }
    std::vector<uint32_t> frame;
    BattleScene* scene = nullptr;
};

class Burst : public AttackObject {};

class ExplosionPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(worldtest::EnsureDevice()) << "no OpenGL 4.5 device";
        worldtest::ResetBattleApp();
        const char* game = testsupport::StartPictureApp(kDeviceWidth, kDeviceHeight);
        ASSERT_TRUE(game);
        GetGraphicsManager().SetDefaultStates();
        scene = std::make_unique<BattleScene>();
        testsupport::LoadCity(*scene, game);
        ASSERT_EQ(testsupport::LoadEffectPictures(*scene, game,
                                                  {{2, "explode2.png"},
                                                   {3, "explode1.png"},
                                                   {10, "beamHit.png"},
                                                   {14, "beam2.png"},
                                                   {18, "smoke2.png"},
                                                   {20, "WindRing.png"}}),
                  "");
    }
    void TearDown() override {
        scene.reset();
        worldtest::ResetBattleApp();
    }

    std::unique_ptr<BattleScene> scene;
};

// A unit's explosion: a fire ball that swells and cools into smoke, and big explosions thrown out, each trailing
// fire debris (velocities fixed here instead of drawn).
void UnitExplosion(BattleScene& s, const Vec3& at) {
    s.effects.Create<GrowingExplosion>(3)->Launch(at, 4, {0, 0.01f, 0}, 0, &s.effectTextures[3], 0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i) {
        const float a = float(i) * 0.6283185f;
        const Vec3 v{0.25f * std::cos(a), 0.12f + 0.03f * float(i % 4), 0.25f * std::sin(a)};
        s.effects.Create<BigExplosion>(1)->Launch(at + v * 5, 1, v, 0, nullptr, 0xFFFFFFFFu, 200);
    }
}

// An impact: the shared burst, a shock ring and smoke rising.
void ImpactSet(BattleScene& s, const Vec3& at) {
    s.attackObjects.Create<Burst>(1)->Explode(at);
    s.effects.Create<ShockRing>(1)->Launch2(at, 3, {0, 0.02f, 0}, 1, &s.effectTextures[20], 0xFFFFFFFFu);
    for (int i = 0; i < 6; ++i) {
        const Vec3 v{0.04f * float(i - 2), 0.05f + 0.01f * float(i % 3), 0.03f * float(i % 3) - 0.03f};
        s.effects.Create<Smoke>(1)->Launch(at + Vec3{5, -0.5f, -1}, 3.5f, v, 0, &s.effectTextures[18], 0xF0FFFFFFu, -6,
                                           0.12f);
    }
}

int FieryPixels(const std::vector<uint32_t>& frame) {
    int n = 0;
    for (uint32_t p : frame) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        n += r > 200 && g > 80 && g < 230 && b < 140 ? 1 : 0;
    }
    return n;
}

TEST_F(ExplosionPicture, ExplosionsLookLikeFireAndSmokeOverTheCity) {
    const Vec3 eye{1628, 5, 1590}, target{1700, 9, 1660};
    scene->camera.world = plat::math::MatrixTranslation(eye.x, eye.y, eye.z);
    scene->camera.LookAt(target, {0, 1, 0});
    scene->camera.SetView();
    WorldStep* step = scene->tasks.CreateOf<WorldStep>(1);
    step->scene = scene.get();
    worldtest::StageView* view = scene->tasks.CreateOf<worldtest::StageView>(2);
    view->scene = scene.get();
    TranslucentView* effects = scene->tasks.CreateOf<TranslucentView>(3);
    effects->scene = scene.get();

    const Vec3 dir = plat::math::Normalize(target - eye);
    const Vec3 blast = eye + dir * 30 + Vec3{0, 1, 0};
    const Vec3 side{-dir.z, 0, dir.x};
    UnitExplosion(*scene, blast);
    GetApp().renderThisFrame = 0;
    for (int n = 0; n < 24; ++n) {
        if (n == 16)
            ImpactSet(*scene, Vec3{eye.x, 2, eye.z} + dir * 20 + side * 8);
        ASSERT_EQ(scene->Step(), 0);
    }
    GetApp().renderThisFrame = 1;
    ASSERT_EQ(scene->Step(), 0);
    ASSERT_EQ(effects->frame.size(), size_t(kDeviceWidth) * kDeviceHeight);
    const std::string path = std::string(std::getenv("BUILD_DIR") ? std::getenv("BUILD_DIR") : ".") + "/explosion.png";
    EXPECT_TRUE(plat::gfx::SavePng(path.c_str(), kDeviceWidth, kDeviceHeight, effects->frame.data()));

    EXPECT_EQ(CountOf<ExplosionDebris>(scene->effects), 10 * 13) << "each big explosion trails debris";
    // The stage alone has no fire in it; with the explosions a good part of the view burns.
    const int fire = FieryPixels(effects->frame), before = FieryPixels(view->frame);
    EXPECT_LT(before, 500);
    EXPECT_GT(fire, 2500);
}

} // namespace
} // namespace effectstest
