// The repair's blocks, written and read field by field in little-endian order, and the send of a unit's snapshot.
#include "client/battle/online/robot_snapshot.h"

#include "client/engine/app/app.h"
#include "client/engine/pilots/pilot_table.h"
#include "client/frontend/online/client_messages.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "protocol/cp932_cut.h"

#include <cmath>
#include <cstring>

namespace {

namespace f = snapshotfield;

// A level outside 0 to 10 is replaced by 1 rather than moved to the nearest bound: 11 reads as 1,
// not 10.
constexpr int32_t kMinLevel = 0;
constexpr int32_t kMaxLevel = 10;
constexpr int32_t kFallbackLevel = 1;

// Shifting the value out byte by byte fixes the order whatever the machine's own is: 0x01020304 is
// stored as 04 03 02 01. The destination needs no alignment, which matters because the robot state
// begins at the odd offset 11.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(v >> (8 * i));
}

// The bytes are widened to uint32_t before the shift, so a top byte of 0x80 or more does not run
// into the sign bit of an int.
uint32_t GetU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void PutI32(uint8_t* at, int32_t v) {
    PutU32(at, uint32_t(v));
}

int32_t GetI32(const uint8_t* at) {
    return int32_t(GetU32(at));
}

// The bit pattern is copied as it is, so a finite float comes back from GetF32 bit for bit. The
// check for non-finite values is made on reading, not here.
void PutF32(uint8_t* at, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(at, bits);
}

// A value that is not a finite number (a broken or hostile sender) reads as 0.
float GetF32(const uint8_t* at) {
    const uint32_t bits = GetU32(at);
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
}

void PutVec(uint8_t* at, const plat::math::Vec3& v) {
    PutF32(at, v.x);
    PutF32(at + 4, v.y);
    PutF32(at + 8, v.z);
}

plat::math::Vec3 GetVec(const uint8_t* at) {
    return {GetF32(at), GetF32(at + 4), GetF32(at + 8)};
}

// Fills the robot's part of the state and relies on WriteRobotSnapshot having zeroed the block
// first. Matrix element (row, col) lies 4 * (4 * row + col) bytes after kWorld, so element (3, 0)
// is at 944 + 48 = 992. ReadRobotSnapshot repeats these offsets and types, so a change here needs
// the same change there.
void WriteRobotFields(const Robot& r, uint8_t* state) {
    const plat::math::Matrix& world = r.lowerModel.world;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            PutF32(state + f::kWorld + 4 * (4 * row + col), world.m[row][col]);
    PutVec(state + f::kFacing, r.facing);
    PutVec(state + f::kToTarget, r.toTarget);
    PutVec(state + f::kRight, r.right);
    PutI32(state + f::kBoostMax, r.boostMax);
    PutI32(state + f::kSpecialGauge, r.specialGauge);
    PutI32(state + f::kLevel, r.level);
    PutVec(state + f::kCreation, {r.creation.x, r.creation.y, r.creation.z});
}

} // namespace

void WriteRobotSnapshot(int32_t slot, Combatant& unit, uint8_t block[kRobotSnapshotBlockSize]) {
    // SendRobotState reuses one buffer for all units, so without this clearing the bytes of the
    // unit written before would go out in the gaps and in the fields a non-robot leaves alone.
    std::memset(block, 0, kRobotSnapshotBlockSize);
    block[kSnapshotSlotOffset] = uint8_t(slot);
    block[kSnapshotSlotOffset + 1] = uint8_t(uint32_t(slot) >> 8);
    PutI32(block + kSnapshotIdOffset, unit.uniqueId);
    // A pointer means nothing on another client, so the target travels as its unique id, or as -1
    // when there is none.
    PutI32(block + kSnapshotTargetOffset, unit.lockTarget ? unit.lockTarget->uniqueId : kSnapshotNoTarget);
    uint8_t* state = block + kSnapshotStateOffset;
    PutI32(state + f::kLifeState, unit.lifeState);
    state[f::kActive] = unit.active;
    PutI32(state + f::kPilot, unit.pilot);
    PutI32(state + f::kHp, unit.hp);
    // The limit is one byte less than the field, so at least one zero from the memset remains
    // behind the name as its terminator.
    const int name = Cp932FitLength(unit.displayName, int(sizeof unit.displayName), f::kDisplayNameSize - 1);
    std::memcpy(state + f::kDisplayName, unit.displayName, size_t(name));
    PutI32(state + f::kScore, unit.score);
    // Going through uint16_t keeps negative counts intact: -2 becomes 0xFFFE, is stored as FE FF,
    // and the reader's cast to int16_t gives -2 again.
    state[f::kKills] = uint8_t(uint16_t(unit.kills));
    state[f::kKills + 1] = uint8_t(uint16_t(unit.kills) >> 8);
    PutI32(state + f::kLives, unit.lives);
    if (unit.Kind() == kKindRobot)
        WriteRobotFields(static_cast<const Robot&>(unit), state);
}

