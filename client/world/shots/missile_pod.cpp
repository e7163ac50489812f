// The missile pod's stream: owner and emitter, the points' flight with the steering head, the emitter's new point,
// the muzzle glow, the smoke probe, the flicker and fade, the camera shake, and the cuts and reflection streams.
#include "client/world/shots/missile_pod.h"

#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effect.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/effects/sprite_streaks.h"
#include "client/world/state_hash.h"
#include "client/world/world_math.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr uint8_t kStateHitReaction = 3;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kStreamKey = 1;
// Compared with the base width and not with the current one, which flickers.
constexpr float kHurtingShare = 0.5f; // the fading stream hurts while at least this share of its base
constexpr float kFadeShare = 0.05f;
constexpr float kGoneWidth = 0.01f;
constexpr float kFlickerShare = 0.15f;
constexpr float kFlickerLow = 0.7f;
// Drifting sparkles off every sixth point, every third frame.
constexpr int32_t kDriftEveryPoint = 6;
constexpr int32_t kDriftEveryFrame = 3;
constexpr float kDriftHalfWidth = 0.03f;
constexpr int32_t kDriftPoints = 4;
constexpr float kDriftUnused = 0.1f;
constexpr int32_t kDriftTexture = 4;
constexpr float kDriftSpreadShare = 1.2f;
constexpr int32_t kDriftFrames = 5;
// The muzzle glow every fifth frame.
constexpr int32_t kGlowEvery = 5;
constexpr float kGlowSize = 0.2f;
constexpr int32_t kGlowTexture = 9;
const Vec3 kProbeVelocity{0, -1, 0};
// Contacts.
constexpr float kFlashSize = 2.0f;
constexpr int32_t kFlashTexture = 10;
constexpr int kMapSparks = 3;
constexpr int kMapFallingSparks = 3;
constexpr int kBlockCurls = 10;
constexpr int kBlockFallingSparks = 2;
constexpr int32_t kCooldownFrames = 3;
constexpr int32_t kReflectHoldFrames = 3;
constexpr float kReflectionRibbonScale = 2.0f;
// Camera shake near the emitter.
constexpr float kShakeReach = 7.0f;
constexpr float kShakeScale = 3.0f;
const Vec3 kWorldUp{0, 1, 0};

// Rocket.
constexpr int32_t kRocketPoints = 2;
constexpr float kRocketHalfWidth = 0.3f;
constexpr int32_t kRocketUndrawn = 2;
constexpr float kRocketSpeed = 1.0f;
constexpr int32_t kRocketSegments = 1;
constexpr int32_t kRocketLifetime = 3;
constexpr float kSmokeBack = 0.4f;
constexpr float kSmokeSideSpread = 0.4f;
constexpr float kSmokeLift = 0.05f;
constexpr int kSmokePuffs = 3;
constexpr float kSmokeRaise = 0.2f;
constexpr float kSmokeSize = 1.0f;
constexpr int32_t kSmokeTexture = 17;
constexpr uint32_t kSmokeColour = 0x80FFFFFFu;
constexpr int16_t kSmokeAlphaStep = -8;
constexpr float kSmokeGrowth = 0.01f;

// The unit must not be null; callers test the pointer first.
bool LinkLost(const Combatant* unit) {
    return unit->removed || unit->lifeState != kLifeAlive;
}

bool InHitReaction(Combatant* unit) {
    // The kind is tested before the cast, as stateCode belongs to Robot and other combatants do
    // not have it.
    return unit->Kind() == kKindRobot && static_cast<Robot*>(unit)->stateCode == kStateHitReaction;
}
} // namespace

