// The missile pod's stream of light and the rocket that serves it. The stream pours out of a weapon point: every
// frame a new point leaves the emitter and every point flies on by itself along its own direction, so the
// ribbon, whose first point is the head (the oldest), is the whole stream. With homing the head steers and the
// rest follows its path. It is cut back where it meets the map or a shield, sheds drifting sparkles, and a
// reflecting unit sends a stream of its own back. The rocket is an invisible probe shot down from the emitter
// that raises smoke where it meets the ground.
#pragma once

#include "client/world/attack_object.h"

class MissilePod : public AttackObject {
public:
    // The launch (collide flags 7), then the stream's own values; the first point flies along the start matrix's
    // forward axis. follow: the matrix the emitter copies every frame while the owner lives (null: it stays).
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                int32_t segmentCount, int32_t team, int32_t lifetime, int32_t endWithOwnerHit,
                const plat::math::Matrix* follow, uint8_t smokeProbe);
    int32_t Update() override;
    int32_t HitByAttack(WorldObject* other) override {
        (void)other;
        return 0;
    }
    uint64_t Digest(uint64_t h) const override;

    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    // Cut back at the contact; sparks and sound at most every 3 frames.
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    // Cut back at the contact; a unit that starts reflecting sends its own stream back, which lives while the
    // reflecting goes on.
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;

    // Lifetime 0 for the stream the last reflection started, when it still exists; the link is let go.
    void EndReflection();
    // The stream the last reflection started, or null when there is none or it has ended.
    MissilePod* Reflection() const;

    float baseHalfWidth = 0;
    int32_t endWithOwnerHit = 0;
    const plat::math::Matrix* follow = nullptr;
    // The reflection stream and the unit that started it, by serial: the stream may be gone by the time the link
    // is used, and the unit is only compared.
    uint32_t reflection = 0;
    uint32_t reflector = 0;
    int32_t reflectHold = 0;
    int32_t burstCooldown = 0;
    int32_t shakeFrames = 0;
    uint8_t smokeProbe = 0;

private:
    void CheckOwner();
    void ReportStreamThreat();
    int32_t FadeStream();
    void MovePoints();
    void SteerHead(TrailPoint* head);
    void EmitPoint();
    void ShakeCamera();
    // back: the way out when the unit has neither a target nor a body matrix.
    void StartReflection(const plat::math::Vec3& point, const plat::math::Vec3& back, Combatant* unit);
};

class Rocket : public AttackObject {
public:
    // The whole launch: an undrawn probe that tests the map only, for 3 frames.
    void Launch(const plat::math::Matrix& start, const plat::math::Vec3& velocity);
    int32_t Update() override;
    int32_t HitByAttack(WorldObject* other) override {
        (void)other;
        return 0;
    }
    uint64_t Digest(uint64_t h) const override;

    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    // Smoke where it meets the ground (five draws); the rocket goes.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;

    plat::math::Vec3 velocity;
};
