// Drones: hovering by the owner, approaching and engaging its target once per engagement, being shot down, ending
// with their owner or their lifetime, the support drone's supply and the carrier's releases.
#include "weapons_fixture.h"

#include "client/world/shots/beam_shots.h"
#include "client/world/units/drones.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/missile_pod.h"

namespace weaponstest {
namespace {

// Runs drones in a small test world and checks their state, place, shots and end after exact
// numbers of frames. A test launches a drone near the fixture's owner, then either lets frames
// carry it through hover, approach and engagement or sets state, stateFrames and age by hand to
// start in the middle. What it did is read from the drone's fields, from the owner it feeds and
// from the shots and effects in the scene's lists. Loops that launch a new drone for each case
// call ClearWorld first, so a pass counts only its own objects.
const Vec3 kOwnerPoint{100, 2, 100};

class Drones : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        owner = AddTarget(kOwnerPoint, 1);
        // Both maxima lie far above one supply of 30 energy and 50 boost, so supplies show in full
        // until a test brings the energy near 1000 itself.
        owner->energyMax = owner->boostMax = 1000;
    }
    // Creates the drone in the attack list and places it unturned at the point. Fighting kinds
    // launched with an engagement of 1000 join the owner's lock target in their first frame; tests
    // that keep 0 and need an approach or an engagement set the state themselves.
    template <class T> T* Launch(const Vec3& at, int32_t engagement = 0, int32_t lifetime = 3000, int16_t hp = 150) {
        T* d = scene->attackObjects.Create<T>(1);
        d->Launch(plat::math::MatrixTranslation(at.x, at.y, at.z), 1, 0xFFFFFFFFu, owner, nullptr, 1, hp, nullptr, 0,
                  lifetime, engagement);
        return d;
    }
    // Compares addresses and never reads through o, so a pointer to a drone that has already left
    // the list may be passed. An object still listed but marked removed counts as gone.
    bool Exists(const WorldObject* o) {
        for (WorldObject* w = scene->attackObjects.First(); !scene->attackObjects.IsEnd(w); w = w->next)
            if (w == o && !w->removed)
                return true;
        return false;
    }
    // A seed whose first draw % 100 lies in [from, to].
    static uint32_t SeedRolling(uint32_t from, uint32_t to) {
        // The search has no upper limit, so the range must hold a value from 0 to 99. The draw
        // that proves the seed is spent here, and the caller has to seed again with the result to
        // get that roll.
        for (uint32_t s = 1;; ++s) {
            RandomSeed(s);
            const uint32_t roll = RandomNext() % 100;
            if (roll >= from && roll <= to)
                return s;
        }
    }
    Target* owner = nullptr;
};

TEST_F(Drones, AHoveringDroneSettlesTwoUnitsFromItsPlaceByTheOwner) {
    Drone* d = Launch<BeamDrone>(kOwnerPoint + Vec3{10, 0, 0});
    // Stops one frame short of the change: frame 100 below still keeps the offset, frame 101
    // brings a new one.
    Frames(99);
    const Vec3 goal = kOwnerPoint + d->hoverOffset;
    EXPECT_NEAR(plat::math::Length(At(d->trail.world) - goal), 2.0f, 0.05f);
    EXPECT_EQ(d->state, kDroneHover) << "an owner without a lock target is never joined";
    EXPECT_GE(d->hoverOffset.y, 0);
    EXPECT_LE(std::abs(d->hoverOffset.x), 1.5f);
    // A copy, because the drone overwrites its own offset when it picks the next place.
    const Vec3 offset = d->hoverOffset;
    Frame();
    EXPECT_EQ(plat::math::Length(d->hoverOffset - offset), 0) << "a new place only every 100 frames";
    Frame();
    EXPECT_GT(plat::math::Length(d->hoverOffset - offset), 0);
}

