// The ship against the world: the others react to it, the map keeps it out, a ship stopped with its repair order
// mends; and its answer when something touches it: field objects, blades and shots damage it, robots stand on its
// deck (carried and, by their own ship, recharged) or are pushed off its sides, and two ships push apart.
#include "client/robots/ships/battleship.h"

#include "client/engine/app/random.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/render/transform.h"
#include "client/robots/damage_arithmetic.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"
#include "client/world/attack_object.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/blade_area.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/field_object.h"
#include "client/world/effects/impact_feedback.h"
#include "client/world/effects/sprite_streaks.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cfloat>

using Mat4 = plat::math::Matrix;
using plat::math::Vec3;

namespace {

// Share of the damage a ship takes from its own team: a field of 100 costs it 40 hp, where an
// enemy's costs 100.
constexpr float kFieldSameTeam = 0.4f;
constexpr float kBladeSameTeam = 0.2f;
constexpr float kShotSameTeam = 0.4f;
constexpr int32_t kBladeDamageShare = 3;
constexpr int32_t kBladeWindow = 10;
constexpr int32_t kGaugeMax = 10000;
// Margin added to half a trail segment's length in the coarse distance test that precedes the ray
// against the hull.
constexpr float kShotReach = 26.0f;
constexpr int32_t kReflectGain = 2;
constexpr int32_t kRepairEvery = 3;
constexpr float kStopped = 0.001f;
constexpr uint8_t kRepairDirection = 2;
constexpr int32_t kRepairWeapons = 5;
constexpr float kDeckProbeHeight = 1.0f;
constexpr float kDeckReach = 3.0f;
constexpr int32_t kDeckMendEvery = 6;
constexpr int32_t kDeckBoost = 5;
constexpr int32_t kDeckEnergy = 1;

constexpr uint32_t kKey = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kReflectTexture = 1; // "BlueBall.png"
constexpr int32_t kFlashTexture = 10;  // "beamHit.png"
constexpr int32_t kSparkTexture = 26;  // "Beam5.png"
constexpr int32_t kBladeHitSound = 11; // "BeamHit2.wav"
constexpr int32_t kReflectSound = 16;  // "BeamReflect.wav"
constexpr int kHitStreaks = 20;
constexpr int kHitSparks = 40;

// A streak pose turned about Y by a drawn whole degree, laid down by 90 degrees about X.
Mat4 StreakTurn() {
    const uint32_t yaw = RandomNext() % 360;
    Transform t;
    t.SetRotationY(float(yaw));
    t.RotateX(90);
    return t.world;
}

void BladeSparks(BattleScene& scene, const Robot& attacker, const Vec3& contact) {
    Transform facing;
    facing.SetAxes(attacker.facing, {0, 1, 0});
    for (int i = 0; i < kHitStreaks; ++i) {
        // With row vectors the left matrix applies first: the streak gets its random turn, then
        // the attacker's facing. The position row is overwritten afterwards, so the product only
        // has to supply the orientation.
        Mat4 start = StreakTurn() * facing.world;
        start.m[3][0] = contact.x;
        start.m[3][1] = contact.y;
        start.m[3][2] = contact.z;
        const float halfWidth = 0.02f * RandomFraction() + 0.01f;
        SparkStreak* s = scene.attackObjects.Create<SparkStreak>(kKey);
        s->Launch(start, halfWidth, 10, 0.5f, kEffectAdditive, EffectTexture(kSparkTexture), kWhite);
        s->ribbonStyle = 0;
        s->ribbonScale = 1.0f;
    }
}

void ContactSparks(BattleScene& scene, const Vec3& contact) {
    scene.effects.Create<HitFlash>(kKey)->Launch(contact, 2.0f, kEffectAdditive, EffectTexture(kFlashTexture), kWhite);
    for (int i = 0; i < kHitSparks; ++i) {
        const float x = 0.6f * RandomFraction() - 0.3f;
        const float y = 0.6f * RandomFraction() - 0.3f;
        const float z = 0.6f * RandomFraction() - 0.3f;
        scene.effects.Create<FallingSpark>(kKey)->Launch(contact, 0.01f, 0.01f, 0.1f, 0, {x, y, z}, kEffectAdditive,
                                                         EffectTexture(kSparkTexture), kWhite, 255);
    }
}

void MoveBy(Mat4& world, const Vec3& v) {
    world.m[3][0] += v.x;
    world.m[3][1] += v.y;
    world.m[3][2] += v.z;
}

} // namespace

