// Step dash, boost dash and free-flight dash.
// PLACEHOLDER until the dashes land: a step dash keeps its direction and starts nothing; a boost dash flies its
// motion and then falls.
#include "client/robots/robot.h"

void Robot::StartStepDash(int32_t direction) {
    stepDash[0] = uint8_t(direction);
}

void Robot::StateBoostDash() {
    stateCode = 7;
    if (lowerEnded == 1) {
        lowerEnded = 0;
        ChangeState(kMotionFall, 5, 1, 0, 0.99f, 1, &Robot::StateFall);
        UpdatePose(0);
        return;
    }
    UpdatePose(0);
    ++stateFrames;
}