// Each kind approaches its target to its own reach (from above for the jitter drone), fires once on engaging and
// hovers again 60 frames later.
TEST_F(Drones, EachKindApproachesEngagesAndFiresOncePerEngagement) {
    struct Case {
        const char* kind;
        float reach;
        float above;
    };
    for (const Case c : {Case{"beam", 7, 0}, Case{"jitter", 7, 8}, Case{"missile", 40, 0}}) {
        // Clears the drone and shots of the previous pass, or the count of fired shots would
        // include them. The owner from SetUp stays in use.
        ClearWorld();
        Target* enemy = AddTarget(kOwnerPoint + Vec3{0, 0, 60}, 2);
        owner->lockTarget = enemy;
        // The kind is chosen by the first letter of its name; the casts give the three branches
        // one common type.
        Drone* d = c.kind[0] == 'b'   ? static_cast<Drone*>(Launch<BeamDrone>(kOwnerPoint, 1000))
                   : c.kind[0] == 'j' ? static_cast<Drone*>(Launch<JitterBeamDrone>(kOwnerPoint, 1000))
                                      : static_cast<Drone*>(Launch<MissileDrone>(kOwnerPoint, 1000));
        Frame();
        ASSERT_EQ(d->state, kDroneApproach) << c.kind;
        EXPECT_EQ(d->target, enemy);
        int frames = 0;
        // The limit turns a drone that never arrives into a failed assertion instead of an endless
        // loop. In steps of 0.2 the beam drone needs about 265 frames for the 53 units from 60
        // down to 7.
        while (d->state == kDroneApproach && frames < 1000) {
            Frame();
            ++frames;
        }
        ASSERT_EQ(d->state, kDroneEngage) << c.kind;
        const Vec3 goal = At(enemy->pose) + Vec3{0, c.above, 0};
        // The reach is tested before the step of 0.2 that frame.
        EXPECT_LT(plat::math::Length(At(d->trail.world) - goal), c.reach) << c.kind;
        // For a reach of 7 the test first passes between 6.8 and 7, and that frame's step then
        // leaves the drone between 6.6 and 6.8, hence the margin of two steps.
        EXPECT_GT(plat::math::Length(At(d->trail.world) - goal), c.reach - 0.4f) << c.kind;
        // The first engaged frame fires; the drone stays put for 60 frames.
        const Vec3 engagedAt = At(d->trail.world);
        Frame();
        const int fired = CountOf<BeamShot>(scene->attackObjects) + CountOf<MissilePod>(scene->attackObjects);
        EXPECT_EQ(fired, 1) << c.kind;
        // The shot is remembered by its id. This relies on the list keeping the newest object in
        // front; otherwise the drone's own id would be stored and the loop below would reject the
        // shot.
        const uint32_t firstShot = scene->attackObjects.First()->id;
        if (c.kind[0] == 'm') {
            MissilePod* pod = AllOf<MissilePod>(scene->attackObjects).at(0);
            EXPECT_FLOAT_EQ(pod->halfWidth, 0.28f);
            EXPECT_EQ(pod->damage, 5);
            EXPECT_EQ(pod->target, enemy);
            EXPECT_EQ(pod->owner, owner);
        } else {
            BeamShot* shot = AllOf<BeamShot>(scene->attackObjects).at(0);
            EXPECT_EQ(shot->damage, 25);
            EXPECT_EQ(shot->downValue, 40);
            EXPECT_EQ(shot->target, nullptr);
            EXPECT_EQ(shot->owner, owner);
            EXPECT_FLOAT_EQ(shot->halfWidth, c.kind[0] == 'j' ? 0.3f : 0.15f);
        }
        // With the firing frame this makes 59 engaged frames; the single frame after the loop is
        // the 60th and ends the engagement.
        Frames(58);
        EXPECT_EQ(d->state, kDroneEngage) << c.kind;
        EXPECT_EQ(plat::math::Length(At(d->trail.world) - engagedAt), 0) << c.kind;
        for (AttackObject* o : AllOf<AttackObject>(scene->attackObjects))
            EXPECT_TRUE(o == d || o->id == firstShot) << c.kind << ": one shot an engagement";
        Frame();
        EXPECT_EQ(d->state, kDroneHover) << c.kind;
        // Takes this enemy out of play before the next pass puts a new one at the same point.
        enemy->lifeState = kLifeGone;
    }
}