// The units react first, then the map pushes the ship out, then repair is counted. A dying ship
// still takes part, so robots can go on standing on its deck.
void Battleship::Collide() {
    if (lifeState != kLifeAlive && lifeState != kLifeDying)
        return;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    WorldObjectList& units = scene->combatants;
    for (WorldObject* o = units.First(); !units.IsEnd(o); o = o->next) {
        // If the walk meets this ship itself, PushShip drops the case by its pointer and id tests.
        if (!o->removed)
            o->HitByAttack(this);
    }
    // Read after the walk, because another ship's PushShip may have moved this one. Testing the
    // map last keeps such a push from leaving the hull inside it.
    const Vec3 body = BodyPosition();
    Vec3 push;
    if (scene->CollideSphere(body.x, body.y, body.z, collisionRadius, nullptr, &push))
        MoveBy(model.world, push);
    // Every third frame a stopped ship held on direction 2 gains 1 hp and 5 weapon gauge. The
    // pilot's retreat in ThinkAI gives exactly these orders.
    if (frameCounter % kRepairEvery == 0 && std::abs(speed) < kStopped && input.direction == kRepairDirection) {
        hp = std::min(hp + 1, hpMax);
        AddWeaponGauge(kRepairWeapons);
    }
}

int32_t Battleship::HitByAttack(WorldObject* other) {
    if (!other)
        return 0;
    // Kind decides the cast, so an object must report the kind of its real class. The result is 0
    // in every case.
    switch (other->Kind()) {
    case kKindEffect:
        HitByField(static_cast<FieldObject*>(other));
        break;
    case kKindPartArea:
        HitByBlade(static_cast<PartAttachedArea*>(other));
        break;
    case kKindAttack:
        HitByAttackObject(static_cast<AttackObject*>(other));
        break;
    case kKindRobot:
        CarryRobot(static_cast<Robot*>(other));
        break;
    case kKindBattleship:
        PushShip(static_cast<Battleship*>(other));
        break;
    default:
        break;
    }
    return 0;
}

// Callers make sure the ship is alive before calling, which keeps Die and the credit for the kill
// to one time. An enemy hit takes the full damage and pays score and special gauge; a hit from the
// ship's own team is scaled by sameTeamFactor and pays neither gain. A null attacker still does
// damage but earns nothing.
void Battleship::ApplyDamage(int32_t damage, float sameTeamFactor, int32_t attackTeam, Combatant* attacker,
                             int32_t scoreGain, int32_t specialGain) {
    if (team == attackTeam) {
        // The sum is made in 64 bits and then saturated, so extreme damage cannot wrap hp round to
        // a large value.
        hp = Saturate(int64_t(hp) + Truncate(-sameTeamFactor * float(damage)));
    } else {
        hp = Saturate(int64_t(hp) - damage);
        if (attacker) {
            attacker->score = Saturate(int64_t(attacker->score) + scoreGain);
            // The special gauge belongs to Robot, so the kind is checked before the cast; another
            // ship as attacker gets score only.
            if (attacker->Kind() == kKindRobot) {
                int32_t& gauge = static_cast<Robot*>(attacker)->specialGauge;
                gauge = int32_t(std::min<int64_t>(int64_t(gauge) + specialGain, kGaugeMax));
            }
        }
    }
    if (hp < 1) {
        if (attacker) {
            attacker->score = Saturate(int64_t(attacker->score) + (type ? type->score : 0));
            attacker->kills = int16_t(attacker->kills + 1);
        }
        // Hp is brought back to 0 before Die, so the sinking starts without a negative value.
        hp = 0;
        Die();
    }
}

