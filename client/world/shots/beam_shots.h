// The straight energy bolts of guns, drones, the remote arm, the laser charge and the battleship: a short glowing
// ribbon that flies along its forward axis, may home, and ends in sparks on what it hits. BeamShot is the full
// member; the jitter shot's ribbon trembles, the curving shot turns ever more gently, the burst shot can be shot
// down and bursts into fire.
#pragma once

#include "client/world/attack_object.h"

// The beam shot's block and reflection, which the rocket shares: curls off the shield, the ribbon ended on it and
// the shot fading; or the shot re-teamed, re-owned and re-aimed at the reflector's target (else straight back).
void BlockBeamShot(AttackObject& shot, TrailPoint* node, const plat::math::Matrix* shield);
void ReflectBeamShot(AttackObject& shot, Combatant* unit);

class BeamShot : public AttackObject {
public:
    int32_t Update() override;
    // Beams pass through other shots.
    int32_t HitByAttack(WorldObject* other) override {
        (void)other;
        return 0;
    }

    // The shot flies on through a unit (the hit list keeps it from hitting twice).
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    // Curls fly off the shield, the ribbon ends on it and the shot fades.
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    // The shot now counts as the reflector's and flies at its target (or straight back).
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;

protected:
    // The point this frame adds to the ribbon.
    virtual plat::math::Vec3 RibbonPoint() { return trail.Position(); }
    // Lifetime, fade and the new ribbon point: the common end of the updates.
    int32_t AgeAndTrail();
};

// The ribbon trembles about a straight path (two draws a frame while it flies).
class JitterBeamShot : public BeamShot {
protected:
    plat::math::Vec3 RibbonPoint() override;
};

// Homes without ever letting go of its target; the turn rate eases by 5% a frame down to 0.2 degrees.
class CurvingBeamShot : public BeamShot {
public:
    int32_t Update() override;
};

// A shot that can be hit: anything that touches it, or that it touches, bursts it.
class BurstBeamShot : public BeamShot {
public:
    // Collide flags 15: it can be hit too.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                int32_t segmentCount, int32_t team, int32_t lifetime) {
        LaunchHittable(start, halfWidth, maxPoints, speed, turnRate, blend, ribbonTexture, colour, owner, target,
                       damage, downValue, knockBack, modeFlags, reHitFrames, segmentCount, team, lifetime);
    }
    int32_t HitByAttack(WorldObject* other) override { return AttackObject::HitByAttack(other); }

    // The burst: a fire ball, sparks, falling sparks, the bullet sound; the shot fades (42 draws).
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override { OnHitRobot(point, node, nullptr); }
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnHitAttack(const plat::math::Vec3& point) override { OnHitRobot(point, nullptr, nullptr); }
    void OnShotDown(const plat::math::Vec3& point) override { OnHitRobot(point, nullptr, nullptr); }
};
