// The order in which the weapon procedures take their battle random draws: each case fires from a known seed, then
// replays the draws it counted in the documented order and finds each value in what was launched. Every client
// of an online battle must take them alike.
#include "weapons_fixture.h"

#include "support/random_draws.h"

#include "client/world/shots/beam_shots.h"
#include "client/world/shots/bombs.h"
#include "client/world/units/drones.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/field_blasts.h"
#include "client/world/effects/firing_effects.h"
#include "client/world/shots/missiles.h"
#include "client/world/units/remote_arm.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace weaponstest {
namespace {

// Checks the order of random draws by recomputing launched objects from them. FireRecorded fires
// one procedure and returns its raw draws as a Draws queue; the test takes values from that queue
// in the expected order and compares the results with the objects from Launched, which are in
// launch order. The queue is shared with ExpectFlashes, so that call has to stand exactly where
// the procedure makes its flashes. Where a test ends with Used equal to Size, the procedure took
// no draw that the replay left over.
const Vec3 kMuzzle{100, 2, 100};
const Vec3 kTargetPoint{100, 2, 140};
// No expected value is written down for this seed: firing and replay both start from it, and the
// expectations are computed from the replay.
constexpr uint32_t kSeed = 777001;

// The draws a procedure took, in order.
class Draws {
public:
    explicit Draws(std::vector<uint32_t> v) : v_(std::move(v)) {}
    // Past the end it gives 0 and does not advance, so Used never exceeds Size. A replay that asks
    // for too many draws therefore shows in the compared values and not in the counts.
    uint32_t Next() { return at_ < v_.size() ? v_[at_++] : 0; }
    // Takes exactly one draw, like Next, so the two can be mixed without losing the place in the
    // order.
    float Fraction() { return RandomFraction(Next()); }
    size_t Used() const { return at_; }
    size_t Size() const { return v_.size(); }

private:
    std::vector<uint32_t> v_;
    size_t at_ = 0;
};

// The rotation stands on the left, which with row vectors turns the pose about its own axes and
// leaves its position alone. In Pitched(Yawed(m, a), b) the yaw comes first and the pitch then
// turns about the already yawed x axis; the reverse nesting gives another direction.
Mat4 Yawed(const Mat4& m, float degrees) {
    return plat::math::MatrixRotationY(degrees * plat::math::kDegToRad) * m;
}
Mat4 Pitched(const Mat4& m, float degrees) {
    return plat::math::MatrixRotationX(degrees * plat::math::kDegToRad) * m;
}
Mat4 Rolled(const Mat4& m, float degrees) {
    return plat::math::MatrixRotationZ(degrees * plat::math::kDegToRad) * m;
}

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    // The limit applies to the length of the whole difference, not to each component. A failure
    // does not stop the test, so later objects are still compared.
    EXPECT_LT(plat::math::Length(a - b), 1e-5f)
        << what << " (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Oldest first: the lists put the newest object of a key in front.
template <class T> std::vector<T*> Launched(WorldObjectList& list) {
    std::vector<T*> all = AllOf<T>(list);
    std::reverse(all.begin(), all.end());
    return all;
}

class ProcedureDraws : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        shooter = Shooter("KD-08_2");
        target = AddTarget(kTargetPoint);
        shooter->lockTarget = target;
        // Points 0 and 11 share one place, because the arm is fired with 11 and the other
        // procedures that are given a point use 0. The target lies 40 units straight ahead of it
        // at the same height.
        PlacePoint(shooter, 0, kMuzzle);
        PlacePoint(shooter, 11, kMuzzle);
    }
    // Fires from the seed and hands back the draws the procedure took.
    Draws FireRecorded(int number, ProcedureArgs args, int charge) {
        shooter->chargeLevel = charge;
        // Nothing may draw between this seed and the shot, or the replay would be shifted against
        // what the procedure received.
        RandomSeed(kSeed);
        testsupport::RandomDrawCounter counter;
        Fire(shooter, number, args);
        // Read before the replay, whose own calls of RandomNext are not draws of the procedure.
        const uint64_t n = counter.Draws();
        RandomSeed(kSeed);
        std::vector<uint32_t> v;
        for (uint64_t i = 0; i < n; ++i)
            v.push_back(RandomNext());
        return Draws(std::move(v));
    }
    // The muzzle flashes of a charge: z, y, x of each velocity, in the order they were made.
    void ExpectFlashes(Draws& d, int n) {
        const std::vector<MuzzleFlash*> flashes = Launched<MuzzleFlash>(scene->effects);
        // A wrong count leaves only this helper. The flash draws then stay unread, so a following
        // comparison of Used with Size fails too.
        ASSERT_EQ(int(flashes.size()), n);
        for (MuzzleFlash* f : flashes) {
            // Each component runs from -0.15 to 0.15; a fraction of 0.5 gives 0. The draws are put
            // in separate variables because a braced list is evaluated from left to right and
            // would take x first.
            const float z = (0.6f * d.Fraction() - 0.3f) * 0.5f;
            const float y = (0.6f * d.Fraction() - 0.3f) * 0.5f;
            const float x = (0.6f * d.Fraction() - 0.3f) * 0.5f;
            ExpectNear(f->velocity, {x, y, z}, "flash velocity");
        }
    }
    Robot* shooter = nullptr;
    Target* target = nullptr;
};

