// A robot's construction, destruction and battle-state reset, its death, the gun and sword modes, and the
// body-state table.
#include "client/robots/robot.h"

#include "client/engine/assets/model_node.h"
#include "client/engine/sound/sound.h"

#include <cstring>

Robot::Robot() {
    for (CommandSequence& c : commands)
        c = CommandSequence{};
    for (CommandMatch& m : commandState)
        m = CommandMatch{};
}

Robot::~Robot() {
    ReleaseParts();
    // The two models' event lists go with the models.
}

// Shared by the destructor and ResetBattleState. The node pointers, such as lowerBodyNode, are not
// touched here; ResetBattleState nulls them itself.
void Robot::ReleaseParts() {
    // The upper model only borrows the lower model's root: it is forgotten, never released.
    upperModel.root = nullptr;
    lowerModel.Release();
    parts.reset();
    partCount = 0;
    materials.clear();
    materials.shrink_to_fit();
}

// The result points into the node and is good only as long as the node lives; it is null while
// lowerBodyNode is not set.
const plat::math::Matrix* Robot::TargetMatrix() {
    return lowerBodyNode ? &lowerBodyNode->world : nullptr;
}

// Leaves the robot without type, level or model, so ThinkAI returns at once until both type and
// level are set. It does not write lifeState, active, pilot or displayName; those keep their
// values.
void Robot::ResetBattleState() {
    ReleaseParts();
    lowerModel.events.Reset();
    upperModel.events.Reset();

    typeEvents = nullptr;
    for (int c = 0; c < kMotionChannels; ++c) {
        channelEvents[c] = nullptr;
        channelIndex[c] = 0;
        channelCountdown[c] = 0;
        countedEvents_[c] = nullptr;
        countedRecords_[c] = 0;
        std::memset(static_cast<void*>(&channelState[c]), 0, sizeof channelState[c]);
    }
    lowerEnded = 0;
    upperEnded = 0;
    dashDirection = {0, 0, 1};
    facing = {0, 0, 1};
    // Twenty units straight ahead, along facing, so a distance read before a target is measured is
    // not 0.
    toTarget = {0, 0, 20};
    right = {1, 0, 0};
    velocity = {};
    damping = 1.0f;
    groundDistance = 0;
    type = nullptr;
    stateFrames = 0;
    upperAim = 0;
    bodyHandler = nullptr;
    upperHandler = nullptr;
    attackMode = 0;
    weaponMode = 0;
    groundState = 0;
    stepDash[0] = stepDash[1] = 0;
    chargeLevel = 0;
    aimLimited = 0;
    lockOff = 0;
    dashTilt[0] = dashTilt[1] = 0;
    invulnerableFrames = 0;
    flashFrames = 0;
    reactionKind = 0;
    downValue = 0;
    hitStop = 0;
    meleeValues[0] = meleeValues[1] = 0;
    bladeCooldown = 0;
    wreckFrames = 0;
    lockRamp = 0;
    previousTarget = 0;
    lives = 0;
    boost = 0;
    boostMax = 0;
    boostRecovery = 24;
    energy = 0;
    energyMax = 0;
    // The respawn rules build a successor from these values, so they have to be filled in after
    // this reset.
    creation = RobotCreation{};
    specialGauge = 0;
    lockDistance = 0;
    aiReserved = 0;
    aiSide = 0;
    aiApproach = 0;
    aiDashCounter = 0;
    aiJumpTimer = 0;
    aiGuardTimer = 0;
    aiMoveTimer = 0;
    aiDirection = 0;
    aiSpeechCooldown = 0;
    wallContact = 0;
    level = 0;
    stateCode = 0;
    // With lowerBodyNode null, TargetMatrix returns null and DropSummonCircle falls back to the
    // lower model's matrix.
    lowerBodyNode = bodyNode = headNode = shieldNode = nullptr;
    std::memset(weaponPoints, 0, sizeof weaponPoints);
    std::memset(gunNodes, 0, sizeof gunNodes);
    std::memset(swordNodes, 0, sizeof swordNodes);
    std::memset(attackArmNodes, 0, sizeof attackArmNodes);
    std::memset(burnerNodes, 0, sizeof burnerNodes);
    std::memset(burnerSizes, 0, sizeof burnerSizes);
    std::memset(etcNodes, 0, sizeof etcNodes);
    std::memset(attached, 0, sizeof attached);
    partCount = 0;
    hitMesh = hitUpMesh = nullptr;
    hitRadius = 0;
    bodyRadius = 0;
    respawnRule = nullptr;
    for (int i = 0; i < kAimParts; ++i) {
        aimQuaternions[i] = plat::math::Quaternion{};
        aimRamps[i] = 0;
    }
    technique = 0;
    std::memset(shaderParams, 0, sizeof shaderParams);
    // A loop left playing would never be stopped by anyone once it is forgotten.
    StopBurnerSound();

    for (CommandMatch& m : commandState)
        m = CommandMatch{};
    SetBuiltInCommands(commands);

    FillProcedureTable(&procedures);
}

