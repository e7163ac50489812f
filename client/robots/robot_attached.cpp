// What a robot asks of the field objects that follow its parts (the blade areas): they take the robot's hit-stop,
// and end when the robot is no longer alive or changes its weapon.
// The blade areas are the battle world's field objects; until they land there is nothing in `attached` to hold
// or end, so these only keep the robot's side of the hand-over.
#include "client/robots/robot.h"

void HoldAttachedObject(WorldObject* object, int32_t hitStopFrames) {
    (void)object;
    (void)hitStopFrames;
}

void EndAttachedObject(WorldObject* object) {
    (void)object;
}
