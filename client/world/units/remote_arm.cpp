// The remote arm: launch and attach, the states from the slide-out to the dock, its shots, burners, and what a
// wall or a shot does to it.
#include "client/world/units/remote_arm.h"
#include "client/world/units/unit_launch.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "client/world/shots/beam_shots.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/effects/effects_explosions.h"
#include "client/world/effects/shot_impacts.h"
#include "client/world/state_hash.h"
#include "client/world/world_math.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
// Runs a small state machine once a frame: Update lets go of links that have ended, hands the
// frame to WithTarget or WithoutTarget, and closes it with AgeAndTrail. Launch must come before
// Attach, which reads the owner Launch stored. The states share stateFrames as their counter and
// anchor as the last seen position of whoever the arm follows, so both must be set on entering a
// state that uses them. Firing or picking up a new target puts age back to 0; docking, being shot
// down or losing the owner sets it to kArmEndAge.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kObjectKey = 1;
constexpr int32_t kArmCollide = kCollideMap | kCollideHittable;

constexpr float kFirstOffset = 0.05f;
constexpr float kOffsetGrowth = 0.05f;
constexpr float kOffsetEase = 0.3f;
constexpr int32_t kSlideFrames = 30;
constexpr float kKeepAway = 10.0f;
constexpr uint32_t kStepChance = 30;
constexpr uint32_t kStepSides = 3; // & 3: right, up, left, down
constexpr float kStepLength = 0.4f;
constexpr int32_t kStepFrames = 20;
constexpr int32_t kIdleFrames = 300;
constexpr int32_t kWaitFrames = 120;
constexpr float kReturnTurn = 10.0f;
constexpr float kReturnTurnFully = 5.0f;
constexpr float kDockReach = 2.0f;
constexpr float kDockSpeed = 0.1f;
constexpr float kDockStep = 0.02f;
constexpr int32_t kDockFrames = 50;
constexpr int32_t kRemoveAge = 1020;

// Its shots.
constexpr int32_t kShotRepeat = 60;
constexpr int32_t kFullShotDamage = 40;
constexpr float kShotHalfWidth = 0.15f;
constexpr int32_t kShotPoints = 30;
constexpr float kShotSpeed = 0.7f;
constexpr int32_t kShotTexture = 0;
constexpr float kShotForce = 0.02f;
constexpr int32_t kShotMode = kModeReflectable;
constexpr int32_t kShotReHit = 10;
constexpr int32_t kShotLifetime = 300;
constexpr float kShotFlashSize = 1.5f;
constexpr int32_t kShotFlashTexture = 10;
constexpr int32_t kShotSound = 0;

// Burners, when the age leaves 1 divided by 4.
constexpr int32_t kBurnerEvery = 4;
constexpr float kFlameWidth = 0.35f, kFlameLength = 0.7f, kGlowSize = 0.2f;
constexpr int32_t kFlameTexture = 8, kGlowTexture = 9, kGlowLife = 4;

// Shot down.
constexpr uint32_t kBlastKey = 2;
constexpr float kBlastSize = 4.0f;
constexpr int32_t kBlastTexture = 2;

bool Alive(const Combatant* unit) {
    return !unit->removed && unit->lifeState == kLifeAlive;
}

Vec3 Translation(const Mat4& m) {
    return plat::math::RowVec3(m, 3);
}

void PlaceAt(Mat4& m, const Vec3& p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}
} // namespace

void RemoteArm::Launch(const Mat4& start, float width, int32_t maxPoints, float flightSpeed, float flightTurn,
                       int32_t blend, Texture* ribbonTexture, uint32_t argb, Combatant* firer, Combatant* aim,
                       int32_t side, int16_t points, Mesh* bodyMesh, uint8_t bodyRenderMode) {
    // The launch called is the sprite's, not AttackObject's, so the owner, target, team and hit
    // values have to be filled in by the two helpers below.
    SpriteObject::Launch(start, width, maxPoints, blend, ribbonTexture, argb);
    TakeLaunchOrders(*this, firer, aim, side, points, bodyMesh, bodyRenderMode);
    cruiseSpeed = flightSpeed;
    cruiseTurnRate = flightTurn;
    collideFlags = kArmCollide;
    ClearHitValues(*this);
    state = kArmLaunch;
    age = stateFrames = 0;
    launchOffset = kFirstOffset;
    anchor = {};
    dockBlend = 0;
}

