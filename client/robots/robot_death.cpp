// The destruction sequence of a dying robot.
// PLACEHOLDER until the death sequence lands: a dying robot becomes a wreck at once, so the wreck count and the
// respawn rules run.
#include "client/robots/robot.h"

int32_t Robot::UpdateDestruction() {
    lifeState = kLifeWreck;
    return 0;
}
