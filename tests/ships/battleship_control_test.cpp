// The ship's own control: the spawn's parts and gauges, the throttle, the engine's drain and overheat, steering,
// the weapon groups paid from the weapon gauge, and the turrets' aim.
#include "ship_world.h"

#include "client/robots/robot_type.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/missiles.h"

#include <cmath>
#include <cstring>

namespace shiptest {
namespace {

class ShipControl : public ShipWorld {
protected:
    void SetUp() override {
        ShipWorld::SetUp();
        ship = Ship({1500, 18, 1500});
    }
    Battleship* ship = nullptr;
};

TEST_F(ShipControl, ASpawnedShipFindsItsPartsAndTakesItsGaugesFromTheType) {
    const RobotType& t = scene->battleshipTypes[kShipRow];
    EXPECT_TRUE(ship->bodyNode);
    // The ship points at the type's own hit mesh and holds no copy, so the type has to outlive its
    // ships.
    EXPECT_EQ(ship->hitMesh, &t.hitMesh);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(ship->weaponPoints[i]) << "weapon point " << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ship->burnerNodes[i] && ship->burnerSizes[i] > 0) << "engine " << i;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(ship->turretNodes[i] && ship->turretGunNodes[i]) << "turret " << i;
        // A static node is left alone by the animation, which would otherwise overwrite the
        // turret's aim.
        EXPECT_EQ(ship->turretNodes[i]->animationMode, kNodeStatic);
        EXPECT_EQ(ship->turretGunNodes[i]->animationMode, kNodeStatic) << "the aim owns the gun too";
    }
    EXPECT_TRUE(t.extraMeshes[0].mesh) << "the salvo's missile";
    EXPECT_GT(t.hitMesh.CollisionCount(), 0u) << "the deck and sides";
    EXPECT_EQ(ship->hp, t.hp);
    EXPECT_EQ(ship->engineGauge, t.generator);
    EXPECT_EQ(ship->weaponGauge, t.energy);
    EXPECT_EQ(ship->Kind(), kKindBattleship);
    EXPECT_FLOAT_EQ(ship->BodyPosition().y, 18);
    // The type loads once; a second ship shares its node tree's meshes.
    Battleship* second = Ship({1600, 18, 1500});
    EXPECT_EQ(second->bodyNode->mesh, ship->bodyNode->mesh);
    EXPECT_NE(second->uniqueId, ship->uniqueId);
}

