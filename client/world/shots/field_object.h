// Field objects: world objects that touch. Drawn like effects through their quad, they live in the battle's
// field-object list and, in the collision pass, touch every unit (which answers in its own HitByAttack) and, when
// asked, push themselves out of the map and damage the buildings they hit.
#pragma once

#include "client/world/effects/effect.h"
#include "client/world/hit_list.h"
#include "platform/math/types.h"

#include <cstdint>

class Combatant;

// FieldObject::collideFlags
enum FieldCollide : int32_t {
    kFieldTouchUnits = 1,
    kFieldHitMap = 2, // pushed out of the map, damaging the buildings it touches
    kFieldCollideAll = kFieldTouchUnits | kFieldHitMap,
};

// FieldObject::modeBits: what a raised shield does not stop.
constexpr int32_t kFieldIgnoresShield = 0x10;
constexpr int32_t kFieldRehitFrames = 10;
// Blend mode, as for effects.
constexpr int32_t kFieldBlendAlpha = kEffectAlpha;

class FieldObject : public Effect {
public:
    FieldObject() { hitList.Reset(); }
    ~FieldObject() override { hitList.Clear(); }

    // Ages the hit list, touches the units (flag 1) and pushes out of the map (flag 2).
    void Collide() override;
    uint64_t Digest(uint64_t h) const override;

    // A unit touched the object at the point (robot: the unit, when there is one).
    virtual void OnTouch(const plat::math::Vec3& point, Combatant* robot);
    // The map or a shield pushed the object by the vector (0; nothing reads the result).
    virtual int32_t Bounce(const plat::math::Vec3& push);

    void AddHit(const WorldObject* object, int32_t frames) { ::AddHit(hitList, object, frames); }
    int32_t HasHit(const WorldObject* object) const { return ::HasHit(hitList, object); }
    void AgeHits() { ::AgeHits(hitList); }

    float radius = 0;
    int32_t collideFlags = 0;
    HitList hitList;
    int32_t damage = 0;
    float force = 0;
    int32_t downValue = 0;
    int32_t rehitFrames = 0;
    int32_t modeBits = 0;
    int32_t team = 0;
    Combatant* owner = nullptr;
    int32_t count = 0;
    plat::math::Vec3 velocity;

protected:
    // The launch values every class shares; collide flags 3, re-hit frames 10, count 0.
    void SetTouch(Combatant* firer, float reach, int32_t hurt, int32_t down, float push, int32_t mode, int32_t side);
    // The owner is let go once it is no longer alive.
    void DropDeadOwner();
    void TouchUnits();
    void HitMap();
    // The velocity mirrored off the surface the push came from, then slowed; a crawl stops.
    void ReflectVelocity(const plat::math::Vec3& push);
};
