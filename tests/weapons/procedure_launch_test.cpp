// What each weapon procedure creates and with which launch values, uncharged and charged, how many battle random
// draws it takes, and the guard that keeps a procedure from firing a part that is away.
#include "weapons_fixture.h"

#include "support/random_draws.h"

#include "client/robots/robot_type.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/blade_area.h"
#include "client/world/shots/bombs.h"
#include "client/world/shots/continuous_beams.h"
#include "client/world/units/drones.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/shots/missiles.h"
#include "client/world/units/remote_arm.h"
#include "client/world/units/thrown_part.h"

#include <functional>

namespace weaponstest {
namespace {

// Points 0, 1, 11 and 12 are all put here, so a case may fire from any of them and still have its
// target straight ahead at the same distance.
const Vec3 kMuzzle{100, 2, 100};
// For example 0.21 is 0.6 x 0.35, 0.252 is 0.6 x 0.42 and 0.42 is 0.6 x 0.7. Changing the distance
// changes these expected rates in the table.
constexpr float kTargetDistance = 40; // turn rates are (1 - 0.4) x the factor
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kSmoky = 0x80FFFFFFu;

// Declared early because the types depend on each other in a circle: Look refers to the fixture,
// LaunchCase takes a Look, and the fixture is parameterised by LaunchCase.
class ProcedureLaunch;

// What a case looks at after the procedure ran.
struct Look {
    ProcedureLaunch& t;
    BattleScene& s;
    Robot& r;
    Target& target;

