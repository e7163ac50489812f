// The missile pod's stream: it keeps its 200 points, straight points fly their own ways and a moving emitter
// bends them, the homing head steers and the rest follows its path, sparkles, the cut-back at a wall with its
// cooldown, the owner's end, the camera shake, reflection streams replaced, renewed and ended (the link held
// weakly), and the rocket that smokes only where it meets the ground.
#include "shots_fixture.h"

#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/effects/sprite_streaks.h"

#include <cmath>
#include <set>
#include <string>

namespace shotstest {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct PodSpec {
    float speed = 1.0f;
    float turnRate = 0;
    int32_t maxPoints = 200;
    int32_t segments = 200;
    int32_t lifetime = 1000;
    float halfWidth = 0.5f;
    Combatant* owner = nullptr;
    Combatant* target = nullptr;
    int32_t endWithOwnerHit = 0;
    const Mat4* follow = nullptr;
    uint8_t smokeProbe = 0;
    int32_t team = 1;
};

MissilePod* FirePod(BattleScene& s, const Matrix& start, const PodSpec& p) {
    MissilePod* pod = s.attackObjects.Create<MissilePod>(1);
    pod->Launch(start, p.halfWidth, p.maxPoints, p.speed, p.turnRate, 1, nullptr, kWhite, p.owner, p.target, 10, 5, 0,
                3, 5, p.segments, p.team, p.lifetime, p.endWithOwnerHit, p.follow, p.smokeProbe);
    return pod;
}

Matrix Facing(float yawDegrees, const Vec3& at) {
    return plat::math::MatrixRotationY(yawDegrees * plat::math::kDegToRad) * At(at);
}

// New flashes of a contact burst (size 2) since the last call; muzzle glows start far smaller.
int BurstFlashes(WorldObjectList& effects, std::set<uint32_t>& seen) {
    int n = 0;
    for (HitFlash* f : AllOf<HitFlash>(effects))
        if (seen.insert(f->id).second && f->quad.Width() > 1.5f)
            ++n;
    return n;
}

class MissilePods : public ShotTest {};

// Every update a point leaves the emitter; at 200 points the head goes as the new point comes, straight or homing.
TEST_F(MissilePods, AStreamKeepsItsTwoHundredPoints) {
    for (const float turnRate : {0.0f, 3.0f}) {
        SCOPED_TRACE(turnRate);
        ClearWorld();
        TestRobot* target = AddRobot({50, 0, 100}, 2);
        PodSpec spec;
        spec.turnRate = turnRate;
        spec.target = target;
        MissilePod* pod = FirePod(*scene, At({0, 0, 0}), spec);
        for (int n = 1; n <= 260; ++n) {
            const TrailPoint* headBefore = pod->trail.points.First();
            pod->Update();
            ASSERT_EQ(pod->trail.count, std::min(n + 1, 200)) << n;
            if (n >= 200) {
                EXPECT_NE(pod->trail.points.First(), headBefore) << "the head goes";
            }
        }
        EXPECT_EQ(pod->trail.points.Count(), 200);
        const TrailPoint* newest = pod->trail.points.tail->prev;
        EXPECT_EQ(newest->position.z, 0) << "the newest point is at the emitter";
    }
}

// Without homing each point flies along the direction it was emitted in; an emitter that turns fans the stream.
TEST_F(MissilePods, StraightPointsFlyTheirOwnWaysAndATurningEmitterBendsTheStream) {
    TestRobot* owner = AddRobot({0, 0, 0}, 1);
    Mat4 weaponPoint = plat::math::MatrixIdentity();
    PodSpec spec;
    spec.owner = owner;
    spec.follow = &weaponPoint;
    spec.speed = 0.5f;
    MissilePod* pod = FirePod(*scene, weaponPoint, spec);
    constexpr int kFrames = 20;
    for (int k = 1; k <= kFrames; ++k) {
        weaponPoint = plat::math::MatrixRotationY(float(2 * k) * plat::math::kDegToRad);
        pod->Update();
    }
    // The point emitted at update k (0 the launch) flew along yaw 2k degrees for (20 - k) updates.
    int k = 0;
    for (const TrailPoint* p = pod->trail.points.First(); !pod->trail.points.IsEnd(p); p = p->next, ++k) {
        const float yaw = float(2 * k) * plat::math::kDegToRad;
        const float flown = 0.5f * float(kFrames - k);
        EXPECT_NEAR(p->position.x, std::sin(yaw) * flown, 1e-4f) << k;
        EXPECT_NEAR(p->position.z, std::cos(yaw) * flown, 1e-4f) << k;
    }
    EXPECT_EQ(k, kFrames + 1);
    // Without an owner the emitter stays where it was launched.
    owner->lifeState = kLifeDying;
    weaponPoint = plat::math::MatrixTranslation(9, 9, 9);
    pod->Update();
    EXPECT_EQ(pod->owner, nullptr);
    EXPECT_EQ(pod->trail.Position().x, 0);
}

// With homing the head turns toward the target by at most the turn rate, and every other point takes the place
// the point ahead of it had: the stream follows the head's path.
TEST_F(MissilePods, TheHomingHeadSteersAndTheStreamFollowsItsPath) {
    TestRobot* target = AddRobot({100, 0, 0}, 2);
    PodSpec spec;
    spec.turnRate = 4;
    spec.target = target;
    MissilePod* pod = FirePod(*scene, At({0, 0, 0}), spec);
    std::vector<Vec3> headPath;
    Vec3 direction{0, 0, 1};
    for (int n = 1; n <= 12; ++n) {
        headPath.push_back(pod->trail.points.First()->position);
        pod->Update();
        const TrailPoint* head = pod->trail.points.First();
        const float turned = std::acos(std::clamp(plat::math::Dot(direction, head->flightDirection), -1.0f, 1.0f));
        EXPECT_NEAR(turned * plat::math::kRadToDeg, 4.0f, 2e-2f) << n;
        direction = head->flightDirection;
        EXPECT_NEAR(plat::math::Length(head->position - headPath.back()), 1.0f, 1e-5f);
    }
    // Point i (from the head) stands where the head stood i updates ago.
    int i = 0;
    for (const TrailPoint* p = pod->trail.points.First(); i < 12; p = p->next, ++i) {
        if (i > 0) {
            EXPECT_EQ(p->position.x, headPath[headPath.size() - size_t(i)].x) << i;
            EXPECT_EQ(p->position.z, headPath[headPath.size() - size_t(i)].z) << i;
        }
    }
}

// Every sixth point from the head sheds a drifting sparkle on every third frame, flying along the point's
// direction, spread by 1.2 x the stream's half-width.
TEST_F(MissilePods, SparklesDriftOffEverySixthPointEveryThirdFrame) {
    struct Case {
        int points;
        int32_t lifetime; // before the update
        int sparkles;
    };
    for (const Case c : {Case{12, 4, 2}, Case{13, 4, 3}, Case{13, 5, 0}, Case{13, 7, 3}}) {
        SCOPED_TRACE(std::to_string(c.points) + " " + std::to_string(c.lifetime));
        ClearWorld();
        PodSpec spec;
        spec.halfWidth = 0.5f;
        MissilePod* pod = FirePod(*scene, At({0, 0, 0}), spec);
        pod->trail.points.Reset();
        pod->trail.count = 0;
        for (int i = 0; i < c.points; ++i) {
            pod->trail.AddPoint({0, 0, float(i)});
            pod->trail.FirstPoint()->flightDirection = {1, 0, 0};
        }
        pod->lifetime = c.lifetime;
        pod->Update();
        const std::vector<DriftStreak*> sparkles = AllOf<DriftStreak>(scene->attackObjects);
        ASSERT_EQ(sparkles.size(), size_t(c.sparkles));
        for (const DriftStreak* d : sparkles) {
            EXPECT_EQ(d->velocity.x, 1);
            EXPECT_NEAR(d->spread, 1.2f * 0.5f, 1e-6f) << "the half-width before this frame's flicker";
            EXPECT_EQ(d->frames, 5);
            EXPECT_EQ(std::fmod(float(c.points - 1) - d->trail.Position().z, 6.0f), 0.0f)
                << "every sixth from the head";
        }
    }
}

class PodAgainstWall : public WallTest {};

// The head that crosses the wall is cut off every frame and the stream keeps pouring; sparks and sound come at
// most every 3 frames.
TEST_F(PodAgainstWall, IsCutBackEveryFrameWithABurstEveryThirdFrame) {
    PodSpec spec;
    MissilePod* pod = FirePod(*scene, Facing(90, At(5, 5, 15)), spec);
    std::set<uint32_t> seen;
    std::vector<int> bursts;
    for (int frame = 1; frame <= 16; ++frame) {
        Frame();
        if (BurstFlashes(scene->effects, seen) > 0)
            bursts.push_back(frame);
        for (const TrailPoint* p = pod->trail.points.First(); !pod->trail.points.IsEnd(p); p = p->next)
            ASSERT_LE(p->position.x, origin.x + 10) << frame;
    }
    EXPECT_EQ(bursts, (std::vector<int>{6, 9, 12, 15}));
    EXPECT_EQ(pod->trail.count, 6);
    EXPECT_EQ(CountOf<Spark>(scene->effects), 4 * 3);
    EXPECT_EQ(CountOf<FallingSpark>(scene->effects), 4 * 3);
}

// When the lifetime runs out, or the owner dies, or (with the flag) the owner is hit, the stream ends: it hurts
// until it is half as wide as at launch, narrows by 5% of that a frame and adds no points.
TEST_F(MissilePods, AStreamEndsWithItsLifetimeOwnerOrOwnersHit) {
    struct Case {
        std::string name;
        int32_t lifetime;
        int32_t ownerLife;
        uint8_t ownerState;
        int32_t flag;
        bool ends;
    };
    const Case cases[] = {
        {"Flying", 50, kLifeAlive, 0, 1, false},
        {"LifetimeSpent", 1, kLifeAlive, 0, 0, true},
        {"OwnerDies", 50, kLifeDying, 0, 0, true},
        {"OwnerHit", 50, kLifeAlive, 3, 1, true},
        {"OwnerHitWithoutTheFlag", 50, kLifeAlive, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWorld();
        scene->combatants.Reset();
        TestRobot* owner = AddRobot({0, 0, -2}, 1);
        PodSpec spec;
        spec.owner = owner;
        spec.lifetime = c.lifetime;
        spec.endWithOwnerHit = c.flag;
        spec.halfWidth = 1.0f;
        MissilePod* pod = FirePod(*scene, At({0, 0, 0}), spec);
        pod->Update();
        owner->lifeState = c.ownerLife;
        owner->stateCode = c.ownerState;
        const int32_t points = pod->trail.count;
        const float width = pod->halfWidth;
        pod->Update();
        EXPECT_EQ(pod->trail.count, c.ends ? points : points + 1);
        if (!c.ends)
            continue;
        EXPECT_NEAR(pod->halfWidth, width - 0.05f, 1e-6f);
        int updates = 1;
        while (pod->halfWidth >= 0.5f) {
            EXPECT_EQ(pod->collideFlags, 7) << updates;
            pod->Update();
            ++updates;
        }
        pod->Update();
        EXPECT_EQ(pod->collideFlags, 0) << "below half the launch width";
        const int expected = int((pod->halfWidth - 0.01f) / 0.05f) + 1;
        EXPECT_EQ(FramesToRemoval(pod->id), expected);
    }
}

// While its shake frames last, an emitter within 7 units of the camera shakes it to 21 - 3 x whole units of
// distance on even lifetimes, while it shakes less than (7 - distance) x 3.
TEST_F(MissilePods, AStreamShakesANearCameraWhileItsShakeFramesLast) {
    struct Case {
        float distance;
        int32_t lifetime; // before the update
        int32_t shakeFrames;
        int32_t before;
        int32_t after;
    };
    const Case cases[] = {
        {2.5f, 11, 5, 0, 15}, {2.5f, 10, 5, 0, 0},   {6.9f, 11, 5, 0, 3},   {7.0f, 11, 5, 0, 0},
        {2.5f, 11, 0, 0, 0},  {2.5f, 11, 5, 13, 15}, {2.5f, 11, 5, 14, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " " + std::to_string(c.before));
        ClearWorld();
        scene->camera.world = MatrixTranslation(c.distance, 0, 0);
        scene->cameraShake = c.before;
        MissilePod* pod = FirePod(*scene, At({0, 0, 0}), PodSpec{});
        pod->shakeFrames = c.shakeFrames;
        pod->lifetime = c.lifetime;
        pod->Update();
        EXPECT_EQ(scene->cameraShake, c.after);
        EXPECT_EQ(pod->shakeFrames, std::max(c.shakeFrames - 1, 0));
    }
}

// The muzzle glow on every fifth lifetime, a smoke probe every frame with the flag.
TEST_F(MissilePods, GlowAtTheEmitterAndSmokeProbes) {
    PodSpec spec;
    spec.lifetime = 11;
    spec.smokeProbe = 1;
    MissilePod* pod = FirePod(*scene, At({0, 7, 0}), spec);
    for (int i = 0; i < 5; ++i)
        pod->Update();
    EXPECT_EQ(CountOf<HitFlash>(scene->effects), 1) << "at lifetime 10";
    EXPECT_EQ(CountOf<Rocket>(scene->attackObjects), 5);
    for (const Rocket* r : AllOf<Rocket>(scene->attackObjects)) {
        EXPECT_EQ(r->collideFlags, kCollideMap);
        EXPECT_EQ(r->velocity.y, -1);
        EXPECT_EQ(r->blendMode, 2) << "not drawn";
    }
}

class PodReflections : public ShotTest {
protected:
    // A stream from the origin along +z into a reflecting robot 10 ahead, and a second robot before it that
    // reflects only when a test says so.
    void SetUp() override {
        ShotTest::SetUp();
        firer = AddRobot({0, 0, -1}, 1);
        first = AddRobot({0, 0, 10}, 2);
        second = AddRobot({0, 0, 6}, 3);
        // The first robot sends its stream off to the side, clear of the second.
        first->pose = Facing(90, first->At());
        second->pose = Facing(180, second->At());
        first->answer = Answer::kReflect;
        PodSpec spec;
        spec.owner = firer;
        spec.lifetime = 200;
        pod = FirePod(*scene, At({0, 0, 0}), spec);
    }
    std::vector<MissilePod*> Streams() { return AllOf<MissilePod>(scene->attackObjects); }
    MissilePod* Reflection() {
        for (MissilePod* p : Streams())
            if (p != pod)
                return p;
        return nullptr;
    }

    TestRobot* firer = nullptr;
    TestRobot* first = nullptr;
    TestRobot* second = nullptr;
    MissilePod* pod = nullptr;
};

// The first reflecting contact starts one stream of the robot's own; while the robot keeps reflecting, the hold
// is renewed and no other starts.
TEST_F(PodReflections, AReflectingRobotStartsOneStreamAndRenewsIt) {
    int frame = 0;
    while (!Reflection() && frame < 20) {
        Frame();
        ++frame;
    }
    ASSERT_EQ(frame, 9) << "the head comes within the robot's reach on the 9th frame";
    MissilePod* back = Reflection();
    EXPECT_EQ(pod->reflection, back->id);
    EXPECT_EQ(pod->reflector, first->id);
    EXPECT_EQ(back->owner, first);
    EXPECT_EQ(back->team, 2);
    EXPECT_EQ(back->target, nullptr);
    EXPECT_EQ(back->follow, nullptr);
    EXPECT_EQ(back->ribbonScale, 2.0f);
    EXPECT_NEAR(plat::math::RowVec3(back->trail.world, 2).x, 1, 1e-6f) << "along the robot's forward axis";
    EXPECT_EQ(back->lifetime, pod->lifetime);
    for (int i = 0; i < 10; ++i) {
        Frame();
        EXPECT_EQ(pod->reflectHold, 3);
        EXPECT_EQ(Streams().size(), 2u);
        EXPECT_EQ(Reflection(), back);
        EXPECT_GT(back->lifetime, 0);
    }
    EXPECT_EQ(pod->HasHit(first), 0) << "a reflection is tested again at once";
}

// A second robot that reflects the stream replaces the first one's stream with its own.
TEST_F(PodReflections, ASecondReflectingRobotReplacesTheStream) {
    Frames(12);
    MissilePod* back = Reflection();
    ASSERT_TRUE(back);
    second->answer = Answer::kReflect;
    second->lockTarget = firer;
    Frames(2);
    EXPECT_LE(back->lifetime, 0) << "the first robot's stream ends";
    EXPECT_EQ(pod->reflector, second->id);
    MissilePod* replaced = nullptr;
    for (MissilePod* p : Streams())
        if (p != pod && p != back)
            replaced = p;
    ASSERT_TRUE(replaced);
    EXPECT_EQ(pod->reflection, replaced->id);
    EXPECT_EQ(replaced->owner, second);
    EXPECT_EQ(replaced->target, firer);
    const Vec3 aim = plat::math::RowVec3(replaced->trail.world, 2);
    EXPECT_NEAR(aim.z, -1, 1e-5f) << "toward the robot's lock target";
}

// Three frames without a reflecting contact end the reflection stream; so does the end of the parent stream.
TEST_F(PodReflections, TheReflectionEndsThreeFramesAfterTheLastContactOrWithItsParent) {
    Frames(12);
    MissilePod* back = Reflection();
    ASSERT_TRUE(back);
    first->answer = Answer::kRecord;
    Frame();
    Frame();
    EXPECT_GT(back->lifetime, 0);
    EXPECT_EQ(pod->reflectHold, 1);
    Frame();
    EXPECT_LE(back->lifetime, 0);
    EXPECT_EQ(pod->reflection, 0u);
    EXPECT_EQ(pod->reflector, 0u);

    first->answer = Answer::kReflect;
    Frames(3);
    MissilePod* again = nullptr;
    for (MissilePod* p : Streams())
        if (p != pod && p != back)
            again = p;
    ASSERT_TRUE(again) << "a new contact starts a new stream";
    firer->lifeState = kLifeDying;
    Frame();
    EXPECT_LE(pod->lifetime, 0);
    EXPECT_LE(again->lifetime, 0) << "the owner's death ends the reflection too";
}

// The link is weak: a reflection stream that has ended and been deleted is never touched again, and ending the
// reflection then only lets go of the link.
TEST_F(PodReflections, EndingAReflectionWhoseStreamIsGoneOnlyLetsGoOfTheLink) {
    Frames(12);
    MissilePod* back = Reflection();
    ASSERT_TRUE(back);
    const uint32_t backId = back->id;
    back->lifetime = 1;
    back->halfWidth = 0.02f;
    Frames(2);
    ASSERT_FALSE(Exists(backId));
    EXPECT_EQ(pod->reflection, backId) << "still linked while the robot reflects";
    EXPECT_EQ(pod->Reflection(), nullptr);
    pod->EndReflection();
    EXPECT_EQ(pod->reflection, 0u);
    EXPECT_EQ(pod->reflector, 0u);
    pod->EndReflection();
    // The stream that the next contact starts is a new one.
    Frame();
    MissilePod* next = Reflection();
    ASSERT_TRUE(next);
    EXPECT_NE(next->id, backId);
    EXPECT_GT(next->lifetime, 0);
}

class Rockets : public WallTest {};

// Shot down 1 unit a frame for 3 frames, a rocket tests two segments against the map: ground within 2 units below
// its start is met (three puffs of smoke), ground farther is not.
TEST_F(Rockets, SmokeOnlyWhereTheyMeetTheGround) {
    struct Case {
        float height;
        int smoke;
    };
    for (const Case c : {Case{0.5f, 3}, Case{1.95f, 3}, Case{2.05f, 0}, Case{5, 0}}) {
        SCOPED_TRACE(c.height);
        ClearWorld();
        Rocket* r = scene->attackObjects.Create<Rocket>(1);
        r->Launch(shotstest::At(At(5, c.height, 15)), {0, -1, 0});
        const uint32_t id = r->id;
        int frames = 0;
        while (Exists(id) && frames < 10) {
            Frame();
            ++frames;
            // Seen in the frame it met the ground: 0.1 short of it, raised by 0.2.
            for (const Smoke* s : AllOf<Smoke>(scene->effects)) {
                EXPECT_NEAR(s->Position().y, origin.y + 0.1f + 0.2f, 1e-4f);
                EXPECT_EQ(s->alphaStep, -8);
            }
            if (CountOf<Smoke>(scene->effects) > 0)
                break;
        }
        EXPECT_LE(frames, 3);
        EXPECT_EQ(CountOf<Smoke>(scene->effects), c.smoke);
        Frame();
        EXPECT_FALSE(Exists(id)) << "gone the update after its smoke";
    }
}

// A stream with a smoke probe raises smoke under its emitter only near the ground.
TEST_F(Rockets, AStreamsProbesSmokeUnderItsEmitterNearTheGround) {
    for (const float height : {1.5f, 6.0f}) {
        SCOPED_TRACE(height);
        ClearWorld();
        PodSpec spec;
        spec.smokeProbe = 1;
        spec.speed = 0.1f;
        FirePod(*scene, shotstest::At(At(5, height, 5)), spec);
        Frames(6);
        EXPECT_EQ(CountOf<Smoke>(scene->effects) > 0, height < 2);
    }
}

} // namespace
} // namespace shotstest
