// Drones: the launch, the hover, approach and engage states with each kind's roll and attack, the end of life, and
// what a hit on a wall or by a shot does.
#include "client/world/units/drones.h"
#include "client/world/units/unit_launch.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/effects_puffs.h"
#include "client/world/effects/effects_sparks.h"
#include "client/world/shots/missile_pod.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kObjectKey = 1;

// The launch.
constexpr float kDroneHalfWidth = 0.05f;
constexpr int32_t kDroneTrailPoints = 3;
constexpr int32_t kDroneCollide = kCollideMap | kCollideHittable;

// The states.
constexpr float kSpinDegrees = 2.0f;
constexpr int32_t kNewOffsetEvery = 100;
constexpr float kOffsetSpread = 3.0f; // x and z from -1.5 to 1.5, y from 0 to 1
constexpr float kSettleFactor = 0.5f;
constexpr float kSettleDistance = 1.0f; // k = distance x 0.5 - 1: the drone rests 2 units from its goal
constexpr float kMostHoverSpeed = 0.2f;
// A roll succeeds when engagement is at least the number drawn, so the chance per hover frame is
// (engagement + 1) / rolls. Engagement 9 gives 1 percent here and 2 percent with the jitter
// drone's 500; engagement 0 still leaves one chance in the range.
constexpr uint32_t kBeamRolls = 1000;
constexpr uint32_t kJitterRolls = 500;
constexpr uint32_t kMissileRolls = 800;
constexpr uint32_t kCarrierRolls = 300;
constexpr uint32_t kJoinRolls = 10;
constexpr uint8_t kCodeStanding = 0;
constexpr uint8_t kCodeAiming = 12;
constexpr uint8_t kCodeHit = 3;
constexpr uint8_t kCodeGettingUp = 6;
constexpr float kApproachSpeed = 0.2f;
constexpr float kApproachReach = 7.0f;
constexpr float kMissileReach = 40.0f;
constexpr float kJitterHeight = 8.0f;
constexpr int32_t kEngageFrames = 59; // the drone hovers again once the count passes it
constexpr int32_t kEndWait = 20;
constexpr int32_t kRemoveNow = 1;
constexpr int32_t kRemoveNextFrame = 2;

// Exhaust sparks.
constexpr int32_t kSparkEvery = 6;
constexpr float kSparkSize = 0.01f;
constexpr float kSparkSpread = 0.02f;
constexpr int32_t kLightTexture = 32;
constexpr int16_t kSparkAlphaStep = -4;

// The shots.
constexpr float kBeamHalfWidth = 0.15f;
constexpr int32_t kBeamPoints = 30;
constexpr float kBeamSpeed = 0.75f;
constexpr int32_t kBeamTexture = 0;
constexpr int32_t kBeamDamage = 25;
constexpr int32_t kBeamDown = 40;
constexpr float kBeamForce = 0.02f;
constexpr int32_t kBeamMode = kModeReflectable;
constexpr int32_t kBeamReHit = 10;
constexpr int32_t kBeamLifetime = 300;
constexpr float kJitterHalfWidth = 0.3f;
constexpr float kJitterSpeed = 1.0f;
constexpr int32_t kJitterTexture = 4;
constexpr float kRibbonScale = 1.0f;
constexpr float kStreamHalfWidth = 0.28f;
constexpr int32_t kStreamPoints = 200;
constexpr float kStreamSpeed = 1.5f;
constexpr int32_t kStreamTexture = 29;
constexpr int32_t kStreamDamage = 5;
constexpr int32_t kStreamDown = 41;
constexpr int32_t kStreamMode = kModeHitWithoutDamage | kModeReflectable;
constexpr int32_t kStreamReHit = 5;
constexpr int32_t kStreamSegments = 200;
constexpr int32_t kStreamLifetime = 40;
constexpr float kStreamRibbonScale = 2.0f;
constexpr float kFireFlashSize = 1.5f;
constexpr int32_t kFireFlashTexture = 10;
constexpr int32_t kFireSound = 0;

