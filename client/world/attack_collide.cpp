// The collision step of attack objects (other attack objects, units, the map by segment, trail cuts) and the
// test by which an attack object is hit by another one's trail.
#include "client/world/attack_object.h"

#include "client/engine/assets/mesh.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/map_cell.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr float kBoxMargin = 0.2f;
constexpr float kCoarseMargin = 1.0f;
constexpr float kSquareDiagonal = 1.414213f;

// A missing owner counts as id 0, so two attack objects without owners compare as having the same
// one and do not hit each other.
uint32_t OwnerId(const Combatant* owner) {
    return owner ? owner->id : 0;
}

bool IsEnd(const TrailPointList& points, const TrailPoint* p) {
    return points.IsEnd(p);
}
} // namespace

// Runs one collision step: age the hit records, test attacks, units and the map, then cut the
// trail. Hit records age even when the trail is too short to form a segment. Cutting comes last,
// so the passes can mark points while the list is still being walked.
void AttackObject::Collide() {
    AgeHits();
    if (trail.count < 2)
        return;
    if (collideFlags & kCollideAttacks)
        CollideAttacks();
    if (collideFlags & kCollideUnits)
        CollideUnits();
    // The count is read again because the hit handlers of the earlier passes may have shortened
    // the trail.
    if ((collideFlags & kCollideMap) && trail.count > 1)
        CollideMap();
    CutTrail();
}

void AttackObject::CollideAttacks() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& list = scene->attackObjects;
    // The bound is made when the first object that can be hit asks for it: most passes meet none.
    passBound = kBoundPending;
    // The next object is read after each call: a hit may launch new objects into the list.
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->HitByAttack(this);
    }
    // The sphere describes the trail of this pass, so it must not remain in use once the pass is
    // over.
    passBound = kBoundNone;
}

// Encloses the points of the tested segments in a box and takes the sphere around that box. Points
// (0,0,0), (2,4,0) and (2,4,4) give the centre (1,2,2) and the radius 6 / 2 = 3. An empty trail
// leaves no bound, and targets then go without the early test.
void AttackObject::BoundTestedSegments() {
    TrailPointList& points = trail.points;
    const TrailPoint* p = points.First();
    if (IsEnd(points, p)) {
        passBound = kBoundNone;
        return;
    }
    Vec3 lo = p->position, hi = p->position;
    for (int32_t n = 0; n < segmentCount && !IsEnd(points, p->next); ++n) {
        p = p->next;
        lo = plat::math::Minimize(lo, p->position);
        hi = plat::math::Maximize(hi, p->position);
    }
    passBoundCentre = (lo + hi) * 0.5f;
    passBoundRadius = plat::math::Length(hi - lo) * 0.5f;
    passBound = kBoundReady;
}

bool AttackObject::OutOfReach(const Vec3& centre, float reach) const {
    // Every tested segment lies in the sphere, so its midpoint M and half-length L/2 keep |M - B| + L/2 within
    // sqrt(2) x the radius: beyond that plus the reach no coarse test can pass. The slack covers rounding.
    constexpr float kSlack = 0.01f;
    const float limit = passBoundRadius * kSquareDiagonal + reach + kSlack;
    return plat::math::LengthSq(centre - passBoundCentre) > limit * limit;
}

void AttackObject::CollideUnits() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& list = scene->combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->HitByAttack(this);
    }
}

// Tests the segments from the newest point backwards. The ray starts at the older point p1 and
// runs towards p0, the way the shot flew, so t is measured from p1.
void AttackObject::CollideMap() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    TrailPointList& points = trail.points;
    TrailPoint* p0 = points.First();
    for (int32_t n = 0; n < segmentCount; ++n) {
        if (IsEnd(points, p0) || IsEnd(points, p0->next))
            break;
        const TrailPoint* p1 = p0->next;
        const Vec3 d = p0->position - p1->position;
        const float length = plat::math::Length(d);
        // A repeated point has no direction: nothing to test, and u would be NaN.
        if (length > 0) {
            const Vec3 u = d / length;
            float t = 0;
            BuildingNode* building = nullptr;
            if (scene->RayQuery(p1->position, p0->position, &t, &building) && t < length) {
                // Damage goes just to a building that is still up, but OnHitMap runs for any hit
                // on the map.
                if (building && building->state == kBuildingUp)
                    BuildingNode::TakeDamage(*scene, building, damage);
                // Equals p1 + u x (t - kImpactStandOff), a little short of the surface. p0->next
                // is read after this call, so a handler must leave p0 in the list and mark it for
                // CutTrail.
                OnHitMap(p0->position - u * (length - t + kImpactStandOff), p0);
            }
        }
        p0 = p0->next;
    }
}