void MissilePod::Launch(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame, float degreesPerFrame,
                        int32_t blend, Texture* ribbonTexture, uint32_t argb, Combatant* firer, Combatant* aim,
                        int32_t hurt, int32_t down, float push, int32_t mode, int32_t rehit, int32_t segments,
                        int32_t side, int32_t frames, int32_t endOnOwnerHit, const Mat4* followed, uint8_t probe) {
    // The base launch comes first, because the steps below need its trail: the first point gets
    // the forward row of the start matrix as its flight direction.
    AttackObject::Launch(start, width, maxPoints, unitsPerFrame, degreesPerFrame, blend, ribbonTexture, argb, firer,
                         aim, hurt, down, push, mode, rehit, segments, side, frames);
    endWithOwnerHit = endOnOwnerHit;
    follow = followed;
    smokeProbe = probe;
    // Fade and flicker are shares of this width, while halfWidth itself changes from update to
    // update.
    baseHalfWidth = width;
    // Id 0 stands for no reflected stream and no reflecting unit.
    reflection = 0;
    reflector = 0;
    reflectHold = 0;
    burstCooldown = 0;
    shakeFrames = 0;
    if (TrailPoint* first = trail.FirstPoint())
        first->flightDirection = plat::math::RowVec3(start, 2);
}

// The reflected stream is kept by id and looked up on each call, so one that has left the list
// gives null instead of a dangling pointer. The cast relies on reflection holding the id of a
// MissilePod, as StartReflection stores it.
MissilePod* MissilePod::Reflection() const {
    BattleScene* scene = CurrentBattleScene();
    if (!reflection || !scene)
        return nullptr;
    WorldObjectList& list = scene->attackObjects;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (o->id == reflection)
            return o->removed ? nullptr : static_cast<MissilePod*>(o);
    }
    return nullptr;
}

void MissilePod::EndReflection() {
    if (!reflection)
        return;
    // The other stream is not removed at once: with its lifetime at 0 it fades through its own
    // update, which in turn ends any reflection of its own.
    if (MissilePod* stream = Reflection())
        stream->lifetime = 0;
    reflection = 0;
    // Forgetting the unit matters as much as forgetting the stream: OnReflected starts nothing new
    // for a unit that is still noted here.
    reflector = 0;
}

void MissilePod::CheckOwner() {
    if (!owner)
        return;
    // The hit reaction is an early end that keeps the owner; a lost owner below also clears the
    // pointer.
    if (endWithOwnerHit && InHitReaction(owner))
        lifetime = 0;
    if (LinkLost(owner)) {
        owner = nullptr;
        lifetime = 0;
    }
}

void MissilePod::ReportStreamThreat() {
    if (!target || trail.count < 2)
        return;
    const Mat4* aim = target->TargetMatrix();
    if (!aim)
        return;
    // The list's tail is an end marker, so the newest point is the one before it. The count test
    // above ensures that it exists.
    const TrailPoint* newest = trail.points.tail->prev;
    const Vec3 v = newest->position - plat::math::RowVec3(*aim, 3);
    const Vec3 held{target->nearestThreat[0], target->nearestThreat[1], target->nearestThreat[2]};
    // The shorter vector wins: a held threat of (0, 0, 5) gives way to (3, 0, 0), but not to (0,
    // 6, 0).
    if (plat::math::Length(v) < plat::math::Length(held)) {
        target->nearestThreat[0] = v.x;
        target->nearestThreat[1] = v.y;
        target->nearestThreat[2] = v.z;
    }
}

// Update returns this result directly, so a fading stream neither moves its points nor emits new
// ones.
int32_t MissilePod::FadeStream() {
    EndReflection();
    // The test precedes the shrinking. From full width the stream loses a twentieth per update,
    // stops hurting a little past the halfway mark and is gone after about 20 updates.
    if (halfWidth < kHurtingShare * baseHalfWidth)
        collideFlags = 0;
    halfWidth -= kFadeShare * baseHalfWidth;
    return halfWidth < kGoneWidth ? 1 : 0;
}

