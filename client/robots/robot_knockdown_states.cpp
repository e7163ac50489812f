// Stagger, knock-down and recovery states.
// PLACEHOLDER until those states land: each holds its code and pose until its motion ends, then a living robot
// stands.
#include "client/robots/robot.h"

namespace {

void HoldUntilEnded(Robot& r, uint8_t code) {
    r.stateCode = code;
    if (r.lowerEnded == 1 && r.lifeState == kLifeAlive) {
        r.lowerEnded = 0;
        r.ChangeState(kMotionStand, 5, 1, 0, 0.9f, 1, &Robot::StateStand);
        r.UpdatePose(0);
        return;
    }
    r.UpdatePose(0);
    ++r.stateFrames;
}

} // namespace

void Robot::StateStagger() {
    HoldUntilEnded(*this, 3);
}

void Robot::StateDown() {
    HoldUntilEnded(*this, 3);
}

void Robot::StateDownHeavy() {
    HoldUntilEnded(*this, 3);
}

void Robot::StateGetUp() {
    HoldUntilEnded(*this, 6);
}
