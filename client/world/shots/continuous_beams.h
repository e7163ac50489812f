// Lasers that grow out of the gun: the head advances every frame and leaves a ribbon point behind, so the ribbon
// from the gun to the head is the beam, up to 200 points. The map and shields cut it back to the contact point,
// where it holds still for a while; a reflecting unit bends it toward its own target. ContinuousBeam2 first curls,
// then stretches its last segment with the head.
#pragma once

#include "client/world/attack_object.h"

// While the ribbon is shorter than this the head advances and points are added.
constexpr int32_t kBeamGrowPoints = 200;
// The curling beam's bend: the first points, each turned further about the own x axis.
constexpr int32_t kBeamBendPoints = 7;

class ContinuousBeam : public AttackObject {
public:
    // The launch (collide flags 7) and the beam's own values.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                int32_t segmentCount, int32_t team, int32_t lifetime, int32_t endWithOwnerHit);
    int32_t Update() override;
    int32_t HitByAttack(WorldObject* other) override {
        (void)other;
        return 0;
    }
    uint64_t Digest(uint64_t h) const override;

    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    // Cut back to the contact node, held there for the re-hit frames, curls off the shield.
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    // Cut back to the contact node and held there for the re-hit frames.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    // Bent at the reflection point toward the unit's target (or straight back); the team becomes the unit's.
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;

    int32_t pauseFrames = 0;
    float baseHalfWidth = 0;
    int32_t endWithOwnerHit = 0;

protected:
    // The owner's hit ends the beam (with endWithOwnerHit); owner and target are let go once they are not alive.
    void CheckOwner();
    bool Growing() const { return trail.count < kBeamGrowPoints && pauseFrames == 0; }
    // The cut at a map hit or block: the node and every newer point go, the head sits on the node and waits.
    void CutBackTo(TrailPoint* node);
};

class ContinuousBeam2 : public ContinuousBeam {
public:
    int32_t Update() override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override {
        (void)point;
        (void)node;
    }
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override {
        (void)point;
        (void)node;
        (void)unit;
    }
};
