// The camera shots robots and battleships share.
#include "client/robots/camera_shots.h"

#include "client/engine/render/camera.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"
#include "platform/window/key_map.h"

#include <algorithm>

using plat::math::Vec3;
namespace vk = plat::window::vk;

namespace {

// Places the battle camera for shots that units share. Orbit and FreeCameraShot rebuild the camera
// from identity, while ChaseDirection and ChaseUp only compute the vectors for a chase view.
// RunCameraShake instead adds to the matrix already in the scene's camera, so it has to run after
// the frame's shot has been placed.
constexpr float kOrbitTilt = 25.0f;
constexpr uint32_t kOrbitFrames = 1080;
constexpr float kShakeStep = 0.005f;
constexpr float kFreeStep = 0.03f;
constexpr float kChaseTiltPerUnit = 0.25f;
constexpr float kChaseTilt = 1.0f;

bool KeyDown(const uint8_t* keys, uint8_t code) {
    return (keys[code] & 0x80) != 0;
}

} // namespace

void Orbit(Camera& camera, float distance, float degrees, const Vec3& centre) {
    camera.SetIdentity();
    camera.SetTranslation(0, 0, -distance);
    camera.RotateX(kOrbitTilt);
    camera.RotateY(degrees);
    camera.Translate(centre);
}

float OrbitAngle(uint32_t frame, float step) {
    // The remainder is taken before the conversion to float, so the angle stays exact however long
    // the scene runs. At step 0.3333, frame 1079 gives about 359.63 degrees and frame 1080 gives
    // 0.
    return float(frame % kOrbitFrames) * step;
}

void DemoViewAnother(BattleScene& scene, uint32_t candidate) {
    // A negative slot converted to unsigned becomes huge and fails the range test. An empty slot
    // leaves the viewed unit as it was.
    if (candidate < uint32_t(kBattleUnits) && scene.units[candidate])
        scene.viewedUnit = int32_t(candidate);
}

void RunCameraShake(BattleScene& scene, bool whilePaused) {
    if (scene.paused != 0 && !whilePaused)
        return;
    const int32_t s = scene.cameraShake;
    if (s >= 1) {
        // A shake of 6 flips at 6 and at 3: offsets of 0.03, 0.025 and 0.02 go one way, then
        // 0.015, 0.01 and 0.005 the other.
        if (s % 3 == 0)
            scene.shakePhase = 1 - scene.shakePhase;
        scene.camera.world.m[3][1] += scene.shakePhase == 0 ? float(s) * kShakeStep : -float(s) * kShakeStep;
        --scene.cameraShake;
    }
}

Vec3 ChaseUp(const Vec3& d) {
    // The dot product is the cosine only when d has unit length. An up axis nearly parallel to the
    // view direction would leave the sideways axis undefined, hence the switch to z.
    const float c = std::clamp(plat::math::Dot(d, Vec3{0, 1, 0}), -1.0f, 1.0f);
    return c > kNearVertical || c < -kNearVertical ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
}

Vec3 ChaseDirection(const Vec3& v) {
    // A target at (0, 0, 20) loses 0.25 x 20 + 1 = 6 in y, giving (0, -6, 20) before normalising.
    // The constant part also gives a zero vector a direction, straight down.
    return plat::math::Normalize(Vec3{v.x, v.y - (kChaseTiltPerUnit * plat::math::Length(v) + kChaseTilt), v.z});
}

FreeCamera& RobotFreeCamera() {
    static FreeCamera camera;
    return camera;
}

FreeCamera& ShipFreeCamera() {
    static FreeCamera camera;
    return camera;
}

void FreeCameraShot(BattleScene& scene, FreeCamera& fc, float w, const Vec3& centre) {
    const uint8_t* keys = scene.keys;
    const float step = kFreeStep * w;
    if (KeyDown(keys, 'A'))
        fc.offset.x -= step;
    if (KeyDown(keys, 'D'))
        fc.offset.x += step;
    if (KeyDown(keys, 'W'))
        fc.offset.y += step;
    if (KeyDown(keys, 'S'))
        fc.offset.y -= step;
    if (KeyDown(keys, 'Z'))
        fc.offset.z += step;
    if (KeyDown(keys, 'X'))
        fc.offset.z -= step;
    if (KeyDown(keys, vk::kLeft))
        fc.yaw += w;
    if (KeyDown(keys, vk::kRight))
        fc.yaw -= w;
    if (KeyDown(keys, vk::kUp))
        fc.pitch += w;
    if (KeyDown(keys, vk::kDown))
        fc.pitch -= w;
    // Tested after the movement keys, so R wins over any of them held in the same frame.
    if (KeyDown(keys, 'R'))
        fc = FreeCamera{};
    Camera& camera = scene.camera;
    camera.SetIdentity();
    // The offset goes in before the rotations, as in Orbit, so the angles turn about the centre.
    // The starting offset of -5 in z matches an orbit at distance 5.
    camera.SetTranslation(fc.offset.x, fc.offset.y, fc.offset.z);
    camera.RotateX(fc.pitch);
    camera.RotateY(fc.yaw);
    camera.Translate(centre);
}