// Mirrors WriteRobotSnapshot offset by offset. Life state, pilot and level are checked against
// their ranges and get a fixed substitute when outside, so clients given the same block arrive at
// the same values.
RobotSnapshot ReadRobotSnapshot(const uint8_t block[kRobotSnapshotBlockSize]) {
    RobotSnapshot s;
    s.slot = block[kSnapshotSlotOffset] | block[kSnapshotSlotOffset + 1] << 8;
    s.uniqueId = GetI32(block + kSnapshotIdOffset);
    s.targetId = GetI32(block + kSnapshotTargetOffset);
    const uint8_t* state = block + kSnapshotStateOffset;
    const int32_t life = GetI32(state + f::kLifeState);
    // The bounds are inclusive, and a state outside them counts as alive. The braces give both
    // branches the type int32_t.
    s.lifeState = life >= kLifeGone && life <= kLifeSpectator ? life : int32_t{kLifeAlive};
    s.active = state[f::kActive] ? 1 : 0;
    const int32_t pilot = GetI32(state + f::kPilot);
    // The pilot is an index, so the upper bound is exclusive: kPilotResourceSets itself already
    // reads as no pilot.
    s.pilot = pilot >= 0 && pilot < kPilotResourceSets ? pilot : kCombatantNoPilot;
    s.hp = GetI32(state + f::kHp);
    const char* name = reinterpret_cast<const char*>(state + f::kDisplayName);
    // displayName starts zeroed and at most 255 of its 256 bytes are filled, so it is terminated
    // even if the sender's field has no zero in it.
    std::memcpy(s.displayName, name, size_t(Cp932FitLength(name, f::kDisplayNameSize, f::kDisplayNameSize - 1)));
    s.score = GetI32(state + f::kScore);
    s.kills = int16_t(uint16_t(state[f::kKills] | state[f::kKills + 1] << 8));
    s.lives = GetI32(state + f::kLives);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            s.world.m[row][col] = GetF32(state + f::kWorld + 4 * (4 * row + col));
    s.facing = GetVec(state + f::kFacing);
    s.toTarget = GetVec(state + f::kToTarget);
    s.right = GetVec(state + f::kRight);
    s.boostMax = GetI32(state + f::kBoostMax);
    s.specialGauge = GetI32(state + f::kSpecialGauge);
    const int32_t level = GetI32(state + f::kLevel);
    // The block of a unit that is not a robot holds 0 here, which is in range and therefore stays
    // 0 instead of becoming the fallback.
    s.level = level >= kMinLevel && level <= kMaxLevel ? level : kFallbackLevel;
    s.creation = GetVec(state + f::kCreation);
    return s;
}

// Two tables stand one after the other, so with 21 teams the block is 168 bytes; team 3 has its
// units left at byte 12 and its score at 4 * (21 + 3) = 96. The assertion stops the build if the
// team count and the block size no longer agree.
void WriteHostSync(const BattleScene& scene, uint8_t block[kHostSyncBlockSize]) {
    static_assert(kHostSyncBlockSize == 2 * kBattleTeams * 4);
    for (int t = 0; t < kBattleTeams; ++t) {
        PutI32(block + 4 * t, scene.teamUnitsLeft[t]);
        PutI32(block + 4 * (kBattleTeams + t), scene.teamScores[t]);
    }
}

// Overwrites both team tables of the scene in place, using the same layout as WriteHostSync.
void ReadHostSync(const uint8_t block[kHostSyncBlockSize], BattleScene* scene) {
    for (int t = 0; t < kBattleTeams; ++t) {
        scene->teamUnitsLeft[t] = GetI32(block + 4 * t);
        scene->teamScores[t] = GetI32(block + 4 * (kBattleTeams + t));
    }
}

void BattleScene::SendRobotState(int32_t slot, Combatant* unit) {
    if (!unit)
        return;
    // Static storage keeps the 20,011 bytes off the stack. The buffer is shared by all calls, so
    // this must not run on two threads at once.
    static uint8_t block[kRobotSnapshotBlockSize];
    WriteRobotSnapshot(slot, *unit, block);
    SendRobotSnapshot(block, GetApp().lobby);
}