TEST_F(ProcedureDraws, MuzzleFlashesDrawTheirVelocityZThenYThenX) {
    // A charge of 1 gives one flash and so three draws; the shot itself takes none.
    Draws d = FireRecorded(1, Words({0, 10}), 1);
    ExpectFlashes(d, 1);
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, HomingMissilesDrawYawPitchThenSpeedEach) {
    // Three missiles with three draws each come first, then four flashes with three each: 21 draws
    // in all. Flashes drawn between the missiles would break the values from the second missile
    // on.
    Draws d = FireRecorded(3, Words({0, 10}), 3);
    const std::vector<HomingMissile*> missiles = Launched<HomingMissile>(scene->attackObjects);
    ASSERT_EQ(missiles.size(), 3u);
    for (HomingMissile* m : missiles) {
        // Gives whole degrees from -15 to 15: a draw of 40 leaves 9, which becomes -6. The cast
        // comes before the subtraction, since an unsigned remainder below 15 would wrap round.
        const int yaw = int(d.Next() % 31) - 15;
        const int pitch = int(d.Next() % 31) - 15;
        const float speed = 0.5f + 0.2f * d.Fraction();
        const Mat4 expected =
            Pitched(Yawed(plat::math::MatrixTranslation(kMuzzle.x, kMuzzle.y, kMuzzle.z), float(yaw)), float(pitch));
        ExpectNear(Forward(m->trail.world), Forward(expected), "missile direction");
        EXPECT_FLOAT_EQ(m->speed, speed);
    }
    ExpectFlashes(d, 4);
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, GrenadesDrawTheirSideThenSpeedThenFuseAndAFlashEach) {
    Draws d = FireRecorded(7, Words({0, 10}), 2);
    const std::vector<Grenade*> grenades = Launched<Grenade>(scene->fieldObjects);
    ASSERT_EQ(grenades.size(), 2u);
    std::vector<MuzzleFlash*> flashes = Launched<MuzzleFlash>(scene->effects);
    ASSERT_EQ(flashes.size(), 2u);
    // Here the flashes are interleaved: each grenade takes three draws and its own flash the next
    // three, 12 for the pair. ExpectFlashes reads all flashes in one run and cannot be used.
    for (size_t i = 0; i < grenades.size(); ++i) {
        const float l = 0.6f * d.Fraction() - 0.3f;
        const float speed = 0.099999994f * d.Fraction() + 0.3f;
        const int fuse = 150 + int(d.Next() % 101);
        // The side draw bends the direction before it is normalized, so it changes where the
        // grenade goes but not its speed, which lies between 0.3 and 0.4.
        const Vec3 direction = plat::math::Normalize(shooter->facing + shooter->right * l + Vec3{0, 0.3f, 0});
        ExpectNear(grenades[i]->velocity, direction * speed, "grenade velocity");
        EXPECT_EQ(grenades[i]->fuse, fuse);
        const float z = (0.6f * d.Fraction() - 0.3f) * 0.5f;
        const float y = (0.6f * d.Fraction() - 0.3f) * 0.5f;
        const float x = (0.6f * d.Fraction() - 0.3f) * 0.5f;
        ExpectNear(flashes[i]->velocity, {x, y, z}, "the grenade's flash");
    }
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, TheScatterShotDrawsZThenYThenX) {
    Draws d = FireRecorded(11, Words({0, 10}), 0);
    BurstBeamShot* shot = AllOf<BurstBeamShot>(scene->attackObjects).at(0);
    // The scatter grows with the distance and so keeps its angle. At 40 units the factor is 1.6
    // and each offset of the aimed point lies between -0.8 and 0.8.
    const float dist = plat::math::Length(kTargetPoint - kMuzzle);
    const float z = 0.04f * dist * d.Fraction() - 0.02f * dist;
    const float y = 0.04f * dist * d.Fraction() - 0.02f * dist;
    const float x = 0.04f * dist * d.Fraction() - 0.02f * dist;
    ExpectNear(Forward(shot->trail.world), plat::math::Normalize(kTargetPoint + Vec3{x, y, z} - kMuzzle), "needle");
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, SpreadsTurnInTheirOwnFrameInTheOrderTheyAreNamed) {
    const Mat4 point = plat::math::MatrixTranslation(kMuzzle.x, kMuzzle.y, kMuzzle.z);
    {
        // Each block seeds anew through FireRecorded and the world is cleared between blocks, so
        // at(0) and the counts see only that block's shots.
        Draws d = FireRecorded(12, Words({0, 10}), 0);
        const float yaw = 20 * d.Fraction() - 10;
        const float pitch = 20 * d.Fraction() - 10;
        ExpectNear(Forward(AllOf<BeamShot>(scene->attackObjects).at(0)->trail.world),
                   Forward(Pitched(Yawed(point, yaw), pitch)), "spread shot: yaw, then pitch");
        ClearWorld();
    }
    {
        Draws d = FireRecorded(13, Words({0, 10}), 2);
        const std::vector<CurvingBeamShot*> shots = Launched<CurvingBeamShot>(scene->attackObjects);
        ASSERT_EQ(shots.size(), 3u);
        // The first shot flies straight and takes no draws. Starting at 0 would give it the second
        // shot's roll and pitch and shift everything after it.
        for (size_t i = 1; i < shots.size(); ++i) {
            const int roll = int(d.Next() % 11) - 5;
            const int pitch = int(d.Next() % 11) - 5;
            const Mat4 expected = Pitched(Rolled(point, float(roll)), float(pitch));
            ExpectNear(Forward(shots[i]->trail.world), Forward(expected), "curving shot: roll, then pitch");
            // A roll alone does not change the forward direction, so with a pitch of 0 only the up
            // row can show it.
            ExpectNear(plat::math::RowVec3(shots[i]->trail.world, 1), plat::math::RowVec3(expected, 1), "its up");
        }
        ExpectFlashes(d, 5);
        ClearWorld();
    }
    {
        Draws d = FireRecorded(18, Words({0, 10, 2, 0, 4}), 0);
        // Straight ahead of the target: the aim keeps the muzzle's pose, then the spread of 4 turns it.
        const int yaw = int(d.Next() % 9) - 4;
        const int pitch = int(d.Next() % 9) - 4;
        ExpectNear(Forward(AllOf<ShockBomb>(scene->attackObjects).at(0)->trail.world),
                   Forward(Pitched(Yawed(point, float(yaw)), float(pitch))), "shell: yaw, then pitch");
        EXPECT_EQ(d.Used(), d.Size());
        ClearWorld();
    }
    {
        Draws d = FireRecorded(21, Words({0, 10}), 2);
        const std::vector<CurvingBeamShot*> shots = Launched<CurvingBeamShot>(scene->attackObjects);
        ASSERT_EQ(shots.size(), 3u);
        // Unlike the curving shots above, the first one draws as well: three yaws and five flashes
        // make 18 draws.
        for (CurvingBeamShot* s : shots) {
            const float yaw = 360 * d.Fraction();
            ExpectNear(Forward(s->trail.world), Forward(Yawed(point, yaw)), "feather: its own yaw");
        }
        ExpectFlashes(d, 5);
        EXPECT_EQ(d.Used(), d.Size());
    }
}