TEST_F(Drones, AnOwnerBeingHitOrGettingUpCallsItsApproachingDronesBack) {
    // Codes 3 and 6 must call the drone back. Code 0 is the counter-check that the drone set up by
    // hand otherwise keeps approaching.
    for (uint8_t code : {uint8_t(3), uint8_t(6), uint8_t(0)}) {
        ClearWorld();
        Target* enemy = AddTarget(kOwnerPoint + Vec3{0, 0, 60}, 2);
        Drone* d = Launch<BeamDrone>(kOwnerPoint);
        d->target = enemy;
        d->state = kDroneApproach;
        d->age = 1;
        owner->stateCode = code;
        Frame();
        // The code is printed as an int because a uint8_t would be streamed as a character.
        EXPECT_EQ(d->state, code == 0 ? kDroneApproach : kDroneHover) << int(code);
        enemy->lifeState = kLifeGone;
    }
}

TEST_F(Drones, ADroneAtExactlyZeroHitPointsIsNotYetDestroyed) {
    Drone* d = Launch<BeamDrone>(kOwnerPoint + Vec3{3, 0, 0});
    Frame();
    // Set directly, followed by a direct call, to meet the border exactly: 0 gives only sparks, -1
    // destroys.
    d->hitPoints = 0;
    d->OnShotDown(At(d->trail.world));
    EXPECT_EQ(CountOf<FallingSpark>(scene->effects), 5);
    EXPECT_EQ(CountOf<BlastFlash>(scene->effects), 0);
    EXPECT_EQ(d->collideFlags, kCollideMap | kCollideHittable);
    d->hitPoints = -1;
    d->OnShotDown(At(d->trail.world));
    EXPECT_EQ(CountOf<BlastFlash>(scene->effects), 1);
    EXPECT_EQ(d->collideFlags, 0);
    // Destruction moves the age to the end of the lifetime, so the drone goes the same way as one
    // that has run out of time.
    EXPECT_EQ(d->age, d->lifetime);
    EXPECT_EQ(CountOf<FallingSpark>(scene->effects), 5);
}

// A real shot at the drone: its damage comes off the hit points and a hit below zero blows it up.
TEST_F(Drones, AShotAtTheDroneTakesItsHitPoints) {
    Drone* d = Launch<BeamDrone>(kOwnerPoint + Vec3{0, 5, 0}, 0, 3000, 30);
    Frame();
    // Engaged without a target it neither moves nor fires.
    d->state = kDroneEngage;
    // A count of 1 is past the firing frame, which comes at 0. The two rounds of 6 frames also
    // stay well inside the 60 frames of an engagement.
    d->stateFrames = 1;
    for (int i = 0; i < 2; ++i) {
        BeamShot* shot = scene->attackObjects.Create<BeamShot>(1);
        // Taken from the drone's present pose for each shot: 3 units short of it along z, so that
        // the unturned shot flies forward into it.
        const Vec3 from = At(d->trail.world) + Vec3{0, 0, -3};
        shot->Launch(plat::math::MatrixTranslation(from.x, from.y, from.z), 0.2f, 10, 1.0f, 0, 1, nullptr, 0xFFFFFFFFu,
                     nullptr, nullptr, 20, 0, 0, 0, 10, 1, 2, 60);
        Frames(6);
    }
    EXPECT_LT(d->hitPoints, 0);
    EXPECT_EQ(CountOf<BlastFlash>(scene->effects), 1);
}

TEST_F(Drones, ADroneEndsWithItsOwnerWhateverItsLifetime) {
    Drone* beam = Launch<BeamDrone>(kOwnerPoint + Vec3{2, 0, 0});
    Drone* support = Launch<SupportDrone>(kOwnerPoint + Vec3{-2, 0, 0});
    Frames(5);
    owner->lifeState = kLifeDying;
    Frame();
    EXPECT_EQ(beam->owner, nullptr);
    EXPECT_EQ(beam->collideFlags, 0);
    // The trail of 3 points shrinks away in 3 frames; the support drone goes then, the fighting kinds wait out 20
    // frames after their (shortened) lifetime.
    Frame();
    EXPECT_TRUE(Exists(support));
    Frame();
    EXPECT_FALSE(Exists(support));
    // Three frames have passed since the owner began to die; these 16 make 19, and the next one is
    // the 20th.
    Frames(16);
    EXPECT_TRUE(Exists(beam));
    Frame();
    EXPECT_FALSE(Exists(beam));
}