// Carries out the marks left on the points that begin a tested segment. With points A, B, C, D
// from newest to oldest, kCutNode on C removes C alone, while either of the other marks on C
// removes A, B and C and makes D the first.
void AttackObject::CutTrail() {
    TrailPointList& points = trail.points;
    TrailPoint* node = points.First();
    for (int32_t visited = 0; visited < segmentCount && !IsEnd(points, node); ++visited) {
        switch (node->cutMark) {
        case kCutNode:
            // Erase returns the following point, so the walk must not step on again here. The
            // count is kept in step by hand.
            node = points.Erase(node);
            --trail.count;
            break;
        case kCutNewerAndStop:
        case kCutNewerAndGoOn: {
            // The mark is copied because the node is erased before the mark is tested.
            const uint8_t mark = node->cutMark;
            while (points.First() != node) {
                points.Erase(points.First());
                --trail.count;
            }
            points.Erase(node);
            --trail.count;
            if (mark == kCutNewerAndStop)
                return;
            node = points.First();
            break;
        }
        default:
            node = node->next;
            break;
        }
    }
}

bool AttackObject::SegmentHitsBody(const Vec3& q, const Vec3& u, float length, const Vec3& midpoint,
                                   const Mat4& inverse, float* t) const {
    const Vec3 position = trail.Position();
    if (mesh) {
        const Vec3 centre = position + mesh->sphereCentre;
        if (plat::math::Length(centre - midpoint) > length / 2 + mesh->sphereRadius + kCoarseMargin)
            return false;
        const Vec3 margin{kBoxMargin, kBoxMargin, kBoxMargin};
        const Vec3 localQ = plat::math::TransformCoord(q, inverse);
        // The direction is left unnormalised after the transform. An affine map keeps the ray's
        // parameter, so t is still a world distance and can be compared with the segment's length.
        const Vec3 localU = plat::math::TransformNormal(u, inverse);
        return IntersectRayBox(mesh->boxMin - margin, mesh->boxMax + margin, localQ, localU, t) && *t < length;
    }
    if (plat::math::Length(position - midpoint) > halfWidth * kSquareDiagonal + length / 2 + kCoarseMargin)
        return false;
    // Without a mesh the body is a cube along the world axes: a half-width of 0.3 gives a
    // half-edge of 0.5.
    const float e = halfWidth + kBoxMargin;
    const Vec3 extent{e, e, e};
    return IntersectRayBox(position - extent, position + extent, q, u, t) && *t < length;
}

// Here this object is the target and the other one is the shot whose trail is tested. The cheap
// refusals come first, then the sphere, the hit record and last the segments. The return value is
// 0 on every path; results go out through the handlers.
int32_t AttackObject::HitByAttack(WorldObject* other) {
    if (!(collideFlags & kCollideHittable) || other->Kind() != kKindAttack)
        return 0;
    AttackObject* shot = static_cast<AttackObject*>(other);
    if (shot->team == team || OwnerId(shot->owner) == OwnerId(owner))
        return 0;
    if (shot->passBound == kBoundPending)
        shot->BoundTestedSegments();
    if (shot->passBound == kBoundReady) {
        const bool outOfReach =
            mesh ? shot->OutOfReach(trail.Position() + mesh->sphereCentre, mesh->sphereRadius + kCoarseMargin)
                 : shot->OutOfReach(trail.Position(), halfWidth * kSquareDiagonal + kCoarseMargin);
        if (outOfReach)
            return 0;
    }
    if (shot->HasHit(this))
        return 0;
    Mat4 inverse;
    // The inverse is needed just for a mesh body. Without a mesh it stays unset, and
    // SegmentHitsBody does not read it then.
    if (mesh && !plat::math::MatrixInverse(&inverse, trail.world))
        return 0;
    TrailPointList& points = shot->trail.points;
    TrailPoint* p = points.First();
    for (int32_t n = 0; n < shot->segmentCount; ++n) {
        if (IsEnd(points, p) || IsEnd(points, p->next))
            break;
        const Vec3 from = p->position, q = p->next->position;
        const Vec3 d = from - q;
        const float length = plat::math::Length(d);
        float t = 0;
        if (length > 0) {
            const Vec3 u = d / length;
            if (SegmentHitsBody(q, u, length, q + d / 2, inverse, &t)) {
                shot->AddHit(this, shot->reHitFrames);
                // The subtraction is done in 16 bits and read back as signed: 1 hit point less a
                // damage of 40 gives -39.
                hitPoints = int16_t(uint16_t(hitPoints) - uint16_t(uint32_t(shot->damage) & 0xFFFFu));
                const Vec3 point = from - u * (length - t + kImpactStandOff);
                // Drops the sphere before the handlers run, so the remaining targets of this pass
                // are tested without it and do not depend on a trail that may have changed.
                shot->passBound = kBoundNone;
                OnShotDown(point);
                shot->OnHitAttack(point);
            }
        }
        p = p->next;
    }
    return 0;
}