// Support and carrier.
constexpr int32_t kSupplyEvery = 60;
constexpr int32_t kSupplyEnergy = 30;
constexpr int32_t kSupplyBoost = 50;
constexpr uint32_t kLightKey = 3;
constexpr int32_t kSupplyLightTexture = 34;
constexpr int32_t kLightFade = 3;
constexpr float kSupplyGrowth = 0.02f;
constexpr float kReleaseGrowth = 0.05f;
constexpr uint32_t kKindRolls = 100;

// Destruction.
constexpr uint32_t kBlastKey = 2;
constexpr float kBlastSize = 4.0f;
constexpr int32_t kBlastTexture = 2;
constexpr int kHitSparks = 5;
constexpr float kHitSparkSpread = 0.6f; // (r x 0.6 - 0.3) x scale
constexpr float kHitSparkSideScale = 0.5f, kHitSparkRiseScale = 0.6f;
constexpr int32_t kHitSparkTexture = 26;
constexpr int16_t kHitSparkAlpha = 255;

const Vec3 kUp{0, 1, 0};

// The pointer must not be null; callers test it first.
bool Alive(const Combatant* unit) {
    return !unit->removed && unit->lifeState == kLifeAlive;
}

// Row 3 of the matrix holds the position. A null unit, or one without a target matrix, yields the
// world origin, so callers check owner or target before they steer by the result.
Vec3 PointOf(Combatant* unit) {
    const Mat4* m = unit ? unit->TargetMatrix() : nullptr;
    return m ? plat::math::RowVec3(*m, 3) : Vec3{};
}
} // namespace

// Each test relies on the ones above it, so the limits must stay in rising order. They give 50,
// 35, 10, 3 and 2 percent for rolls below 100; a larger roll would fall through to the carrier.
DroneKind DroneKindOfRoll(uint32_t roll) {
    if (roll < 50)
        return kDroneBeam;
    if (roll < 85)
        return kDroneJitter;
    if (roll < 95)
        return kDroneMissile;
    if (roll < 98)
        return kDroneSupport;
    return kDroneCarrier;
}

// The kind indexes the table directly, so it must be one of the five kinds and the table must keep
// the enum's order.
int16_t DroneHitPoints(DroneKind kind) {
    static constexpr int16_t kHitPoints[kDroneKinds] = {150, 200, 250, 500, 1000};
    return kHitPoints[kind];
}

// The kind only picks the class. The caller must still call Launch, and for a carrier also fill
// its mesh tables, before the drone can do its work.
Drone* CreateDrone(DroneKind kind) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return nullptr;
    WorldObjectList& list = scene->attackObjects;
    switch (kind) {
    case kDroneBeam:
        return list.Create<BeamDrone>(kObjectKey);
    case kDroneJitter:
        return list.Create<JitterBeamDrone>(kObjectKey);
    case kDroneMissile:
        return list.Create<MissileDrone>(kObjectKey);
    case kDroneSupport:
        return list.Create<SupportDrone>(kObjectKey);
    case kDroneCarrier:
        return list.Create<CarrierDrone>(kObjectKey);
    }
    return nullptr;
}

// The threshold becomes engagement, the number the hover rolls are compared with. Age starts at 0,
// which makes the first hover frame choose an offset at once, because 0 is a multiple of 100.
void Drone::Launch(const Mat4& start, int32_t blend, uint32_t argb, Combatant* firer, Combatant* aim, int32_t side,
                   int16_t points, Mesh* bodyMesh, uint8_t bodyRenderMode, int32_t frames, int32_t threshold) {
    SpriteObject::Launch(start, kDroneHalfWidth, kDroneTrailPoints, blend, nullptr, argb);
    TakeLaunchOrders(*this, firer, aim, side, points, bodyMesh, bodyRenderMode);
    lifetime = frames;
    engagement = threshold;
    collideFlags = kDroneCollide;
    ClearHitValues(*this);
    speed = turnRate = 0;
    state = kDroneHover;
    age = stateFrames = 0;
    hoverOffset = velocity = {};
}