// A plain test of two spheres. HasHit keeps one field from hurting the ship again until its record
// allows it.
void Battleship::HitByField(FieldObject* field) {
    if (lifeState != kLifeAlive || field->HasHit(this))
        return;
    const Vec3 centre = field->Position();
    const Vec3 v = BodyPosition() - centre;
    const float e = plat::math::Length(v);
    if (e > collisionRadius + field->radius)
        return;
    // A field without damage leaves no hit record, so its OnTouch runs again on each call while
    // the spheres overlap.
    if (field->damage > 0) {
        field->AddHit(this, field->rehitFrames);
        ApplyDamage(field->damage, kFieldSameTeam, field->team, field->owner, field->damage, field->damage);
    }
    // The touch point lies on the line to the ship, half the centre distance out from the field:
    // with centres 10 apart, 5 from each.
    field->OnTouch(centre + plat::math::Normalize(v) * (e * 0.5f), this);
}

void Battleship::HitByBlade(PartAttachedArea* blade) {
    Combatant* attacker = blade->robot;
    // The id comparison keeps a ship from being cut by a blade it carries itself.
    if (lifeState != kLifeAlive || (attacker && attacker->id == id) || blade->HasHit(this) || !hitMesh || !bodyNode)
        return;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const float l = blade->length;
    const Vec3 at = blade->Position(), before = blade->PreviousPosition();
    // The blade's base and tip now, then the same two from before. The area between them is what
    // the blade swept, so a fast swing cannot pass through the hull between two frames.
    const Vec3 quad[4] = {at, at + blade->Forward() * l, before, before + blade->PreviousForward() * l};
    Vec3 contact;
    if (!scene->QuadHitsMesh(quad, *hitMesh, bodyNode->world, &contact))
        return;
    // Recorded before the attacker is looked at, so a blade with no robot behind it also counts as
    // having hit, though it only makes sparks.
    blade->AddHit(this, blade->rehitFrames);
    if (attacker && attacker->Kind() == kKindRobot) {
        Robot* r = static_cast<Robot*>(attacker);
        const int32_t pow = r->channelState[1].attackPow;
        r->hitStop = blade->hitStopValue;
        r->meleeValues[1] += 1;
        r->bladeCooldown = kBladeWindow;
        PlayImpactSound(kBladeHitSound, contact);
        // With an attackPow of 100, an enemy ship loses 300 hp and a ship of the same team 60; the
        // enemy hit pays 50 score and 50 special gauge.
        ApplyDamage(Saturate(int64_t(kBladeDamageShare) * pow), kBladeSameTeam, r->team, r,
                    int32_t(Truncate(0.5f * float(pow))), pow / 2);
        BladeSparks(*scene, *r, contact);
    }
    ContactSparks(*scene, contact);
}

// Casts a ray from q along the unit vector u and accepts a hit nearer than l. The ray is carried
// into the mesh's space rather than the mesh into the world, so the body node's matrix must have
// an inverse; without one the answer is a miss. On a mesh hit t is written even if it lies beyond
// l, so callers use it only when the result is true.
bool Battleship::SegmentHitsHull(const Vec3& q, const Vec3& u, float l, float* t) const {
    if (!hitMesh || !bodyNode)
        return false;
    Mat4 inverse;
    if (!plat::math::MatrixInverse(&inverse, bodyNode->world))
        return false;
    float d = 0;
    if (!hitMesh->IntersectRay(plat::math::TransformCoord(q, inverse), plat::math::TransformNormal(u, inverse), &d,
                               nullptr))
        return false;
    return (*t = d) < l;
}

