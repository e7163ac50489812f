// The chase camera of the viewed unit and the spectator view of a local unit out of lives.
// PLACEHOLDER until the chase camera lands: the camera is not moved.
#include "client/robots/robot.h"

int32_t Robot::UpdateCamera() {
    return 0;
}

int32_t Robot::UpdateSpectator() {
    return 0;
}