int32_t Drone::Update() {
    // The old matrix is kept before anything moves, so previous and world span this frame's whole
    // movement.
    trail.previous = trail.world;
    // The rotation stands on the left of the matrix, so the drone turns about its own vertical
    // axis and keeps its position. At 2 degrees a frame a full turn takes 180 frames.
    trail.world = plat::math::MatrixRotationY(kSpinDegrees * plat::math::kDegToRad) * trail.world;
    // A dead owner ends the drone in this same update, since the increment below takes age past
    // lifetime. Clearing the pointer also makes this happen once: otherwise age would be set back
    // every frame and never reach the lifetime + 20 that the default EndCode waits for.
    if (owner && !Alive(owner)) {
        owner = nullptr;
        age = lifetime;
    }
    // The target outlives the engagement: returning to hover does not clear it, so this block also
    // runs for a hovering drone that has attacked before.
    if (target) {
        ReportThreat();
        if (!Alive(target)) {
            target = nullptr;
            state = kDroneHover;
            stateFrames = 0;
        }
    }
    // The state runs before the age test, so a drone whose life is over can still move while its
    // trail shrinks. Engage needs no guard here because EngageOnce does its own checks and the
    // frame count must go on regardless.
    switch (state) {
    case kDroneHover:
        if (owner)
            Hover();
        break;
    case kDroneApproach:
        if (target)
            Approach();
        break;
    case kDroneEngage:
        Engage();
        break;
    default:
        break;
    }
    // With lifetime 3000 the update that raises age to 3001 is the first to end. From then on no
    // trail point is added and no mesh queued, so the body is gone at once and only the trail
    // remains to be taken down.
    if (++age > lifetime)
        return End();
    AddTrailPoint();
    if (age % kSparkEvery == 0)
        ExhaustSpark();
    QueueMesh();
    return 0;
}

void Drone::Hover() {
    // Age also counts outside the hover, so a multiple of 100 that falls in another state is
    // skipped and the old offset stays until the next one. The draws come in the order x, y, z;
    // changing their order or number changes what later draws return, and with it the state
    // digest.
    if (age % kNewOffsetEvery == 0) {
        const float x = RandomFraction() * kOffsetSpread - kOffsetSpread / 2;
        const float y = RandomFraction();
        const float z = RandomFraction() * kOffsetSpread - kOffsetSpread / 2;
        hoverOffset = {x, y, z};
    }
    const Vec3 goal = PointOf(owner) + hoverOffset;
    const Vec3 toGoal = goal - trail.Position();
    // A negative factor backs the drone away from a goal that is too close. Distance 3 gives 0.5,
    // clamped to 0.2; distance 2.2 gives 0.1; distance 2 gives 0; distance 1 gives -0.5, clamped
    // to -0.2.
    const float k =
        std::clamp(plat::math::Length(toGoal) * kSettleFactor - kSettleDistance, -kMostHoverSpeed, kMostHoverSpeed);
    velocity = plat::math::Normalize(toGoal) * k;
    // Both hooks use owner without a test, relying on Update to call Hover only while there is
    // one. A roll that changes the state takes effect next frame; this frame still ends with the
    // hover's movement.
    HoverExtra();
    RollEngagement();
    trail.Translate(velocity);
}

void Drone::Approach() {
    const Vec3 toGoal = ApproachGoal(PointOf(target)) - trail.Position();
    velocity = plat::math::Normalize(toGoal) * kApproachSpeed;
    // The distance is the one before this frame's step, and the step is still made after the
    // switch to engage.
    if (plat::math::Length(toGoal) < ApproachReach()) {
        state = kDroneEngage;
        stateFrames = 0;
    }
    trail.Translate(velocity);
    // Comes last so that it overrides a switch to engage made just above: an owner who is hit or
    // getting up calls the drone back to hovering. The target is kept.
    if (owner && owner->Kind() == kKindRobot) {
        const uint8_t code = static_cast<Robot*>(owner)->stateCode;
        if (code == kCodeHit || code == kCodeGettingUp) {
            state = kDroneHover;
            stateFrames = 0;
        }
    }
}

// The drone does not travel in this state. The action falls in the first update, when the count is
// 0, and the 60th update raises the count past 59 and returns to the hover.
void Drone::Engage() {
    if (stateFrames == 0)
        EngageOnce();
    if (++stateFrames > kEngageFrames) {
        state = kDroneHover;
        stateFrames = 0;
    }
}

