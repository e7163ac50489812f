// The cockpit display, the lock-on marker, name tags and the radar.
// PLACEHOLDER until the cockpit display lands: nothing is drawn yet.
#include "client/robots/robot.h"

void Robot::DrawHud() {}

void Robot::DrawLockMarker() {}

void Robot::DrawNameTag(Combatant* other) {
    (void)other;
}

void Robot::DrawRadar() {}
