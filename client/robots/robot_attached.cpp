// What a robot asks of the blade areas that follow its parts: its hit-stop every frame, and their end.
#include "client/robots/robot.h"
#include "client/world/shots/blade_area.h"

void HoldAttachedObject(WorldObject* object, int32_t hitStopFrames) {
    if (object && object->Kind() == kKindPartArea)
        static_cast<PartAttachedArea*>(object)->holdFrames = hitStopFrames;
}

void EndAttachedObject(WorldObject* object) {
    if (object && object->Kind() == kKindPartArea)
        static_cast<PartAttachedArea*>(object)->life = 0;
}
