// The laser charge and the magic circle: their drift, pulse and spin, and the shots and streams they fire.
#include "client/world/effects/firing_effects.h"

#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
// Both effects advance one step per Update and create shots in the battle scene's attackObjects
// while they last. LaserCharge drifts, pulses and then sprays untargeted beams until a count that
// grows with its level; MagicCircle grows, fires and fades by a single frame counter, launching
// missile pods along its own quad matrix. Launch must come before Update, because it sets the
// counter, links and quad that the later steps read. Update returns 1 at the end and 0 until then.
// Shots draw from the common random source, so adding, dropping or reordering draws changes the
// values that follow.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kShotKey = 1;

// Laser charge.
constexpr int32_t kChargeDriftFrames = 180;
constexpr float kChargePulse = 0.15f;
constexpr float kChargeWidest = 0.6f;
constexpr float kChargeRestart = 0.1f;
constexpr int32_t kChargeQuietFrames = 200;
constexpr int32_t kChargeFramesPerLevel = 200;
constexpr int32_t kChargeBaseFrames = 600;
constexpr float kLeastTilt = 30.0f, kTiltRange = 120.0f, kFullTurn = 360.0f;
constexpr int32_t kBeamTexture = 0;
constexpr int32_t kJitterTexture = 4;
constexpr float kChargeShotHalfWidth = 0.15f;
constexpr int32_t kChargeShotPoints = 20;
constexpr float kChargeShotSpeed = 0.7f, kChargeShotSpeedPerLevel = 0.1f;
constexpr int32_t kChargeShotDamage = 120, kChargeShotDamagePerLevel = 10;
constexpr int32_t kChargeShotDown = 50;
constexpr float kChargeShotPush = 0.05f;
constexpr int32_t kChargeShotMode = 2; // can be reflected
constexpr int32_t kChargeShotReHit = 10;
constexpr int32_t kChargeShotSegments = 1;
constexpr int32_t kChargeShotLifetime = 300;

// Magic circle.
constexpr uint8_t kStateHitReaction = 3;
constexpr uint8_t kStateGettingUp = 6;
constexpr float kLieFlat = 90.0f;
constexpr float kCircleTurn = 0.3f;
// Each limit is the last count of its phase: 0 to 299 grow, 300 to 1699 fire, 1700 to 1899 fade.
// kFadingFrom has to stay one above kFiringUntil, because CheckLinks jumps to it to start the fade
// early.
constexpr int32_t kGrowingUntil = 299;
constexpr int32_t kFiringUntil = 1699;
constexpr int32_t kFadingFrom = 1700;
constexpr int32_t kFadingUntil = 1899;
constexpr int32_t kCircleEnd = 1900;
constexpr float kCircleGrowth = 1.1f;
constexpr int32_t kGrownAlpha = 119;
constexpr int32_t kFullAlpha = 120;
constexpr int32_t kGrowAlphaStep = 2;
constexpr int32_t kPulseHigh = 99;
constexpr int32_t kPulseLow = 51;
constexpr int32_t kFadeAlphaStep = 2;
constexpr uint32_t kLargeStreamOdds = 1000;
constexpr int32_t kSmallStreamEvery = 10;
// With both random fractions at 1 the offset is 0.707 of each half side, which on a square puts
// the start just inside the inscribed circle instead of in an empty corner.
constexpr float kFaceReach = 0.707f; // of the half-width and half-height
constexpr float kStreamSpeed = 1.5f;
constexpr int32_t kStreamPoints = 200;
constexpr int32_t kStreamMode = 3;
constexpr int32_t kStreamReHit = 5;
constexpr float kStreamRibbonScale = 2.0f;
// The streams the circle fires: half-width, picture, damage, down value, segments, lifetime, flash picture.
struct CircleStream {
    float halfWidth;
    int32_t texture;
    int32_t damage;
    int32_t downValue;
    int32_t segments;
    int32_t lifetime;
    int32_t flashTexture;
};
constexpr CircleStream kLargeStream{1.0f, 29, 20, 20, 200, 80, 10};
constexpr CircleStream kSmallStream{0.5f, 27, 5, 5, 1, 30, 9};
constexpr float kStreamFlashSize = 1.5f;

bool Alive(const Combatant* unit) {
    return !unit->removed && unit->lifeState == kLifeAlive;
}

// A robot that is down or getting up.
bool Down(Combatant* unit) {
    // The kind is tested before the cast because stateCode belongs to Robot; any other combatant
    // counts as not down.
    if (unit->Kind() != kKindRobot)
        return false;
    const uint8_t state = static_cast<Robot*>(unit)->stateCode;
    return state == kStateHitReaction || state == kStateGettingUp;
}