TEST_F(Drones, ADroneIsRemovedTwentyFramesAfterItsLifetime) {
    Drone* d = Launch<BeamDrone>(kOwnerPoint + Vec3{2, 0, 0}, 0, 50);
    // A lifetime of 50 and a wait of 20 put the removal in frame 70. In frame 69 the trail is
    // already empty, though the drone is still listed.
    Frames(69);
    EXPECT_TRUE(Exists(d));
    EXPECT_EQ(d->trail.count, 0);
    Frame();
    EXPECT_FALSE(Exists(d));
}

TEST_F(Drones, TheSupportDroneFeedsItsRobotEverySixtyFramesAndNeverAttacks) {
    // The drone gets a lock target and an engagement of 1000, just as the fighting kinds do, so
    // staying in hover comes from its kind and not from a lack of enemies.
    owner->lockTarget = AddTarget(kOwnerPoint + Vec3{0, 0, 20}, 2);
    Drone* d = Launch<SupportDrone>(kOwnerPoint + Vec3{2, 0, 0}, 1000);
    Frame();
    EXPECT_EQ(owner->energy, 30);
    EXPECT_EQ(owner->boost, 50);
    EXPECT_EQ(CountOf<AttachedLight>(scene->effects), 1);
    // Supplies fall in frames 1, 61 and 121; this runs to frame 60, the last one before the
    // second.
    Frames(59);
    EXPECT_EQ(owner->energy, 30) << "nothing before the 60th frame";
    Frame();
    EXPECT_EQ(owner->energy, 60);
    EXPECT_EQ(owner->boost, 100);
    EXPECT_EQ(d->state, kDroneHover);
    EXPECT_EQ(d->target, nullptr);
    // Just one supply falls in the next 60 frames, and 990 + 30 would be 1020 without the limit.
    owner->energy = 990;
    Frames(60);
    EXPECT_EQ(owner->energy, 1000) << "the supply stops at the maximum";
}

TEST_F(Drones, TheKindDrawSplitsAtFortyNineEightyFourNinetyFourAndNinetySeven) {
    struct Case {
        uint32_t roll;
        DroneKind kind;
        int16_t hitPoints;
    };
    // Holds the lowest and highest roll and both sides of each split, such as 84 and 85, so a
    // border moved by one fails.
    const Case cases[] = {{0, kDroneBeam, 150},     {49, kDroneBeam, 150},    {50, kDroneJitter, 200},
                          {84, kDroneJitter, 200},  {85, kDroneMissile, 250}, {94, kDroneMissile, 250},
                          {95, kDroneSupport, 500}, {97, kDroneSupport, 500}, {98, kDroneCarrier, 1000},
                          {99, kDroneCarrier, 1000}};
    for (const Case& c : cases) {
        EXPECT_EQ(DroneKindOfRoll(c.roll), c.kind) << c.roll;
        EXPECT_EQ(DroneHitPoints(c.kind), c.hitPoints) << c.roll;
    }
}

