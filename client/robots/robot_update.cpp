// A robot's frame: the pending pilot line, then by life state; a living robot reads its controls, keeps its
// counters, sequences and gauges, advances its motion channels, takes a hit reaction, keeps its target and aim,
// and runs its body state and upper-body action.
#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/pilot/pilot_line.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

namespace {

// Runs one frame of a robot. Update shows a waiting pilot line and then branches on lifeState;
// living and dying robots share UpdateAlive. There the controls are filled in first, then timers
// and motion channels advance, a pending hit may replace the running states, and lock-on and aim
// are settled before the body and upper handlers run. The counter hitStop ties the steps together:
// while it is above zero, channels and handlers stand still but poses and attached objects are
// still updated.
constexpr int32_t kWreckFrames = 180;
constexpr int32_t kUnlimitedEnergy = 999999999;
constexpr int32_t kSpecialGaugeMax = 10000;
// Down values from 200 to 400 can stagger a robot; from 401 on it goes down heavily.
constexpr int32_t kStaggerDownValue = 200;
constexpr int32_t kKnockDownValue = 400;
constexpr int32_t kHeavyDownValue = 401;
constexpr int32_t kPilotTextLines = 10;
constexpr float kKillVoiceDistance = 40.0f;

} // namespace

int32_t Robot::Update() {
    // Ahead of the switch, so a line is shown whatever the life state.
    ShowPendingSpeech();
    switch (lifeState) {
    case kLifeAlive:
        return UpdateAlive();
    case kLifeDying:
        // A dying robot still moves and reacts; what Update returns comes from the destruction
        // step.
        UpdateAlive();
        return UpdateDestruction();
    case kLifeWreck:
        lockTarget = nullptr;
        // The wreck never looks at its blade areas again; they are gone or going.
        for (WorldObject*& o : attached)
            o = nullptr;
        // Counting from 0, the first 179 updates return here and the 180th goes on to kLifeGone.
        if (++wreckFrames < kWreckFrames)
            return 0;
        lifeState = kLifeGone;
        // Without a respawn rule the result is 2.
        return respawnRule ? (this->*respawnRule)() : 2;
    case kLifeSpectator: {
        BattleScene* scene = CurrentBattleScene();
        if (scene && scene->ownUnit >= 0 && scene->ownUnit < kBattleUnits && scene->units[scene->ownUnit] == this)
            UpdateSpectator();
        return 0;
    }
    default:
        return 0;
    }
}

void Robot::ShowPendingSpeech() {
    if (pendingSpeech == kNoSpeech)
        return;
    const int32_t line = pendingSpeech;
    if (pilot >= 0 && pilot < kPilotResourceSets) {
        PlayerResourceSet& set = GetApp().pilots.sets[pilot];
        const char* text = "";
        // A text set on the robot goes before the pilot's own; only the first 10 lines have a text
        // in the set.
        if (speechText[0])
            text = speechText;
        else if (line < kPilotTextLines)
            text = set.texts[line];
        Sound* voice = line < kPilotVoiceCount && set.voices[line].cursor ? &set.voices[line] : nullptr;
        if (voice || text[0])
            ShowPilotLine(*this, line, text, voice);
    }
    // Cleared even when there was nothing to show, so a request is handled once.
    pendingSpeech = kNoSpeech;
}

int32_t Robot::UpdateAlive() {
    BattleScene* scene = CurrentBattleScene();
    if (lockRamp < 1)
        lockRamp += 0.1f;
    // No target counts as id 0, so losing a target also restarts the ramp and plays the sound.
    const uint32_t target = lockTarget ? lockTarget->id : 0;
    if (target != previousTarget) {
        previousTarget = target;
        lockRamp = 0;
        SoundManager& sm = GetSoundManager();
        // Only the unit being viewed makes the sound, and sound 99 is played only if that many are
        // loaded.
        if (scene && scene->viewedUnit >= 0 && scene->viewedUnit < kBattleUnits &&
            scene->units[scene->viewedUnit] == this && sm.count > 99)
            sm.Play(99, 0, 0);
    }
    ReadControlSource();
    CountHolds();
    PlayKillVoice();
    for (int e = 0; e < kWarningSides; ++e) {
        // The kind outlives the counter by one update: a counter of 1 drops to 0 now, and the kind
        // is cleared next time.
        if (warningFrames[e] > 0)
            --warningFrames[e];
        else
            warningKind[e] = 0;
    }
    if (energyMax == kUnlimitedEnergy)
        boost = boostMax;
    MatchCommands();
    if (chatFrames > 0)
        --chatFrames;
    // Blade cooldown and both channels freeze during a hit stop; the attack delays further down do
    // not.
    if (hitStop == 0) {
        if (bladeCooldown > 0)
            --bladeCooldown;
        AdvanceChannel(0);
        AdvanceChannel(1);
    }
    // A robot already in a hit reaction (stateCode 3) waits for the hit stop to end; reactionKind
    // keeps the new hit until then.
    if (hitStop == 0 || stateCode != 3)
        ApplyHitReaction();
    for (ScriptEvent& s : channelState) {
        for (int32_t& d : s.attackDelay) {
            if (d > 0)
                --d;
        }
    }
    // Channel 1's value is added at every update, then the gauge is held within 0 to 10000: 9950 +
    // 100 ends at 10000.
    specialGauge += channelState[1].addExGauge;
    if (specialGauge > kSpecialGaugeMax)
        specialGauge = kSpecialGaugeMax;
    if (specialGauge < 0)
        specialGauge = 0;
    energy += channelState[1].addEnergy;
    if (energy > energyMax)
        energy = energyMax;
    UpdateLockOn();
    UpdateAim();
    UpdateRightVector();
    RunHandlers();
    ClearReleasedHolds(scene ? scene->keys : nullptr);
    // Lowered after the handlers, so a hit stop of 3 at the start of an update freezes three
    // updates and the fourth runs.
    if (hitStop > 0)
        --hitStop;
    UpdateAttached();
    return 0;
}

