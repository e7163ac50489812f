// A battleship's construction and reset, its frame by life state, the living ship's controls, cooldowns, lock-on
// and aim, its death, its respawn and its drawing.
#include "client/robots/ships/battleship.h"

#include "client/engine/assets/model_node.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using plat::math::Vec3;

namespace {

// Drives the ship once per Update call according to its life state. While it is alive or dying,
// input is read, cooldowns fall, the lock target is chosen and checked, the aim turns, and the
// behaviour callbacks then run on those results. Die only switches the state and clears the active
// flag, so a dying ship still goes through that frame without reading new controls. A wreck waits,
// then hands over to the respawn callback, which can put a new ship in the old one's place. The
// lock target, aim direction and target vector are the state these steps share.
constexpr int32_t kWreckFrames = 180;
constexpr float kLockScaleStep = 0.1f;
constexpr float kNearRange = 10.0f;
constexpr float kMiddleRange = 50.0f;
constexpr int32_t kRetargetAttackerFrames = 20;
constexpr int32_t kLockOffToggleFrames = 40;
// About 1.15 degrees: inside this angle the aim jumps onto the target instead of turning.
constexpr float kAimSnapCos = 0.9998f;
constexpr float kMaxAimTurn = 5.0f;
constexpr float kUntargetedReach = 20.0f;
constexpr int32_t kRemove = 2;

// The lock-on hold counter: the counter of the lock-on flag's button.
constexpr int kLockHold = kShipLockOn;

} // namespace

Battleship::Battleship() {
    previousWorld = plat::math::MatrixIdentity();
    ResetParts();
}

Battleship::~Battleship() {
    model.Release();
}

// Pointers are only forgotten here, not freed, and the model itself is left alone. The channel
// records are rebuilt through their constructor because some of their defaults are -1 or 1, not
// zero.
void Battleship::ResetParts() {
    previousWorld = plat::math::MatrixIdentity();
    moveAxis = {0, 0, 1};
    aimDirection = {0, 0, 1};
    targetVector = {0, 0, 20};
    sideDirection = {1, 0, 0};
    for (float& d : drift)
        d = 0;
    speed = 0;
    for (ScriptEvent& s : channelState)
        s = ScriptEvent();
    type = nullptr;
    lockDistance = 0;
    bodyNode = nullptr;
    for (int i = 0; i < kShipBurners; ++i) {
        burnerNodes[i] = nullptr;
        burnerSizes[i] = 0;
    }
    for (ModelNode*& n : weaponPoints)
        n = nullptr;
    for (int i = 0; i < kShipTurrets; ++i) {
        turretNodes[i] = nullptr;
        turretGunNodes[i] = nullptr;
    }
    gunToggle = 0;
    pairToggle = 0;
    overheated = 0;
    hitMesh = nullptr;
    drawRadius = kShipDrawRadius;
    collisionRadius = kShipCollisionRadius;
    frameCounter = 0;
    deathCounter = 0;
    lockScale = 0;
    engineCapacity = 0;
    engineGauge = 0;
    engineRecovery = kShipEngineRecovery;
    weaponGauge = 0;
    weaponMax = 0;
    creation = BattleshipCreation{};
    aiMode = kShipAttacker;
    aiWeaponRecovery = 0;
    retreating = 0;
    behaviours[0] = behaviours[1] = nullptr;
    respawn = nullptr;
    typeEvents = nullptr;
    for (int c = 0; c < kShipChannels; ++c) {
        channelEvents[c] = nullptr;
        channelIndex[c] = 0;
    }
    lockOff = 0;
    previousTarget = 0;
}

Battleship* NewBattleship(WorldObjectList& list, uint32_t key) {
    return list.Create<Battleship>(key);
}

const plat::math::Matrix* Battleship::TargetMatrix() {
    return bodyNode ? &bodyNode->world : nullptr;
}

Vec3 Battleship::BodyPosition() const {
    return bodyNode ? plat::math::RowVec3(bodyNode->world, 3) : Position();
}

int32_t Battleship::Update() {
    switch (lifeState) {
    case kLifeAlive:
        return UpdateAlive();
    case kLifeDying:
        UpdateAlive();
        return UpdateDying();
    case kLifeWreck:
        lockTarget = nullptr;
        // Counting from 0, the first 179 wreck updates return here and the 180th goes on to the
        // respawn.
        if (++deathCounter < kWreckFrames)
            return 0;
        lifeState = kLifeGone;
        return respawn ? (this->*respawn)() : kRemove;
    default:
        return 0;
    }
}