// Walks the trail as line segments between neighbouring points. HasHit is asked once for the whole
// trail, so each segment that crosses the hull during this walk counts by itself.
void Battleship::HitByAttackObject(AttackObject* shot) {
    if (lifeState != kLifeAlive || shot->HasHit(this))
        return;
    // A ship's own shot passes through it unless the shot's mode allows hitting its owner.
    if (shot->owner && shot->owner->id == id && !(shot->modeFlags & kModeHitsOwner))
        return;
    if (shot->trail.count < 2)
        return;
    const Vec3 position = Position();
    TrailPointList& points = shot->trail.points;
    TrailPoint* p = points.First();
    for (int32_t n = 0; n < shot->segmentCount; ++n) {
        if (!p || points.IsEnd(p) || points.IsEnd(p->next))
            break;
        bool called = false;
        // Copies, because the call-backs below may drop the nodes they come from.
        const Vec3 from = p->position, q = p->next->position;
        const Vec3 d = from - q;
        const float l = plat::math::Length(d);
        // A repeated point has no direction: nothing to test.
        if (l > 0) {
            const Vec3 u = d / l;
            const Vec3 m = q + u * (l * 0.5f);
            float t = 0;
            // The coarse test is a sphere round the segment's middle: a segment 10 long is looked
            // at only if its middle is within 31 of the ship. Only then is the costlier mesh ray
            // cast.
            if (plat::math::Length(position - m) <= l * 0.5f + kShotReach && SegmentHitsHull(q, u, l, &t)) {
                called = true;
                // The ray starts at q, so the hit lies l - t back from the near point. With l 10
                // and t 4 that is 6, and the stand-off moves the effect a little further toward q,
                // off the surface.
                const Vec3 h = from - u * (l - t + kImpactStandOff);
                const uint32_t roll = RandomNext() % 100;
                // The roll runs from 0 to 99, so a laserReflect of 0 never reflects and 100
                // reflects each shot whose mode permits it.
                if (int32_t(roll) < int32_t(channelState[1].laserReflect) && (shot->modeFlags & kModeReflectable)) {
                    shot->AddHit(this, shot->reHitFrames);
                    // A reflected shot costs no hp and adds twice its damage to both gauges.
                    AddEngineGauge(Saturate(int64_t(kReflectGain) * shot->damage));
                    AddWeaponGauge(Saturate(int64_t(kReflectGain) * shot->damage));
                    if (BattleScene* scene = CurrentBattleScene())
                        scene->effects.Create<ShockRing>(kKey)->Launch2(h, 1.0f, {}, kEffectAdditive,
                                                                        EffectTexture(kReflectTexture), kWhite);
                    PlayImpactSound(kReflectSound, h);
                    shot->OnReflected(h, p, this);
                } else {
                    // A shot with no damage and without this mode flag leaves no record, yet
                    // OnHitRobot below is still called.
                    if (shot->damage > 0 || (shot->modeFlags & kModeHitWithoutDamage)) {
                        shot->AddHit(this, shot->reHitFrames);
                        ApplyDamage(shot->damage, kShotSameTeam, shot->team, shot->owner, shot->damage,
                                    shot->damage / 2);
                    }
                    shot->OnHitRobot(h, p, this);
                }
            }
        }
        // A sunk ship takes no more of the trail (it would die and be credited twice).
        if (lifeState != kLifeAlive)
            break;
        // A call-back may insert points or drop the node: after one, the walk finds its place by count.
        p = called ? points.Nth(uint32_t(n + 1)) : p->next;
    }
}