void MissilePod::SteerHead(TrailPoint* head) {
    const Mat4* aim = target ? target->TargetMatrix() : nullptr;
    if (!aim)
        return;
    const Vec3 u = plat::math::Normalize(plat::math::RowVec3(*aim, 3) - head->position);
    const float c = ClampedDot(head->flightDirection, u);
    // At 1 the head already points at the target and at -1 the turning axis is undefined, so it
    // flies straight on. Written this way round, the test also stops a NaN.
    if (!(c > -1 && c < 1))
        return;
    // The turn is capped by the rate but never passes the target: at a rate of 2, an angle of 30
    // turns by 2 degrees and an angle of 1.5 by just 1.5.
    const float degrees = std::min(std::acos(c) * plat::math::kRadToDeg, turnRate);
    Vec3 axis = plat::math::Cross(head->flightDirection, u);
    // For almost parallel directions the cross product can round to zero, which cannot be
    // normalized.
    if (plat::math::LengthSq(axis) == 0)
        axis = kWorldUp;
    axis = plat::math::Normalize(axis);
    const Mat4 turn = plat::math::MatrixRotationAxis(axis, degrees * plat::math::kDegToRad);
    // Normalizing again keeps rounding from building up, since MovePoints multiplies this
    // direction by the speed.
    head->flightDirection = plat::math::Normalize(plat::math::TransformNormal(head->flightDirection, turn));
}

// A homing stream moves as a chain: the first point is steered and flies, and each later point
// takes the place the one ahead has just left. Points at 10, 8 and 6 with speed 2 become 12, 10
// and 8. Without a turn rate each point flies along its own direction.
void MissilePod::MovePoints() {
    BattleScene* scene = CurrentBattleScene();
    TrailPointList& points = trail.points;
    const bool sparkle = scene && lifetime % kDriftEveryFrame == 0;
    const bool homing = turnRate != 0;
    Vec3 before; // where the point ahead was at the start of this frame
    int32_t index = 0;
    for (TrailPoint* p = points.First(); !points.IsEnd(p); p = p->next, ++index) {
        // The head is steered before it moves, so the new direction counts in this same frame.
        if (homing && index == 0)
            SteerHead(p);
        // Saved before the move, because the point behind needs the old position. Followers keep
        // the flight direction they were emitted with, even when the chain bends.
        const Vec3 start = p->position;
        if (homing && index > 0)
            p->position = before;
        else
            p->position = p->position + p->flightDirection * speed;
        before = start;
        if (sparkle && index % kDriftEveryPoint == 0) {
            const Mat4 at = plat::math::MatrixTranslation(p->position.x, p->position.y, p->position.z);
            scene->attackObjects.Create<DriftStreak>(kStreamKey)
                ->Launch(at, kDriftHalfWidth, kDriftPoints, kDriftUnused, kRibbonAdditive, EffectTexture(kDriftTexture),
                         kWhite, p->flightDirection, kDriftSpreadShare * halfWidth, kDriftFrames);
        }
    }
}

// Must run after MovePoints: the older points have moved on by then, and the new one sits at the
// emitter. Emitted earlier, it would be carried off in the same frame and leave a gap at the
// muzzle.
void MissilePod::EmitPoint() {
    TrailPointList& points = trail.points;
    const Vec3 at = trail.Position();
    TrailPoint* newest = points.tail->prev;
    // A stream cut back to nothing starts again from the emitter.
    if (newest == points.head)
        trail.AddPoint(at);
    else
        trail.InsertPoint(at, newest, 1);
    // This relies on the added point being the last in the list, whichever branch made it.
    points.tail->prev->flightDirection = plat::math::RowVec3(trail.world, 2);
}

void MissilePod::ShakeCamera() {
    if (shakeFrames <= 0)
        return;
    BattleScene* scene = CurrentBattleScene();
    const float d = CameraDistance(trail.Position());
    // A stronger shake is left alone. At distance 2.5 the limit is 13.5, so a shake of 10 is
    // raised to 21 - 3 * 2 = 15, and one of 15 stays.
    if (scene && lifetime % 2 == 0 && d < kShakeReach && float(scene->cameraShake) < (kShakeReach - d) * kShakeScale)
        scene->cameraShake = int32_t(kShakeReach * kShakeScale) - int32_t(kShakeScale) * int32_t(d);
    // The countdown runs on even in frames where the camera is too far away or the lifetime is
    // odd.
    --shakeFrames;
}