void Battleship::Die() {
    frameCounter = 0;
    deathCounter = 0;
    lifeState = kLifeDying;
    // UpdateAlive keeps running while the ship dies; the cleared flag is what stops it from taking
    // fresh input.
    active = 0;
}

void Battleship::AddEngineGauge(int32_t n) {
    // The sum is made in 64 bits so a large n cannot overflow, and the upper bound is raised to at
    // least 0 because clamp needs ordered bounds. With capacity 100, a gauge of 95 plus 10 gives
    // 100, and 5 minus 10 gives 0.
    engineGauge = int32_t(std::clamp<int64_t>(int64_t(engineGauge) + n, 0, std::max(engineCapacity, 0)));
}

void Battleship::AddWeaponGauge(int32_t n) {
    weaponGauge = int32_t(std::clamp<int64_t>(int64_t(weaponGauge) + n, 0, std::max(weaponMax, 0)));
}

int32_t Battleship::UpdateAlive() {
    // Must come before anything that can move the hull, or the previous matrix would already hold
    // this frame's motion.
    previousWorld = model.world;
    ReadControlSource();
    CountDownCooldowns();
    if (lockScale < 1.0f)
        lockScale += kLockScaleStep;
    UpdateLockOn();
    // Comparing ids detects a change of target without touching the old target, which may no
    // longer exist. The scale restarts at 0 after this frame's step, so a new target begins at
    // exactly 0.
    const uint32_t target = lockTarget ? lockTarget->id : 0;
    if (target != previousTarget) {
        previousTarget = target;
        lockScale = 0;
    }
    UpdateAim();
    // Behaviours come last so that they see this frame's input, cooldowns, target and aim.
    for (ShipBehaviour b : behaviours) {
        if (b)
            (this->*b)();
    }
    return 0;
}

void Battleship::ReadControlSource() {
    switch (controlSource) {
    case kControlLocal:
        // Clearing first leaves an inactive local ship with no input.
        ClearControls();
        if (active) {
            BattleScene* scene = CurrentBattleScene();
            ReadControls(scene ? scene->keys : nullptr);
        }
        break;
    case kControlComputer:
        // The pilot keeps what it does not decide again from one frame to the next.
        if (active)
            ThinkAI();
        else
            ClearControls();
        break;
    case kControlNetwork:
        if (active)
            input = netInput;
        break;
    default:
        break;
    }
}

void Battleship::CountDownCooldowns() {
    for (ScriptEvent& s : channelState) {
        for (int32_t& d : s.attackDelay) {
            if (d > 0)
                --d;
        }
    }
}

void Battleship::DropTarget() {
    lockTarget = nullptr;
    // Levels the aim. An aim pointing straight up or down has no horizontal part left, so x is set
    // to 1 to keep the normalization from dividing by zero.
    aimDirection.y = 0;
    if (aimDirection.x == 0 && aimDirection.z == 0)
        aimDirection.x = 1;
    aimDirection = plat::math::Normalize(aimDirection);
    targetVector = aimDirection * kUntargetedReach;
    // Horizontal perpendicular of the aim: (0, 0, 1) gives (1, 0, 0).
    const Vec3 side{aimDirection.z, 0, -aimDirection.x};
    sideDirection = plat::math::LengthSq(side) > 0 ? plat::math::Normalize(side) : Vec3{1, 0, 0};
}

void Battleship::UpdateLockOn() {
    int32_t& h = holdFrames[kLockHold];
    if (input.buttons[kShipLockOn]) {
        // A zero count marks the first frame of a press. It lifts any lock-off and tries to step
        // to another target; direction 1 to 3 searches within 10 units, 7 to 9 within the full
        // lock distance, and other values within 50.
        if (h == 0) {
            lockOff = 0;
            h = 1;
            const uint8_t d = input.direction;
            const float range = (d >= 1 && d <= 3) ? kNearRange : (d >= 7 && d <= 9) ? lockDistance : kMiddleRange;
            if (lockTarget) {
                if (Combatant* next = NextEligible(lockTarget, range))
                    lockTarget = next;
            }
        } else {
            const int32_t was = h;
            // Held on and on, the count stays at its top.
            if (h < INT32_MAX)
                ++h;
            // The count is 1 after the first frame, so an old value of 19 means the 20th held
            // frame, and 39 below means the 40th. Testing for equality makes both actions fire
            // once per hold.
            if (was == kRetargetAttackerFrames - 1 && lockTarget) {
                if (Combatant* attacker = NextTargetingMe(lockTarget))
                    lockTarget = attacker;
            } else if (was == kLockOffToggleFrames - 1) {
                lockOff = uint8_t(1 - lockOff);
            }
        }
    } else {
        h = 0;
    }

    // While lock-off is set, no target is picked automatically.
    if (!lockTarget && lockOff == 0)
        lockTarget = FirstEligible(lockDistance);
    if (!lockTarget)
        return;
    Combatant* t = lockTarget;
    const plat::math::Matrix* theirs = t->TargetMatrix();
    const bool fighting = t->lifeState == kLifeAlive || t->lifeState == kLifeDying;
    const bool inRange = theirs && plat::math::Length(plat::math::RowVec3(*theirs, 3) - BodyPosition()) <= lockDistance;
    // Runs after the selection above, so a target chosen this frame is checked as well. Lock-off
    // therefore drops the target in the same frame it is switched on.
    if (lockOff == 1 || !theirs || !fighting || !inRange || t->removed)
        DropTarget();
}