void RemoteArm::Attach(ModelNode* part, int32_t shots, int32_t firstAttack) {
    shotsLeft = shots;
    attackTimer = firstAttack;
    if (!part || !owner || owner->Kind() != kKindRobot)
        return;
    // The part is hidden only once the link holds, because AgeAndTrail shows it again through that
    // same link. With a negative node there would be no way to bring it back.
    home = LinkRobotPart(*static_cast<Robot*>(owner), part);
    if (home.node >= 0)
        part->SetHidden(1);
}

const Mat4* RemoteArm::HomeMatrix() const {
    const ModelNode* part = LinkedRobotPart(home);
    return part ? &part->world : nullptr;
}

int32_t RemoteArm::Update() {
    trail.previous = trail.world;
    if (owner && !Alive(owner)) {
        owner = nullptr;
        age = kArmEndAge;
    }
    // WithTarget reads the target's matrix without a check, so a target that has none is let go
    // first. WithoutTarget then runs in this same frame and already starts the way home.
    if (target && !target->TargetMatrix()) {
        target = nullptr;
        state = kArmReturn;
    }
    if (target) {
        if (!WithTarget())
            return 0;
    } else {
        WithoutTarget();
    }
    return AgeAndTrail();
}

bool RemoteArm::WithTarget() {
    ReportThreat();
    const Vec3 point = Translation(*target->TargetMatrix());
    const Vec3 toTarget = point - trail.Position();
    const float d = plat::math::Length(toTarget);
    const Vec3 u = plat::math::Normalize(toTarget);
    --attackTimer;
    // Leaving here makes Update return before AgeAndTrail, so in this frame the arm does not age,
    // adds no trail point and queues no mesh. The return starts on the next Update.
    if (!Alive(target)) {
        state = kArmReturn;
        target = nullptr;
        return false;
    }
    // The state at the start of the frame decides whether the timer may call for a shot. A
    // side-step chosen by Hold in this frame is overridden when the timer has run out, while one
    // already under way finishes first and the shot follows from Approach.
    const int32_t was = state;
    switch (state) {
    case kArmLaunch:
        SlideOut();
        break;
    case kArmApproach:
        Approach(u, d, point);
        break;
    case kArmHold:
        Hold(u, d, point);
        break;
    case kArmStepRight:
    case kArmStepUp:
    case kArmStepLeft:
    case kArmStepDown:
        SideStep(point);
        break;
    case kArmFire:
        Fire(u);
        break;
    default:
        break;
    }
    if ((was == kArmApproach || was == kArmHold) && attackTimer < 1) {
        state = kArmFire;
        stateFrames = 0;
    }
    return true;
}

void RemoteArm::WithoutTarget() {
    if (owner && !owner->TargetMatrix()) {
        owner = nullptr;
        age = kArmEndAge;
    }
    switch (state) {
    case kArmLaunch:
        SlideOut();
        // Gives Idle its starting point. Without it the anchor would still hold what Launch put
        // there, and the first idle frame would shift the arm by the owner's whole world position.
        if (state != kArmLaunch && owner)
            anchor = Translation(*owner->TargetMatrix());
        break;
    case kArmApproach:
        Idle();
        break;
    case kArmWait:
        if (++stateFrames >= kWaitFrames)
            state = kArmReturn;
        break;
    case kArmReturn:
        ReturnHome();
        break;
    case kArmDock:
        Dock();
        break;
    default:
        break;
    }
}

void RemoteArm::SlideOut() {
    if (const Mat4* h = HomeMatrix())
        trail.world = plat::math::MatrixTranslation(0, 0, launchOffset) * *h;
    ++stateFrames;
    // The step shrinks with the frame count: 0.05 / (1 * 0.3) = 0.167 on the first frame, 0.083 on
    // the second, 0.0056 on the thirtieth. stateFrames is raised beforehand, or the first division
    // would be by zero.
    launchOffset += kOffsetGrowth / (float(stateFrames) * kOffsetEase);
    if (stateFrames >= kSlideFrames) {
        state = kArmApproach;
        stateFrames = 0;
    }
}