// Without a target AimedStart would aim at the world origin.
void Drone::EngageOnce() {
    if (target)
        Fire();
}

float Drone::ApproachReach() const {
    return kApproachReach;
}

int32_t Drone::EndCode() const {
    return age >= lifetime + kEndWait ? kRemoveNow : 0;
}

// Runs every frame once life is over, dropping one trail point each time; a nonzero result is the
// removal code. With three points and lifetime 3000 the trail empties at age 3003. A support drone
// or carrier then leaves at once, the others wait until age 3020.
int32_t Drone::End() {
    // Stops further hits while the trail runs out.
    collideFlags = 0;
    trail.DropOldest();
    return trail.count == 0 ? EndCode() : 0;
}

// The owner must not be null. The extra number is drawn only for a robot in some other state, so
// the owner's state affects how many random numbers are used up.
bool Drone::OwnerJoinable() {
    if (owner->Kind() != kKindRobot)
        return true;
    const uint8_t code = static_cast<Robot*>(owner)->stateCode;
    if (code == kCodeStanding || code == kCodeAiming)
        return true;
    return RandomNext() % kJoinRolls == 0;
}

void Drone::RollEngagement() {
    const uint32_t first = RandomNext() % kBeamRolls;
    // The first roll leads to an approach, the second to an attack from where the drone hovers. If
    // the first succeeds but the owner may not be joined, the frame passes without a second roll.
    // A missing lock target still costs the second draw. The cast to 64 bits keeps a negative
    // engagement below every roll; compared as unsigned, -1 would beat them all.
    if (engagement < int64_t(first) || !owner->lockTarget) {
        const uint32_t second = RandomNext() % kBeamRolls;
        if (engagement >= int64_t(second) && owner->lockTarget && OwnerJoinable()) {
            target = owner->lockTarget;
            state = kDroneEngage;
            stateFrames = 0;
        }
    } else if (OwnerJoinable()) {
        target = owner->lockTarget;
        state = kDroneApproach;
    }
}

Mat4 Drone::AimedStart() const {
    // Aims a copy, so the drone's own matrix and its steady spin are left alone.
    Transform aim;
    aim.world = trail.world;
    aim.LookAt(PointOf(target), kUp);
    return aim.world;
}

void Drone::FireFlashAndSound() {
    LaunchHitFlash(trail.Position(), kFireFlashSize, kFireFlashTexture);
    PlayShotSound(kFireSound, trail.Position());
}

void Drone::Fire() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // The owner and the drone's team go into the shot, not the drone itself. No target is passed,
    // unlike the missile drone's launch: the direction is settled by the start matrix.
    scene->attackObjects.Create<BeamShot>(kObjectKey)
        ->Launch(AimedStart(), kBeamHalfWidth, kBeamPoints, kBeamSpeed, 0, kRibbonAdditive, EffectTexture(kBeamTexture),
                 kWhite, owner, nullptr, kBeamDamage, kBeamDown, kBeamForce, kBeamMode, kBeamReHit, 1, team,
                 kBeamLifetime);
    FireFlashAndSound();
}

void Drone::ExhaustSpark() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // Each component lies between -0.01 and 0.01. Update calls this at ages 6, 12, 18 and so on,
    // never after the lifetime has passed.
    const float x = RandomFraction() * kSparkSpread - kSparkSpread / 2;
    const float y = RandomFraction() * kSparkSpread - kSparkSpread / 2;
    const float z = RandomFraction() * kSparkSpread - kSparkSpread / 2;
    scene->effects.Create<ExhaustPuff>(kObjectKey)
        ->Launch(trail.Position(), kSparkSize, {x, y, z}, kEffectAdditive, EffectTexture(kLightTexture), kWhite,
                 kSparkAlphaStep);
}

void Drone::LightUp(float growth) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // The light receives the drone itself as well as its position, which ties it to the removal
    // code: the two kinds that call this leave with kRemoveNextFrame.
    scene->effects.Create<AttachedLight>(kLightKey)->Launch(
        trail.Position(), 0, kEffectAdditive, EffectTexture(kSupplyLightTexture), kWhite, kLightFade, growth, this);
}