int32_t MissilePod::Update() {
    CheckOwner();
    // CheckOwner has just cleared a lost owner, so the followed matrix is not read after the owner
    // is gone. A stream without one stays where it was launched.
    if (owner && follow)
        trail.world = *follow;
    // Cleared before the threat report and the steering, which both read the target's matrix.
    if (target && LinkLost(target))
        target = nullptr;
    ReportStreamThreat();
    if (LifetimeOver())
        return FadeStream();
    MovePoints();
    EmitPoint();
    if (lifetime % kGlowEvery == 0)
        LaunchHitFlash(trail.Position(), kGlowSize, kGlowTexture);
    // Each update drops one short-lived Rocket straight down from the emitter; where it meets the
    // map it leaves the smoke.
    if (smokeProbe) {
        if (BattleScene* scene = CurrentBattleScene())
            scene->attackObjects.Create<Rocket>(kStreamKey)->Launch(trail.world, kProbeVelocity);
    }
    // The width steps up by 0.15 of the base and falls to 0.7 once it passes it. From full width
    // it goes to 0.7, then 0.85, and then close to 1, where rounding decides whether it falls back
    // at once.
    halfWidth += kFlickerShare * baseHalfWidth;
    if (halfWidth > baseHalfWidth)
        halfWidth = kFlickerLow * baseHalfWidth;
    if (burstCooldown > 0)
        --burstCooldown;
    // Each reflected contact sets the hold to 3 again, so the reflected stream ends after three
    // updates without contact.
    if (reflectHold > 0 && --reflectHold == 0)
        EndReflection();
    ShakeCamera();
    return 0;
}

void MissilePod::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Explode(point);
}

void MissilePod::OnHitMap(const Vec3& point, TrailPoint* node) {
    if (!node)
        return;
    // Marked before the cooldown test, so the stream is cut at every contact even when the sparks
    // and sound are held back.
    node->cutMark = kCutNewerAndGoOn;
    if (burstCooldown != 0)
        return;
    LaunchHitFlash(point, kFlashSize, kFlashTexture);
    SpraySparks(point, kMapSparks, kBurstSparks);
    SprayFallingSparks(point, kMapFallingSparks, kTallFalling);
    PlayShotSound(kSoundBeamHit, point);
    // Three updates must pass before the next burst. Map hits, blocks and reflections share this
    // counter, so one kind also quiets the others.
    burstCooldown = kCooldownFrames;
}

void MissilePod::OnBlocked(const Vec3& point, TrailPoint* node, Combatant* unit, const Mat4* shield) {
    if (!node)
        return;
    node->cutMark = kCutNewerAndGoOn;
    // Like the cut mark, this has to happen at every blocked contact, so it stands before the
    // cooldown test.
    RemoveHit(unit);
    if (burstCooldown != 0)
        return;
    LaunchHitFlash(point, kFlashSize, kFlashTexture);
    SprayShieldCurls(shield, kBlockCurls, kShieldCurls);
    SprayFallingSparks(point, kBlockFallingSparks, kTallFalling);
    PlayShotSound(kSoundBeamHit, point);
    burstCooldown = kCooldownFrames;
}

void MissilePod::OnReflected(const Vec3& point, TrailPoint* node, Combatant* unit) {
    if (!node || !unit)
        return;
    node->cutMark = kCutNewerAndGoOn;
    RemoveHit(unit);
    reflectHold = kReflectHoldFrames;
    // Lasting contact with one unit keeps the stream already running, and just the hold is
    // renewed. Another unit gets a new stream, which replaces the old one.
    if (unit->id != reflector)
        StartReflection(point, node->flightDirection * -1.0f, unit);
    if (burstCooldown == 0) {
        PlayShotSound(kSoundBeamReflect, point);
        burstCooldown = kCooldownFrames;
    }
}

