// Continuous beams: growth, pause and regrowth, the width flicker and fade, the curling beam's bend, and the cuts
// and bends of map hits, blocks and reflections.
#include "client/world/shots/continuous_beams.h"

#include "client/robots/robot.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr uint8_t kStateHitReaction = 3;
// A share of the launch width, so thin and thick beams fade in the same time: from full width,
// about 20 updates.
constexpr float kFadeShare = 0.05f; // of the base half-width a frame
constexpr float kFadeStep2 = 0.01f; // the curling beam's fade a frame
constexpr float kGoneWidth = 0.01f;
constexpr float kFlickerShare = 0.15f; // of the base half-width a frame
constexpr float kFlickerStep2 = 0.04f;
constexpr float kFlickerLow = 0.7f;
constexpr float kBendDegrees = 5.0f;

constexpr float kFlashSize = 2.0f;
constexpr int32_t kFlashTexture = 10;
constexpr int kMapSparks = 10;
constexpr int kMapFallingSparks = 10;
constexpr int kBlockCurls = 10;
constexpr int kBlockFallingSparks = 2;
constexpr int kReflectionPoints = 2;

constexpr float kHalfTurn = 180.0f;
const Vec3 kWorldUp{0, 1, 0};

// Row 3 holds the translation; the rotation rows keep their direction.
void SetPosition(plat::math::Matrix& m, const Vec3& p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}
} // namespace

void ContinuousBeam::Launch(const Mat4& start, float width, int32_t maxPoints, float unitsPerFrame,
                            float degreesPerFrame, int32_t blend, Texture* ribbonTexture, uint32_t argb,
                            Combatant* firer, Combatant* aim, int32_t hurt, int32_t down, float push, int32_t mode,
                            int32_t rehit, int32_t segments, int32_t side, int32_t frames, int32_t endOnOwnerHit) {
    AttackObject::Launch(start, width, maxPoints, unitsPerFrame, degreesPerFrame, blend, ribbonTexture, argb, firer,
                         aim, hurt, down, push, mode, rehit, segments, side, frames);
    endWithOwnerHit = endOnOwnerHit;
    // The flicker and the fade change halfWidth itself, so the launch width is kept apart as their
    // reference.
    baseHalfWidth = width;
    pauseFrames = 0;
}

void ContinuousBeam::CheckOwner() {
    // The kind is tested before the cast, since an owner need not be a Robot. Zeroing lifetime
    // makes the countdown in the same update start the fade.
    if (owner && endWithOwnerHit && owner->Kind() == kKindRobot &&
        static_cast<Robot*>(owner)->stateCode == kStateHitReaction)
        lifetime = 0;
    DropDeadLinks();
}

int32_t ContinuousBeam::Update() {
    CheckOwner();
    // Growing is asked again below, after the pause has counted down. With pauseFrames at 1 the
    // head stays put here, yet a point is added at the held position; the head moves from the next
    // update on.
    if (Growing())
        MoveForward();
    HomeOnTarget(false);
    ReportThreat();
    if (pauseFrames > 0)
        --pauseFrames;
    // The countdown runs on below zero while the beam fades. The beam stops colliding at once,
    // though it stays visible until its half-width is under kGoneWidth.
    if (--lifetime <= 0) {
        collideFlags = 0;
        halfWidth -= kFadeShare * baseHalfWidth;
        return halfWidth < kGoneWidth ? 1 : 0;
    }
    if (Growing())
        AddTrailPoint();
    // A sawtooth: for a base of 1, the width goes from 1 to 1.15, is over the limit and drops to
    // 0.7, then climbs by 0.15 an update until it passes 1 again.
    halfWidth += kFlickerShare * baseHalfWidth;
    if (halfWidth > baseHalfWidth)
        halfWidth = kFlickerLow * baseHalfWidth;
    return 0;
}

