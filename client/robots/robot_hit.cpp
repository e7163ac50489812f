// The robot's response to what touches it: attack objects, field objects, blade areas and other units.
// PLACEHOLDER until the hit response lands: nothing reacts yet.
#include "client/robots/robot.h"

int32_t Robot::HitByAttack(WorldObject* other) {
    (void)other;
    return 0;
}