void Drone::OnHitMap(const Vec3& point, TrailPoint*) {
    // A drone that has no target yet ignores walls, so it can keep up with its owner through them.
    // Since the target is kept after an attack, a drone that has once engaged goes on stopping at
    // walls while that target lives.
    if (!target)
        return;
    trail.world.m[3][0] = point.x;
    trail.world.m[3][1] = point.y;
    trail.world.m[3][2] = point.z;
    // Makes the old and new positions equal, so no movement through the wall is left over from
    // this frame.
    trail.previous = trail.world;
    // The frame count can stay as it is, because each way into the engage state sets it to 0.
    state = kDroneHover;
}

void Drone::OnShotDown(const Vec3& point) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    // Expects the damage to be taken off already. A drone at exactly 0 hit points flies on and
    // only sheds sparks.
    if (hitPoints < 0) {
        // With the flags cleared nothing can hit the wreck again, which would repeat the blast and
        // set its age back.
        collideFlags = 0;
        scene->effects.Create<BlastFlash>(kBlastKey)->Launch(point, kBlastSize, kEffectAdditive,
                                                             EffectTexture(kBlastTexture), kWhite, 0);
        PlayShotSound(kSoundMissileBlast, point);
        // Lets the next update take the normal ending through End rather than removing the drone
        // here.
        age = lifetime;
        return;
    }
    for (int i = 0; i < kHitSparks; ++i) {
        // Sideways components lie between -0.15 and 0.15, the vertical one between -0.18 and 0.18.
        const float x = (RandomFraction() * kHitSparkSpread - kHitSparkSpread / 2) * kHitSparkSideScale;
        const float y = (RandomFraction() * kHitSparkSpread - kHitSparkSpread / 2) * kHitSparkRiseScale;
        const float z = (RandomFraction() * kHitSparkSpread - kHitSparkSpread / 2) * kHitSparkSideScale;
        scene->effects.Create<FallingSpark>(kObjectKey)
            ->Launch(point, kTallFalling.left, kTallFalling.right, kTallFalling.top, kTallFalling.bottom, {x, y, z},
                     kEffectAdditive, EffectTexture(kHitSparkTexture), kWhite, kHitSparkAlpha);
    }
}

// Adds the drone's own state to the base class's hash. The order of the values matters to the
// result, and a new field that steers behaviour belongs here too, or clients could differ in it
// unnoticed.
uint64_t Drone::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, state);
    h = HashValue(h, engagement);
    h = HashValue(h, age);
    h = HashValue(h, stateFrames);
    h = HashVec3(h, hoverOffset);
    return HashVec3(h, velocity);
}

// ---- the jitter drone: one roll, and the approach ends above the target

void JitterBeamDrone::RollEngagement() {
    const uint32_t roll = RandomNext() % kJitterRolls;
    // With no second roll this kind does not attack straight from the hover; it has to approach
    // first. The owner test stands last so that its possible extra draw happens only after the
    // roll has succeeded and a lock target exists.
    if (engagement >= int64_t(roll) && owner->lockTarget && OwnerJoinable()) {
        target = owner->lockTarget;
        state = kDroneApproach;
    }
}

Vec3 JitterBeamDrone::ApproachGoal(const Vec3& targetPoint) const {
    // The approach ends within 7 units of this raised point, so the drone may fire from anywhere
    // between 1 and 15 units from the target. The shot is still aimed at the target's own point.
    return targetPoint + Vec3{0, kJitterHeight, 0};
}

void JitterBeamDrone::Fire() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    JitterBeamShot* shot = scene->attackObjects.Create<JitterBeamShot>(kObjectKey);
    shot->Launch(AimedStart(), kJitterHalfWidth, kBeamPoints, kJitterSpeed, 0, kRibbonAdditive,
                 EffectTexture(kJitterTexture), kWhite, owner, nullptr, kBeamDamage, kBeamDown, kBeamForce, kBeamMode,
                 kBeamReHit, 1, team, kBeamLifetime);
    shot->ribbonStyle = 0;
    shot->ribbonScale = kRibbonScale;
    FireFlashAndSound();
}

// ---- the missile drone: one roll, and it fires from afar

