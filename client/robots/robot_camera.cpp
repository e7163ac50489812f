// The chase camera of the viewed robot (behind it in play, side and orbit shots when a motion asks for them, the
// pause menu's free camera, the title demo's cameras, speed lines and the shake) and the spectator view of a local
// unit out of lives. Nothing here decides the battle: the speed lines draw from the second generator and take no
// battle serial; only the title demo, which never runs online, draws from the battle's.
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/input/key_repeat.h"
#include "client/robots/camera_shots.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_puffs.h"
#include "platform/math/vector.h"
#include "platform/window/key_map.h"

#include <algorithm>

using plat::math::Vec3;
namespace vk = plat::window::vk;

namespace {

// Negative because it multiplies the view direction: the camera starts 4 units behind the robot.
constexpr float kChaseBack = -4.0f;
// This share and the next multiply bodyRadius, so a larger robot gets a higher camera.
constexpr float kLiftShare = 1.1f;
constexpr float kRaiseShare = 1.3f;
constexpr float kSideOut = 5.0f;
constexpr float kSideAhead = 3.0f;
constexpr int kSpeedLines = 5;
constexpr float kSpeedLineSpread = 10.0f;
constexpr float kSpeedLineWidth = 0.01f;
constexpr float kSpeedLineLength = 4.0f;
constexpr int32_t kSpeedLineTexture = 6; // "smokeline.png"
constexpr uint32_t kSpeedLineColour = 0xA8FFFFFFu;
constexpr uint32_t kSpectatorRepeatMs = 1000;
// Positions in keyMap, not key codes: the code to test is keyMap[kKeyLeft].
constexpr int kKeyLeft = 0;
constexpr int kKeyRight = 2;

bool KeyDown(const uint8_t* keys, uint8_t code) {
    return (keys[code] & 0x80) != 0;
}

// Handlers that get speed lines in ChaseShot; a new dash-like state has to be added here to show
// them.
bool IsDashing(BodyHandler h) {
    return h == &Robot::StateStepDash || h == &Robot::StateBoostDash || h == &Robot::StateBoostDashLoop ||
           h == &Robot::StateMeleeLunge || h == &Robot::StateRecoveryMove || h == &Robot::StateGuardRush;
}

// An empty slot counts as not alive. The index is not checked, so callers must keep it within the
// slots.
bool AliveAt(const BattleScene& scene, int32_t i) {
    return scene.units[i] && scene.units[i]->lifeState == kLifeAlive;
}

// The next index from `from`, stepping by `step` (+1 or -1) round the slots, whose unit is alive; `from` when
// none is.
int32_t NextAlive(const BattleScene& scene, int32_t from, int32_t step) {
    // Starts at 1 and stops short of a full round, so `from` itself is never tested and may come
    // back dead.
    for (int32_t n = 1; n < kBattleUnits; ++n) {
        // The remainder of a negative number is negative in C++, so the slot count is added before
        // the second remainder: from 0 with step -1, the first index tried is the last slot.
        const int32_t i = ((from + step * n) % kBattleUnits + kBattleUnits) % kBattleUnits;
        if (AliveAt(scene, i))
            return i;
    }
    return from;
}

} // namespace

// Row 3 of the node's world matrix is its translation; without a lower-body node the robot's own
// position stands in.
Vec3 Robot::CameraBodyPosition() const {
    return lowerBodyNode ? plat::math::RowVec3(lowerBodyNode->world, 3) : Position();
}

void Robot::ChaseShot(BattleScene& scene) {
    Camera& camera = scene.camera;
    const Vec3 d = ChaseDirection(toTarget);
    // The camera is rebuilt from identity on each call, so nothing of the last frame's shot
    // carries over.
    camera.SetIdentity();
    const Vec3 at = Position() + d * kChaseBack;
    camera.SetTranslation(at.x, at.y, at.z);
    camera.SetAxes(d, ChaseUp(d));
    // This lift is along the world's vertical, while the MoveLocal after it works in the axes just
    // set, so SetAxes has to come first.
    camera.world.m[3][1] += kLiftShare * bodyRadius;
    camera.MoveLocal(0, kRaiseShare * bodyRadius, 0);
    // A paused scene still gets its camera placed, but no new speed lines pile up while it stands
    // still.
    if (scene.paused != 0 || !IsDashing(bodyHandler))
        return;
    const Vec3 body = CameraBodyPosition();
    // Each call during a dash launches five lines in a cube of edge 10 centred on the body: a
    // fraction of 0 gives -5 on its axis, 0.5 gives 0. They run along dashDirection, not along the
    // view.
    for (int i = 0; i < kSpeedLines; ++i) {
        const float z = RandomFraction(RandomNextAux());
        const float y = RandomFraction(RandomNextAux());
        const float x = RandomFraction(RandomNextAux());
        const Vec3 p =
            body + Vec3{x * kSpeedLineSpread - kSpeedLineSpread / 2, y * kSpeedLineSpread - kSpeedLineSpread / 2,
                        z * kSpeedLineSpread - kSpeedLineSpread / 2};
        scene.effects.CreateLook<SmokeLine>(1)->Launch(p, kSpeedLineWidth, kSpeedLineLength, dashDirection, 1,
                                                       &scene.effectTextures[kSpeedLineTexture], kSpeedLineColour);
    }
}

