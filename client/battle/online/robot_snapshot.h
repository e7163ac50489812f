// The blocks an online repair sends: a unit's snapshot (20,011 bytes, the robot state written field by field at
// fixed offsets, zero everywhere else) and the host's battle state (teams' units left and scores). Reading a block
// brings every value into its table, the same way on every client.
#pragma once

#include "platform/math/types.h"
#include "protocol/client_messages.h"

#include <cstdint>

class BattleScene;
class Combatant;

constexpr int kSnapshotSlotOffset = 0;
constexpr int kSnapshotIdOffset = 2;
constexpr int kSnapshotTargetOffset = 6;
constexpr int kSnapshotStateOffset = 11;
constexpr int kSnapshotStateSize = 11440;
constexpr int32_t kSnapshotNoTarget = -1;
static_assert(kSnapshotStateOffset + kSnapshotStateSize <= kRobotSnapshotBlockSize);

// Offsets within the robot state.
namespace snapshotfield {
constexpr int kLifeState = 128;
constexpr int kActive = 140;
constexpr int kPilot = 276;
constexpr int kHp = 384;
constexpr int kDisplayName = 396;
constexpr int kDisplayNameSize = 256;
constexpr int kScore = 908;
constexpr int kKills = 912;
constexpr int kLives = 916;
constexpr int kWorld = 944; // 16 floats, row by row; the translation row (992) is the position
constexpr int kFacing = 2412;
constexpr int kToTarget = 2424;
constexpr int kRight = 2436;
constexpr int kBoostMax = 5048;
constexpr int kSpecialGauge = 5068;
constexpr int kLevel = 5096;
constexpr int kCreation = 5124;
} // namespace snapshotfield

// A snapshot block as the receiver uses it: names terminated, indexes and floats inside their tables.
struct RobotSnapshot {
    int32_t slot = 0;
    int32_t uniqueId = 0;
    int32_t targetId = kSnapshotNoTarget;
    int32_t lifeState = 0;
    uint8_t active = 0;
    int32_t pilot = -1;
    int32_t hp = 0;
    char displayName[snapshotfield::kDisplayNameSize] = {};
    int32_t score = 0;
    int16_t kills = 0;
    int32_t lives = 0;
    plat::math::Matrix world;
    plat::math::Vec3 facing;
    plat::math::Vec3 toTarget;
    plat::math::Vec3 right;
    int32_t boostMax = 0;
    int32_t specialGauge = 0;
    int32_t level = 0;
    plat::math::Vec3 creation;
};

// Fills the whole block for the unit of the slot (a unit that is not a robot leaves the robot's fields zero).
void WriteRobotSnapshot(int32_t slot, Combatant& unit, uint8_t block[kRobotSnapshotBlockSize]);
RobotSnapshot ReadRobotSnapshot(const uint8_t block[kRobotSnapshotBlockSize]);

// The host block: BattleScene::teamUnitsLeft, then BattleScene::teamScores (21 int32 each).
void WriteHostSync(const BattleScene& scene, uint8_t block[kHostSyncBlockSize]);
void ReadHostSync(const uint8_t block[kHostSyncBlockSize], BattleScene* scene);
