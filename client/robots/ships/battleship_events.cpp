// One event record applied to a battleship's channel block: the robot's rule without chaining, voices or
// procedures, a force stop that touches only the stored force, and the record's sound at the hull.
#include "client/robots/ships/battleship.h"

#include "client/engine/sound/sound_manager.h"
#include "client/robots/robot_type.h"

namespace {

// A record from a motion's event list is merged into channelState[row], where most fields are
// overwritten but some values mean "keep" or "stop". The list and index are stored first, then the
// index is checked, and a list that has run out marks the channel with kEndRecordTime and leaves
// its other fields as they were. A usable record is copied and its sound played last.
constexpr float kMoveStops = 1.0e9f;
constexpr float kMoveTakesHeading = 9.0e8f;
constexpr float kForceStops = 1.0e9f;

// Zero keeps the running value, so stopping needs its own marker: with 0.3 in the state, a record
// of 0 leaves 0.3, 0.5 replaces it and 1.0e9 sets 0.
void ApplyMove(float value, float* state) {
    if (value == kMoveStops)
        *state = 0;
    else if (value != 0)
        *state = value;
}

} // namespace

void Battleship::ApplyScriptEvent(ScriptEvent* events, int32_t i, int32_t row) {
    if (row < 0 || row >= kShipChannels)
        return;
    // A null list keeps the row's current one, so a caller can step the index alone.
    if (events)
        channelEvents[row] = events;
    ScriptEvent* const list = channelEvents[row];
    channelIndex[row] = i;
    ScriptEvent& s = channelState[row];
    // Only an index within the array as the type counts it is read; anything else reads as its end.
    int32_t count = -1;
    // The list is matched by address to find its length. If no animation owns it, count stays -1
    // and sets no upper limit.
    if (list && type) {
        for (int32_t m = 0; m < kRobotAnimations; ++m) {
            if (type->events[m] == list) {
                count = type->eventCount[m];
                break;
            }
        }
    }
    if (!list || i < 0 || (count >= 0 && i >= count)) {
        s.time = kEndRecordTime;
        return;
    }
    const ScriptEvent& r = list[i];
    if (r.time == kEndRecordTime) {
        s.time = kEndRecordTime;
        return;
    }
    s.time = r.time;
    ApplyMove(r.move[0], &s.move[0]);
    ApplyMove(r.move[1], &s.move[1]);
    // This marker copies the aim into moveAxis and leaves move[2] unchanged.
    if (r.move[2] == kMoveTakesHeading)
        moveAxis = aimDirection;
    else
        ApplyMove(r.move[2], &s.move[2]);
    s.speed = r.speed;
    s.animeLoop = r.animeLoop;
    for (int k = 0; k < 3; ++k)
        s.force[k] = r.force[k] == kForceStops ? 0 : r.force[k];
    s.attackPow = r.attackPow;
    s.attackForce = r.attackForce;
    s.attackDownF = r.attackDownF;
    s.attackFlag = r.attackFlag;
    s.swordEnable = r.swordEnable;
    s.swordCancel = r.swordCancel;
    s.shieldGuard = r.shieldGuard;
    s.shotTurnAng = r.shotTurnAng;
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
    // Zero means no new delay, so a cooldown already in the slot is not wiped by the next record.
    for (int k = 0; k < kAttackDelaySlots; ++k) {
        if (r.attackDelay[k] != 0)
            s.attackDelay[k] = r.attackDelay[k];
    }
    const int32_t sound = row == 0 ? r.sndDown : r.sndUp;
    if (sound >= 0 && SoundManagerAlive()) {
        SoundManager& sm = GetSoundManager();
        if (sound < sm.count) {
            const plat::math::Vec3 p = Position();
            sm.Play3D(sound, p.x, p.y, p.z, 0, 0);
        }
    }
}