TEST_F(ShipControl, HpIsTheTypesTimesTheMultiplierTruncated) {
    Battleship* s = scene->SpawnBattleship(kShipRow, 1500, 18, 1700, 0.3f, 1, kControlComputer, 0, 180);
    // The expected value repeats the float product and the cast, so rounding falls the same way on
    // both sides.
    EXPECT_EQ(s->hp, int32_t(float(scene->battleshipTypes[kShipRow].hp) * 0.3f));
    EXPECT_EQ(s->lockDistance, 10000.0f) << "a computer ship locks at any distance";
    // Valid rows run from 0 to the count less one. The count itself and -1 are the nearest values
    // outside, and both give null instead of a ship.
    EXPECT_EQ(scene->SpawnBattleship(kBattleshipTypeCount, 0, 0, 0, 1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(scene->SpawnBattleship(-1, 0, 0, 0, 1, 0, 0, 0, 0), nullptr);
}

TEST_F(ShipControl, TheEngineDrainsFromCruiseSpeedOnAndRefillsBelowIt) {
    struct Case {
        float speed;
        int32_t change;
    };
    // -60 x speed, truncated: 4 at 0.08, 9 at full throttle; below 0.08 the engine recovers 15.
    const Case cases[] = {{0.0799f, 15}, {0.08f, -4}, {0.1f, -6}, {0.15f, -9}, {-0.05f, 15}};
    // The sign of the speed matters: reversing at 0.05 counts as below cruise speed and refills
    // the engine.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ship->speed = c.speed;
        ship->overheated = 0;
        // Starting 100 short of capacity leaves room for the gain of 15, which a full gauge would
        // cut off.
        ship->engineGauge = ship->engineCapacity - 100;
        Controls(ship, 5);
        Frame();
        EXPECT_EQ(ship->engineGauge, ship->engineCapacity - 100 + c.change);
        EXPECT_FLOAT_EQ(ship->speed, c.speed) << "no throttle held";
    }
}

TEST_F(ShipControl, FullThrottleOverheatsTheEngineTheShipCoastsToAStopAndSteersOnlyOnceItIsFull) {
    Controls(ship, 6, {kShipAccelerate});
    int frames = 0;
    float top = 0;
    // The frame limit makes the test fail instead of hanging if the engine never overheats.
    while (!ship->overheated && frames < 2000) {
        const int32_t before = ship->engineGauge;
        // Taken before the frame, because the cost of 9 is expected only when the frame began at
        // full throttle.
        const float speed = ship->speed;
        Frame();
        ++frames;
        top = std::max(top, ship->speed);
        if (speed >= 0.15f) {
            // The last frame can take only what is left: with 5 in the gauge it costs 5, not 9.
            EXPECT_EQ(before - ship->engineGauge, std::min(before, 9)) << "full throttle costs 9 a frame";
        }
    }
    ASSERT_TRUE(ship->overheated);
    EXPECT_EQ(ship->engineGauge, 0);
    EXPECT_FLOAT_EQ(top, 0.15f) << "the throttle stops at 0.15";
    // Coasting: 0.0004 slower a frame down to 0, the engine 7 fuller a frame, the helm dead.
    const float coast = ship->speed;
    Frame();
    EXPECT_NEAR(ship->speed, coast - 0.0004f, 1e-6f);
    EXPECT_EQ(ship->engineGauge, 7);
    // Starts at 1 because the coasting frame checked above has already refilled 7.
    int recover = 1;
    while (ship->overheated && recover < 1000) {
        // A steering frame sets the turn to 0.1 and damps it by 0.97, leaving 0.097. Staying below
        // that shows the old turn only fading, although the helm is still held to the right.
        EXPECT_LT(ship->drift[1], 0.1f * 0.97f) << "no new turn while overheated";
        Frame();
        ++recover;
    }
    // Adding 6 before dividing rounds up, since a last partial step takes a whole frame: a
    // capacity of 100 would need 15 frames.
    EXPECT_EQ(recover, (ship->engineCapacity + 6) / 7) << "full again after capacity / 7 frames";
    // This holds only while the ship is still moving when the engine is full. From 0.15, at 0.0004
    // a frame, it would come to rest after 375 frames.
    EXPECT_NEAR(ship->speed, coast - 0.0004f * float(recover), 1e-4f) << "slower every overheated frame";
    // The frame that fills the engine still ran overheated, so the helm takes effect one frame
    // later.
    Frame();
    EXPECT_FLOAT_EQ(ship->drift[1], 0.1f * 0.97f) << "the helm answers again";
    // Coasting ends at rest, never in reverse.
    ship->overheated = 1;
    // An empty gauge keeps the engine overheated through all three frames. The speed goes from
    // 0.0006 to 0.0002, and the next step would pass zero, so it has to stop there.
    ship->engineGauge = 0;
    ship->speed = 0.0006f;
    Frames(3);
    EXPECT_FLOAT_EQ(ship->speed, 0);
}

TEST_F(ShipControl, TheShipMovesAlongItsAxisClimbsAndTurnsAboutItsOwnPosition) {
    ship->speed = 0.05f;
    Controls(ship, 9); // right and up
    const Vec3 start = ship->Position();
    Frame();
    const Vec3 moved = ship->Position() - start;
    // Within the float steps of a position near 1500.
    EXPECT_NEAR(moved.z, 0.05f, 2e-4f);
    // Near a height of 18 the float steps are far finer than near 1500, so the tolerance can be
    // ten times tighter.
    EXPECT_NEAR(moved.y, 0.01f, 2e-5f);
    const Vec3 forward = plat::math::RowVec3(ship->model.world, 2);
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * 57.29578f, 0.1f, 1e-4f) << "turned 0.1 degrees to the right";
    Controls(ship, 1); // left and down
    Frame();
    // One frame of descent undoes one frame of climb, so the climb leaves no momentum behind.
    EXPECT_NEAR(ship->Position().y, start.y, 1e-4f);
}