// The start matrix serves twice: whole for the pod, and its translation row for the flash. The
// scene is not tested here, so the caller must have done it.
void LaunchStream(const Mat4& start, const CircleStream& kind, Combatant* owner, Combatant* target, int32_t team) {
    MissilePod* pod = CurrentBattleScene()->attackObjects.Create<MissilePod>(kShotKey);
    pod->Launch(start, kind.halfWidth, kStreamPoints, kStreamSpeed, 0, kRibbonAdditive, EffectTexture(kind.texture),
                kWhite, owner, target, kind.damage, kind.downValue, 0, kStreamMode, kStreamReHit, kind.segments, team,
                kind.lifetime, 0, nullptr, 0);
    pod->ribbonStyle = 0;
    pod->ribbonScale = kStreamRibbonScale;
    LaunchHitFlash(plat::math::RowVec3(start, 3), kStreamFlashSize, kind.flashTexture);
}
} // namespace

void LaserCharge::Launch(const Vec3& position, float size, const Vec3& v, int32_t blend, Texture* texture,
                         uint32_t colour, Combatant* firer, int32_t chargeLevel, int32_t jittering, int32_t side) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    velocity = v;
    blendMode = blend;
    owner = firer;
    level = chargeLevel;
    jitter = jittering;
    team = side;
    frameCount = 0;
}

// At level 2 the charge lasts to count 2 x 200 + 600 = 1000: it fires on the even counts 202 to
// 1000 and returns 1 at 1001.
int32_t LaserCharge::Update() {
    // A dead owner is dropped but the charge goes on; later shots carry a null owner and still
    // have the team, which is stored separately.
    if (owner && !Alive(owner))
        owner = nullptr;
    // Tested before the increment, so the counts 0 to 180 drift, 181 moves in all.
    if (frameCount <= kChargeDriftFrames)
        quad.Translate(velocity);
    quad.GrowX(kChargePulse);
    quad.GrowY(kChargePulse);
    // Testing the width alone is enough, as the quad starts square and both sides grow alike. The
    // size snaps back instead of shrinking, which gives a saw-tooth pulse.
    if (quad.Width() > kChargeWidest)
        quad.SetSize(kChargeRestart);
    ++frameCount;
    if (frameCount <= kChargeQuietFrames)
        return 0;
    if (frameCount > level * kChargeFramesPerLevel + kChargeBaseFrames)
        return 1;
    if (frameCount % 2 == 0)
        Fire();
    return 0;
}

void LaserCharge::Fire() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    Transform aim;
    // The tilt is drawn before the turn, and swapping the two would change every shot. A fraction
    // of 0.5 tilts by 30 + 0.5 x 120 = 90 degrees.
    aim.RotateX(kLeastTilt + RandomFraction() * kTiltRange);
    aim.RotateY(RandomFraction() * kFullTurn);
    const Vec3 at = Position();
    // The position is written after the rotations, so they cannot swing it about the origin.
    aim.world.m[3][0] = at.x;
    aim.world.m[3][1] = at.y;
    aim.world.m[3][2] = at.z;
    // Level 3 gives speed 0.3 + 0.7 = 1.0 and damage 30 + 120 = 150.
    const float shotSpeed = float(level) * kChargeShotSpeedPerLevel + kChargeShotSpeed;
    const int32_t damage = level * kChargeShotDamagePerLevel + kChargeShotDamage;
    BeamShot* shot = jitter ? scene->attackObjects.Create<JitterBeamShot>(kShotKey)
                            : scene->attackObjects.Create<BeamShot>(kShotKey);
    shot->Launch(aim.world, kChargeShotHalfWidth, kChargeShotPoints, shotSpeed, 0, kRibbonAdditive,
                 EffectTexture(jitter ? kJitterTexture : kBeamTexture), kWhite, owner, nullptr, damage, kChargeShotDown,
                 kChargeShotPush, kChargeShotMode, kChargeShotReHit, kChargeShotSegments, team, kChargeShotLifetime);
}

uint64_t LaserCharge::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashVec3(h, Position());
    h = HashValue(h, frameCount);
    h = HashValue(h, owner ? owner->id : 0u);
    h = HashValue(h, level);
    h = HashValue(h, jitter);
    return HashValue(h, team);
}

void MagicCircle::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                         Combatant* firer, Combatant* aim, float largest, float degreesPerFrame, int32_t side,
                         int32_t rising) {
    quad.SetSquare(size, colour);
    // Assigning the whole matrix also replaces its translation row, so this comes before Place
    // sets the position.
    quad.world = plat::math::MatrixRotationX(kLieFlat * plat::math::kDegToRad);
    Place(position, texture);
    blendMode = blend;
    owner = firer;
    target = aim;
    largestSize = largest;
    spin = degreesPerFrame;
    team = side;
    pulse = rising;
    frameCount = 0;
}

