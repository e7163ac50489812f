// Hit-list bookkeeping of attack and field objects.
#include "client/world/hit_list.h"

// Entries pair a target id with a countdown; AddHit does not look for duplicates, so one target
// may have several, and RemoveHit takes only the first.
void AddHit(HitList& hits, uint32_t target, int32_t frames) {
    HitEntry* e = hits.CreateBeforeOf<HitEntry>(1);
    e->target = target;
    e->frames = frames;
}

int32_t HasHit(const HitList& hits, uint32_t target) {
    for (const HitEntry* e = hits.First(); !hits.IsEnd(e); e = e->next) {
        if (e->target == target)
            return 1;
    }
    return 0;
}

int32_t RemoveHit(HitList& hits, uint32_t target) {
    for (HitEntry* e = hits.First(); !hits.IsEnd(e); e = e->next) {
        if (e->target == target) {
            hits.Erase(e);
            return 1;
        }
    }
    return 0;
}

void AgeHits(HitList& hits) {
    HitEntry* e = hits.First();
    while (!hits.IsEnd(e)) {
        if (e->frames <= 1) {
            // The walk goes on from what Erase returns, since the erased entry's next must not be
            // read. A count of 3 goes on the third call.
            e = hits.Erase(e);
        } else {
            --e->frames;
            e = e->next;
        }
    }
}