struct SalvoCase {
    int flag;
    int32_t gauge;   // before the frame's +3
    int shots;       // attack objects launched
    int32_t left;    // weapon gauge after the frame
    int32_t counter; // the cooldown set
    int cooldown;
};

TEST_F(ShipControl, EachWeaponGroupFiresWhatTheWeaponGaugePaysAndSetsItsCooldown) {
    // The frame first adds 3, then each shot takes its price while the gauge can pay: 40 for a
    // missile, 100 for a shell, 10 for a gun. A salvo from 200 has 203, fires five and keeps 3;
    // from 37 it has 40 and fires one. At 36 it has 39 and fires none, yet the cooldown is set all
    // the same.
    const SalvoCase cases[] = {
        {kShipSalvo, 200, 5, 3, kCooldownSalvo, 400},
        {kShipSalvo, 37, 1, 0, kCooldownSalvo, 400},
        {kShipSalvo, 36, 0, 39, kCooldownSalvo, 400},
        {kShipHeavyShells, 250, 2, 53, kCooldownShells, 300},
        {kShipHeavyShells, 97, 1, 0, kCooldownShells, 300},
        {kShipHeavyShells, 96, 0, 99, kCooldownShells, 300},
        {kShipGuns, 7, 1, 0, kCooldownGuns, 5},
        {kShipGuns, 6, 0, 9, kCooldownGuns, 5},
        {kShipPairedA, 17, 2, 0, kCooldownPairedA, 5},
        {kShipPairedB, 16, 1, 9, kCooldownPairedB, 5},
    };
    for (const SalvoCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " gauge " << c.gauge);
        // The count covers the whole list, so the shots of the row before have to be gone before
        // this one fires.
        for (WorldObject* o = scene->attackObjects.First(); !scene->attackObjects.IsEnd(o); o = o->next)
            o->removed = 1;
        scene->attackObjects.Clear();
        scene->attackObjects.Reset();
        // Rows of the same group follow each other, and a cooldown of 400 left by one would keep
        // the next from firing.
        for (int32_t& d : ship->channelState[0].attackDelay)
            d = 0;
        ship->weaponGauge = c.gauge;
        ship->input = ControlInput{};
        ship->input.buttons[c.flag] = 1;
        // Control is called directly, so only the control step runs and the rest of the frame does
        // not affect the counts.
        ship->Control();
        EXPECT_EQ(CountList(scene->attackObjects), c.shots);
        EXPECT_EQ(ship->weaponGauge, c.left);
        EXPECT_EQ(ship->channelState[0].attackDelay[c.counter], c.cooldown);
        // Held on, the group waits for its cooldown.
        ship->weaponGauge = 9000;
        ship->Control();
        EXPECT_EQ(CountList(scene->attackObjects), c.shots);
    }
}

TEST_F(ShipControl, GunsAlternateTheirTwoMountsAndThePairedGroupsTheirTwoPairs) {
    ship->weaponGauge = 9000;
    Controls(ship, 5, {kShipGuns});
    int shots = 0;
    for (int f = 0; f < 11; ++f) {
        // Read before the frame, because firing switches the toggle to the other mount.
        const uint8_t mount = ship->gunToggle;
        const int before = CountList(scene->attackObjects);
        Frame();
        if (CountList(scene->attackObjects) > before) {
            EXPECT_EQ(mount, shots % 2) << "mount " << 4 + mount;
            ++shots;
        }
    }
    EXPECT_EQ(shots, 3) << "frames 1, 6 and 11";
    EXPECT_EQ(ship->gunToggle, 1) << "4, 5, 4: the next is 5";
    Controls(ship, 5, {kShipPairedA, kShipPairedB});
    const uint8_t pair = ship->pairToggle;
    Frame();
    // A flip for each group would cancel out and leave the toggle as it was, so a changed value
    // shows a single flip.
    EXPECT_EQ(ship->pairToggle, pair ^ 1) << "one turn a frame for both groups";
}