// Works in two steps, first the deck under the robot's feet, then the hull against its body
// sphere. Either may set contact, which decides on the recharge at the end. Robots of both teams
// are carried and pushed; only the ship's own team is recharged.
void Battleship::CarryRobot(Robot* robot) {
    if ((lifeState != kLifeAlive && lifeState != kLifeDying) || !hitMesh || !bodyNode)
        return;
    const Mat4& body = bodyNode->world;
    const Vec3 bodyAt = plat::math::RowVec3(body, 3);
    // The hit mesh's bounding sphere where the body node places it.
    const Vec3 centre = plat::math::TransformCoord(hitMesh->sphereCentre, body);
    bool contact = false;

    Mat4& theirs = robot->lowerModel.world;
    // The ray starts one unit above the feet, so a robot sunk slightly into the deck still finds
    // it below.
    const Vec3 p = robot->Position() + Vec3{0, kDeckProbeHeight, 0};
    if (plat::math::Length(p - centre) <= hitMesh->sphereRadius + kDeckReach) {
        float distance = FLT_MAX;
        if (!hitMesh->IntersectRayTransformed(p, {0, -1, 0}, &distance, nullptr, body))
            distance = FLT_MAX;
        // The nearest ground wins. A ray length of 1.2 means the deck is 0.2 below the feet; a
        // miss leaves FLT_MAX, which cannot be less than any finite ground distance.
        if (distance - kDeckProbeHeight < robot->groundDistance) {
            robot->groundDistance = distance - kDeckProbeHeight;
            const Vec3 offset = p - Vec3{0, distance, 0} - bodyAt;
            // The deck point in the ship's own axes. Dot products with the rows serve as the
            // inverse here, which holds while the rows are unit length and at right angles.
            const Vec3 local{plat::math::Dot(offset, plat::math::RowVec3(body, 0)),
                             plat::math::Dot(offset, plat::math::RowVec3(body, 1)),
                             plat::math::Dot(offset, plat::math::RowVec3(body, 2))};
            // The same deck point under the last pose and the present one: the difference is how
            // far the deck moved there, turning included. A ship that went 0.15 straight ahead
            // shifts the robot by 0.15, and one that turns shifts robots near its ends the most.
            const Vec3 before = plat::math::TransformCoord(local, previousWorld);
            const Vec3 now = plat::math::TransformCoord(local, model.world);
            // In ground state 1 the robot is not carried, and the deck alone does not count as
            // contact.
            if (robot->groundState != 1) {
                MoveBy(theirs, now - before);
                contact = true;
            }
        }
    }

    if (robot->lowerBodyNode) {
        Vec3 c = plat::math::RowVec3(robot->lowerBodyNode->world, 3);
        if (plat::math::Length(c - centre) <= hitMesh->sphereRadius + robot->bodyRadius) {
            TriangleQueue queue;
            float length = 0;
            Vec3 direction;
            if (hitMesh->PushOutSphereTransformed(&c, robot->bodyRadius, &length, &direction, &queue, body)) {
                MoveBy(theirs, direction * length);
                contact = true;
            }
            // The edge pass runs only when the first pass left triangles in the queue; both work
            // on the same centre c.
            if (queue.count > 0 &&
                hitMesh->PushOutSphereEdgesTransformed(&c, robot->bodyRadius, &length, &direction, &queue, body)) {
                MoveBy(theirs, direction * length);
                contact = true;
            }
        }
    }

    if (!contact || robot->lifeState != kLifeAlive || robot->team != team)
        return;
    // The hp comes every sixth frame and stops during a reaction, while boost and energy come on
    // each call with contact.
    if (frameCounter % kDeckMendEvery == 0 && robot->reactionKind == 0)
        robot->hp = std::min(robot->hp + 1, robot->hpMax);
    robot->AddBoost(kDeckBoost);
    robot->AddEnergy(kDeckEnergy);
}

void Battleship::PushShip(Battleship* other) {
    if (other == this || other->id == id || other->lifeState != kLifeAlive)
        return;
    const Vec3 d = other->BodyPosition() - BodyPosition();
    const float r = other->collisionRadius + collisionRadius;
    const float d2 = plat::math::LengthSq(d);
    // Squares are compared first, so ships far apart need no square root. Ships that just touch
    // are left alone.
    if (!(r * r > d2))
        return;
    const float e = plat::math::Length(d);
    // Two ships at one point have no line to part along.
    if (!(e > 0))
        return;
    // Each ship gives way by half the overlap: radii of 20 and 20 at a distance of 30 give 5 each,
    // which leaves them 40 apart. If the other ship's own pass then meets this pair, little or no
    // overlap remains.
    const float p = (r - e) * 0.5f;
    const Vec3 n = d / e;
    MoveBy(other->model.world, n * p);
    MoveBy(model.world, -(n * p));
}
