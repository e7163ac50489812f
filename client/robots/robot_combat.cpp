// Combat states and upper-body actions: the button checks, guard, guard rush, melee and turn-fire.
// PLACEHOLDER until combat lands: no button starts an action, and a guard ends with its motion.
#include "client/robots/robot.h"

int32_t Robot::CheckArmShotButton(int32_t both) {
    (void)both;
    return 0;
}

int32_t Robot::CheckMeleeButton(int32_t direction) {
    (void)direction;
    return 0;
}

int32_t Robot::CheckWeaponButton(int32_t sub) {
    (void)sub;
    return 0;
}

int32_t Robot::StartGuard() {
    return 0;
}

void Robot::StateGuard() {
    stateCode = 4;
    if (lowerEnded == 1) {
        lowerEnded = 0;
        ChangeState(kMotionStop, 5, 1, 0, 0.9f, 1, &Robot::StateStop);
        UpdatePose(0);
        return;
    }
    UpdatePose(0);
    ++stateFrames;
}