TEST_F(ProcedureDraws, DronesTakeTheirKindFromOneDrawEach) {
    // A charge of 3 launches four drones. Their four kind draws all come before the flashes.
    Draws d = FireRecorded(22, Words({0, 10}), 3);
    const std::vector<Drone*> drones = Launched<Drone>(scene->attackObjects);
    ASSERT_EQ(drones.size(), 4u);
    for (Drone* drone : drones) {
        const DroneKind kind = DroneKindOfRoll(d.Next() % 100);
        // The hit points differ for each kind, so they reveal which one was launched without a
        // look at its type.
        EXPECT_EQ(drone->hitPoints, DroneHitPoints(kind));
        EXPECT_EQ(drone->lifetime, kind == kDroneCarrier ? 4000 : 3000);
    }
    ExpectFlashes(d, 4);
}

TEST_F(ProcedureDraws, ExtraMagicCirclesDrawSizeSignOffsetsPulseThenLargest) {
    Draws d = FireRecorded(23, Words({0, 10}), 2);
    const std::vector<MagicCircle*> circles = Launched<MagicCircle>(scene->effects);
    ASSERT_EQ(circles.size(), 6u);
    const Vec3 b = plat::math::RowVec3(shooter->lowerBodyNode->world, 3);
    const struct {
        Vec3 offset;
        float largest, spin;
    } kFixed[3] = {{{0, 0, 0}, 40, 0.1f}, {{10, 7, 10}, 25, -0.1f}, {{-10, -7, -10}, 25, 0.05f}};
    // The three fixed circles come first and take one draw each, for the pulse, which lies between
    // -60 and 0. Their places, sizes and spins are constants relative to the lower body.
    for (int i = 0; i < 3; ++i) {
        ExpectNear(circles[size_t(i)]->Position(), b + kFixed[i].offset, "fixed circle");
        EXPECT_EQ(circles[size_t(i)]->largestSize, kFixed[i].largest);
        EXPECT_EQ(circles[size_t(i)]->spin, kFixed[i].spin);
        EXPECT_EQ(circles[size_t(i)]->pulse, int(d.Next() % 61) - 60);
    }
    for (size_t i = 3; i < circles.size(); ++i) {
        // The first of seven draws for an extra circle. It sets only the strength of the spin,
        // from 0.05 to 0.2, while the largest size has its own draw at the end. Three extra
        // circles and the three fixed pulses make 24 draws.
        const float size = d.Fraction();
        const bool plus = (d.Next() & 1) != 0;
        const float z = 30 * d.Fraction() - 15;
        const float y = 20 * d.Fraction() - 10;
        const float x = 30 * d.Fraction() - 15;
        const int pulse = int(d.Next() % 61) - 60;
        const float largest = (d.Fraction() + 1) * 6;
        ExpectNear(circles[i]->Position(), b + Vec3{x, y, z}, "extra circle");
        EXPECT_EQ(circles[i]->pulse, pulse);
        EXPECT_FLOAT_EQ(circles[i]->largestSize, largest);
        EXPECT_FLOAT_EQ(circles[i]->spin, (plus ? 1 : -1) * (0.15f * size + 0.05f));
    }
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, FireBallsOfTheBlastDrawDriftFrameTimeThenSize) {
    Draws d = FireRecorded(27, Words({0, 10}), 0);
    const std::vector<Explosion*> balls = Launched<Explosion>(scene->effects);
    ASSERT_EQ(balls.size(), 3u);
    // Five draws for each ball, 15 in all: a drift of up to 0.02 either way on each axis, a frame
    // time from 2 to 3 and a size from 0.5 to 1.
    for (Explosion* e : balls) {
        const float z = 0.04f * d.Fraction() - 0.02f;
        const float y = 0.04f * d.Fraction() - 0.02f;
        const float x = 0.04f * d.Fraction() - 0.02f;
        const float frameTime = 2 + d.Fraction();
        const float size = (d.Fraction() + 1) * 0.5f;
        ExpectNear(e->velocity, {x, y, z}, "fire ball drift");
        EXPECT_FLOAT_EQ(e->frameTime, frameTime);
        EXPECT_FLOAT_EQ(e->launchSize, size);
    }
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, SmokeLinesDrawTheirOffsetsXThenYThenZ) {
    Draws d = FireRecorded(53, Words({}), 0);
    const std::vector<SmokeLine*> lines = Launched<SmokeLine>(scene->effects);
    ASSERT_EQ(lines.size(), 7u);
    const Vec3 b = plat::math::RowVec3(shooter->lowerBodyNode->world, 3);
    // Here x is drawn first, the reverse of the flashes and the fire balls, so the two orders must
    // not be made alike. Seven lines take 21 draws.
    for (SmokeLine* l : lines) {
        const float x = 3 * d.Fraction() - 1.5f;
        const float y = 3 * d.Fraction() - 1.5f;
        const float z = 3 * d.Fraction() - 1.5f;
        ExpectNear(l->Position(), b + Vec3{x, y, z}, "smoke line");
    }
    EXPECT_EQ(d.Used(), d.Size());
}

TEST_F(ProcedureDraws, TheArmDrawsItsFirstAttackAndTheChargeItsKind) {
    {
        Draws d = FireRecorded(5, Words({11, 10, 0}), 0);
        // One draw gives a first attack after 200 to 220: a draw of 25 leaves 4 and so 204.
        EXPECT_EQ(AllOf<RemoteArm>(scene->attackObjects).at(0)->attackTimer, 200 + int(d.Next() % 21));
        EXPECT_EQ(d.Used(), d.Size());
        ClearWorld();
    }
    {
        Draws d = FireRecorded(8, Words({0, 10}), 0);
        // Only the lowest bit of the single draw counts: an even draw gives 0, an odd one 1.
        EXPECT_EQ(AllOf<LaserCharge>(scene->effects).at(0)->jitter, int(d.Next() & 1));
        EXPECT_EQ(d.Used(), d.Size());
    }
}

} // namespace
} // namespace weaponstest
