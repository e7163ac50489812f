// The robot's answer when something touches it: a field object's sphere, an attack object's trail, another robot's
// body (blades are in robot_blade_hit.cpp), and the damage rule that every hit goes through.
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/damage_arithmetic.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"
#include "client/world/attack_object.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/blade_area.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/shots/field_object.h"
#include "platform/math/vector.h"

#include <cstdint>

using plat::math::Vec3;

namespace {
// Factor on damage between members of one team, applied in ApplyDamage: a field doing 100 takes 80
// from a team mate.
constexpr float kFieldSameTeam = 0.8f;
constexpr float kShotSameTeam = 0.4f;
constexpr int32_t kGaugeMax = 10000;
// Gauge points for each point of damage from another team: a hit of 100 gives the victim 800 and
// an attacking robot 300.
constexpr int64_t kVictimGauge = 8;
constexpr int64_t kAttackerGauge = 3;
constexpr int64_t kAttackerScore = 2;
// Cosines of the shield's reach: 80 degrees against field objects, 40 against shots.
constexpr float kFieldShieldCos = 0.1736f;
constexpr float kShotShieldCos = 0.766f;
constexpr float kBlockedPush = 0.5f;
constexpr int32_t kFlashFrames = 20;
constexpr int32_t kReflectGain = 2;
constexpr float kReflectRingSize = 1.0f;
constexpr int32_t kReflectRingTexture = 1; // "BlueBall.png"
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Matrices are read by rows here: row 2 serves as the forward axis and row 3 as the position.
Vec3 Row(const plat::math::Matrix& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// The sum is made in 64 bits so that a large amount cannot wrap before it is capped: 9900 plus 400
// ends at 10000. There is no lower bound, so the amount must not be negative.
void RaiseGauge(int32_t& gauge, int64_t amount) {
    const int64_t v = int64_t(gauge) + amount;
    gauge = int32_t(v > kGaugeMax ? kGaugeMax : v);
}
} // namespace

int32_t Robot::HitByAttack(WorldObject* other) {
    if (!other)
        return 0;
    // Each cast relies on Kind() matching the real class, so a new kind needs its own case here. A
    // kind that is not listed is ignored.
    switch (other->Kind()) {
    case kKindEffect:
        HitByField(static_cast<FieldObject*>(other));
        break;
    case kKindAttack:
        HitByAttackObject(static_cast<AttackObject*>(other));
        break;
    case kKindPartArea:
        HitByBlade(static_cast<PartAttachedArea*>(other));
        break;
    case kKindRobot:
        PushApart(static_cast<Robot*>(other));
        break;
    default:
        break;
    }
    return 0;
}

// Fields and shots ask this before anything else. PushApart looks at the life state alone, so
// invulnerable robots are still kept apart.
bool Robot::Touchable() const {
    return lifeState == kLifeAlive && invulnerableFrames <= 0;
}

// The axis is written only when the result is true. It still carries any scale of the node's
// matrix, so callers normalise it before they compare angles.
bool Robot::ShieldAxis(Vec3* forward) const {
    // A shield part that is missing or carried away shields nothing.
    if (channelState[1].shieldGuard == 0 || !shieldNode || shieldNode->hidden)
        return false;
    *forward = Row(shieldNode->world, 2);
    return true;
}

// The heavy flag is tested first and wins when both flags are set.
void Robot::SetReaction(int32_t modeFlags) {
    if (modeFlags & kModeHeavyReaction)
        reactionKind = 3;
    else if (modeFlags & kModeHitWithoutDamage)
        reactionKind = 2;
    else
        reactionKind = 1;
}

// The vertical part counts only while groundState is 1, so a push cannot lift a robot out of its
// other ground states.
void Robot::Push(const Vec3& push) {
    velocity.x += push.x;
    velocity.z += push.z;
    if (groundState == 1)
        velocity.y += push.y;
}

// The robot must be alive on entry: a second call on a dead one would credit the kill again. With
// hp 100 and a hit of 150 from another team, hp goes to -50, the victim gains 1200 gauge, an
// attacking robot gains 300 score, 450 gauge and the kill credit, and then hp becomes 0 and Die
// runs. Within a team there is no gauge, score or kill credit, though the hit can still be fatal.
void Robot::ApplyDamage(int32_t damage, float sameTeamFactor, int32_t attackTeam, Combatant* attacker) {
    if (team == attackTeam) {
        hp = Saturate(int64_t(hp) + Truncate(-sameTeamFactor * float(damage)));
    } else {
        hp = Saturate(int64_t(hp) - damage);
        RaiseGauge(specialGauge, kVictimGauge * damage);
        if (attacker) {
            attacker->score = Saturate(int64_t(attacker->score) + kAttackerScore * damage);
            if (attacker->Kind() == kKindRobot)
                RaiseGauge(static_cast<Robot*>(attacker)->specialGauge, kAttackerGauge * damage);
            if (hp <= 0) {
                attacker->score = Saturate(int64_t(attacker->score) + (type ? type->score : 0));
                attacker->kills = int16_t(attacker->kills + 1);
                attacker->madeKill = 1;
            }
        }
    }
    if (hp < 1) {
        hp = 0;
        Die();
    }
}

void Robot::HitByField(FieldObject* field) {
    if (!Touchable() || field->HasHit(this) || !lowerBodyNode)
        return;
    const Vec3 centre = field->Position();
    // Points from the field to the robot, so a push along it goes outwards.
    const Vec3 v = Row(lowerBodyNode->world, 3) - centre;
    const float e = plat::math::Length(v);
    if (e > bodyRadius + field->radius)
        return;
    // At the very centre there is no direction to push along.
    const Vec3 n = e > 0 ? v / e : Vec3{};
    Vec3 shield;
    // The dot product is 1 when the shield faces the field squarely. At the very centre n is zero,
    // so the product is 0 and the shield gives no cover. A blocked field leaves before the hit
    // list, the damage and OnTouch.
    if (!(field->modeBits & kFieldIgnoresShield) && ShieldAxis(&shield) &&
        plat::math::Dot(n, -plat::math::Normalize(shield)) >= kFieldShieldCos) {
        field->Bounce(shield);
        return;
    }
    // A field without damage is not entered in the hit list here, but it still reaches OnTouch.
    if (field->damage > 0) {
        field->AddHit(this, field->rehitFrames);
        SetReaction(field->modeBits);
        velocity.x += n.x * field->force;
        velocity.z += n.z * field->force;
        downValue += field->downValue;
        ApplyDamage(field->damage, kFieldSameTeam, field->team, field->owner);
    }
    // The touch point is halfway between the two centres. When e is 0 it is the field's own
    // centre.
    field->OnTouch(centre + n * (e * 0.5f), this);
}

// Each mesh is tested in its own space: q is transformed as a point and u as a direction, so
// translation acts on q alone. The ray has no far end, so the distance from q is compared with l
// to keep to the segment.
bool Robot::SegmentHitsBody(const Vec3& q, const Vec3& u, float l, float* t) const {
    const Mesh* meshes[2] = {hitMesh, hitUpMesh};
    const plat::math::Matrix* inverses[2] = {&lowerBodyInverse, &bodyInverse};
    for (int i = 0; i < 2; ++i) {
        if (!meshes[i])
            continue;
        float d = 0;
        if (meshes[i]->IntersectRay(plat::math::TransformCoord(q, *inverses[i]),
                                    plat::math::TransformNormal(u, *inverses[i]), &d, nullptr))
            return (*t = d) < l;
    }
    return false;
}

void Robot::HitByAttackObject(AttackObject* shot) {
    if (!Touchable() || shot->HasHit(this))
        return;
    // Ownership is compared by id, and a robot's own shot passes through it unless the mode flag
    // says otherwise.
    if (shot->owner && shot->owner->id == id && !(shot->modeFlags & kModeHitsOwner))
        return;
    if (shot->trail.count < 2)
        return;
    const Vec3 position = Position();
    TrailPointList& points = shot->trail.points;
    TrailPoint* p = points.First();
    for (int32_t n = 0; n < shot->segmentCount; ++n) {
        // A segment needs two real nodes, so both ends are checked against the list's end whatever
        // segmentCount says.
        if (!p || points.IsEnd(p) || points.IsEnd(p->next))
            break;
        bool called = false;
        const Vec3 from = p->position, q = p->next->position;
        const Vec3 d = from - q;
        const float l = plat::math::Length(d);
        // A repeated point has no direction: nothing to test.
        if (l > 0) {
            // Runs from the following node towards p, and serves both as the ray and as the
            // direction of the push.
            const Vec3 u = d / l;
            const Vec3 m = q + u * (l * 0.5f);
            float t = 0;
            // A cheap sphere test spares the meshes: the segment fits in a sphere of half its
            // length around m. With l 4 and hitRadius 3, a robot more than 5 away from m is
            // skipped.
            if (plat::math::Length(position - m) <= l * 0.5f + hitRadius && SegmentHitsBody(q, u, l, &t)) {
                called = true;
                // The same point as q + u * (t - kImpactStandOff), a little short of the surface.
                // With l 10 and t 4 it lies 6 plus the stand-off back from p.
                const Vec3 h = from - u * (l - t + kImpactStandOff);
                Vec3 shield;
                // What counts is the angle between the shot's flight and the shield's facing, not
                // where on the body it struck.
                if (ShieldAxis(&shield) && plat::math::Dot(u, -plat::math::Normalize(shield)) >= kShotShieldCos) {
                    shot->AddHit(this, shot->reHitFrames);
                    if (shot->damage > 0)
                        Push(u * (shot->knockBack * kBlockedPush));
                    flashFrames = kFlashFrames;
                    shot->OnBlocked(Row(shieldNode->world, 3), p, this, &shieldNode->world);
                } else {
                    // Drawn whether or not the shot can be reflected.
                    const uint32_t roll = RandomNext() % 100;
                    // The roll is 0 to 99, so a laserReflect of 30 reflects on 30 of the 100
                    // values and 0 on none.
                    if (int32_t(roll) < int32_t(channelState[1].laserReflect) && (shot->modeFlags & kModeReflectable)) {
                        shot->AddHit(this, shot->reHitFrames);
                        AddBoost(kReflectGain * shot->damage);
                        AddEnergy(kReflectGain * shot->damage);
                        if (BattleScene* scene = CurrentBattleScene())
                            scene->effects.Create<ShockRing>(1)->Launch2(h, kReflectRingSize, {}, kEffectAdditive,
                                                                         EffectTexture(kReflectRingTexture), kWhite);
                        flashFrames = kFlashFrames;
                        shot->OnReflected(h, p, this);
                    } else {
                        // The mode flag lets a shot without damage still cause a reaction and a
                        // push. ApplyDamage then works with zero.
                        if (shot->damage > 0 || (shot->modeFlags & kModeHitWithoutDamage)) {
                            shot->AddHit(this, shot->reHitFrames);
                            SetReaction(shot->modeFlags);
                            Push(u * shot->knockBack);
                            downValue += shot->downValue;
                            ApplyDamage(shot->damage, kShotSameTeam, shot->team, shot->owner);
                        }
                        shot->OnHitRobot(h, p, this);
                    }
                }
            }
        }
        // A robot that has fallen takes no more of the trail (it would die and be credited twice).
        if (lifeState != kLifeAlive)
            break;
        // A call-back may insert points or drop the node: after one, the walk finds its place by count.
        p = called ? points.Nth(uint32_t(n + 1)) : p->next;
    }
}

void Robot::PushApart(Robot* other) {
    if (other == this || other->id == id || lifeState != kLifeAlive || other->lifeState != kLifeAlive)
        return;
    const plat::math::Matrix* at = other->TargetMatrix();
    if (!at || !lowerBodyNode)
        return;
    const Vec3 v = Row(*at, 3) - Row(lowerBodyNode->world, 3);
    const float r = bodyRadius + other->bodyRadius;
    const float d2 = plat::math::LengthSq(v);
    // Comparing squares avoids a square root for robots that do not overlap. Bodies that just
    // touch are left alone.
    if (!(r * r > d2))
        return;
    const float d = plat::math::Length(v);
    // Two units at one point have no direction to part along.
    if (!(d > 0))
        return;
    // Each robot moves by half the overlap: radii adding up to 4 at a distance of 3 give 0.5 each.
    // Heights are not changed, so robots that are not level with each other are moved by less.
    const float p = (r - d) * 0.5f;
    const Vec3 n = v / d;
    other->lowerModel.world.m[3][0] += p * n.x;
    other->lowerModel.world.m[3][2] += p * n.z;
    lowerModel.world.m[3][0] -= p * n.x;
    lowerModel.world.m[3][2] -= p * n.z;
}
