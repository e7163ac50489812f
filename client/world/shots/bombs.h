// The explosive shells: the shock bomb wrapped in wind rings, its small variant that bursts at every contact and
// flies on, the flame shot that leaves a flame trail, and the falling bomb pulled down by gravity that ends in a
// damaging blast.
#pragma once

#include "client/world/attack_object.h"

class ShockBomb : public AttackObject {
public:
    int32_t Update() override;
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override;
    void OnShotDown(const plat::math::Vec3& point) override { OnHitAttack(point); }
};

class SmallShockBomb : public ShockBomb {
public:
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override;
};

class FlameShot : public AttackObject {
public:
    int32_t Update() override;
    // It cannot be shot at.
    int32_t HitByAttack(WorldObject* other) override { return WorldObject::HitByAttack(other); }
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
};

class FallingBomb : public AttackObject {
public:
    // The start pose and first trail point; combatants and the map only, until its 11th update.
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, int32_t blend,
                Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target, int32_t damage,
                int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames, int32_t segmentCount,
                int32_t team, int16_t hitPoints, Mesh* bodyMesh, uint8_t bodyRenderMode,
                const plat::math::Vec3& velocity);
    int32_t Update() override;
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant*) override { OnHitMap(point, node); }
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant*,
                   const plat::math::Matrix*) override {
        OnHitMap(shieldPosition, node);
    }
    // The blast; the bomb falls on and can blast again.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }
    void OnShotDown(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }
    uint64_t Digest(uint64_t h) const override;

    int32_t frames = 0;
    // Its own velocity: the base's speed, turn rate and lifetime are left unused.
    plat::math::Vec3 velocity;
};