void Battleship::UpdateAim() {
    Vec3 v;
    const plat::math::Matrix* theirs = lockTarget ? lockTarget->TargetMatrix() : nullptr;
    if (theirs)
        v = plat::math::RowVec3(*theirs, 3) - BodyPosition();
    else
        v = plat::math::RowVec3(model.world, 2) * kUntargetedReach;
    const float distance = plat::math::Length(v);
    // A target at the very body gives no direction: the aim stays.
    if (distance > 0) {
        const Vec3 u = v / distance;
        const float c = plat::math::Dot(u, aimDirection);
        if (c > kAimSnapCos) {
            aimDirection = u;
            targetVector = v;
        } else {
            // The turn is capped at 5 degrees a call: a target 90 degrees off takes about 18
            // calls. The clamp keeps a dot product rounded past -1 from making acos return NaN.
            const float degrees = std::min(std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.29578f, kMaxAimTurn);
            // The operand order sets the turning sense; swapped, the aim would rotate away from
            // the target.
            Vec3 axis = plat::math::Cross(aimDirection, u);
            // Straight behind, any perpendicular serves: the vertical one turns the aim level.
            if (!(plat::math::LengthSq(axis) > 0))
                axis = {0, 1, 0};
            aimDirection = plat::math::Normalize(plat::math::TransformNormal(
                aimDirection, plat::math::MatrixRotationAxis(axis, degrees * 0.017453292f)));
            // Keeps the real distance but points along the aim, so the vector lags with it during
            // a turn.
            targetVector = aimDirection * distance;
        }
    }
    const Vec3 side{aimDirection.z, 0, -aimDirection.x};
    // A vertical aim has no horizontal perpendicular, so the x axis stands in.
    sideDirection = plat::math::LengthSq(side) > 0 ? plat::math::Normalize(side) : Vec3{1, 0, 0};
}

int32_t Battleship::Respawn() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return kRemove;
    int32_t slot = -1;
    // The slot is found first so that the new ship can take over the same index; a ship not listed
    // leaves the array alone.
    for (int32_t i = 0; i < kBattleUnits; ++i) {
        if (scene->units[i] == this) {
            slot = i;
            break;
        }
    }
    // A ship with 0 lives gives up its slot and is not replaced. One with 3 is replaced by a ship
    // holding 2.
    if (lives <= 0) {
        if (slot >= 0)
            scene->units[slot] = nullptr;
        return kRemove;
    }
    const BattleshipCreation& c = creation;
    Battleship* ship =
        scene->SpawnBattleship(c.typeRow, c.x, c.y, c.z, c.hpMultiplier, c.team, c.controlSource, c.reserved, c.yaw);
    if (!ship)
        return kRemove;
    // The new ship starts from the creation values, so what must outlive the old one is copied by
    // hand. Without the callback, its own later wreck would be removed with no respawn.
    ship->respawn = respawn;
    ship->score = score;
    ship->kills = kills;
    ship->engineCapacity = engineCapacity;
    // Filled from the capacity, not from the old gauge, so the engine starts full.
    ship->engineGauge = engineCapacity;
    std::memcpy(ship->displayName, displayName, sizeof ship->displayName);
    ship->active = 1;
    ship->lives = lives - 1;
    if (slot >= 0)
        scene->units[slot] = ship;
    return kRemove;
}

int32_t Battleship::Draw() {
    if (lifeState != kLifeAlive && lifeState != kLifeDying)
        return 0;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return 0;
    const Vec3 body = BodyPosition();
    // The culling sphere is centred on the body node, not the hull origin, so the draw radius has
    // to cover the model from there.
    if (!scene->frustum.TestSphere(body.x, body.y, body.z, drawRadius))
        return 0;
    model.Draw();
    return 0;
}