int32_t ContinuousBeam2::Update() {
    CheckOwner();
    if (Growing())
        MoveForward();
    // Multiplying from the left turns the head about its own x axis and leaves its position alone.
    // It follows the move, so each 5 degree turn shows in the next step.
    if (trail.count < kBeamBendPoints)
        trail.world = plat::math::MatrixRotationX(kBendDegrees * plat::math::kDegToRad) * trail.world;
    HomeOnTarget(false);
    ReportThreat();
    if (pauseFrames > 0)
        --pauseFrames;
    // The fading beam still hurts.
    if (--lifetime <= 0) {
        // A fixed step, so a wider beam takes longer to go: a half-width of 0.5 needs about 50
        // updates.
        halfWidth -= kFadeStep2;
        return halfWidth < kGoneWidth ? 1 : 0;
    }
    // From the seventh point on the count stays put, so the head keeps moving and drags the newest
    // point with it. During a pause neither happens.
    if (pauseFrames == 0) {
        if (trail.count < kBeamBendPoints)
            AddTrailPoint();
        else if (TrailPoint* newest = trail.FirstPoint())
            newest->position = trail.Position();
    }
    halfWidth += kFlickerStep2;
    if (halfWidth > baseHalfWidth)
        halfWidth = kFlickerLow * baseHalfWidth;
    return 0;
}

// Only marks the node; it is still in the trail on return, so its position can be read. The node
// must not be null, which the callers check. With reHitFrames at 0 the beam regrows on the next
// update.
void ContinuousBeam::CutBackTo(TrailPoint* node) {
    node->cutMark = kCutNewerAndStop;
    SetPosition(trail.world, node->position);
    pauseFrames = reHitFrames;
}

// No cut and no pause: a unit that is hit does not stop the beam, which goes on through it.
void ContinuousBeam::OnHitRobot(const Vec3& point, TrailPoint*, Combatant*) {
    Explode(point);
}

void ContinuousBeam::OnHitMap(const Vec3& point, TrailPoint* node) {
    if (!node)
        return;
    CutBackTo(node);
    LaunchHitFlash(point, kFlashSize, kFlashTexture);
    SpraySparks(point, kMapSparks, kBurstSparks);
    SprayFallingSparks(point, kMapFallingSparks, kTallFalling);
    PlayShotSound(kSoundBeamHit, point);
}

void ContinuousBeam::OnBlocked(const Vec3& shieldPosition, TrailPoint* node, Combatant*, const Mat4* shield) {
    if (!node)
        return;
    CutBackTo(node);
    LaunchHitFlash(shieldPosition, kFlashSize, kFlashTexture);
    SprayShieldCurls(shield, kBlockCurls, kShieldCurls);
    SprayFallingSparks(shieldPosition, kBlockFallingSparks, kTallFalling);
    // CutBackTo has already moved the head, so this is the contact node's position.
    PlayShotSound(kSoundBeamHit, trail.Position());
}

void ContinuousBeam::OnReflected(const Vec3& point, TrailPoint* node, Combatant* unit) {
    if (!node || !unit)
        return;
    node->cutMark = kCutNewerAndStop;
    SetPosition(trail.world, point);
    // No wait here, unlike a block: the beam grows on in its new direction at the next update.
    pauseFrames = 0;
    team = unit->team;
    // The head was placed at the reflection point first, so it aims from there. Without a locked
    // target, or a matrix for it, the beam turns 180 degrees about its own y axis.
    const Mat4* aim = unit->lockTarget ? unit->lockTarget->TargetMatrix() : nullptr;
    if (aim)
        trail.LookAt(plat::math::RowVec3(*aim, 3), kWorldUp);
    else
        trail.world = plat::math::MatrixRotationY(kHalfTurn * plat::math::kDegToRad) * trail.world;
    for (int i = 0; i < kReflectionPoints; ++i)
        trail.InsertPoint(point, node, 0);
}

// Adds the values that steer later updates on top of the base state.
uint64_t ContinuousBeam::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, pauseFrames);
    h = HashValue(h, baseHalfWidth);
    return HashValue(h, endWithOwnerHit);
}
