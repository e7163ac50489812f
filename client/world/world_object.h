// Everything that lives in the battle world: the common interface of its objects, their kinds, the owning lists
// they are created into, and the reference lists of the removal protocol and the draw queue.
#pragma once

#include "client/engine/app/task_list.h"
#include "platform/math/types.h"

#include <cstdint>

class Transform;
class SpriteObject;

// What WorldObject::Kind returns.
enum WorldObjectKind : int32_t {
    kKindEffect = 1,   // every effect, and the field objects that are not attached to a part
    kKindPartArea = 2, // a blade's hit area attached to a robot part
    kKindSprite = 10,  // ribbon streaks
    kKindAttack = 11,  // shots, missiles, bombs, drones ...
    kKindRobot = 21,
    kKindBattleship = 22,
};

class WorldObject : public ListNode<WorldObject> {
public:
    WorldObject() = default;
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;
    ~WorldObject() override = default;

    // 0 to stay; n != 0 marks the object removed and has its list delete it n - 1 frames later (1 or any
    // negative n: at the end of this update pass).
    virtual int32_t Update() { return 0; }
    virtual int32_t Draw() { return 0; }
    virtual void Collide() {}
    // Another object touched this one; 0 for classes that cannot be hit.
    virtual int32_t HitByAttack(WorldObject* other) {
        (void)other;
        return 0;
    }
    virtual int32_t Kind() { return 0; }
    // What others aim at; non-combatants give their own matrix.
    virtual const plat::math::Matrix* TargetMatrix() { return nullptr; }
    virtual const plat::math::Matrix* WorldMatrix() { return nullptr; }
    // The state digest: the object's deciding state folded into h. Objects whose state follows from what
    // others decide (most effects) leave h as it is.
    virtual uint64_t Digest(uint64_t h) const { return h; }

    // The drawing part's world matrix; null for classes without a part (combatants, sentinels).
    plat::math::Matrix* Matrix();

    // 1 from the moment Update returned non-zero: holders of plain pointers must let go then.
    uint8_t removed = 0;
    // Serial of the battle, given by the list's create functions (0 only for sentinels). Hit lists, owners and
    // links compare it: addresses are reused and differ between the clients of an online battle.
    uint32_t id = 0;

protected:
    // Set by the classes with a drawing part (the quad of effects, the ribbon of sprite objects).
    Transform* part = nullptr;
};

// An owning list of world objects in ascending key order. Objects are made only through Create and
// CreateAfter, which number them.
// The top bit of a look's serial (CreateLook).
constexpr uint32_t kLookSerialBit = 0x80000000u;
inline bool IsLookSerial(uint32_t id) {
    return (id & kLookSerialBit) != 0;
}

class WorldObjectList : public TaskList<WorldObject> {
public:
    WorldObjectList() { Reset(); }

    // In front of the objects of an equal key (the newest is updated and drawn first); keys 0 and -1 become
    // 1 and -2.
    template <class T> T* Create(uint32_t key) {
        T* object = CreateBeforeOf<T>(key);
        object->id = NextSerial();
        return object;
    }
    // Behind the objects of an equal key.
    template <class T> T* CreateAfter(uint32_t key) {
        T* object = CreateOf<T>(key);
        object->id = NextSerial();
        return object;
    }

    // An object that only shows something to whoever looks (the camera's speed lines): numbered apart from the
    // battle's serials, which come out the same on every client whatever each one looks at.
    template <class T> T* CreateLook(uint32_t key) {
        T* object = CreateBeforeOf<T>(key);
        object->id = NextLookSerial();
        return object;
    }

    // The next serial, never 0. The battle points its four lists at one counter.
    uint32_t NextSerial();
    // Serials of looks: the top bit set, so never 0 and apart from the battle's.
    uint32_t NextLookSerial();

    uint32_t* serialSource = &ownSerial;
    uint32_t ownSerial = 0;
    uint32_t lookSerial = 0;
};

// An object whose update asked for its removal, the list that owns it and the frames it has left.
class DeferredRemoval : public ListNode<DeferredRemoval> {
public:
    WorldObject* object = nullptr;
    WorldObjectList* list = nullptr;
    int32_t frames = 0;
};

// An object that asked for the mesh and glow passes of this frame.
class DrawQueueEntry : public ListNode<DrawQueueEntry> {
public:
    SpriteObject* object = nullptr;
};

using RemovalList = TaskList<DeferredRemoval>;
using DrawQueue = TaskList<DrawQueueEntry>;

// Update pass over one list: every object not removed is updated; one that asks to go is marked removed and
// gets a removal entry at the front of the removal list. The next node is read only after an update returns,
// so an object inserted ahead of the walker is updated in the same pass.
void UpdateWorldList(WorldObjectList& list, RemovalList& removals);
// Counts every entry down; an entry that had 1 frame or less deletes its object and itself.
void AdvanceRemovals(RemovalList& removals);
// Collision step of every object not removed.
void CollideWorldList(WorldObjectList& list);
// Draw of every object not removed.
void DrawWorldList(WorldObjectList& list);
// Puts the object into this frame's draw queue (key 1, in front of equal keys).
void QueueDraw(DrawQueue& queue, SpriteObject* object);
