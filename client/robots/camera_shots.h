// The camera shots robots and battleships share: the orbits round a centre, the title demo's change of the viewed
// unit, the shake and the pause menu's free camera with its offset and angles kept for the program's run.
#pragma once

#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class Camera;

// Camera modes of BattleScene::cameraMode.
constexpr int32_t kCameraPlay = 0;
constexpr int32_t kCameraDemoChase = 2;
constexpr int32_t kCameraDemoWide = 3;
constexpr int32_t kCameraDemoLow = 4;

constexpr float kOrbitStep = 0.3333f;
constexpr float kOrbitNear = 7.0f;
constexpr float kOrbitWide = 20.0f;
constexpr float kOrbitLow = 8.0f;
constexpr float kOrbitLowLift = 1.8f;
// Cosine of the chase direction's angle to the vertical beyond which the camera takes the z axis as its up.
constexpr float kNearVertical = 0.9848f;

// D units from the centre, 25 degrees above it, turned about it by the angle, looking at it.
void Orbit(Camera& camera, float distance, float degrees, const plat::math::Vec3& centre);
// The turning angle of an orbit at this frame: one turn in 1080 frames, at step degrees a frame.
float OrbitAngle(uint32_t frame, float step);
// The title demo shows the unit of that slot when there is one.
void DemoViewAnother(BattleScene& scene, uint32_t candidate);
// A shake of s frames moves the camera up and down, flipping every third frame, by 0.005 s falling to 0. With
// whilePaused false it waits while the world is paused.
void RunCameraShake(BattleScene& scene, bool whilePaused);
// The up axis of a chase along d: (0, 1, 0), or (0, 0, 1) when d lies within about 10 degrees of the vertical.
plat::math::Vec3 ChaseUp(const plat::math::Vec3& d);
// The chase direction along a vector to the target: tilted down more the farther the target is, normalised.
plat::math::Vec3 ChaseDirection(const plat::math::Vec3& toTarget);

// The free camera's state: one for the robots and one for the ships, each kept for the program's run.
struct FreeCamera {
    plat::math::Vec3 offset{0, 0, -5};
    float pitch = 0;
    float yaw = 0;
};
FreeCamera& RobotFreeCamera();
FreeCamera& ShipFreeCamera();
// Moves the free camera by the held keys (A/D, W/S, Z/X the offset, the arrows the angles, R back to the start),
// each step times w, and circles the centre at its offset.
void FreeCameraShot(BattleScene& scene, FreeCamera& free, float w, const plat::math::Vec3& centre);
