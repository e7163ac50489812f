// The base of everything a unit fires that can hurt (shots, beams, missiles, bombs, drones ...): who fired it and
// at whom, what a hit does, the targets hit recently, and the collision step that tests its trail against other
// attack objects, the units and the map and reports each outcome to one of six on-hit operations.
#pragma once

#include "client/world/hit_list.h"
#include "client/world/sprite_object.h"
#include "platform/math/types.h"

#include <cstdint>

class Combatant;
class Mesh;
class Texture;

// AttackObject::collideFlags
enum AttackCollide : int32_t {
    kCollideUnits = 1,
    kCollideMap = 2,
    kCollideAttacks = 4,
    kCollideHittable = 8,
};

// AttackObject::modeFlags
enum AttackMode : int32_t {
    kModeHitWithoutDamage = 1, // counts as a hit without damage; hit reaction 2
    kModeReflectable = 2,
    kModeHitsOwner = 4,
    kModeHeavyReaction = 8, // hit reaction 3
};

// TrailPoint::cutMark, acted on by the collision step.
enum TrailCut : uint8_t {
    kCutNone = 0,
    kCutNode = 1,         // this point goes
    kCutNewerAndStop = 2, // this point and every newer one go; the walk ends
    kCutNewerAndGoOn = 3, // this point and every newer one go; the walk goes on from the new first point
};

// How far short of a surface an impact is placed, on the side the object came from.
constexpr float kImpactStandOff = 0.1f;

class AttackObject : public SpriteObject {
public:
    AttackObject() { hits.Reset(); }
    ~AttackObject() override { hits.Clear(); }

    int32_t Update() override { return 0; }
    void Collide() override;
    // Being hit by another attack object's trail (a no-op unless collide flag 8 is set).
    int32_t HitByAttack(WorldObject* other) override;
    int32_t Kind() override { return kKindAttack; }
    // The deciding state: pose, speed, lifetime, hit points, owner and target, team and the trail's extent.
    uint64_t Digest(uint64_t h) const override;

    // The on-hit operations. unit is the robot or battleship hit (null where a class forwards without one);
    // node is the trail point whose segment hit (null where none).
    virtual void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit);
    virtual void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                           const plat::math::Matrix* shield);
    virtual void OnHitMap(const plat::math::Vec3& point, TrailPoint* node);
    virtual void OnReflected(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit);
    // This object's trail hit another attack object.
    virtual void OnHitAttack(const plat::math::Vec3& point);
    // Another attack object's trail hit this one.
    virtual void OnShotDown(const plat::math::Vec3& point);

    // The launch: collide flags 7 (units, map, other attack objects).
    void Launch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                int32_t segmentCount, int32_t team, int32_t lifetime);
    // The same with collide flags 15: it can be hit too.
    void LaunchHittable(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed,
                        float turnRate, int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner,
                        Combatant* target, int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags,
                        int32_t reHitFrames, int32_t segmentCount, int32_t team, int32_t lifetime);
    // The hittable launch with hit points and a mesh body; the render mode stays plain without shaders.
    void LaunchMesh(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                    int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                    int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                    int32_t segmentCount, int32_t team, int32_t lifetime, int16_t hitPoints, Mesh* bodyMesh,
                    uint8_t bodyRenderMode);

    void AddHit(const WorldObject* object, int32_t frames) { ::AddHit(hits, object, frames); }
    int32_t HasHit(const WorldObject* object) const { return ::HasHit(hits, object); }
    int32_t RemoveHit(const WorldObject* object) { return ::RemoveHit(hits, object); }
    void AgeHits() { ::AgeHits(hits); }

    // The shared impact burst at the point: a hit flash, 40 sparks and 20 falling sparks (300 draws), and the
    // hit sound when the point is within 100 units of the camera.
    void Explode(const plat::math::Vec3& point);

    Combatant* target = nullptr;
    Combatant* owner = nullptr;
    HitList hits;
    int32_t collideFlags = 0;
    int32_t damage = 0;
    float knockBack = 0;
    int32_t downValue = 0;
    int32_t reHitFrames = 0;
    int32_t modeFlags = 0;
    int32_t team = 0;
    int32_t segmentCount = 0;
    int16_t hitPoints = 0;
    float speed = 0;
    float turnRate = 0;
    int32_t lifetime = 0;

protected:
    // The per-frame rule steps the classes' updates are built from, in this order.
    // Owner and target are let go once they are no longer alive (or removed).
    void DropDeadLinks();
    // A step of speed along the own forward axis.
    void MoveForward();
    // Turns toward the target by at most the turn rate; with dropBehind a target left behind is let go.
    void HomeOnTarget(bool dropBehind);
    // Tells the target of this object when it is the nearest one homing on it.
    void ReportThreat();
    // Counts the lifetime down; true when the end of life runs (it was 1 or less).
    bool LifetimeOver();
    // The fading end: no collisions, the ribbon narrows by 0.01 a frame; 1 once it is narrower than that.
    int32_t FadeOut();
    // The shrinking end: stopped, no collisions, the oldest point goes each frame; true once no point is left.
    bool ShrinkTrail();
    // The newest trail point at the own position.
    void AddTrailPoint() { trail.AddPoint(trail.Position()); }
    // The mesh and glow passes of this frame (objects with a mesh).
    void QueueMesh();

private:
    void SetLaunch(const plat::math::Matrix& start, float halfWidth, int32_t maxPoints, float speed, float turnRate,
                   int32_t blend, Texture* ribbonTexture, uint32_t colour, Combatant* owner, Combatant* target,
                   int32_t damage, int32_t downValue, float knockBack, int32_t modeFlags, int32_t reHitFrames,
                   int32_t segmentCount, int32_t team, int32_t lifetime, int32_t flags);
    void CollideAttacks();
    void CollideUnits();
    void CollideMap();
    void CutTrail();
    // The other object's segment from P to the older Q hits this object's body: t along the segment.
    bool SegmentHitsBody(const plat::math::Vec3& q, const plat::math::Vec3& u, float length,
                         const plat::math::Vec3& midpoint, const plat::math::Matrix& inverse, float* t) const;
    // While this object tests itself against the other attack objects: a sphere about the points of the
    // segments it tests, so that objects out of reach of every segment are passed at once. Dropped after any hit
    // (a call-back may change the trail); it only ever spares tests that would have failed.
    void BoundTestedSegments();
    bool OutOfReach(const plat::math::Vec3& centre, float reach) const;

    enum PassBound : uint8_t { kBoundNone = 0, kBoundReady = 1, kBoundPending = 2 };
    plat::math::Vec3 passBoundCentre;
    float passBoundRadius = 0;
    uint8_t passBound = kBoundNone;
};
