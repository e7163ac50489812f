// Robot drawing: the model with its colour set, the glow and the shadow passes.
// PLACEHOLDER until robot drawing lands: nothing is drawn yet.
#include "client/robots/robot.h"

int32_t Robot::Draw() {
    return 0;
}

int32_t Robot::DrawGlow() {
    return 0;
}

int32_t Robot::DrawShadow() {
    return 0;
}
