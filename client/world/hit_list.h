// Lists of recently hit targets, by world-object serial, with the frames before each may be hit again.
#pragma once

#include "client/engine/app/task_list.h"
#include "client/world/world_object.h"

#include <cstdint>

class HitEntry : public ListNode<HitEntry> {
public:
    uint32_t target = 0; // the target's WorldObject::id
    int32_t frames = 0;
};

using HitList = TaskList<HitEntry>;

// A new entry in front of the others (key 1).
void AddHit(HitList& hits, uint32_t target, int32_t frames);
int32_t HasHit(const HitList& hits, uint32_t target);
// Erases the first entry of the target; 1 when there was one.
int32_t RemoveHit(HitList& hits, uint32_t target);
// One frame older: entries whose count was 1 or less go, the others count down.
void AgeHits(HitList& hits);

inline void AddHit(HitList& hits, const WorldObject* target, int32_t frames) {
    AddHit(hits, target ? target->id : 0, frames);
}
inline int32_t HasHit(const HitList& hits, const WorldObject* target) {
    return target ? HasHit(hits, target->id) : 0;
}
inline int32_t RemoveHit(HitList& hits, const WorldObject* target) {
    return target ? RemoveHit(hits, target->id) : 0;
}