void MissilePod::StartReflection(const Vec3& point, const Vec3& back, Combatant* unit) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // One reflected stream at a time: the former one is told to fade before its id is overwritten
    // below.
    if (MissilePod* previous = Reflection())
        previous->lifetime = 0;
    // Set after the scene test, so if there is no scene the next contact tries again.
    reflector = unit->id;
    Vec3 direction = back;
    // The direction is chosen in order: from the contact towards the unit's lock target, else the
    // unit's own forward row, else straight back along the incoming flight.
    const Mat4* aim = unit->lockTarget ? unit->lockTarget->TargetMatrix() : nullptr;
    if (aim)
        direction = plat::math::RowVec3(*aim, 3) - point;
    else if (const Mat4* body = unit->WorldMatrix())
        direction = plat::math::RowVec3(*body, 2);
    Transform start;
    start.world = plat::math::MatrixTranslation(point.x, point.y, point.z);
    start.SetAxes(direction, kWorldUp);
    MissilePod* stream = scene->attackObjects.Create<MissilePod>(kStreamKey);
    // The reflecting unit becomes the owner, with its own team and lock target. The current
    // flickering width becomes the new stream's base, and the remaining lifetime is passed on.
    // With no matrix to follow, the stream stays at the contact point.
    stream->Launch(start.world, halfWidth, trail.maxPoints, speed, turnRate, blendMode, trail.texture, kWhite, unit,
                   unit->lockTarget, damage, downValue, knockBack, modeFlags, reHitFrames, segmentCount, unit->team,
                   lifetime, endWithOwnerHit, nullptr, smokeProbe);
    stream->ribbonStyle = 0;
    stream->ribbonScale = kReflectionRibbonScale;
    reflection = stream->id;
}

uint64_t MissilePod::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, baseHalfWidth);
    h = HashValue(h, endWithOwnerHit);
    h = HashValue(h, reflection);
    h = HashValue(h, reflector);
    h = HashValue(h, reflectHold);
    h = HashValue(h, burstCooldown);
    h = HashValue(h, shakeFrames);
    h = HashValue(h, smokeProbe);
    // Every point flies by itself: each one is deciding state.
    const TrailPointList& points = trail.points;
    for (const TrailPoint* p = points.First(); !points.IsEnd(p); p = p->next) {
        h = HashVec3(h, p->position);
        h = HashVec3(h, p->flightDirection);
    }
    return h;
}

void Rocket::Launch(const Mat4& start, const Vec3& v) {
    AttackObject::Launch(start, kRocketHalfWidth, kRocketPoints, kRocketSpeed, 0, kRocketUndrawn, nullptr, kWhite,
                         nullptr, nullptr, 0, 0, 0, 0, 0, kRocketSegments, 0, kRocketLifetime);
    // Set after the base launch so that this value stands: the probe looks for the map and not for
    // units.
    collideFlags = kCollideMap;
    velocity = v;
}

int32_t Rocket::Update() {
    // Moved before the trail point is added, so the trail's end matches the new position. At speed
    // 1 the pod's probe falls one unit per update.
    trail.Translate(velocity * speed);
    AddTrailPoint();
    return LifetimeOver() ? 1 : 0;
}

void Rocket::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Explode(point);
}

void Rocket::OnBlocked(const Vec3&, TrailPoint* node, Combatant*, const Mat4* shield) {
    BlockBeamShot(*this, node, shield);
}

void Rocket::OnReflected(const Vec3&, TrailPoint*, Combatant* unit) {
    ReflectBeamShot(*this, unit);
}

void Rocket::OnHitMap(const Vec3& point, TrailPoint*) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Vec3 right = plat::math::RowVec3(trail.world, 0);
    const Vec3 forward = plat::math::Normalize(plat::math::RowVec3(trail.world, 2));
    const float side = RandomFraction() * kSmokeSideSpread - kSmokeSideSpread / 2;
    // The puffs drift backwards at 0.4 with a sideways part between -0.2 and 0.2. This velocity is
    // drawn once and shared by all three.
    Vec3 v = forward * -kSmokeBack + right * side;
    v.y += RandomFraction() * kSmokeLift;
    for (int i = 0; i < kSmokePuffs; ++i) {
        // Each puff has its own place, up to half the right row's length to either side of the
        // contact.
        const float along = RandomFraction() - 0.5f;
        const Vec3 at = point + right * along + Vec3{0, kSmokeRaise, 0};
        scene->effects.Create<Smoke>(kStreamKey)
            ->Launch(at, kSmokeSize, v, kEffectAlpha, EffectTexture(kSmokeTexture), kSmokeColour, kSmokeAlphaStep,
                     kSmokeGrowth);
    }
    // Ends the probe on its first map contact, so that it does not go on leaving smoke.
    lifetime = 0;
}

uint64_t Rocket::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    return HashVec3(h, velocity);
}
