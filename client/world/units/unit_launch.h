// What a drone or a remote arm takes when its robot sends it out: the robot's orders, and no hit values of its
// own (what it fires carries the damage).
#pragma once

#include "client/world/attack_object.h"

#include <cstdint>

class Mesh;

// Who sent it, at whom, its side, its hit points and its body (the body's render mode only with shaders on).
void TakeLaunchOrders(AttackObject& unit, Combatant* firer, Combatant* aim, int32_t side, int16_t points,
                      Mesh* bodyMesh, uint8_t bodyRenderMode);
void ClearHitValues(AttackObject& unit);