TEST_F(ShipControl, AShellLeavesItsMuzzleAsABeamAimedAtTheTarget) {
    Marker target({1500, 18, 1600});
    ship->lockTarget = &target;
    ship->weaponGauge = 1000;
    // Called directly, past the weapon group and its cooldown. The shell still pays its 100 from
    // the gauge.
    ship->FireShell(&target, ship->weaponPoints[0]->world, ship->team);
    ASSERT_EQ(CountList(scene->attackObjects), 1);
    auto* shot = static_cast<AttackObject*>(scene->attackObjects.First());
    EXPECT_EQ(shot->damage, 120);
    EXPECT_EQ(shot->modeFlags, 3);
    EXPECT_EQ(shot->lifetime, 300);
    EXPECT_EQ(shot->owner, ship);
    EXPECT_EQ(shot->target, &target);
    EXPECT_EQ(shot->team, ship->team);
    const Vec3 muzzle = plat::math::RowVec3(ship->weaponPoints[0]->world, 3);
    EXPECT_LT(plat::math::Length(shot->trail.Position() - muzzle), 1e-4f);
    EXPECT_EQ(ship->weaponGauge, 900);
    // The marker is local to this test, so the ship must let go of it before it is destroyed.
    ship->lockTarget = nullptr;
}

TEST_F(ShipControl, ASalvoMissileLeavesWithinFifteenDegreesOfItsLauncherCarryingTheTypesMesh) {
    ship->weaponGauge = 1000;
    const Mat4& launcher = ship->weaponPoints[14]->world;
    // The direction and speed are drawn at random, so twenty missiles are checked. At 40 each they
    // cost 800, which the gauge of 1000 covers.
    for (int i = 0; i < 20; ++i)
        ship->FireMissile(nullptr, launcher, 0, &scene->battleshipTypes[kShipRow].extraMeshes[0]);
    const Vec3 up = plat::math::Normalize(plat::math::RowVec3(launcher, 2));
    for (WorldObject* o = scene->attackObjects.First(); !scene->attackObjects.IsEnd(o); o = o->next) {
        auto* m = static_cast<AttackObject*>(o);
        // Up to 15 degrees about each of two axes.
        const float c = std::cos(15.0f * 0.0174533f);
        // Two turns of 15 degrees at right angles leave a cosine of at least cos 15 squared, about
        // 0.933. That allows some 21 degrees in all, so a bound of cos 15 would be too strict.
        EXPECT_GE(plat::math::Dot(plat::math::Normalize(plat::math::RowVec3(m->trail.world, 2)), up), c * c - 1e-4f);
        EXPECT_GE(m->speed, 0.4f);
        EXPECT_LT(m->speed, 0.5f);
        EXPECT_EQ(m->hitPoints, 1);
        EXPECT_EQ(m->damage, 40);
    }
    EXPECT_EQ(ship->weaponGauge, 1000 - 20 * 40);
}

