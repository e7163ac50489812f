// The two motion channels: applying event records (values, procedures, sounds, voices, chains), starting a motion
// as a new body state, the per-frame channel advance and the models' frame.
#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/sound/sound_manager.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"

namespace {

// Records applied on one channel in one go: a GoScriptIndex cycle or a looping motion whose records all take no
// time would otherwise never end the frame.
constexpr int32_t kMaxRecordsPerFrame = 100;
// A move of exactly this value sets the stored move to 0. A plain 0 in a record cannot do that,
// because ApplyMove reads it as "keep the current move".
constexpr float kMoveStops = 1.0e9f;
// Compared with move[2] alone. It copies the facing into dashDirection and leaves the stored
// move[2] as it was.
constexpr float kMoveTakesFacing = 9.0e8f;
// Clears both the velocity on that axis and the force added each frame. A plain 0 in a record ends
// the force but lets the velocity already gained run on.
constexpr float kForceStops = 1.0e9f;
constexpr float kVoiceDistance = 40.0f;
constexpr uint8_t kVoiceBothChannels = 2;

// One shared record stands in for a missing array or index, so ChannelRecord can return a
// reference in every case. ApplyRecords tests its time first and reads no other field of it.
const ScriptEvent& EndRecord() {
    static const ScriptEvent end = [] {
        ScriptEvent e;
        e.time = kEndRecordTime;
        return e;
    }();
    return end;
}

void ApplyMove(float value, float* state) {
    if (value == kMoveStops)
        *state = 0;
    else if (value != 0)
        *state = value;
}

} // namespace

ScriptEvent* Robot::MotionEvents(int32_t motion) const {
    if (!typeEvents || motion < 0 || motion >= kRobotAnimations)
        return nullptr;
    return typeEvents[motion];
}

// Recovers the length of an event array by finding its pointer among the type's motions, since a
// channel holds just the pointer. An array that belongs to no motion gives -1, which callers read
// as "length unknown".
int32_t Robot::CountOfArray(const ScriptEvent* events) const {
    if (!events || !typeEvents || !type)
        return -1;
    for (int32_t m = 0; m < kRobotAnimations; ++m) {
        if (typeEvents[m] == events)
            return type->eventCount[m];
    }
    return -1;
}

const ScriptEvent& Robot::ChannelRecord(int32_t c, int32_t i) const {
    const ScriptEvent* events = channelEvents[c];
    if (!events || i < 0)
        return EndRecord();
    // CountOfArray scans every motion, so its result is kept per channel and worked out again when
    // the channel's array pointer changes.
    if (countedEvents_[c] != events) {
        countedEvents_[c] = events;
        countedRecords_[c] = CountOfArray(events);
    }
    // An index past the array (one swapped for a shorter one) reads as its end.
    if (countedRecords_[c] >= 0 && i >= countedRecords_[c])
        return EndRecord();
    return events[i];
}

// Jumps a channel to record i. A null events keeps the channel's current array, and the call gets
// a full record budget of its own.
void Robot::ApplyScriptEvent(ScriptEvent* events, int32_t i, int32_t c) {
    if (c < 0 || c >= kMotionChannels)
        return;
    if (events)
        channelEvents[c] = events;
    int32_t budget = kMaxRecordsPerFrame;
    ApplyRecords(i, c, &budget);
}