void RemoteArm::Approach(const Vec3& u, float d, const Vec3& point) {
    trail.MoveLocal(0, 0, cruiseSpeed);
    trail.TurnTowardLimited(u, cruiseTurnRate);
    if (d < kKeepAway) {
        state = kArmHold;
        stateFrames = 0;
        // Hold moves the arm by point minus anchor. An anchor left from an earlier hold would
        // throw the arm by the whole distance the target has covered since.
        anchor = point;
    }
}

void RemoteArm::Hold(const Vec3& u, float d, const Vec3& point) {
    trail.TurnTowardLimited(u, cruiseTurnRate);
    // The arm is first carried along with the target, then pushed off if it was too near: at d = 7
    // by 10 - 7 = 3 units straight away from it. At 10 or more there is no correction.
    trail.Translate(point - anchor);
    if (d < kKeepAway)
        trail.Translate(u * -(kKeepAway - d));
    anchor = point;
    if (RandomNext() % kStepChance == 0) {
        // The mask gives 0 to 3 and the step states are consecutive, so the sum is a valid state:
        // side 2 gives 2 + 2 = 4, kArmStepLeft.
        const uint32_t side = RandomNext() & kStepSides;
        state = kArmStepRight + int32_t(side);
        stateFrames = 0;
    }
}

void RemoteArm::SideStep(const Vec3& point) {
    // Indexed by state minus kArmStepRight, so the rows must keep the order of the enum. A full
    // step is 20 frames of 0.4, or 8 units along the arm's own axes.
    static constexpr float kSteps[4][2] = {{kStepLength, 0}, {0, kStepLength}, {-kStepLength, 0}, {0, -kStepLength}};
    const float* step = kSteps[state - kArmStepRight];
    trail.world = plat::math::MatrixTranslation(step[0], step[1], 0) * trail.world;
    // Keeps the arm from sinking below the target's height, whichever side it steps to.
    if (!(trail.world.m[3][1] > point.y))
        trail.world.m[3][1] = point.y;
    if (++stateFrames >= kStepFrames) {
        state = kArmApproach;
        stateFrames = 0;
    }
}

void RemoteArm::Fire(const Vec3& u) {
    // Turns without the limit the other states use, because the shot takes its direction from
    // trail.world.
    trail.TurnToward(u);
    // The damage grows as the shots run down: from shotsLeft 3 the shots carry 40/4 = 10, 40/3 =
    // 13, 40/2 = 20 and finally 40. The clamp keeps a negative count from making the divisor zero.
    const int32_t hurt = kFullShotDamage / (std::max(shotsLeft, 0) + 1);
    if (BattleScene* scene = CurrentBattleScene())
        scene->attackObjects.Create<BeamShot>(kObjectKey)
            ->Launch(trail.world, kShotHalfWidth, kShotPoints, kShotSpeed, 0, kRibbonAdditive,
                     EffectTexture(kShotTexture), kWhite, owner, nullptr, hurt, hurt, kShotForce, kShotMode, kShotReHit,
                     1, team, kShotLifetime);
    LaunchHitFlash(trail.Position(), kShotFlashSize, kShotFlashTexture);
    PlayShotSound(kShotSound, trail.Position());
    // After the last shot the target is dropped so that WithoutTarget, which handles kArmWait,
    // takes over. stateFrames was zeroed on entering kArmFire, so the wait counts its full 120
    // frames.
    if (shotsLeft < 1) {
        state = kArmWait;
        target = nullptr;
        return;
    }
    const uint32_t side = RandomNext() & kStepSides;
    state = kArmStepRight + int32_t(side);
    stateFrames = 0;
    attackTimer = kShotRepeat;
    --shotsLeft;
    age = 0;
}

void RemoteArm::Idle() {
    if (owner) {
        const Vec3 at = Translation(*owner->TargetMatrix());
        trail.Translate(at - anchor);
        anchor = at;
        // stateFrames is reset before the count below, so a target found on the last idle frame
        // leaves it at 1 and StartDock does not overwrite the approach.
        if (owner->lockTarget) {
            target = owner->lockTarget;
            state = kArmApproach;
            stateFrames = 0;
            age = 0;
        }
    }
    if (++stateFrames >= kIdleFrames)
        StartDock();
}

void RemoteArm::StartDock() {
    state = kArmDock;
    dockBlend = 0;
    dockStart = trail.world;
    stateFrames = 0;
}

