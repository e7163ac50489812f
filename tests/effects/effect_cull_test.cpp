// Which effects are drawn: a sphere of each draw variant's radius against the view volume, exactly inside and
// just outside a side plane, and the blend modes and pictures that are never drawn.
#include "effects_fixture.h"

#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "platform/math/vector.h"

#include <cmath>
#include <functional>
#include <string>

namespace effectstest {
namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr float kMargin = 0.01f;

class EffectCull : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        // The camera at the origin looking along +z, 60 degrees wide and high.
        scene->camera.world = Matrix();
        scene->frustum.Build(60, 1, 0.1f, 100, scene->camera.world);
    }
    // A point whose sphere of radius r reaches the right side plane by the margin (inside) or misses it by the
    // margin (outside), 10 units ahead.
    static Vec3 BesideTheRightPlane(float r, bool inside) {
        const float half = 30 * plat::math::kDegToRad;
        const Vec3 onPlane{10 * std::tan(half), 0, 10};
        const Vec3 outward{std::cos(half), 0, -std::sin(half)};
        return onPlane + outward * (inside ? r - kMargin : r + kMargin);
    }
};

struct CullCase {
    std::string name;
    float radius;
    std::function<Effect*(BattleScene&, const Vec3&, Texture*)> make;
};

std::vector<CullCase> CullCases() {
    return {
        {"BillboardByItsWidth", 2 * kHalfDiagonal,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             HitFlash* e = s.effects.Create<HitFlash>(1);
             e->Launch(p, 2, 1, t, kOpaque);
             return e;
         }},
        // Grown from size 1 to 37: the launch size would cull it while it fills the view's edge.
        {"SheetByItsCurrentSize", 37 * kHalfDiagonal,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             GrowingExplosion* e = s.effects.Create<GrowingExplosion>(1);
             e->Launch(p, 1, {0, 0, 0}, 0, t, kOpaque);
             for (int n = 0; n < 60; ++n)
                 e->Update();
             return e;
         }},
        {"SparkByItsLength", 3,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             Spark* e = s.effects.Create<Spark>(1);
             e->Launch(p, 0.05f, 3, {0, 0, 0.1f}, 1, t, kOpaque, 0);
             return e;
         }},
        {"MuzzleFlashByItsLargestExtent", 2.5f,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             MuzzleFlash* e = s.effects.Create<MuzzleFlash>(1);
             e->Launch(p, 0.1f, 0.3f, 2.5f, 0, {0, 0, 0}, 1, t, kOpaque, 255);
             return e;
         }},
        {"SmokeLineByItsLength", 2,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             SmokeLine* e = s.effects.Create<SmokeLine>(1);
             e->Launch(p, 1, 2, {0, 1, 0}, 0, t, kOpaque);
             return e;
         }},
        {"CrossedFlameByItsHalfWidth", 1,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             BurnerFlame* e = s.effects.Create<BurnerFlame>(1);
             e->Launch(p, 2, 0.5f, 1, t, kOpaque, nullptr, 0, nullptr);
             return e;
         }},
        {"OrientedRingByItsWidth", 2 * kHalfDiagonal,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             OrientedRing* e = s.effects.Create<OrientedRing>(1);
             e->Launch2(p, 2, 1, t, kOpaque, {0, 0, 1});
             return e;
         }},
        {"WingsByHalfTheirLargerSide", 2,
         [](BattleScene& s, const Vec3& p, Texture* t) {
             WingEffect* e = s.effects.Create<WingEffect>(1);
             e->Launch(plat::math::MatrixTranslation(p.x, p.y, p.z), 4, 2, 1, t, kOpaque, nullptr, nullptr, 9);
             return e;
         }},
    };
}

TEST_F(EffectCull, EachVariantCullsBySphereOfItsRadius) {
    for (const CullCase& c : CullCases()) {
        for (const bool inside : {true, false}) {
            SCOPED_TRACE(c.name + (inside ? " inside" : " outside"));
            Effect* e = c.make(*scene, BesideTheRightPlane(c.radius, inside), &picture);
            EXPECT_EQ(e->Draw(), inside ? 1 : 0);
        }
    }
}

TEST_F(EffectCull, BehindTheCameraIsNotDrawn) {
    HitFlash* e = scene->effects.Create<HitFlash>(1);
    e->Launch({0, 0, -3}, 2, 1, &picture, kOpaque);
    EXPECT_EQ(e->Draw(), 0);
    e->quad.TranslateXYZ(0, 0, 6);
    EXPECT_EQ(e->Draw(), 1);
}

TEST_F(EffectCull, OnlyBlendModesZeroAndOneWithAPictureAreDrawn) {
    Texture empty;
    struct Case {
        int32_t blend;
        Texture* texture;
        int32_t drawn;
    };
    for (const Case& c : {Case{0, &picture, 1}, Case{1, &picture, 1}, Case{2, &picture, 0}, Case{-1, &picture, 0},
                          Case{1, nullptr, 0}, Case{1, &empty, 0}}) {
        SCOPED_TRACE(c.blend);
        HitFlash* e = scene->effects.Create<HitFlash>(1);
        e->Launch({0, 0, 10}, 2, c.blend, c.texture, kOpaque);
        EXPECT_EQ(e->Draw(), c.drawn);
    }
    // The sheets switch their own blend mode as they play.
    BurstExplosion* b = scene->effects.Create<BurstExplosion>(1);
    b->Launch({0, 0, 10}, 1, {0, 0, 0}, 7, &picture, kOpaque);
    EXPECT_EQ(b->Draw(), 0);
    b->Update();
    EXPECT_EQ(b->Draw(), 1);
}

} // namespace
} // namespace effectstest