// Applies record i and then follows its goScriptIndex chain within the same call. The budget
// belongs to the caller, so several calls made by AdvanceChannel in one frame share one cap.
void Robot::ApplyRecords(int32_t i, int32_t c, int32_t* budget) {
    ScriptEvent* const events = channelEvents[c];
    ScriptEvent& s = channelState[c];
    while (*budget > 0) {
        --*budget;
        // Written again on each pass: if a procedure run by the last record changed the channel's
        // array, the chained record still comes from the array this chain started in.
        channelEvents[c] = events;
        channelIndex[c] = i;
        const ScriptEvent& r = ChannelRecord(c, i);
        channelCountdown[c] = r.time;
        // The end record changes nothing but the time. Moves, forces, attack values and limits of
        // the last real record stay in effect after the motion ends.
        if (r.time == kEndRecordTime) {
            s.time = kEndRecordTime;
            return;
        }
        s.time = r.time;
        ApplyMove(r.move[0], &s.move[0]);
        ApplyMove(r.move[1], &s.move[1]);
        if (r.move[2] == kMoveTakesFacing)
            dashDirection = facing;
        else
            ApplyMove(r.move[2], &s.move[2]);
        s.speed = r.speed;
        s.animeLoop = r.animeLoop;
        float* v[3] = {&velocity.x, &velocity.y, &velocity.z};
        for (int k = 0; k < 3; ++k) {
            // An ordinary force replaces the stored one, and UpdatePose adds channel 0's force to
            // the velocity on every frame until another record changes it.
            if (r.force[k] == kForceStops) {
                *v[k] = 0;
                s.force[k] = 0;
            } else {
                s.force[k] = r.force[k];
            }
        }
        s.attackPow = r.attackPow;
        s.attackForce = r.attackForce;
        s.attackForce2 = r.attackForce2;
        s.attackDownF = r.attackDownF;
        s.attackFlag = r.attackFlag;
        s.swordEnable = r.swordEnable;
        s.swordCancel = r.swordCancel;
        s.shieldGuard = r.shieldGuard;
        s.shotTurnAng = r.shotTurnAng;
        s.subLRKey = r.subLRKey;
        s.addExGauge = r.addExGauge;
        s.addEnergy = r.addEnergy;
        s.laserReflect = r.laserReflect;
        s.lockArm1 = r.lockArm1;
        s.lockArm2 = r.lockArm2;
        s.lockBodyDown = r.lockBodyDown;
        s.lockBodyUp = r.lockBodyUp;
        for (int k = 0; k < 2; ++k) {
            s.arm1Limits[k] = r.arm1Limits[k];
            s.arm2Limits[k] = r.arm2Limits[k];
            s.bodyDownLimits[k] = r.bodyDownLimits[k];
            s.bodyUpLimits[k] = r.bodyUpLimits[k];
        }
        s.vfMulti = r.vfMulti;
        s.gvEnable = r.gvEnable;
        s.boostDashMode = r.boostDashMode;
        s.camEffect = r.camEffect;
        for (int k = 0; k < kEventBurners; ++k)
            s.burner[k] = r.burner[k];
        // A running countdown is not cancelled by a later record's 0.
        for (int k = 0; k < kAttackDelaySlots; ++k) {
            if (r.attackDelay[k] != 0)
                s.attackDelay[k] = r.attackDelay[k];
        }
        // Runs after all fields are copied, so a procedure that reads the channel state sees this
        // record's values and not those of the one before.
        RunProcedures(r, c);
        PlayRecordSound(r, c);
        PlayRecordVoice(r, c);

        // A jump replaces the index and countdown just set. If record 2 names 5, the channel ends
        // up at index 5 with record 5's time, and record 2's time is not waited for. With a known
        // count of 5, index 5 is out of range and the chain stops at record 2.
        const int32_t next = r.goScriptIndex;
        if (next < 0)
            return;
        const int32_t count = CountOfArray(events);
        if (count >= 0 && next >= count)
            return;
        i = next;
    }
}

void Robot::RunProcedures(const ScriptEvent& record, int32_t c) {
    const int32_t* numbers = c == 0 ? record.procDown : record.procUp;
    for (int slot = 0; slot < kEventProcSlots; ++slot) {
        const int32_t n = numbers[slot];
        if (n == -1)
            continue;
        // The arguments are copied into the channel state, so a procedure that changes them leaves
        // the type's shared record alone. The copy is made before the number is checked; a slot of
        // -1 keeps its old arguments.
        ProcedureArgs& args = channelState[c].procArgs[slot];
        args = record.procArgs[slot];
        if (n < 0 || n >= kProcedureCount || !procedures.entries[n])
            continue;
        ProcedureObserver observer = CurrentProcedureObserver();
        const BattleScene* scene = observer ? CurrentBattleScene() : nullptr;
        // The observer is told how many object ids the procedure used up: a counter going from 40
        // to 43 reports 3. Unsigned subtraction keeps the difference right when the counter wraps.
        const uint32_t serial = scene ? scene->nextObjectId : 0;
        (this->*procedures.entries[n])(&args);
        if (observer)
            observer(*this, n, scene ? scene->nextObjectId - serial : 0);
    }
}

void Robot::PlayRecordSound(const ScriptEvent& record, int32_t c) {
    const int32_t sound = c == 0 ? record.sndDown : record.sndUp;
    if (sound < 0)
        return;
    SoundManager& sm = GetSoundManager();
    if (sound >= sm.count)
        return;
    const plat::math::Vec3 p = Position();
    sm.Play3D(sound, p.x, p.y, p.z, 0, 0);
}

void Robot::PlayRecordVoice(const ScriptEvent& record, int32_t c) {
    if (record.voiceKind == kVoiceNone || pilot < 0 || pilot >= kPilotResourceSets)
        return;
    // Layer 0 or 1 must match the channel applying the record, while 2 lets either channel play
    // the voice.
    if (record.voiceLayer != kVoiceBothChannels && record.voiceLayer != c)
        return;
    if (!IsViewedOrNearCamera())
        return;
    GetApp().pilots.sets[pilot].PlayVoiceOfKind(record.voiceKind);
}