void Robot::ReadControlSource() {
    BattleScene* scene = CurrentBattleScene();
    switch (controlSource) {
    case kControlLocal:
        // Cleared before the active test, so an inactive unit has no input. The network case
        // instead keeps its last input while inactive.
        ClearControls();
        if (active && scene)
            ReadControls(scene->keys);
        break;
    case kControlComputer:
        ClearControls();
        if (active)
            ThinkAI();
        break;
    case kControlNetwork:
        if (active)
            input = netInput;
        break;
    default:
        break;
    }
}

void Robot::PlayKillVoice() {
    if (madeKill != 1)
        return;
    if (pilot >= 0 && pilot < kPilotResourceSets) {
        const BattleScene* scene = CurrentBattleScene();
        const bool viewed = scene && scene->viewedUnit >= 0 && scene->viewedUnit < kBattleUnits &&
                            scene->units[scene->viewedUnit] == this;
        // Heard when this robot is the one viewed or is less than 40 from the camera; madeKill is
        // cleared either way.
        if (viewed || (scene && plat::math::Length(Position() - scene->camera.Position()) < kKillVoiceDistance))
            GetApp().pilots.sets[pilot].PlayDestroyVoice();
    }
    madeKill = 0;
}

void Robot::ApplyHitReaction() {
    if (reactionKind == 0)
        return;
    // Kind 1 with a down value of 150 changes nothing but reactionKind. At 300 it staggers a robot
    // with HP left; kind 3, no HP, or a robot already down or getting up leads to a down state
    // instead.
    if (downValue >= kStaggerDownValue || reactionKind == 2 || reactionKind == 3) {
        int32_t motion = 0;
        if (downValue <= kKnockDownValue && reactionKind != 3 && hp > 0 && bodyHandler != &Robot::StateDown &&
            bodyHandler != &Robot::StateGetUp) {
            bodyHandler = &Robot::StateStagger;
            motion = groundState == 1 ? kMotionStaggerAir : kMotionStaggerGround;
        } else {
            motion = kMotionDown;
            bodyHandler = downValue >= kHeavyDownValue ? &Robot::StateDownHeavy : &Robot::StateDown;
        }
        aimQuaternions[kAimLower] = plat::math::Quaternion{};
        // StartChannel goes first, since the animation takes its speed and loop from the channel's
        // state.
        StartChannel(0, motion);
        lowerModel.PlayAnimation(motion, 0, 0, channelState[0].speed, 1.0f, 0, channelState[0].animeLoop);
        StartChannel(1, motion);
        upperModel.PlayAnimation(motion, 0, 0, channelState[1].speed, 1.0f, 0, channelState[1].animeLoop);
        stateFrames = 0;
        damping = 0.9f;
        attackMode = 0;
        lowerEnded = 0;
        upperEnded = 0;
        // The upper-body action is dropped, as both halves now play the same motion.
        upperHandler = nullptr;
        stateCode = 3;
        StopBurnerSound();
    }
    reactionKind = 0;
}

void Robot::RunHandlers() {
    if (hitStop == 0) {
        AdvanceMotions();
        if (bodyHandler)
            (this->*bodyHandler)();
        // Tested after the body handler has run, so an upper action it sets or clears counts in
        // the same update.
        if (upperHandler)
            (this->*upperHandler)();
        return;
    }
    // Nothing advances here; the lower pose comes first because the upper body hangs on its node's
    // world matrix.
    lowerModel.UpdatePose();
    if (bodyNode)
        upperModel.UpdatePoseSubtree(bodyNode, lowerBodyNode ? lowerBodyNode->world : lowerModel.world);
}

void Robot::UpdateAttached() {
    for (WorldObject*& o : attached) {
        if (!o)
            continue;
        HoldAttachedObject(o, hitStop);
        if (lifeState != kLifeAlive)
            EndAttachedObject(o);
        // Checked last, so an object removed during this update is forgotten before the next one.
        if (o->removed)
            o = nullptr;
    }
}
