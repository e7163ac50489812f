// The camera on a viewed battleship: far behind and above it in play, the side and orbit shots its motions ask
// for, its own free camera while the game is paused, the title demo's close chase and orbits, and the shake in
// every mode.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/random.h"
#include "client/robots/camera_shots.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

namespace {

constexpr float kChaseBack = -30.0f;
constexpr float kChaseLift = 5.8f;
constexpr float kCloseBack = -5.0f;
constexpr float kCloseLift = 1.8f;
constexpr float kSideOut = 5.0f;
constexpr float kSideAhead = 3.0f;

} // namespace

// A negative back puts the camera behind the ship. The lift is added to world height after the
// axes are set, so it does not tilt with the view: from (0, 50, 0), looking along +Z with back -30
// and lift 5.8, the camera stands at (0, 55.8, -30).
void Battleship::ChaseShot(BattleScene& scene, float back, float lift, const Vec3& from) {
    Camera& camera = scene.camera;
    const Vec3 d = ChaseDirection(targetVector);
    camera.SetIdentity();
    const Vec3 at = from + d * back;
    camera.SetTranslation(at.x, at.y, at.z);
    camera.SetAxes(d, ChaseUp(d));
    camera.world.m[3][1] += lift;
}

// Side 1 is the ship's right and any other value its left; both stand 3 ahead of the body and look
// back at it.
void Battleship::SideShot(BattleScene& scene, int32_t side) {
    Camera& camera = scene.camera;
    const Vec3 r = plat::math::RowVec3(model.world, 0);
    const Vec3 f = plat::math::RowVec3(model.world, 2);
    const Vec3 body = BodyPosition();
    const Vec3 at = side == 1 ? body + r * kSideOut + f * kSideAhead : body + f * kSideAhead - r * kSideOut;
    camera.SetIdentity();
    camera.SetTranslation(at.x, at.y, at.z);
    camera.LookAt(body, {0, 1, 0});
}

int32_t Battleship::UpdateCamera() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return 0;
    Camera& camera = scene->camera;
    const uint8_t effect = channelState[0].camEffect;
    switch (scene->cameraMode) {
    case kCameraPlay:
        // Pause comes before the motion's effect, so the free camera works even during a side or
        // orbit shot.
        if (scene->paused != 0)
            FreeCameraShot(*scene, ShipFreeCamera(), 1.0f, BodyPosition());
        else if (effect == 1 || effect == 2)
            SideShot(*scene, effect);
        else if (effect == 3)
            Orbit(camera, kOrbitNear, OrbitAngle(scene->frameCounter, kOrbitStep), BodyPosition());
        else
            ChaseShot(*scene, kChaseBack, kChaseLift, BodyPosition());
        break;
    case kCameraDemoChase:
        if (effect == 1)
            Orbit(camera, kOrbitNear, OrbitAngle(scene->frameCounter, kOrbitStep), BodyPosition());
        else
            ChaseShot(*scene, kCloseBack, kCloseLift, Position());
        // The draw follows the shot, so a new mode first shows on the next call, after 800 calls
        // on average.
        if (RandomNext() % 800 == 0)
            scene->cameraMode = kCameraDemoWide;
        break;
    case kCameraDemoWide:
        Orbit(camera, kOrbitWide, OrbitAngle(scene->frameCounter, kOrbitStep), Position());
        if (RandomNext() % 200 == 0)
            scene->cameraMode = kCameraDemoLow;
        break;
    case kCameraDemoLow:
        // The negative step runs this orbit the opposite way to the wide one.
        Orbit(camera, kOrbitLow, OrbitAngle(scene->frameCounter, -kOrbitStep), Position() + Vec3{0, kOrbitLowLift, 0});
        if (RandomNext() % 200 == 0) {
            scene->cameraMode = kCameraDemoChase;
            DemoViewAnother(*scene, RandomNext() & 3);
        }
        break;
    default:
        break;
    }
    // The shake comes after the switch so that it moves whichever pose was chosen, and SetView
    // comes last, once the pose is final.
    RunCameraShake(*scene, true);
    camera.SetView();
    return 0;
}