    template <class T> T* One();
    // Adds up all three object lists, so a check need not know which list a procedure puts its
    // object in.
    template <class T> int Count() {
        return CountOf<T>(s.attackObjects) + CountOf<T>(s.effects) + CountOf<T>(s.fieldObjects);
    }
    // Textures and meshes are compared by address: a case passes only if the object points at this
    // very entry of the table.
    Texture* Tex(int n) { return &s.effectTextures[n]; }
    Mesh* ExtraMesh(int n) { return &r.type->extraMeshes[n]; }
    int Flashes() { return Count<MuzzleFlash>(); }
    int HitFlashes() { return Count<HitFlash>(); }
};

struct LaunchCase {
    const char* name;
    int number;
    ProcedureArgs args;
    int charge;
    // An exact count, not a limit. One draw more or less would shift every later value taken from
    // the same random sequence.
    uint64_t draws;
    std::function<void(Look&)> check;
};

// GoogleTest finds this overload by argument lookup and prints the case name on a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves the table-driven test and the plain TEST_F tests below. The latter have no parameter, so
// neither they nor SetUp may call GetParam.
class ProcedureLaunch : public WeaponTest, public ::testing::WithParamInterface<LaunchCase> {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        shooter = Shooter("KD-08_2");
        // Straight down +z and within the 100-unit range, so the re-aim changes no direction and
        // the checks can read forward and recoil speeds from z alone.
        target = AddTarget(kMuzzle + Vec3{0, 0, kTargetDistance});
        shooter->lockTarget = target;
        for (int i : {0, 1, 11, 12})
            PlacePoint(shooter, i, kMuzzle);
    }
    Robot* shooter = nullptr;
    Target* target = nullptr;
};

// Gathers the objects from all three lists and reports a failure unless there is exactly one, so
// it also catches a duplicate. It still returns the first one found, or null when there is none.
template <class T> T* Look::One() {
    std::vector<T*> all = AllOf<T>(s.attackObjects);
    for (T* o : AllOf<T>(s.effects))
        all.push_back(o);
    for (T* o : AllOf<T>(s.fieldObjects))
        all.push_back(o);
    EXPECT_EQ(all.size(), 1u);
    return all.empty() ? nullptr : all[0];
}

// The launch values every attack object carries: shape, flight, texture and the attack values in force.
void ExpectShot(Look& k, AttackObject* o, float halfWidth, int points, float speed, float turn, int texture, int damage,
                int down, float force) {
    ASSERT_TRUE(o);
    EXPECT_FLOAT_EQ(o->halfWidth, halfWidth);
    EXPECT_EQ(o->trail.maxPoints, points);
    EXPECT_FLOAT_EQ(o->speed, speed);
    // The rate can be worked out from a measured distance, so it is compared with a small absolute
    // tolerance, which also suits an expected 0.
    EXPECT_NEAR(o->turnRate, turn, 1e-6f);
    // A texture number below 0 in a row means that the object must have no texture at all.
    EXPECT_EQ(o->trail.texture, texture < 0 ? nullptr : k.Tex(texture));
    EXPECT_EQ(o->damage, damage);
    EXPECT_EQ(o->downValue, down);
    EXPECT_FLOAT_EQ(o->knockBack, force);
    EXPECT_EQ(o->owner, &k.r);
    EXPECT_EQ(o->team, 1);
}

// The first word is the weapon point and the second the energy cost. The block below adds a third
// word, the index of the mesh to fly.
const ProcedureArgs kShot = Words({0, 40});
const ProcedureArgs kMeshed = Words({0, 40, 2});

// A charged row often differs from its uncharged one only by what the charge adds. Each muzzle
// flash takes three draws, so the draw count can be checked against the flashes: procedure 2 at
// level 1 has five flashes and 15 draws.
std::vector<LaunchCase> Cases() {
    return {
        {"BeamShot", 1, kShot, 0, 0,
         [](Look& k) {
             BeamShot* b = k.One<BeamShot>();
             // 50, 30 and 0.25 are the uncharged damage, down value and knock-back, and they
             // return in many rows below. A row with other numbers shows a procedure that changes
             // them.
             ExpectShot(k, b, 0.2f, 30, 1.0f, 0.21f, 0, 50, 30, 0.25f);
             EXPECT_EQ(b->target, &k.target);
             EXPECT_EQ(b->modeFlags, 2);
             EXPECT_EQ(b->reHitFrames, 10);
             EXPECT_EQ(b->segmentCount, 1);
             EXPECT_EQ(b->lifetime, 300);
             EXPECT_EQ(b->colour, kWhite);
             EXPECT_EQ(b->ribbonStyle, 0);
             EXPECT_EQ(b->ribbonScale, 1.0f);
             EXPECT_EQ(k.Flashes(), 0);
             EXPECT_EQ(k.HitFlashes(), 1);
         }},
        {"BeamShotCharged", 1, kShot, 2, 3,
         [](Look& k) {
             // Two charge levels raise the speed from 1.0 to 1.2, the trail from 30 to 50 points,
             // the damage from 50 to 90 and the down value from 30 to 60, and double the half
             // width. Knock-back stays the same.
             ExpectShot(k, k.One<BeamShot>(), 0.4f, 50, 1.2f, 0.21f, 0, 90, 60, 0.25f);
             EXPECT_EQ(k.Flashes(), 1);
         }},
        {"RecoilShot", 2, kShot, 0, 0,
         [](Look& k) {
             BeamShot* b = k.One<BeamShot>();
             ExpectShot(k, b, 0.2f, 40, 0.6f, 0.4f, 16, 50, 30, 0.25f);
             EXPECT_EQ(b->target, &k.target);
             EXPECT_EQ(b->ribbonStyle, 4) << "no ribbon of its own";
             // Uncharged, the shot does not push the shooter. From level 1 it does, as the next
             // case shows with a small speed along -z, against the line of fire.
             EXPECT_EQ(k.r.velocity.z, 0);
         }},
        {"RecoilShotLevelOne", 2, kShot, 1, 15,
         [](Look& k) {
             ExpectShot(k, k.One<BeamShot>(), 0.2f, 40, 1.0f, 0.4f, 16, 50, 30, 0.25f);
             EXPECT_EQ(k.Flashes(), 5);
             EXPECT_FLOAT_EQ(k.r.velocity.z, -0.005f);
         }},
        {"HomingMissile", 3, kShot, 0, 3,
         [](Look& k) {
             HomingMissile* m = k.One<HomingMissile>();
             ASSERT_TRUE(m);
             // The speed is drawn at random from 0.5 up to but not including 0.7. ExpectShot is
             // then given the missile's own speed, so these two lines are the real test of it.
             EXPECT_GE(m->speed, 0.5f);
             EXPECT_LT(m->speed, 0.7f);
             ExpectShot(k, m, 0.1f, 60, m->speed, 0.7f, 6, 50, 30, 0.25f);
             EXPECT_EQ(m->blendMode, 0);
             EXPECT_EQ(m->colour, kSmoky);
             EXPECT_EQ(m->hitPoints, 1);
             EXPECT_EQ(m->mesh, k.ExtraMesh(0));
             EXPECT_EQ(m->target, &k.target);
             EXPECT_EQ(k.HitFlashes(), 0);
         }},
        {"HomingMissileLevelOne", 3, kShot, 1, 15,
         [](Look& k) {
             // Level 1 adds flashes but no extra missile: three draws for the missile and three
             // for each of four flashes make 15.
             EXPECT_EQ(k.Count<HomingMissile>(), 1);
             EXPECT_EQ(k.Flashes(), 4);
         }},
        {"HomingMissileLevelThree", 3, kShot, 3, 21,
         [](Look& k) {
             const std::vector<HomingMissile*> all = AllOf<HomingMissile>(k.s.attackObjects);
             ASSERT_EQ(all.size(), 3u);
             // The light missiles are counted by their values, so the test does not depend on
             // their order in the list. They carry 15 of 50 damage, 3 of 30 down value and 0.05 of
             // 0.25 knock-back; the third missile keeps the full values.
             int light = 0;
             for (HomingMissile* m : all)
                 light += m->damage == 15 && m->downValue == 3 && m->knockBack == 0.05f ? 1 : 0;
             EXPECT_EQ(light, 2) << "the extra missiles hit lighter";
         }},
        {"SplittingMissile", 4, kShot, 0, 0,
         [](Look& k) {
             SplittingMissile* m = k.One<SplittingMissile>();
             ExpectShot(k, m, 0.1f, 60, 0.3f, 0.7f, 6, 500, 30, 0.25f);
             EXPECT_EQ(m->childDamage, 50);
             EXPECT_EQ(m->lifetime, 0);
             // The missile flies with mesh 1 and its children with mesh 0, although the argument
             // words name neither.
             EXPECT_EQ(m->mesh, k.ExtraMesh(1));
             EXPECT_EQ(m->childMesh, k.ExtraMesh(0));
         }},
        // The first charge level keeps the uncharged damage instead of the formula's 0.
        {"SplittingMissileLevelOne", 4, kShot, 1, 3,
         [](Look& k) {
             SplittingMissile* m = k.One<SplittingMissile>();
             ASSERT_TRUE(m);
             EXPECT_EQ(m->damage, 500);
             EXPECT_EQ(m->childDamage, 50);
             EXPECT_EQ(k.Flashes(), 1);
         }},
        {"SplittingMissileLevelThree", 4, kShot, 3, 3,
         [](Look& k) {
             // The children carry a tenth of the missile's damage, 120 of 1200 here, the same
             // ratio as 50 of 500 when uncharged.
             SplittingMissile* m = k.One<SplittingMissile>();
             ASSERT_TRUE(m);
             EXPECT_EQ(m->damage, 1200);
             EXPECT_EQ(m->childDamage, 120);
         }},
        {"RemoteArm", 5, Words({11, 40, 0}), 0, 1,
         [](Look& k) {
             RemoteArm* a = k.One<RemoteArm>();
             ASSERT_TRUE(a);
             EXPECT_FLOAT_EQ(a->halfWidth, 0.05f);
             EXPECT_EQ(a->trail.maxPoints, 15);
             EXPECT_FLOAT_EQ(a->cruiseSpeed, 0.6f);
             EXPECT_FLOAT_EQ(a->cruiseTurnRate, 8.0f);
             EXPECT_EQ(a->trail.texture, k.Tex(19));
             EXPECT_EQ(a->hitPoints, 1);
             EXPECT_EQ(a->mesh, k.ExtraMesh(0));
             EXPECT_EQ(a->target, &k.target);
             EXPECT_EQ(a->shotsLeft, 0);
             // The timer takes the procedure's only draw when uncharged, and both ends of the
             // range are allowed.
             EXPECT_GE(a->attackTimer, 200);
             EXPECT_LE(a->attackTimer, 220);
             EXPECT_EQ(a->state, kArmLaunch);
             EXPECT_EQ(a->collideFlags, kCollideMap | kCollideHittable);
             // The arm on the robot is hidden while its copy flies. The test of parts that are
             // away relies on this same flag to refuse a second launch.
             EXPECT_EQ(k.r.weaponPoints[11]->hidden, 1);
         }},
        {"RemoteArmLevelFour", 5, Words({11, 40, 0}), 4, 13,
         [](Look& k) {
             RemoteArm* a = k.One<RemoteArm>();
             ASSERT_TRUE(a);
             // Level 4 leaves three further shots, where the uncharged arm has none. The 13 draws
             // are one for the arm and twelve for the four flashes.
             EXPECT_EQ(a->shotsLeft, 3);
             EXPECT_EQ(k.Flashes(), 4);
         }},
        {"BurstShot", 6, kShot, 0, 0,
         [](Look& k) {
             BurstBeamShot* b = k.One<BurstBeamShot>();
             ExpectShot(k, b, 0.05f, 3, 0.8f, 0.21f, 15, 50, 30, 0.25f);
             EXPECT_EQ(b->collideFlags, 15) << "it can be shot";
             EXPECT_EQ(b->ribbonStyle, 4);
         }},
        {"BurstShotCharged", 6, kShot, 2, 21,
         [](Look& k) {
             // Charging raises the speed, the trail length and the down value but leaves the
             // damage at 50, unlike procedure 1. It also gives the shot a ribbon style of 0 and
             // pushes the shooter back.
             BurstBeamShot* b = k.One<BurstBeamShot>();
             ExpectShot(k, b, 0.05f, 5, 1.0f, 0.21f, 15, 50, 60, 0.25f);
             EXPECT_EQ(b->ribbonStyle, 0);
             EXPECT_EQ(k.Flashes(), 7);
             EXPECT_FLOAT_EQ(k.r.velocity.z, -0.02f);
         }},
        {"Grenade", 7, kShot, 0, 3,
         [](Look& k) {
             Grenade* g = k.One<Grenade>();
             ASSERT_TRUE(g);
             EXPECT_FLOAT_EQ(g->radius, 0.4f);
             EXPECT_FLOAT_EQ(g->glowSize, 0.6f);
             // The grenade itself does no damage when it touches something; the shooter's damage
             // of 50 goes to the blast.
             EXPECT_EQ(g->damage, 0);
             EXPECT_EQ(g->blastDamage, 50);
             EXPECT_GE(g->fuse, 150);
             EXPECT_LE(g->fuse, 250);
             // The shooter is entered in the hit record at launch, and that is what spares him.
             EXPECT_EQ(g->HasHit(&k.r), 1) << "the thrower is not caught";
             EXPECT_EQ(k.HitFlashes(), 0);
         }},
        {"GrenadesCharged", 7, kShot, 2, 12,
         [](Look& k) {
             // The two grenades are looked up among the field objects, not the attack objects.
             // Three draws for each grenade and three for each of the two flashes make 12.
             const std::vector<Grenade*> all = AllOf<Grenade>(k.s.fieldObjects);
             ASSERT_EQ(all.size(), 2u);
             EXPECT_FLOAT_EQ(all[0]->radius, 0.5f);
             EXPECT_FLOAT_EQ(all[0]->glowSize, 0.7f);
             EXPECT_EQ(k.Flashes(), 2);
         }},
        {"LaserCharge", 8, kShot, 0, 1,
         [](Look& k) {
             LaserCharge* c = k.One<LaserCharge>();
             ASSERT_TRUE(c);
             EXPECT_EQ(c->level, 0);
             EXPECT_EQ(c->owner, &k.r);
             // Only the length of the velocity is tested, so the row does not fix the direction in
             // which the charge leaves.
             EXPECT_NEAR(plat::math::Length(c->velocity), 0.1f, 1e-6f);
             EXPECT_EQ(k.HitFlashes(), 1);
         }},
        {"LaserChargeCharged", 8, kShot, 1, 91,
         [](Look& k) {
             // One draw for the charge itself and three for each of the 30 flashes make 91.
             EXPECT_EQ(k.One<LaserCharge>()->level, 1);
             EXPECT_EQ(k.Flashes(), 30);
         }},
        {"ShockBomb", 9, kShot, 0, 0,
         [](Look& k) {
             ShockBomb* b = k.One<ShockBomb>();
             // The turn rate is 0 even though the bomb carries the target, so the two have to be
             // checked separately.
             ExpectShot(k, b, 0.3f, 5, 3.0f, 0, 6, 50, 30, 0.25f);
             EXPECT_EQ(b->lifetime, 180);
             EXPECT_EQ(b->hitPoints, 1);
             EXPECT_EQ(b->target, &k.target);
             EXPECT_EQ(k.Count<ExpandingRing>(), 1);
         }},
        {"ShockBombCharged", 9, kShot, 2, 90,
         [](Look& k) {
             ShockBomb* b = k.One<ShockBomb>();
             ExpectShot(k, b, 0.3f, 5, 3.2f, 0, 6, 50, 30, 0.25f);
             // Charging lifts the hit points from 1 to 32767, while damage and down value stay at
             // their uncharged 50 and 30.
             EXPECT_EQ(b->hitPoints, 0x7FFF);
         }},
        {"DropMissile", 10, kMeshed, 0, 0,
         [](Look& k) {
             DropLaunchMissile* m = k.One<DropLaunchMissile>();
             // The launch speed is 0; at first the missile moves by its drop velocity alone, which
             // is why that is tested as well.
             ExpectShot(k, m, 0.4f, 6, 0, 0.7f, 6, 50, 30, 0.25f);
             EXPECT_EQ(m->hitPoints, 200);
             EXPECT_EQ(m->mesh, k.ExtraMesh(2));
             EXPECT_FLOAT_EQ(m->dropVelocity.z, 0.1f);
         }},
        {"DropMissileCharged", 10, kMeshed, 2, 3,
         [](Look& k) { ExpectShot(k, k.One<DropLaunchMissile>(), 0.4f, 6, 0, 0.8f, 6, 50, 30, 0.25f); }},
        {"ScatterShot", 11, kShot, 0, 3,
         [](Look& k) {
             // The same type of shot as procedure 6 makes, with equal size and speed. The turn
             // rate of 0.1 and the three draws it takes uncharged tell the two apart.
             BurstBeamShot* b = k.One<BurstBeamShot>();
             ExpectShot(k, b, 0.05f, 3, 0.8f, 0.1f, 15, 50, 30, 0.25f);
             EXPECT_EQ(b->target, &k.target);
             EXPECT_EQ(k.HitFlashes(), 0);
         }},
        {"ScatterShotCharged", 11, kShot, 1, 18,
         [](Look& k) {
             // One charge level adds a trail point and 0.1 speed. Five flashes account for 15 of
             // the 18 draws, and the other three are those of the uncharged shot.
             ExpectShot(k, k.One<BurstBeamShot>(), 0.05f, 4, 0.9f, 0.1f, 15, 50, 30, 0.25f);
             EXPECT_EQ(k.Flashes(), 5);
         }},
        {"SpreadShot", 12, kShot, 0, 2,
         [](Look& k) {
             BeamShot* b = k.One<BeamShot>();
             ExpectShot(k, b, 0.3f, 10, 1.0f, 0.4f, 24, 50, 30, 0.25f);
             EXPECT_EQ(b->ribbonStyle, 0);
         }},
        {"SpreadShotCharged", 12, kShot, 1, 17,
         [](Look& k) { ExpectShot(k, k.One<BeamShot>(), 0.3f, 15, 1.1f, 0.4f, 24, 50, 30, 0.25f); }},
        {"CurvingShot", 13, kShot, 0, 0,
         [](Look& k) { ExpectShot(k, k.One<CurvingBeamShot>(), 0.3f, 30, 0.6f, 9.0f, 24, 50, 30, 0.25f); }},
        {"CurvingShotLevelTwo", 13, kShot, 2, 19,
         [](Look& k) {
             const std::vector<CurvingBeamShot*> all = AllOf<CurvingBeamShot>(k.s.attackObjects);
             ASSERT_EQ(all.size(), 3u);
             // As with the homing missiles, the two extra shots are told apart by their lighter
             // values. The 19 draws are 15 for the five flashes and four more that the uncharged
             // shot does not take.
             int light = 0;
             for (CurvingBeamShot* b : all)
                 light += b->damage == 15 && b->downValue == 3 && b->knockBack == 0.05f ? 1 : 0;
             EXPECT_EQ(light, 2);
             EXPECT_EQ(k.Flashes(), 5);
         }},
        {"JitterShot", 14, kShot, 0, 0,
         [](Look& k) {
             JitterBeamShot* b = k.One<JitterBeamShot>();
             ExpectShot(k, b, 0.3f, 30, 1.3f, 0.21f, 4, 50, 30, 0.25f);
             // Three segments, where the plain beam of procedure 1 has one.
             EXPECT_EQ(b->segmentCount, 3);
         }},
        {"JitterShotCharged", 14, kShot, 1, 3,
         [](Look& k) { ExpectShot(k, k.One<JitterBeamShot>(), 0.4f, 40, 1.4f, 0.21f, 4, 50, 30, 0.25f); }},
        {"CurlingBeam", 15, kShot, 0, 0,
         [](Look& k) {
             ContinuousBeam2* b = k.One<ContinuousBeam2>();
             ExpectShot(k, b, 0.3f, 200, 5.0f, 0, 7, 50, 30, 0.25f);
             // The lock target is set, yet this beam takes none and has no turn rate: it never
             // homes from launch.
             EXPECT_EQ(b->target, nullptr);
             EXPECT_EQ(b->segmentCount, 5);
             EXPECT_EQ(b->lifetime, 600);
             EXPECT_EQ(b->endWithOwnerHit, 0);
             // The map bit must be clear, whatever the other collision bits are, so the beam is
             // not tested against the map.
             EXPECT_EQ(b->collideFlags & kCollideMap, 0);
         }},
        {"CurlingBeamCharged", 15, kShot, 2, 30,
         [](Look& k) {
             // Two charge levels lengthen the life from 600 to 800 and add ten flashes, which take
             // all 30 draws.
             EXPECT_EQ(k.One<ContinuousBeam2>()->lifetime, 800);
             EXPECT_EQ(k.Flashes(), 10);
         }},
        {"FallingBomb", 16, kShot, 0, 0,
         [](Look& k) {
             FallingBomb* b = k.One<FallingBomb>();
             ASSERT_TRUE(b);
             EXPECT_FLOAT_EQ(b->velocity.z, 0.3f);
             // The argument block has no mesh word; mesh 1 is the procedure's own choice.
             EXPECT_EQ(b->mesh, k.ExtraMesh(1));
             EXPECT_EQ(b->damage, 50);
             EXPECT_EQ(b->ribbonStyle, 0);
         }},
        {"ForbiddenBeam", 17, Words({0, 40, 30, 7}), 0, 0,
         [](Look& k) {
             ContinuousBeam* b = k.One<ContinuousBeam>();
             // The half width of 0.3 and texture 7 come from the third and fourth words, 30 and 7.
             // The charged row changes the speed alone, from 1.5 to 1.6.
             ExpectShot(k, b, 0.3f, 200, 1.5f, 0, 7, 50, 30, 0.25f);
             EXPECT_EQ(b->reHitFrames, 5);
             EXPECT_EQ(b->segmentCount, 200);
             EXPECT_EQ(b->lifetime, 80);
             EXPECT_EQ(b->ribbonScale, 2.0f);
         }},
        {"ForbiddenBeamCharged", 17, Words({0, 40, 30, 7}), 2, 30,
         [](Look& k) { ExpectShot(k, k.One<ContinuousBeam>(), 0.3f, 200, 1.6f, 0, 7, 50, 30, 0.25f); }},
        {"AimedShell", 18, Words({0, 40, 2, 0, 3}), 0, 2,
         [](Look& k) {
             ShockBomb* b = k.One<ShockBomb>();
             // This is the same type as the bomb of procedure 9, but with half the width, a slower
             // launch and a turn rate, so it can follow its target.
             ExpectShot(k, b, 0.15f, 5, 0.8f, 0.3f, 6, 50, 30, 0.25f);
             EXPECT_EQ(b->mesh, k.ExtraMesh(2));
             EXPECT_EQ(b->target, &k.target);
         }},
        {"AimedShellCharged", 18, Words({0, 40, 2, 0, 3}), 2, 92,
         [](Look& k) { ExpectShot(k, k.One<ShockBomb>(), 0.15f, 5, 1.0f, 0.3f, 6, 50, 30, 0.25f); }},
        {"SmokeTrailMissile", 19, kMeshed, 0, 0,
         [](Look& k) {
             SmokeTrailMissile* m = k.One<SmokeTrailMissile>();
             // The charged row expects a half width of 0.4 and a turn rate of 0.8, the shape that
             // procedure 10 has when charged.
             ExpectShot(k, m, 0.1f, 6, 0, 0.5f, 6, 50, 30, 0.25f);
             EXPECT_EQ(m->hitPoints, 100);
         }},
        {"SmokeTrailMissileCharged", 19, kMeshed, 2, 90,
         [](Look& k) { ExpectShot(k, k.One<SmokeTrailMissile>(), 0.4f, 6, 0, 0.8f, 6, 50, 30, 0.25f); }},
        {"FlameShot", 20, kShot, 0, 0,
         [](Look& k) {
             FlameShot* f = k.One<FlameShot>();
             // The -1 asks for no texture. The turn rate of 0.252 is 0.42 scaled by 0.6 for the 40
             // units to the target.
             ExpectShot(k, f, 0.15f, 3, 0.7f, 0.252f, -1, 50, 30, 0.25f);
             EXPECT_EQ(f->blendMode, 2);
             EXPECT_EQ(f->lifetime, 180);
         }},
        {"FlameShotCharged", 20, kShot, 2, 90,
         [](Look& k) { ExpectShot(k, k.One<FlameShot>(), 0.15f, 3, 0.9f, 0.252f, -1, 50, 30, 0.25f); }},
        {"FeatherShot", 21, kShot, 0, 1,
         [](Look& k) { ExpectShot(k, k.One<CurvingBeamShot>(), 0.2f, 30, 0.75f, 7.0f, 27, 50, 30, 0.25f); }},
        {"FeatherShotLevelTwo", 21, kShot, 2, 18,
         [](Look& k) {
             const std::vector<CurvingBeamShot*> all = AllOf<CurvingBeamShot>(k.s.attackObjects);
             ASSERT_EQ(all.size(), 3u);
             // The extra feathers are also thinner, 0.15 against 0.2. Their knock-back is written
             // as a product because it is compared with ==, and a rounded literal might differ in
             // the last bit.
             int light = 0;
             for (CurvingBeamShot* b : all)
                 light += b->halfWidth == 0.15f && b->damage == 15 && b->knockBack == 0.3f * 0.25f ? 1 : 0;
             EXPECT_EQ(light, 2);
         }},
        {"MagicCircles", 23, kShot, 0, 3,
         [](Look& k) {
             const std::vector<MagicCircle*> all = AllOf<MagicCircle>(k.s.effects);
             ASSERT_EQ(all.size(), 3u);
             for (MagicCircle* c : all) {
                 EXPECT_EQ(c->owner, &k.r);
                 EXPECT_EQ(c->target, &k.target);
                 // The start of the pulse is random between -60 and 0, one draw for each circle,
                 // so the three circles make the three draws of this row.
                 EXPECT_GE(c->pulse, -60);
                 EXPECT_LE(c->pulse, 0);
             }
             EXPECT_EQ(k.HitFlashes(), 1);
         }},
        {"MagicCirclesLevelTwo", 23, kShot, 2, 24, [](Look& k) { EXPECT_EQ(k.Count<MagicCircle>(), 6); }},
        {"MissilePod", 24, Words({0, 40, 20, 120, 60, 16, 250, 1}), 0, 0,
         [](Look& k) {
             MissilePod* p = k.One<MissilePod>();
             // The words map straight onto the pod: 20, 120 and 250 are hundredths and give half
             // width 0.2, speed 1.2 and turn rate 2.5, while 60 is the lifetime, 16 the texture
             // and the final 1 the smoke probe.
             ExpectShot(k, p, 0.2f, 200, 1.2f, 2.5f, 16, 50, 30, 0.25f);
             EXPECT_EQ(p->target, &k.target);
             EXPECT_EQ(p->reHitFrames, 5);
             EXPECT_EQ(p->segmentCount, 200);
             EXPECT_EQ(p->lifetime, 60);
             EXPECT_EQ(p->endWithOwnerHit, 1);
             EXPECT_EQ(p->follow, nullptr);
             EXPECT_EQ(p->smokeProbe, 1);
             EXPECT_EQ(p->ribbonScale, 2.0f);
         }},
        {"MissilePodCharged", 24, Words({0, 40, 20, 120, 60, 16, 250, 1}), 1, 90,
         [](Look& k) {
             // One charge level adds 0.1 to the half width and to the speed and 20 to the damage.
             // The turn rate still comes unchanged from the words.
             ExpectShot(k, k.One<MissilePod>(), 0.3f, 200, 1.3f, 2.5f, 16, 70, 30, 0.25f);
             EXPECT_FLOAT_EQ(k.r.velocity.z, -0.1f);
         }},
        {"FollowingPod", 25, Words({0, 40, 20, 120, 60, 16, 250, 20, 1}), 0, 0,
         [](Look& k) {
             MissilePod* p = k.One<MissilePod>();
             ASSERT_TRUE(p);
             // The pod keeps the address of the weapon point's matrix, not a copy, so it can
             // follow the point as the robot moves. Procedure 24 leaves this null.
             EXPECT_EQ(p->follow, &k.r.weaponPoints[0]->world);
             // Here the eighth word is the shake time and the smoke probe moves to the ninth; for
             // procedure 24 the eighth word is the smoke probe.
             EXPECT_EQ(p->shakeFrames, 20);
             EXPECT_EQ(p->smokeProbe, 1);
             EXPECT_EQ(p->endWithOwnerHit, 1);
         }},
        {"ShortPod", 28, Words({0, 40, 20, 120, 60, 16, 250, 20, 1}), 0, 0,
         [](Look& k) {
             MissilePod* p = k.One<MissilePod>();
             ASSERT_TRUE(p);
             // A tenth of the 200 trail points of procedure 24. Uncharged, this pod also outlives
             // a hit on its owner, while the charged row expects it to end.
             EXPECT_EQ(p->trail.maxPoints, 20);
             EXPECT_EQ(p->endWithOwnerHit, 0);
         }},
        {"ShortPodCharged", 28, Words({0, 40, 20, 120, 60, 16, 250, 20, 1}), 1, 90,
         [](Look& k) { EXPECT_EQ(k.One<MissilePod>()->endWithOwnerHit, 1); }},
        {"SmallShockBomb", 26, Words({0, 40, 150}), 0, 0,
         [](Look& k) { ExpectShot(k, k.One<SmallShockBomb>(), 0.3f, 5, 1.5f, 0, 6, 50, 30, 0.25f); }},
        {"SmallShockBombCharged", 26, Words({0, 40, 150}), 2, 90,
         [](Look& k) {
             SmallShockBomb* b = k.One<SmallShockBomb>();
             // The third word gives the speed in hundredths, 150 for 1.5, and two charge levels
             // add 0.2 to it.
             ExpectShot(k, b, 0.3f, 5, 1.7f, 0, 6, 50, 30, 0.25f);
             EXPECT_EQ(b->hitPoints, 0x7FFF);
         }},
        {"BlastArea", 27, kShot, 0, 15,
         [](Look& k) {
             BlastArea* b = k.One<BlastArea>();
             ASSERT_TRUE(b);
             EXPECT_FLOAT_EQ(b->radius, 0.7f);
             EXPECT_EQ(b->damage, 50);
             EXPECT_EQ(b->owner, &k.r);
             EXPECT_EQ(k.Count<Explosion>(), 3);
         }},
        {"ThrownPart", 29, Words({0, 40, 0, 12}), 0, 0,
         [](Look& k) {
             ThrownPart* p = k.One<ThrownPart>();
             ExpectShot(k, p, 0.2f, 3, 0.5f, 0.42f, -1, 50, 30, 0.25f);
             EXPECT_EQ(p->blendMode, 2);
             EXPECT_EQ(p->reHitFrames, 5);
             EXPECT_EQ(p->lifetime, 30);
             EXPECT_EQ(p->collideFlags, 7);
             // The third word picks the mesh that flies and the fourth the point that is hidden,
             // so the words have to name the same part for the throw to look right.
             EXPECT_EQ(p->mesh, k.ExtraMesh(0));
             EXPECT_EQ(k.r.weaponPoints[12]->hidden, 1);
         }},
        {"ThrownPartCharged", 29, Words({0, 40, 0, 12}), 2, 3,
         [](Look& k) { EXPECT_EQ(k.One<ThrownPart>()->damage, 90); }},
        {"SmokeLines", 53, Words({}), 0, 21, [](Look& k) { EXPECT_EQ(k.Count<SmokeLine>(), 7); }},
        {"OrientedRing", 54, Words({}), 0, 0, [](Look& k) { EXPECT_EQ(k.Count<OrientedRing>(), 1); }},
        {"DrawnBlade", 55, Words({1, 150, -1, 13}), 0, 0,
         [](Look& k) {
             PartAttachedArea* a = k.One<PartAttachedArea>();
             ASSERT_TRUE(a);
             // A life this long means the blade does not run out by itself in any normal battle;
             // something else has to take it away.
             EXPECT_EQ(a->life, 999999999);
             // The -1 in the third word leaves the blade's surface without a texture, while the
             // fourth word still gives the trail texture 13.
             EXPECT_EQ(a->quad.texture, nullptr);
             EXPECT_EQ(a->trail.texture, k.Tex(13));
             EXPECT_FLOAT_EQ(a->fullLength, 1.5f);
             EXPECT_EQ(a->followed, &k.r.weaponPoints[1]->world);
             EXPECT_EQ(k.r.attached[0], a);
             // One has already shown that there is a single area in all the lists; this pins it to
             // the effects. The area of procedure 57 has to be among the field objects.
             EXPECT_EQ(AllOf<PartAttachedArea>(k.s.effects).size(), 1u);
         }},
        {"ShockRing", 56, Words({}), 0, 0, [](Look& k) { EXPECT_EQ(k.Count<ShockRing>(), 1); }},
        {"BladeArea", 57, Words({1, 120, 0, 3, 20, 0, 0, 0, 0, 12}), 0, 0,
         [](Look& k) {
             PartAttachedArea2* a = k.One<PartAttachedArea2>();
             ASSERT_TRUE(a);
             EXPECT_EQ(AllOf<PartAttachedArea2>(k.s.fieldObjects).size(), 1u);
             // The life is the tenth and last word, 12. The hit stop of 3 and the re-hit interval
             // of 20 are the fourth and fifth.
             EXPECT_EQ(a->life, 12);
             EXPECT_EQ(a->hitStopValue, 3);
             EXPECT_EQ(a->rehitFrames, 20);
             EXPECT_EQ(k.r.attached[0], a);
         }},
        {"Wings", 58, Words({0, 45}), 0, 0,
         [](Look& k) {
             WingEffect* w = k.One<WingEffect>();
             ASSERT_TRUE(w);
             EXPECT_EQ(w->life, 45);
             // The wings hold the address of the point's matrix and so move with it.
             EXPECT_EQ(w->followed, &k.r.weaponPoints[0]->world);
         }},
    };
}

TEST_P(ProcedureLaunch, CreatesItsObjectsWithTheirLaunchValues) {
    const LaunchCase& c = GetParam();
    shooter->chargeLevel = c.charge;
    ::testing::internal::CaptureStderr();
    // The counter starts right before the shot, so draws taken while the scene was set up do not
    // count.
    testsupport::RandomDrawCounter draws;
    Fire(shooter, c.number, c.args);
    EXPECT_EQ(draws.Draws(), c.draws);
    ::testing::internal::GetCapturedStderr();
    Look look{*this, *scene, *shooter, *target};
    c.check(look);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Procedures, ProcedureLaunch, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

// The procedures that fly a part of the robot or fire from one refuse a part that is away, before paying; the
// thrown part has paid by the time it finds its part away.
TEST_F(ProcedureLaunch, APartAwayKeepsItsProcedureFromFiring) {
    struct Case {
        int number;
        ProcedureArgs args;
        int hiddenPoint;
        // Marks a procedure that is refused but has already paid. It stays false in the last row,
        // which fires and so pays anyway.
        bool pays;
    };
    const Case cases[] = {
        {5, Words({11, 40, 0}), 11, false},
        {15, kShot, 0, false},
        {17, Words({0, 40, 30, 7}), 0, false},
        {22, kShot, 0, false},
        {23, kShot, 0, false},
        {29, Words({0, 40, 0, 12}), 12, true},
        {29, Words({0, 40, 0, 12}), 0, false},
    };
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        for (ModelNode* n : shooter->weaponPoints)
            if (n)
                n->SetHidden(0);
        // Exactly one point is hidden for each row, after all have been shown again, because a row
        // that fires may hide a part itself.
        shooter->weaponPoints[c.hiddenPoint]->SetHidden(1);
        shooter->energy = 1000;
        testsupport::RandomDrawCounter draws;
        Fire(shooter, c.number, c.args);
        // Procedure 29 needs the part it throws, point 12, but not point 0, from which it throws:
        // with only point 0 hidden it still fires.
        const bool fires = c.number == 29 && c.hiddenPoint == 0;
        EXPECT_EQ(Objects() > 0, fires) << c.number << " with point " << c.hiddenPoint << " away";
        // 960 is the 1000 from above less the cost of 40.
        EXPECT_EQ(shooter->energy, c.pays || fires ? 960 : 1000) << c.number;
        if (!fires) {
            EXPECT_EQ(draws.Draws(), 0u) << c.number;
        }
        ClearWorld();
    }
    ::testing::internal::GetCapturedStderr();
}

TEST_F(ProcedureLaunch, DronesComeOneUnchargedAndByLevelWhenCharged) {
    struct Case {
        int level;
        int drones;
    };
    // Levels 0 and 1 both give one drone, so the first charge level shows only in the four
    // flashes.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 5}}) {
        ClearWorld();
        shooter->chargeLevel = c.level;
        testsupport::RandomDrawCounter draws;
        Fire(shooter, 22, kShot);
        EXPECT_EQ(CountOf<Drone>(scene->attackObjects), c.drones) << c.level;
        EXPECT_EQ(CountOf<MuzzleFlash>(scene->effects), c.level ? 4 : 0) << c.level;
        // One draw for each drone, and three for each of the four flashes when charged: level 3
        // takes 4 + 12 = 16, level 0 takes 1.
        EXPECT_EQ(draws.Draws(), uint64_t(c.drones + (c.level ? 12 : 0))) << c.level;
        for (Drone* d : AllOf<Drone>(scene->attackObjects)) {
            EXPECT_EQ(d->owner, shooter);
            EXPECT_EQ(d->target, target);
            EXPECT_EQ(d->engagement, 0);
            // A drone in this list may be a CarrierDrone, which lives 4000 instead of 3000, so the
            // expected life depends on the type actually made.
            EXPECT_EQ(d->lifetime, dynamic_cast<CarrierDrone*>(d) ? 4000 : 3000);
            EXPECT_EQ(plat::math::Length(At(d->trail.world) - kMuzzle), 0);
        }
    }
}

// With no free entry the area still works; nothing holds it.
TEST_F(ProcedureLaunch, AnAreaIsMadeEvenWhenEveryAttachedEntryIsTaken) {
    // Any live object will do here: it only has to make every entry non-null, so that the
    // procedure finds no free one.
    WorldObject* placeholder = scene->effects.Create<HitFlash>(1);
    for (WorldObject*& a : shooter->attached)
        a = placeholder;
    Fire(shooter, 57, Words({1, 120, 0, 3, 20, 0, 0, 0, 0, 12}));
    EXPECT_EQ(CountOf<PartAttachedArea2>(scene->fieldObjects), 1);
    // The procedure must not push out an entry to make room for its area.
    for (WorldObject* a : shooter->attached)
        EXPECT_EQ(a, placeholder);
    // All entries point at the same flash, so they are emptied before the fixture takes the scene
    // down.
    for (WorldObject*& a : shooter->attached)
        a = nullptr;
}

} // namespace
} // namespace weaponstest