class TurretAim : public ShipControl {
protected:
    // Turret 0's aim at the target, n frames, the pose made again after each as the next frame's control does.
    void Aim(Marker& target, int n) {
        const RobotType& t = scene->battleshipTypes[kShipRow];
        for (int i = 0; i < n; ++i) {
            // The first index of turretParams picks the setting and the second the turret. Setting
            // 0 is the yaw step and setting 2 the pitch step, both in degrees.
            ship->AimTurret(&target, ship->turretNodes[0], t.turretParams[0][0], t.turretParams[1][0],
                            ship->turretGunNodes[0], t.turretParams[2][0], t.turretParams[3][0], t.turretParams[4][0]);
            ship->model.UpdatePose();
        }
    }
    // Taken from the local matrix, so the angle is relative to the turret's mount and not to the
    // world.
    float TurretYaw() const {
        const Vec3 f = plat::math::RowVec3(ship->turretNodes[0]->local, 2);
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    // The height of the gun's unit forward axis is the sine of its elevation: 0.68 is about 43
    // degrees and 0.7071 is 45.
    float GunRise() const { return ship->turretGunNodes[0]->local.m[2][1]; }
};

TEST_F(TurretAim, ATargetBehindTurnsTheTurretByItsYawStepAndTheGunWaitsUntilItIsWithin45Degrees) {
    const float yawStep = scene->battleshipTypes[kShipRow].turretParams[0][0];
    ASSERT_GT(yawStep, 0);
    const Vec3 turret = plat::math::RowVec3(ship->turretNodes[0]->world, 3);
    // Behind and to the right, high up: the gun would rise if it were allowed to.
    Marker target(turret + Vec3{30, 300, -100});
    const float rise = GunRise();
    float yaw = TurretYaw();
    int frames = 0;
    for (; frames < 400; ++frames) {
        const Vec3 f = plat::math::RowVec3(ship->turretNodes[0]->world, 2);
        const Vec3 to = plat::math::Normalize(Vec3{30, 0, -100});
        // Worked out before the aim, from the pose that call starts with, and on the level, so
        // that the target's height does not count in the bearing.
        const bool within45 = plat::math::Dot(plat::math::Normalize(Vec3{f.x, 0, f.z}), to) >= 0.707106f;
        Aim(target, 1);
        // The remainder brings the difference into plus or minus 180, so a step from 179 to -179
        // counts as 2 degrees and not 358.
        const float turned = std::fabs(std::remainder(TurretYaw() - yaw, 360.0f));
        EXPECT_LE(turned, yawStep + 1e-3f);
        yaw = TurretYaw();
        if (!within45) {
            EXPECT_FLOAT_EQ(GunRise(), rise) << "no pitch before the target is within 45 degrees, frame " << frames;
        } else {
            break;
        }
    }
    // It stops holding the gun once the bearing is 45 degrees: at the target's bearing less 45.
    EXPECT_NEAR(yaw, std::atan2(30.0f, -100.0f) * 57.29578f - 45, yawStep + 0.1f);
    Aim(target, 600);
    // Steeply above: the gun rises until its forward height passes 0.68, never beyond 45 degrees.
    EXPECT_GT(GunRise(), 0.68f);
    EXPECT_LE(GunRise(), 0.7071068f);
}

TEST_F(TurretAim, AGunAimedBelowStopsJustPastItsLowerLimitAndNoTargetLeavesTheTurretsAlone) {
    const Vec3 turret = plat::math::RowVec3(ship->turretNodes[0]->world, 3);
    // The target is about 34 degrees down, while the lower limit, a sine of 0.15, is under 9
    // degrees, so the gun meets its limit first.
    Marker target(turret + Vec3{0, -40, 60});
    Aim(target, 600);
    const float pitchStep = scene->battleshipTypes[kShipRow].turretParams[2][0] * 0.0174533f;
    EXPECT_LT(GunRise(), -0.15f);
    // The gun stops only after passing the limit, so it may lie up to one pitch step below it.
    EXPECT_GE(GunRise(), -std::sin(std::asin(0.15f) + pitchStep) - 1e-5f);
    const Mat4 before = ship->turretNodes[0]->local;
    // Yaw and pitch steps of 5 would show in the matrix if a null target still moved the turret.
    ship->AimTurret(nullptr, ship->turretNodes[0], 5, 0, ship->turretGunNodes[0], 5, -1, 1);
    EXPECT_EQ(std::memcmp(&before, &ship->turretNodes[0]->local, sizeof before), 0);
}

} // namespace
} // namespace shiptest
