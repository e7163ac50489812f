// The computer pilot.
// PLACEHOLDER until the computer pilot lands: a computer robot leaves its controls neutral.
#include "client/robots/robot.h"

void Robot::ThinkAI() {}