void RemoteArm::ReturnHome() {
    const Mat4* h = HomeMatrix();
    if (!h)
        return;
    const Vec3 goal = Translation(*h) + plat::math::RowVec3(*h, 2);
    trail.MoveLocal(0, 0, cruiseSpeed);
    const Vec3 toGoal = goal - trail.Position();
    const float distance = plat::math::Length(toGoal);
    // Close to the goal the turn limit is lifted; with it the arm could circle the goal without
    // coming within kDockReach.
    if (distance > kReturnTurnFully)
        trail.TurnTowardLimited(toGoal, kReturnTurn);
    else
        trail.TurnToward(toGoal);
    if (distance < kDockReach) {
        StartDock();
        cruiseSpeed = kDockSpeed;
    }
}

void RemoteArm::Dock() {
    if (const Mat4* h = HomeMatrix()) {
        const Vec3 at = trail.Position();
        // The rotation runs from the fixed dockStart, but the position starts from where the arm
        // is now, so each frame closes dockBlend of the gap that remains: nothing at 0, half of it
        // at 0.5. The blend is raised after use, so the fiftieth frame uses about 0.98.
        trail.world = BlendRotation(dockStart, *h, dockBlend, at + (Translation(*h) - at) * dockBlend);
    }
    dockBlend += kDockStep;
    if (++stateFrames >= kDockFrames) {
        state = kArmDocked;
        // AgeAndTrail runs later in this same Update and adds one before it compares, so 1000
        // becomes 1001 and the robot's part shows again in this frame.
        age = kArmEndAge;
        target = nullptr;
    }
}

int32_t RemoteArm::AgeAndTrail() {
    ++age;
    if (age <= kArmEndAge) {
        AddTrailPoint();
        if (age % kBurnerEvery == 1)
            Burners();
        QueueMesh();
        return 0;
    }
    collideFlags = 0;
    // Tested for equality, so code that ends the arm must set age to kArmEndAge and not beyond, or
    // the part would stay hidden.
    if (age == kArmEndAge + 1)
        SetLinkedPartHidden(home, 0);
    trail.DropOldest();
    return trail.count == 0 && age >= kRemoveAge ? 1 : 0;
}

void RemoteArm::Burners() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Vec3 at = trail.Position();
    scene->effects.Create<BurnerFlame>(kObjectKey)
        ->Launch(at, kFlameWidth, kFlameLength, kEffectAdditive, EffectTexture(kFlameTexture), kWhite, &trail.world, 0,
                 this);
    scene->effects.Create<BurnerGlow>(kObjectKey)
        ->Launch(at, kGlowSize, {0, 0, 0}, kEffectAdditive, EffectTexture(kGlowTexture), kWhite, &trail.world,
                 kGlowLife, this);
}

void RemoteArm::OnHitMap(const Vec3& point, TrailPoint*) {
    if (!target)
        return;
    PlaceAt(trail.world, point - plat::math::Normalize(plat::math::RowVec3(trail.world, 2)));
    // The previous position moves too, so the jump back from the wall does not count as travel.
    trail.previous = trail.world;
    const uint32_t side = RandomNext() & kStepSides;
    state = kArmStepRight + int32_t(side);
    stateFrames = 0;
}

void RemoteArm::OnShotDown(const Vec3& point) {
    if (hitPoints > 0)
        return;
    if (BattleScene* scene = CurrentBattleScene())
        scene->effects.Create<BlastFlash>(kBlastKey)->Launch(point, kBlastSize, kEffectAdditive,
                                                             EffectTexture(kBlastTexture), kWhite, 0);
    PlayShotSound(kSoundMissileBlast, point);
    age = kArmEndAge;
}

// The home link goes in as robot id and node, which compare between clients where an address would
// not. cruiseSpeed is included because ReturnHome changes it; cruiseTurnRate keeps its Launch
// value here and stays out.
uint64_t RemoteArm::Digest(uint64_t h) const {
    h = AttackObject::Digest(h);
    h = HashValue(h, state);
    h = HashValue(h, age);
    h = HashValue(h, stateFrames);
    h = HashValue(h, attackTimer);
    h = HashValue(h, shotsLeft);
    h = HashValue(h, launchOffset);
    h = HashVec3(h, anchor);
    h = HashValue(h, dockBlend);
    h = HashValue(h, cruiseSpeed);
    h = HashMatrix(h, dockStart);
    h = HashValue(h, home.robotId);
    return HashValue(h, home.node);
}
