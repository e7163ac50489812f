// The common world-object parts: the part matrix, serials, and the walks of the removal protocol.
#include "client/world/world_object.h"

#include "client/engine/render/transform.h"

// Walks the object lists and puts off deletion: UpdateWorldList does not erase while it walks but
// queues an entry, and AdvanceRemovals later deletes through the list that entry names. Until then
// the removed mark keeps the object out of the update, collision and draw walks.
plat::math::Matrix* WorldObject::Matrix() {
    return part ? &part->world : nullptr;
}

uint32_t WorldObjectList::NextSerial() {
    uint32_t& serial = *serialSource;
    ++serial;
    // After 0xFFFFFFFF the counter wraps to 0, which sentinels hold, so it moves on to 1.
    if (serial == 0)
        serial = 1;
    return serial;
}

uint32_t WorldObjectList::NextLookSerial() {
    lookSerial = (lookSerial + 1) & ~kLookSerialBit;
    return lookSerial | kLookSerialBit;
}

void UpdateWorldList(WorldObjectList& list, RemovalList& removals) {
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (o->removed)
            continue;
        const int32_t n = o->Update();
        if (n == 0)
            continue;
        o->removed = 1;
        DeferredRemoval* r = removals.CreateBeforeOf<DeferredRemoval>(1);
        r->object = o;
        r->list = &list;
        r->frames = n;
    }
}

void AdvanceRemovals(RemovalList& removals) {
    DeferredRemoval* r = removals.First();
    while (!removals.IsEnd(r)) {
        if (r->frames <= 1) {
            // The object goes first, since the entry holds the pointers needed to reach it. With
            // frames at 3, two passes count down and the third deletes.
            r->list->Erase(r->object);
            r = removals.Erase(r);
        } else {
            --r->frames;
            r = r->next;
        }
    }
}

void CollideWorldList(WorldObjectList& list) {
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->Collide();
    }
}

void DrawWorldList(WorldObjectList& list) {
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (!o->removed)
            o->Draw();
    }
}

void QueueDraw(DrawQueue& queue, SpriteObject* object) {
    queue.CreateBeforeOf<DrawQueueEntry>(1)->object = object;
}