bool Robot::IsViewedOrNearCamera() const {
    const BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return false;
    if (scene->viewedUnit >= 0 && scene->viewedUnit < kBattleUnits && scene->units[scene->viewedUnit] == this)
        return true;
    return plat::math::Length(Position() - scene->camera.Position()) < kVoiceDistance;
}

// Starts a motion from its first record and applies it at once, procedures and sounds included. An
// unknown motion leaves a null array, which reads as an end record.
void Robot::StartChannel(int32_t c, int32_t motion) {
    if (c < 0 || c >= kMotionChannels)
        return;
    channelEvents[c] = MotionEvents(motion);
    int32_t budget = kMaxRecordsPerFrame;
    ApplyRecords(0, c, &budget);
}

// Changes the array but keeps the index and countdown. The current record runs out its time, then
// the next step reads index + 1 from the new array.
void Robot::SwapChannelEvents(int32_t c, int32_t motion) {
    if (c < 0 || c >= kMotionChannels)
        return;
    channelEvents[c] = MotionEvents(motion);
}

// Starts a motion as the new body state. The channel must start before PlayAnimation, which takes
// its speed and loop from the record just applied. The handler is stored after that, so it wins
// over one set by the record's procedures.
void Robot::ChangeState(int32_t motion, float fadeFrames, int32_t restart, int32_t frames, float newDamping,
                        int32_t withUpper, BodyHandler handler) {
    const int32_t animation = MotionAnimation(motion);
    StartChannel(0, motion);
    const float lowerFrame = lowerModel.tracks[lowerModel.currentTrack].frame;
    lowerModel.PlayAnimation(animation, 0, fadeFrames, channelState[0].speed, 1.0f, restart ? 0 : lowerFrame,
                             channelState[0].animeLoop);
    bodyHandler = handler;
    damping = newDamping;
    stateFrames = frames;
    lowerEnded = 0;
    if (withUpper) {
        StartChannel(1, motion);
        // Read after the lower model has started its animation, so without a restart the upper
        // model begins at the frame the lower track now shows.
        const float frame = lowerModel.tracks[lowerModel.currentTrack].frame;
        upperModel.PlayAnimation(animation, 0, fadeFrames, channelState[1].speed, 1.0f, restart ? 0 : frame,
                                 channelState[1].animeLoop);
        upperEnded = 0;
        upperHandler = nullptr;
        attackMode = 0;
    }
    StopBurnerSound();
}

// Counts one frame on a channel and applies the records that are due. A record of time 3 applied
// here drops to 2 in the same call, so its successor comes three calls later. Records of time 0
// are passed through within one call.
void Robot::AdvanceChannel(int32_t c) {
    int32_t& ended = c == 0 ? lowerEnded : upperEnded;
    // A motion without records has nothing to wait for.
    if (!channelEvents[c]) {
        ended = 1;
        return;
    }
    int32_t budget = kMaxRecordsPerFrame;
    while (channelCountdown[c] == 0 && budget > 0) {
        ApplyRecords(channelIndex[c] + 1, c, &budget);
        // The ended flag is raised even for a looping motion, which then starts again at record 0
        // in the same frame. Nothing here lowers the flag; ChangeState does.
        if (channelCountdown[c] == kEndRecordTime) {
            ended = 1;
            if (channelState[c].animeLoop != 0 && budget > 0)
                ApplyRecords(0, c, &budget);
        }
    }
    // A channel cut short by the cap stays due and goes on next frame.
    if (channelCountdown[c] != kEndRecordTime && channelCountdown[c] > 0)
        --channelCountdown[c];
}

void Robot::AdvanceMotions() {
    Model* models[kMotionChannels] = {&lowerModel, &upperModel};
    for (int c = 0; c < kMotionChannels; ++c) {
        Model& m = *models[c];
        // All tracks take the channel's speed and loop, including one that is still fading out, so
        // a record's change reaches an animation already playing.
        for (AnimationTrack& t : m.tracks) {
            t.speed = channelState[c].speed;
            t.loop = channelState[c].animeLoop;
        }
    }
    for (Model* m : models) {
        // Event times are moved back by the clock before it returns to 0, so the wait stays the
        // same: a start of 130 at clock 100 becomes 30 at clock 0.
        for (ModelEvent* e = m->events.First(); !m->events.IsEnd(e); e = e->next)
            e->startTime -= m->clock;
        m->clock = 0;
        m->AdvanceAnimation(1);
    }
}

// Forgets the sound as well as stopping it. The pointer is cleared even when nothing is playing,
// and the sound itself is not freed here.
void Robot::StopBurnerSound() {
    if (burnerSound && burnerSound->buffer && burnerSound->buffer->IsPlaying())
        burnerSound->buffer->Stop();
    burnerSound = nullptr;
}
