// The chase camera and the spectator view: the chase pose (a zero target vector included), the side and orbit
// shots a motion asks for, the free camera, the speed lines and what they must not touch, the shake, the title
// demo's modes and the spectator's cycling through living units.
#include "action_world.h"

#include "client/engine/app/random.h"
#include "client/world/effects/effects_puffs.h"
#include "platform/window/key_map.h"

#include <cstring>

namespace actiontest {
namespace {

namespace vk = plat::window::vk;

constexpr float kRadius = 0.7f;

class ChaseCamera : public ActionWorld {
protected:
    void SetUp() override {
        ActionWorld::SetUp();
        scene->units[0] = r;
        scene->viewedUnit = 0;
        std::memset(scene->keys, 0, sizeof scene->keys);
    }
    const plat::math::Matrix& Pose() const { return scene->camera.world; }
    Vec3 CameraAt() const { return scene->camera.Position(); }
    Vec3 Row(int i) const { return plat::math::RowVec3(scene->camera.world, i); }
    Vec3 Body() const { return plat::math::RowVec3(r->lowerBodyNode->world, 3); }
    int SmokeLines() {
        int n = 0;
        for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next)
            n += dynamic_cast<SmokeLine*>(o) ? 1 : 0;
        return n;
    }
    static void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
        EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
    }
    void Key(uint8_t code, bool down) { scene->keys[code] = down ? 0x80 : 0; }
};

TEST_F(ChaseCamera, ZeroTargetVectorLooksStraightDownFromAbove) {
    r->toTarget = {0, 0, 0};
    r->UpdateCamera();
    ExpectNear(Row(2), {0, -1, 0}, "forward");
    ExpectNear(Row(1), {0, 0, 1}, "up");
    ExpectNear(Row(0), {1, 0, 0}, "right");
    ExpectNear(CameraAt(), r->Position() + Vec3{0, 4 + 1.1f * kRadius, 1.3f * kRadius}, "position");
    // The view is the pose's inverse.
    const Vec3 seen = plat::math::TransformCoord(r->Position(), scene->camera.view);
    EXPECT_NEAR(seen.x, 0, 1e-3f);
    EXPECT_GT(seen.z, 0);
}

TEST_F(ChaseCamera, ChaseLooksAlongTheTargetLineTiltedDownMoreTheFartherItIs) {
    for (float distance : {10.0f, 40.0f}) {
        r->toTarget = {0, 0, distance};
        r->UpdateCamera();
        const Vec3 d = plat::math::Normalize(Vec3{0, -(0.25f * distance + 1), distance});
        ExpectNear(Row(2), d, "forward");
        const Vec3 up = Row(1);
        EXPECT_GT(up.y, 0);
        ExpectNear(CameraAt(), r->Position() - d * 4 + Vec3{0, 1.1f * kRadius, 0} + up * (1.3f * kRadius), "position");
    }
}