void Robot::SideShot(BattleScene& scene, int32_t side) {
    Camera& camera = scene.camera;
    const plat::math::Matrix& world = lowerModel.world;
    // Rows 0 and 2 of the world matrix are the robot's right and forward axes, so the shot turns
    // with the robot and not with its target.
    const Vec3 r = plat::math::RowVec3(world, 0);
    const Vec3 f = plat::math::RowVec3(world, 2);
    const Vec3 body = CameraBodyPosition();
    // Side 1 stands 5 units to the right, any other value 5 to the left; both are 3 units ahead,
    // looking back at the body.
    const Vec3 at = side == 1 ? body + r * kSideOut + f * kSideAhead : body + f * kSideAhead - r * kSideOut;
    camera.SetIdentity();
    camera.SetTranslation(at.x, at.y, at.z);
    camera.LookAt(body, {0, 1, 0});
}

void Robot::FreeCameraShot(BattleScene& scene) {
    // Shift doubles the factor handed on. The call needs its leading :: because inside this method
    // the plain name would find the member, not the free function.
    const float w = KeyDown(scene.keys, vk::kShift) ? 2.0f : 1.0f;
    ::FreeCameraShot(scene, RobotFreeCamera(), w, CameraBodyPosition());
}

int32_t Robot::UpdateCamera() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return 0;
    Camera& camera = scene->camera;
    // Only the lower channel's record chooses the shot; an effect in force on the upper channel
    // has no influence here.
    const uint8_t effect = channelState[0].camEffect;
    switch (scene->cameraMode) {
    case kCameraPlay:
        // The free camera takes precedence over whatever shot the motion asks for.
        if (scene->freeCamera)
            FreeCameraShot(*scene);
        else if (effect == 1 || effect == 2)
            SideShot(*scene, effect);
        else if (effect == 3)
            Orbit(camera, kOrbitNear, OrbitAngle(scene->frameCounter, kOrbitStep), CameraBodyPosition());
        else
            ChaseShot(*scene);
        break;
    case kCameraDemoChase:
        if (effect == 1)
            Orbit(camera, kOrbitNear, OrbitAngle(scene->frameCounter, kOrbitStep), CameraBodyPosition());
        else
            ChaseShot(*scene);
        // One draw in about 800 changes the view; the second draw is cut to 0-3, as 250 gives 250
        // / 100 = 2.
        if (RandomNext() % 800 == 0)
            DemoViewAnother(*scene, (RandomNext() % 400) / 100);
        break;
    case kCameraDemoWide:
        Orbit(camera, kOrbitWide, OrbitAngle(scene->frameCounter, kOrbitStep), Position());
        if (RandomNext() % 200 == 0)
            scene->cameraMode = kCameraDemoLow;
        break;
    case kCameraDemoLow:
        // The negative step turns this orbit the opposite way to the wide one, round a point
        // lifted above the robot.
        Orbit(camera, kOrbitLow, OrbitAngle(scene->frameCounter, -kOrbitStep), Position() + Vec3{0, kOrbitLowLift, 0});
        if (RandomNext() % 200 == 0) {
            scene->cameraMode = kCameraDemoChase;
            DemoViewAnother(*scene, RandomNext() & 3);
        }
        break;
    default:
        break;
    }
    // The shake follows the placing, which would otherwise overwrite it, and SetView comes last so
    // that the view includes both.
    RunCameraShake(*scene, false);
    camera.SetView();
    return 0;
}

int32_t Robot::UpdateSpectator() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return 0;
    const uint8_t* keys = scene->keys;
    ClearControls();
    ReadControls(keys);
    // A reference, so each assignment below changes the scene's viewed unit directly.
    int32_t& viewed = scene->viewedUnit;
    if (viewed < 0 || viewed >= kBattleUnits || !AliveAt(*scene, viewed)) {
        // When the viewed unit is gone, the lowest slot holding a living robot takes over; if
        // there is none, the index stays as it was.
        for (int32_t i = 0; i < kBattleUnits; ++i) {
            if (AliveAt(*scene, i) && scene->units[i]->Kind() == kKindRobot) {
                viewed = i;
                break;
            }
        }
    }
    // Still out of range means no robot was found, and there is no valid slot to step from.
    if (viewed < 0 || viewed >= kBattleUnits)
        return 0;
    // With the free camera on, the left and right keys change the unit only while Ctrl is held.
    if (scene->freeCamera && !KeyDown(keys, vk::kControl))
        return 0;
    // The two keys are handled in turn: if both register with all units alive, the steps cancel
    // out, as 3 to 2 and back to 3.
    if (KeyPressed(keys, keyMap[kKeyLeft], kSpectatorRepeatMs))
        viewed = NextAlive(*scene, viewed, -1);
    if (KeyPressed(keys, keyMap[kKeyRight], kSpectatorRepeatMs))
        viewed = NextAlive(*scene, viewed, 1);
    return 0;
}
