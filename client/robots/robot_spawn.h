// Making robots: the loader thread body, and a new robot in a world list. The battle scene's LoadRobotType,
// CreateRobot and SpawnRobot are in robot_spawn.cpp too.
#pragma once

#include <cstdint>

class Robot;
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
