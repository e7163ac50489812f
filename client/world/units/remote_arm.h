// The remote arm: a robot part that slides out of its socket, flies to the owner's target, circles it firing beam
// shots, then flies home and docks. The part is hidden on the robot while the arm is out and shown again when it
// docks or ends; it is reached through its robot (RobotPartLink), so a robot gone leaves the arm where it is.
#pragma once

#include "client/world/attack_object.h"
#include "client/world/robot_part_link.h"
#include "platform/math/types.h"

#include <cstdint>

class ModelNode;

enum RemoteArmState : int32_t {
    kArmLaunch = -1,
    kArmApproach = 0, // with a target; idle by the owner without one
    kArmHold = 1,
    kArmStepRight = 2,
    kArmStepUp = 3,
    kArmStepLeft = 4,
    kArmStepDown = 5,
    kArmFire = 10,
    kArmWait = 11,
    kArmReturn = 12,
    kArmDock = 13,
    kArmDocked = 14,
};
// The age at which the arm ends; the part shows again one frame later.
constexpr int32_t kArmEndAge = 1000;

// speed, turn rate and lifetime of the base are unused.
class RemoteArm : public AttackObject {
public:
    // Collide flags 10 (the map, and hittable), no damage, state -1, the launch offset 0.05.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float cruiseSpeed,
                float cruiseTurnRate, int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner,
                Combatant* target, int32_t team, int16_t hitPoints, Mesh* bodyMesh, uint8_t bodyRenderMode);
    // The part of the owner robot the arm is (hidden from now on), the shots after the first and the frames until
    // the first. A part that is not the owner's gives the arm no home: it then keeps its pose where it needs one.
    void Attach(ModelNode* part, int32_t shots, int32_t firstAttack);
    int32_t Update() override;
    uint64_t Digest(uint64_t h) const override;

    void OnHitRobot(const plat::math::Vec3&, TrailPoint*, Combatant*) override {}
    void OnBlocked(const plat::math::Vec3&, TrailPoint*, Combatant*, const plat::math::Matrix*) override {}
    // With a target: one unit back from the wall and a side-step.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnReflected(const plat::math::Vec3&, TrailPoint*, Combatant*) override {}
    void OnHitAttack(const plat::math::Vec3&) override {}
    // At 0 hit points or fewer: a blast flash and the arm ends.
    void OnShotDown(const plat::math::Vec3& point) override;

    float launchOffset = 0;
    plat::math::Vec3 anchor;
    float dockBlend = 0;
    plat::math::Matrix dockStart;
    int32_t state = kArmLaunch;
    int32_t age = 0;
    int32_t stateFrames = 0;
    int32_t attackTimer = 0;
    int32_t shotsLeft = 0;
    float cruiseSpeed = 0;
    float cruiseTurnRate = 0;
    RobotPartLink home;

private:
    // Returns false when the frame ends early (the target died).
    bool WithTarget();
    void WithoutTarget();
    void SlideOut();
    void Approach(const plat::math::Vec3& u, float d, const plat::math::Vec3& targetPoint);
    void Hold(const plat::math::Vec3& u, float d, const plat::math::Vec3& targetPoint);
    void SideStep(const plat::math::Vec3& targetPoint);
    void Fire(const plat::math::Vec3& u);
    void Idle();
    void ReturnHome();
    void Dock();
    void StartDock();
    int32_t AgeAndTrail();
    void Burners();
    // The home part's world matrix while its robot exists; null once it is gone.
    const plat::math::Matrix* HomeMatrix() const;
};