// Unlike EquipSword, this also ends the attached objects. A node slot may be null in either mode.
void Robot::EquipGun(ProcedureArgs* args) {
    (void)args;
    for (ModelNode* n : gunNodes) {
        if (n)
            n->SetHidden(0);
    }
    for (ModelNode* n : swordNodes) {
        if (n)
            n->SetHidden(1);
    }
    weaponMode = 0;
    // Taken by reference, so that the null reaches the slot itself; each object is ended before
    // its pointer is dropped.
    for (WorldObject*& o : attached) {
        if (o)
            EndAttachedObject(o);
        o = nullptr;
    }
}

void Robot::EquipSword(ProcedureArgs* args) {
    (void)args;
    for (ModelNode* n : gunNodes) {
        if (n)
            n->SetHidden(1);
    }
    for (ModelNode* n : swordNodes) {
        if (n)
            n->SetHidden(0);
    }
    weaponMode = 1;
}

namespace {

// The track that plays now, replaced at once; the track that was fading out stops.
void ReplaceCurrentTrack(Model& model, int32_t animation, const ScriptEvent& state) {
    // Read before ReplaceTrack, which works on the same model and may change it.
    const int32_t fading = model.previousTrack;
    model.ReplaceTrack(animation, model.currentTrack, state.speed, 1.0f, 0, state.animeLoop, 1);
    // If the fading track is the one just replaced, stopping it would stop the new animation; the
    // range test keeps an index such as -1 out of the array.
    if (fading != model.currentTrack && fading >= 0 && fading < kModelTracks)
        model.tracks[fading].active = 0;
}

} // namespace

void Robot::Die() {
    // Each channel starts before its track is replaced, because the track takes its speed and loop
    // setting from channelState.
    StartChannel(0, kMotionDown);
    ReplaceCurrentTrack(lowerModel, kMotionDown, channelState[0]);
    StartChannel(1, kMotionDown);
    ReplaceCurrentTrack(upperModel, kMotionDown, channelState[1]);
    stateFrames = 0;
    attackMode = 0;
    lowerEnded = 0;
    upperEnded = 0;
    upperHandler = nullptr;
    velocity.y = 0;
    wreckFrames = 0;
    active = 0;
    damping = 1.0f;
    bodyHandler = &Robot::StateDown;
    // The same 3 as kCodeDowned in robot_ai.cpp, by which a computer pilot sees its target as
    // down.
    stateCode = 3;
    lifeState = kLifeDying;
}

// The position of an entry is the number BodyStateIndex returns, so the entries must keep the
// order of BodyState; StateDown, for one, sits at 13.
const BodyHandler Robot::kBodyStates[int(BodyState::kCount)] = {
    &Robot::StateStand,        &Robot::StateWalk,       &Robot::StateStop,         &Robot::StateJumpSquat,
    &Robot::StateJumpRise,     &Robot::StateAir,        &Robot::StateFall,         &Robot::StateLanding,
    &Robot::StateLandingShort, &Robot::StateStepDash,   &Robot::StateBoostDash,    &Robot::StateBoostDashLoop,
    &Robot::StateStagger,      &Robot::StateDown,       &Robot::StateDownHeavy,    &Robot::StateGetUp,
    &Robot::StateRecover,      &Robot::StateAfterGetUp, &Robot::StateRecoveryMove, &Robot::StateGuard,
    &Robot::StateGuardRush,    &Robot::StateMeleeSwing, &Robot::StateMeleeLunge,   &Robot::StateTurnFire,
};

int32_t Robot::BodyStateIndex(BodyHandler handler) {
    // Tested first, so that null can never match an entry left empty in the table.
    if (!handler)
        return -1;
    for (int32_t i = 0; i < int32_t(BodyState::kCount); ++i) {
        if (kBodyStates[i] == handler)
            return i;
    }
    return -1;
}
