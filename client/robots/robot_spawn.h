// Making robots: the loader thread body, and a new robot in a world list. The battle scene's LoadRobotType,
// CreateRobot and SpawnRobot are in robot_spawn.cpp too.
#pragma once

#include <cstdint>

class Combatant;
class Robot;
struct RobotType;
class WorldObjectList;

constexpr uint32_t kNoCombatantId = 0xFFFFFFFFu; // reads as -1, "no target", in the online snapshot
constexpr float kSpawnBodyRadius = 0.7f;
constexpr float kSpawnHitRadius = 2.0f;
constexpr float kSpawnDamping = 0.9f;
constexpr float kComputerLockDistance = 10000.0f;
constexpr int32_t kColourTableEntries = 20;

// Loads the type whose index the heap integer holds on the current battle, then deletes the integer.
void RobotLoaderThread(int32_t* typeIndex);
// A robot in front of the list's robots of an equal key (0 becomes 1, 4294967295 becomes 4294967294).
Robot* NewRobot(WorldObjectList& list, uint32_t key);

// HP x multiplier, truncated toward zero; what no int32 holds is held at its limit.
int32_t ScaledHp(int32_t hp, float multiplier);
// What a new robot or ship takes from its type row, team and control: alive, named, with its lives and scaled HP.
void SetSpawnIdentity(Combatant& c, const RobotType& t, int32_t typeIndex, int32_t team, uint8_t controlSource,
                      float hpMultiplier);
// The lock-on reach of a unit under this control; other controls leave it as it stands.
void SetSpawnLockDistance(float* lockDistance, const RobotType& t, uint8_t controlSource);