void MagicCircle::CheckLinks() {
    // Losing the owner, or seeing it knocked down, sends the circle straight to its fade from any
    // phase. As owner is null afterwards, this happens once and cannot keep restarting the fade.
    if (owner && (!Alive(owner) || Down(owner))) {
        owner = nullptr;
        target = nullptr;
        frameCount = kFadingFrom;
    }
    // The owner's lock is copied only while the circle has no target, so a later change of lock
    // does not redirect it. The life test comes after, so a dead lock target is dropped in the
    // same frame.
    if (!target && owner)
        target = owner->lockTarget;
    if (target && !Alive(target))
        target = nullptr;
}

void MagicCircle::Grow() {
    // From size 1 with a largest size of 5, the seventeenth update reaches the cap. A size of 0
    // would stay 0, since growth is a multiplication.
    quad.SetSize(std::min(quad.Width() * kCircleGrowth, largestSize));
    const int32_t alpha = quad.Alpha();
    // From 119 a step of 2 would overshoot, so from there on the alpha is set to 120 and held.
    quad.SetAlpha(alpha >= kGrownAlpha ? kFullAlpha : alpha + kGrowAlphaStep);
}

// The direction flips one step past each limit, so the alpha settles into a swing between 50 and
// 100. Coming from 120 with pulse set, it goes to 121, flips at once and falls to 50.
void MagicCircle::Pulse() {
    int32_t alpha = quad.Alpha();
    if (pulse) {
        ++alpha;
        if (alpha > kPulseHigh)
            pulse = 0;
    } else {
        --alpha;
        if (alpha < kPulseLow)
            pulse = 1;
    }
    quad.SetAlpha(alpha);
}

void MagicCircle::Fire() {
    if (!CurrentBattleScene())
        return;
    if (RandomNext() % kLargeStreamOdds == 0) {
        LaunchStream(quad.world, kLargeStream, owner, target, team);
    }
    // Leaving before the next two draws keeps the other nine frames in ten at a single draw.
    if (frameCount % kSmallStreamEvery != 0)
        return;
    const float across = RandomFraction();
    const float upward = RandomFraction();
    const float halfWidth = quad.Width() / 2;
    const float halfHeight = (quad.vertices[kCornerLeftTop].y - quad.vertices[kCornerLeftBottom].y) / 2;
    // The offsets follow the matrix's own right and up rows, so the start point turns with the
    // circle. A width of 4 and an across of 0.5 give 2 x 0.707 x 0.5 = 0.707 units to the right.
    const Vec3 right = plat::math::RowVec3(quad.world, 0), up = plat::math::RowVec3(quad.world, 1);
    const Vec3 at = Position() + right * (halfWidth * kFaceReach * across) + up * (halfHeight * kFaceReach * upward);
    Mat4 start = quad.world;
    plat::math::SetRowVec3(start, 3, at);
    LaunchStream(start, kSmallStream, owner, target, team);
}

int32_t MagicCircle::Update() {
    // Links are checked first, so the aiming and firing below do not use a target or owner that
    // died since the last frame.
    CheckLinks();
    // Multiplying from the left spins the circle about its own z axis and leaves the translation
    // row as it was.
    quad.world = plat::math::MatrixRotationZ(spin * plat::math::kDegToRad) * quad.world;
    if (const Mat4* aim = target ? target->TargetMatrix() : nullptr)
        quad.TurnTowardLimited(plat::math::RowVec3(*aim, 3) - Position(), kCircleTurn);
    if (frameCount <= kGrowingUntil) {
        Grow();
    } else if (frameCount <= kFiringUntil) {
        Pulse();
        if (target && owner && !Down(owner))
            Fire();
    } else if (frameCount <= kFadingUntil) {
        // From alpha 100 this reaches 0 after 50 updates, and the circle stays invisible for the
        // rest of the phase.
        quad.SetAlpha(std::max(quad.Alpha() - kFadeAlphaStep, 0));
    }
    ++frameCount;
    return frameCount > kCircleEnd ? 1 : 0;
}

uint64_t MagicCircle::Digest(uint64_t h) const {
    h = HashValue(h, id);
    h = HashMatrix(h, quad.world);
    h = HashValue(h, quad.Width());
    h = HashValue(h, frameCount);
    h = HashValue(h, owner ? owner->id : 0u);
    h = HashValue(h, target ? target->id : 0u);
    return HashValue(h, team);
}