void MissileDrone::RollEngagement() {
    const uint32_t roll = RandomNext() % kMissileRolls;
    if (engagement >= int64_t(roll) && owner->lockTarget && OwnerJoinable()) {
        target = owner->lockTarget;
        state = kDroneApproach;
    }
}

float MissileDrone::ApproachReach() const {
    // A target already within 40 units is engaged in the first approach frame, after a single step
    // towards it.
    return kMissileReach;
}

void MissileDrone::Fire() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    MissilePod* pod = scene->attackObjects.Create<MissilePod>(kObjectKey);
    // The target goes into the pod as well as into the start matrix, so the stream has something
    // to home on after it leaves the drone.
    pod->Launch(AimedStart(), kStreamHalfWidth, kStreamPoints, kStreamSpeed, 0, kRibbonAdditive,
                EffectTexture(kStreamTexture), kWhite, owner, target, kStreamDamage, kStreamDown, 0, kStreamMode,
                kStreamReHit, kStreamSegments, team, kStreamLifetime, 0, nullptr, 0);
    pod->ribbonStyle = 0;
    pod->ribbonScale = kStreamRibbonScale;
    FireFlashAndSound();
}

// ---- the support drone

void SupportDrone::HoverExtra() {
    // Counts by age, so the first supply comes in the first hover frame. With the owner alive for
    // the full 3000 frames, ages 0 to 3000 give 51 supplies: 1530 energy and 2550 boost. An owner
    // that is not a robot gets only the light.
    if (age % kSupplyEvery != 0)
        return;
    if (owner->Kind() == kKindRobot) {
        Robot* robot = static_cast<Robot*>(owner);
        robot->AddEnergy(kSupplyEnergy);
        robot->AddBoost(kSupplyBoost);
    }
    LightUp(kSupplyGrowth);
}

int32_t SupportDrone::EndCode() const {
    return kRemoveNextFrame;
}

// ---- the carrier

void CarrierDrone::RollEngagement() {
    const uint32_t roll = RandomNext() % kCarrierRolls;
    // Needs neither a lock target nor a joinable owner, so target may become null here; the
    // release works without one. At engagement 0 the chance is 1 in 300 per hover frame, and the
    // 60 engage frames keep two releases at least that far apart.
    if (engagement >= int64_t(roll)) {
        target = owner->lockTarget;
        state = kDroneEngage;
        stateFrames = 0;
    }
}

void CarrierDrone::EngageOnce() {
    // Update may have cleared a dead owner just before running this state.
    if (!owner)
        return;
    const DroneKind kind = DroneKindOfRoll(RandomNext() % kKindRolls);
    Drone* drone = CreateDrone(kind);
    if (!drone)
        return;
    const Vec3 at = trail.Position();
    // The new drone belongs to the carrier's owner, starts at the carrier's position without its
    // rotation, and gets engagement 0. A roll of 96, for example, releases a support drone with
    // 500 hit points and lifetime 3000; 99 releases a carrier with 1000 and 4000.
    drone->Launch(plat::math::MatrixTranslation(at.x, at.y, at.z), kRibbonAdditive, kWhite, owner, owner->lockTarget,
                  team, DroneHitPoints(kind), kindMeshes[kind], kindRenderModes[kind],
                  kind == kDroneCarrier ? kCarrierLifetime : kDroneLifetime, 0);
    // Every kind's body goes on to the next carrier, its own included: a carrier released without them would fly
    // unseen and almost unhittable, and so would every carrier after it.
    if (kind == kDroneCarrier) {
        // The cast holds because CreateDrone makes a CarrierDrone for this kind. Only the first
        // five table entries belong to kinds, so the copy stops there.
        CarrierDrone* next = static_cast<CarrierDrone*>(drone);
        for (int32_t k = 0; k < kDroneKinds; ++k) {
            next->kindMeshes[k] = kindMeshes[k];
            next->kindRenderModes[k] = kindRenderModes[k];
        }
    }
    LightUp(kReleaseGrowth);
}

int32_t CarrierDrone::EndCode() const {
    // Skips the 20-frame wait of the default: the carrier goes as soon as its trail is empty.
    return kRemoveNextFrame;
}
