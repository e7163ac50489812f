// The compiled event record of a robot animation, and the argument block of the weapon procedures it runs.
#pragma once

#include <cstdint>

// Lays out one flat record of timing, motion, attack, sound and procedure values. Its arrays have
// fixed sizes and it holds no pointers, so a record can be reset or assigned as one block.
constexpr int kEventProcSlots = 20;
constexpr int kEventBurners = 20;
constexpr int kAttackDelaySlots = 5;
constexpr int32_t kEndRecordTime = 999999999;
constexpr uint8_t kVoiceNone = 255;

// Ten signed words whose meaning depends on the procedure.
struct ProcedureArgs {
    int32_t words[10];
};
static_assert(sizeof(ProcedureArgs) == 40);

struct ScriptEvent {
    // Zeroes the object bytewise before writing the nonzero defaults, so a virtual function or a
    // member with its own constructor would be wiped here.
    ScriptEvent();

    int32_t time;
    float speed;
    int32_t animeLoop;
    float move[3];
    float force[3];
    int32_t attackPow;
    float attackForce;
    float attackForce2;
    int32_t attackDownF;
    // In a battleship's channel state these run down by one a frame to zero, as live cooldowns.
    int32_t attackDelay[kAttackDelaySlots];
    int32_t attackFlag;
    uint8_t lockArm1;
    uint8_t lockArm2;
    float arm1Limits[2];
    float arm2Limits[2];
    uint8_t lockBodyDown;
    uint8_t lockBodyUp;
    float bodyDownLimits[2];
    float bodyUpLimits[2];
    uint8_t swordEnable;
    int16_t swordCancel;
    uint8_t shieldGuard;
    float shotTurnAng;
    float subLRKey;
    uint8_t laserReflect;
    int16_t addExGauge;
    int16_t addEnergy;
    int32_t sndDown;
    int32_t sndUp;
    int32_t procDown[kEventProcSlots];
    int32_t procUp[kEventProcSlots];
    ProcedureArgs procArgs[kEventProcSlots];
    float vfMulti;
    uint8_t burner[kEventBurners];
    uint8_t gvEnable;
    uint8_t boostDashMode;
    uint8_t camEffect;
    uint8_t voiceKind;
    uint8_t voiceLayer;
    int16_t goScriptIndex;
};