TEST_F(ChaseCamera, WithinTenDegreesOfVerticalTheCameraTakesZAsItsUp) {
    // A sideways target vector whose tilted line ends at d . (0, 1, 0) = -0.9848 + e: found by halving.
    auto dotFor = [](float x) {
        const Vec3 v{x, 0, 0};
        return plat::math::Normalize(Vec3{v.x, -(0.25f * x + 1), 0}).y;
    };
    auto xFor = [&](float dot) {
        float lo = 0.0f, hi = 1.0f;
        for (int i = 0; i < 60; ++i) {
            const float mid = (lo + hi) / 2;
            (dotFor(mid) < dot ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    };
    for (float e : {-0.0002f, 0.0002f}) {
        r->toTarget = {xFor(-0.9848f + e), 0, 0};
        r->UpdateCamera();
        // With up = (0, 1, 0) the right axis is level along -z; with (0, 0, 1) it lies in the x-y plane.
        const Vec3 right = Row(0);
        if (e < 0) {
            EXPECT_NEAR(right.z, 0, 1e-4f) << e;
        } else {
            EXPECT_NEAR(right.z, -1, 1e-4f) << e;
        }
    }
}

TEST_F(ChaseCamera, MotionCamEffectChoosesTheShot) {
    r->toTarget = {0, 0, 20};
    scene->frameCounter = 1080 + 270;
    r->channelState[0].camEffect = 0;
    r->UpdateCamera();
    const plat::math::Matrix chase = Pose();
    const Vec3 body = Body();
    const Vec3 right{1, 0, 0}, forward{0, 0, 1};
    struct Case {
        int32_t mode;
        uint8_t effect;
        const char* shot;
    };
    const Case cases[] = {{0, 0, "chase"}, {0, 4, "chase"}, {0, 9, "chase"}, {0, 1, "right"}, {0, 2, "left"},
                          {0, 3, "orbit"}, {2, 1, "orbit"}, {2, 2, "chase"}, {2, 3, "chase"}, {2, 0, "chase"}};
    for (const Case& c : cases) {
        scene->cameraMode = c.mode;
        r->channelState[0].camEffect = c.effect;
        r->UpdateCamera();
        const std::string what = std::to_string(c.mode) + " " + std::to_string(c.effect);
        const std::string shot = c.shot;
        if (shot == "chase") {
            for (int i = 0; i < 4; ++i)
                ExpectNear(plat::math::RowVec3(Pose(), i), plat::math::RowVec3(chase, i), what.c_str());
            continue;
        }
        // The three others look at the body.
        EXPECT_NEAR(plat::math::Dot(Row(2), plat::math::Normalize(body - CameraAt())), 1, 1e-4f) << what;
        if (shot == "right")
            ExpectNear(CameraAt(), body + right * 5 + forward * 3, what.c_str());
        if (shot == "left")
            ExpectNear(CameraAt(), body + forward * 3 - right * 5, what.c_str());
        if (shot == "orbit") {
            EXPECT_NEAR(plat::math::Length(CameraAt() - body), 7, 1e-3f) << what;
            EXPECT_NEAR(CameraAt().y - body.y, 7 * std::sin(plat::math::ToRadians(25)), 1e-3f) << what;
            // A quarter turn (270 frames) from the start: the camera sits off to the side, not behind.
            EXPECT_NEAR(std::abs(CameraAt().x - body.x), 7 * std::cos(plat::math::ToRadians(25)), 0.01f) << what;
        }
    }
}

TEST_F(ChaseCamera, OtherModesLeaveTheCameraWhereItIs) {
    scene->cameraMode = 1;
    scene->camera.world = plat::math::MatrixTranslation(3, 4, 5);
    testsupport::RandomDrawCounter draws;
    r->UpdateCamera();
    ExpectNear(CameraAt(), {3, 4, 5}, "kept");
    EXPECT_EQ(draws.Draws(), 0u);
}

TEST_F(ChaseCamera, ShakeFlipsEveryThirdFrameAndWaitsWhileThePauseLasts) {
    scene->cameraMode = 1; // the camera stays put: only the shake moves it
    struct Case {
        int32_t shake, phase, paused;
        float dy;
        int32_t phaseAfter, shakeAfter;
    };
    const Case cases[] = {
        {1, 0, 0, 0.005f, 0, 0}, {1, 1, 0, -0.005f, 1, 0}, {3, 0, 0, -0.015f, 1, 2},
        {4, 0, 0, 0.02f, 0, 3},  {3, 0, 1, 0, 0, 3},       {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        scene->camera.world = plat::math::MatrixTranslation(0, 10, 0);
        scene->cameraShake = c.shake;
        scene->shakePhase = c.phase;
        scene->paused = c.paused;
        r->UpdateCamera();
        EXPECT_NEAR(CameraAt().y - 10, c.dy, 1e-5f) << c.shake << " " << c.phase << " " << c.paused;
        EXPECT_EQ(scene->shakePhase, c.phaseAfter);
        EXPECT_EQ(scene->cameraShake, c.shakeAfter);
    }
}

TEST_F(ChaseCamera, FreeCameraCirclesTheBodyFromItsOffsetAndRResetsIt) {
    scene->freeCamera = 1;
    Key('R', true);
    r->UpdateCamera();
    Key('R', false);
    ExpectNear(CameraAt(), Body() + Vec3{0, 0, -5}, "reset");
    Key('D', true);
    r->UpdateCamera();
    ExpectNear(CameraAt(), Body() + Vec3{0.03f, 0, -5}, "right");
    Key(vk::kShift, true);
    r->UpdateCamera();
    ExpectNear(CameraAt(), Body() + Vec3{0.09f, 0, -5}, "shift doubles");
    Key('D', false);
    Key(vk::kLeft, true);
    r->UpdateCamera();
    // Yaw 2 about the vertical through the body.
    const Vec3 turned =
        plat::math::TransformCoord({0.09f, 0, -5}, plat::math::MatrixRotationY(plat::math::ToRadians(2)));
    ExpectNear(CameraAt(), Body() + turned, "yaw");
    Key(vk::kLeft, false);
    Key(vk::kShift, false);
    // The offset and angles outlive the pause: off and on again, the camera is where it was.
    scene->freeCamera = 0;
    r->UpdateCamera();
    scene->freeCamera = 1;
    r->UpdateCamera();
    ExpectNear(CameraAt(), Body() + turned, "kept");
    Key('R', true);
    r->UpdateCamera();
    Key('R', false);
    ExpectNear(CameraAt(), Body() + Vec3{0, 0, -5}, "reset again");
}

TEST_F(ChaseCamera, SpeedLinesWhileDashingTakeNoBattleDrawAndNoBattleSerial) {
    struct Case {
        BodyHandler state;
        int32_t paused, mode;
        int lines;
    };
    const Case cases[] = {
        {&Robot::StateStepDash, 0, 0, 5},   {&Robot::StateBoostDash, 0, 0, 5},    {&Robot::StateBoostDashLoop, 0, 0, 5},
        {&Robot::StateMeleeLunge, 0, 0, 5}, {&Robot::StateRecoveryMove, 0, 0, 5}, {&Robot::StateGuardRush, 0, 0, 5},
        {&Robot::StateWalk, 0, 0, 0},       {&Robot::StateMeleeSwing, 0, 0, 0},   {&Robot::StateBoostDash, 1, 0, 0},
    };
    for (const Case& c : cases) {
        r->bodyHandler = c.state;
        scene->paused = c.paused;
        scene->cameraMode = c.mode;
        const int before = SmokeLines();
        const uint32_t serial = scene->nextObjectId;
        testsupport::RandomDrawCounter draws;
        r->UpdateCamera();
        EXPECT_EQ(SmokeLines() - before, c.lines) << Robot::BodyStateIndex(c.state) << " paused " << c.paused;
        EXPECT_EQ(draws.Draws(), 0u);
        EXPECT_EQ(scene->nextObjectId, serial);
    }
    for (WorldObject* o = scene->effects.First(); !scene->effects.IsEnd(o); o = o->next) {
        const SmokeLine* line = dynamic_cast<SmokeLine*>(o);
        ASSERT_TRUE(line);
        EXPECT_NE(line->id & 0x80000000u, 0u);
        EXPECT_LE(plat::math::Length(line->Position() - Body()), std::sqrt(3.0f) * 5 + 1e-3f);
        EXPECT_EQ(line->quad.vertices[0].colour, 0xA8FFFFFFu);
        EXPECT_EQ(line->quad.texture, &scene->effectTextures[6]);
    }
}

// The first seed from 1 whose draws satisfy the test (the title demo's draws are the battle's own).
template <class Test> uint32_t SeedWhere(Test test) {
    for (uint32_t seed = 1; seed < 2000000; ++seed) {
        RandomSeed(seed);
        if (test())
            return seed;
    }
    return 0;
}

TEST_F(ChaseCamera, TitleDemoModesDrawTheBattlesNumbersToMoveOn) {
    Robot* other = Spawn(1510, 0, 1500);
    scene->units[1] = other;
    scene->units[2] = other;
    // Wide orbit: one draw, and one in 200 moves on to the low orbit.
    const uint32_t toLow = SeedWhere([] { return RandomNext() % 200 == 0; });
    const uint32_t stays = SeedWhere([] { return RandomNext() % 200 != 0; });
    ASSERT_NE(toLow, 0u);
    for (uint32_t seed : {toLow, stays}) {
        RandomSeed(seed);
        scene->cameraMode = 3;
        testsupport::RandomDrawCounter draws;
        r->UpdateCamera();
        EXPECT_EQ(scene->cameraMode, seed == toLow ? 4 : 3);
        EXPECT_EQ(draws.Draws(), 1u);
        EXPECT_NEAR(plat::math::Length(CameraAt() - r->Position()), 20, 1e-3f);
    }
    // Low orbit: back to the chase, with a candidate unit. After a first draw that is a multiple of 200 the
    // generator's low bits always give candidate 1.
    const uint32_t toChase = SeedWhere([] {
        const uint32_t a = RandomNext();
        const uint32_t b = RandomNext();
        return a % 200 == 0 && (b & 3) == 1;
    });
    ASSERT_NE(toChase, 0u);
    RandomSeed(toChase);
    scene->cameraMode = 4;
    scene->viewedUnit = 0;
    testsupport::RandomDrawCounter draws;
    r->UpdateCamera();
    EXPECT_EQ(scene->cameraMode, 2);
    EXPECT_EQ(scene->viewedUnit, 1);
    EXPECT_EQ(draws.Draws(), 2u);
    // The demo chase picks another unit one time in 800; an empty slot keeps the view, and so does a first draw
    // that is not a multiple of 800.
    scene->units[1] = nullptr;
    for (uint32_t pick : {2u, 3u, 4u}) {
        const uint32_t seed = SeedWhere([pick] {
            const uint32_t a = RandomNext();
            const uint32_t b = RandomNext();
            return pick == 4 ? a % 800 == 400 && (b % 400) / 100 == 2 : a % 800 == 0 && (b % 400) / 100 == pick;
        });
        ASSERT_NE(seed, 0u);
        RandomSeed(seed);
        scene->cameraMode = 2;
        scene->viewedUnit = 0;
        r->UpdateCamera();
        EXPECT_EQ(scene->cameraMode, 2);
        EXPECT_EQ(scene->viewedUnit, pick == 2 ? 2 : 0);
    }
}

class Spectator : public ChaseCamera {
protected:
    void SetUp() override {
        ChaseCamera::SetUp();
        static const uint8_t keys[kCombatantKeys] = {vk::kLeft, vk::kUp, vk::kRight, vk::kDown};
        std::memcpy(r->keyMap, keys, sizeof keys);
        r->lifeState = kLifeSpectator;
        scene->units[0] = nullptr;
        scene->units[5] = r;
        scene->ownUnit = 5;
        // Re-arm the two keys' repeat.
        r->Update();
    }
    Robot* AliveAt(int32_t slot) {
        Robot* u = Spawn(1520 + float(slot), 0, 1500, kControlNetwork, 1);
        scene->units[slot] = u;
        return u;
    }
    // One press of a key, seen by one update, then released and seen up again.
    void Tap(uint8_t code) {
        Key(code, true);
        r->Update();
        Key(code, false);
        r->Update();
    }
};

TEST_F(Spectator, CyclingWrapsFromSlotNineteenToZeroAndBack) {
    AliveAt(0);
    AliveAt(19);
    scene->viewedUnit = 19;
    Tap(vk::kRight);
    EXPECT_EQ(scene->viewedUnit, 0);
    Tap(vk::kLeft);
    EXPECT_EQ(scene->viewedUnit, 19);
    // Slots without a living unit are passed over.
    AliveAt(7);
    scene->units[7]->lifeState = kLifeWreck;
    AliveAt(9);
    Tap(vk::kLeft);
    EXPECT_EQ(scene->viewedUnit, 9);
    Tap(vk::kRight);
    EXPECT_EQ(scene->viewedUnit, 19);
}

TEST_F(Spectator, OneLivingUnitKeepsTheViewAndALostOneMovesToTheFirstLivingRobot) {
    AliveAt(4);
    scene->viewedUnit = 4;
    Tap(vk::kRight);
    EXPECT_EQ(scene->viewedUnit, 4);
    Tap(vk::kLeft);
    EXPECT_EQ(scene->viewedUnit, 4);
    AliveAt(11);
    scene->units[4]->lifeState = kLifeDying;
    r->Update();
    EXPECT_EQ(scene->viewedUnit, 11);
    // With the free camera on, the keys cycle only while Ctrl is held.
    AliveAt(2);
    scene->freeCamera = 1;
    Tap(vk::kLeft);
    EXPECT_EQ(scene->viewedUnit, 11);
    Key(vk::kControl, true);
    Tap(vk::kLeft);
    EXPECT_EQ(scene->viewedUnit, 2);
}

TEST_F(Spectator, OnlyTheOwnUnitLooksAround) {
    AliveAt(0);
    AliveAt(19);
    scene->viewedUnit = 19;
    scene->ownUnit = 6;
    Tap(vk::kRight);
    EXPECT_EQ(scene->viewedUnit, 19);
}

} // namespace
} // namespace actiontest