// The carrier's engagement releases one drone of the drawn kind with that kind's body from its tables; a carrier
// it releases carries every kind's body on.
TEST_F(Drones, TheCarrierReleasesEachKindWithItsBodyFromTheTables) {
    struct Case {
        uint32_t from, to;
        DroneKind kind;
    };
    const Case cases[] = {{0, 49, kDroneBeam},
                          {50, 84, kDroneJitter},
                          {85, 94, kDroneMissile},
                          {95, 97, kDroneSupport},
                          {98, 99, kDroneCarrier}};
    // One mesh for each kind, told apart by address alone, so a body taken from the wrong table
    // entry shows.
    Mesh bodies[kDroneKinds];
    Target* enemy = AddTarget(kOwnerPoint + Vec3{0, 0, 30}, 2);
    owner->lockTarget = enemy;
    for (const Case& c : cases) {
        ClearWorld();
        CarrierDrone* carrier = Launch<CarrierDrone>(kOwnerPoint + Vec3{0, 3, 0}, 0, 4000, 1000);
        for (int k = 0; k < kDroneKinds; ++k) {
            carrier->kindMeshes[k] = &bodies[k];
            carrier->kindRenderModes[k] = uint8_t(k % 2);
        }
        carrier->state = kDroneEngage;
        // Zero is the count at which an engaged carrier releases, so the very next Update does it
        // without an approach.
        carrier->stateFrames = 0;
        carrier->age = 1;
        // Puts the generator back before the draw that SeedRolling tried. The roll for the kind
        // must be the first draw the update takes.
        RandomSeed(SeedRolling(c.from, c.to));
        // Only the carrier is updated, not the whole world, so the released drone is still as it
        // was launched when its fields are read.
        carrier->Update();
        const std::vector<Drone*> drones = AllOf<Drone>(scene->attackObjects);
        ASSERT_EQ(drones.size(), 2u) << c.kind;
        // Told apart by address and not by type, since a released carrier has the same type as its
        // parent.
        Drone* released = drones[0] == carrier ? drones[1] : drones[0];
        EXPECT_EQ(released->mesh, &bodies[c.kind]);
        EXPECT_EQ(released->renderMode, uint8_t(c.kind % 2));
        EXPECT_EQ(released->hitPoints, DroneHitPoints(c.kind));
        EXPECT_EQ(released->lifetime, c.kind == kDroneCarrier ? 4000 : 3000);
        EXPECT_EQ(released->owner, owner);
        EXPECT_EQ(released->target, enemy);
        EXPECT_EQ(released->engagement, 0);
        // The released drone starts where the carrier's trail has its previous pose after the
        // update, not at its newest one.
        EXPECT_EQ(plat::math::Length(At(released->trail.world) - At(carrier->trail.previous)), 0);
        EXPECT_EQ(CountOf<AttachedLight>(scene->effects), 1);
        if (c.kind == kDroneCarrier) {
            CarrierDrone* next = dynamic_cast<CarrierDrone*>(released);
            ASSERT_TRUE(next);
            for (int k = 0; k < kDroneKinds; ++k)
                EXPECT_EQ(next->kindMeshes[k], &bodies[k]) << k;
        }
        // The carrier waits out its engagement before it can release again.
        const size_t before = AllOf<Drone>(scene->attackObjects).size();
        // With the releasing update these make 60, after which the carrier hovers again.
        for (int i = 0; i < 59; ++i)
            carrier->Update();
        EXPECT_EQ(AllOf<Drone>(scene->attackObjects).size(), before);
        EXPECT_EQ(carrier->state, kDroneHover);
    }
    // The drones still point into bodies, a local array, so the world is emptied before it goes
    // out of scope.
    ClearWorld();
}

TEST_F(Drones, AWallStopsADroneOnlyWhileItHasATarget) {
    Drone* d = Launch<BeamDrone>(kOwnerPoint + Vec3{4, 0, 0});
    const Vec3 before = At(d->trail.world);
    // Without a target the hit is ignored, even with a point far from the drone.
    d->OnHitMap({0, 0, 0}, nullptr);
    EXPECT_EQ(plat::math::Length(At(d->trail.world) - before), 0);
    d->target = AddTarget(kOwnerPoint + Vec3{0, 0, 30}, 2);
    d->state = kDroneApproach;
    // With a target the drone is set exactly on the hit point and gives up its approach.
    d->OnHitMap({1, 2, 3}, nullptr);
    EXPECT_EQ(plat::math::Length(At(d->trail.world) - Vec3{1, 2, 3}), 0);
    EXPECT_EQ(d->state, kDroneHover);
}

} // namespace
} // namespace weaponstest
