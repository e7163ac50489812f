// Drones: small remote units a robot releases. They hover by their owner, now and then join its fight against its
// lock target and attack on their own; they can be shot down but hit nothing themselves. BeamDrone fires beam
// shots, JitterBeamDrone trembling shots from above, MissileDrone a homing stream from afar, SupportDrone feeds
// its owner energy and boost, and CarrierDrone keeps releasing drones of every kind.
#pragma once

#include "client/world/attack_object.h"
#include "platform/math/types.h"

#include <cstdint>

class Mesh;

// The drone kinds in the order of the kind draw and of the carrier's tables.
enum DroneKind : int32_t {
    kDroneBeam = 0,
    kDroneJitter = 1,
    kDroneMissile = 2,
    kDroneSupport = 3,
    kDroneCarrier = 4,
};
constexpr int32_t kDroneKinds = 5;
constexpr int32_t kCarrierTableEntries = 20;
constexpr int32_t kDroneLifetime = 3000;
constexpr int32_t kCarrierLifetime = 4000;

enum DroneState : int32_t { kDroneHover = 0, kDroneApproach = 1, kDroneEngage = 2 };

// The kind a draw of RandomNext % 100 chooses (0-49, 50-84, 85-94, 95-97, 98-99) and its hit points.
DroneKind DroneKindOfRoll(uint32_t roll);
int16_t DroneHitPoints(DroneKind kind);

// AttackObject::lifetime is the drone's lifetime; speed and turn rate are unused.
class Drone : public AttackObject {
public:
    // Half-width 0.05, 3 trail points, no texture, collide flags 10 (the map, and hittable), no damage, state 0.
    void Launch(const plat::math::Matrix& start, int32_t blend, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t team, int16_t hitPoints, Mesh* bodyMesh, uint8_t bodyRenderMode, int32_t lifetime,
                int32_t engagement);
    int32_t Update() override;
    // Seen as a mesh only.
    int32_t Draw() override { return 0; }
    uint64_t Digest(uint64_t h) const override;

    void OnHitRobot(const plat::math::Vec3&, TrailPoint*, Combatant*) override {}
    void OnBlocked(const plat::math::Vec3&, TrailPoint*, Combatant*, const plat::math::Matrix*) override {}
    // With a target the drone stops at the wall and hovers again.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnReflected(const plat::math::Vec3&, TrailPoint*, Combatant*) override {}
    void OnHitAttack(const plat::math::Vec3&) override {}
    // Below 0 hit points it blows up and ends; otherwise a few sparks fall.
    void OnShotDown(const plat::math::Vec3& point) override;

    int32_t state = kDroneHover;
    int32_t engagement = 0;
    int32_t age = 0;
    int32_t stateFrames = 0;
    plat::math::Vec3 hoverOffset;
    plat::math::Vec3 velocity;

protected:
    // The hover's engagement roll (the beam drone's two rolls here).
    virtual void RollEngagement();
    // What the hover does besides moving (the support drone's supply).
    virtual void HoverExtra() {}
    // The engage state's single action on its first frame.
    virtual void EngageOnce();
    virtual void Fire();
    virtual plat::math::Vec3 ApproachGoal(const plat::math::Vec3& targetPoint) const { return targetPoint; }
    virtual float ApproachReach() const;
    // The removal code once the trail is gone: 1 at lifetime + 20 at the earliest; the kinds that hold lights
    // on themselves leave with 2 as soon as they can.
    virtual int32_t EndCode() const;

    // The owner may be joined: it is not a robot, or a robot standing or aiming, or a further draw of 10 is 0.
    bool OwnerJoinable();
    // The aimed start matrix of a shot at the target's point.
    plat::math::Matrix AimedStart() const;
    // The shot's hit flash and sound at the drone.
    void FireFlashAndSound();
    // A light that grows on the drone and fades.
    void LightUp(float growth);

private:
    void Hover();
    void Approach();
    void Engage();
    int32_t End();
    void ExhaustSpark();
};

class BeamDrone : public Drone {};

class JitterBeamDrone : public Drone {
protected:
    void RollEngagement() override;
    void Fire() override;
    plat::math::Vec3 ApproachGoal(const plat::math::Vec3& targetPoint) const override;
};

class MissileDrone : public Drone {
protected:
    void RollEngagement() override;
    void Fire() override;
    float ApproachReach() const override;
};

// Never engages: every 60 frames of hovering it gives a robot owner energy and boost.
class SupportDrone : public Drone {
protected:
    void RollEngagement() override {}
    void HoverExtra() override;
    int32_t EndCode() const override;
};

// Releases drones instead of firing; kindMeshes and kindRenderModes give each kind released its body.
class CarrierDrone : public Drone {
public:
    Mesh* kindMeshes[kCarrierTableEntries] = {};
    uint8_t kindRenderModes[kCarrierTableEntries] = {};

protected:
    void RollEngagement() override;
    void EngageOnce() override;
    int32_t EndCode() const override;
};

// Makes a drone of the kind in the battle's attack objects (key 1); null outside a battle.
Drone* CreateDrone(DroneKind kind);
