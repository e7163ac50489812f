// What a robot asks of the field objects that follow its parts.
// PLACEHOLDER until the field objects land: there are no blade areas to hold or end yet.
#include "client/robots/robot.h"

void HoldAttachedObject(WorldObject* object, int32_t hitStopFrames) {
    (void)object;
    (void)hitStopFrames;
}

void EndAttachedObject(WorldObject* object) {
    (void)object;
}
