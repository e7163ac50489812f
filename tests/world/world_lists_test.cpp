// World lists: create order and keys, serials, the removal protocol over frames, objects created during a pass,
// the pause, the draw queue, hit lists by serial, and finding combatants.
#include "world_fixture.h"

#include "client/robots/combatant.h"
#include "client/world/hit_list.h"
#include "client/world/sprite_object.h"

#include <functional>
#include <string>
#include <vector>

namespace worldtest {
namespace {

// Objects write short tags such as "U:a" into one shared log, and the tests compare that log, or
// the names left in a list, after running parts of a battle frame. A frame updates the world
// lists, lets them collide and then draws the effects, so the log also proves which step came
// first. An Update result of 0 keeps an object, while the other results tried here ask for its
// removal, at once or some frames later. The log outlives a single test, which is why the
// fixture's SetUp empties it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public WorldObject {
public:
    // Shows the moment a list really deletes the object, as opposed to marking it removed. Objects
    // still alive at TearDown log here too.
    ~Probe() override { Log().push_back("~" + name); }
    int32_t Update() override {
        Log().push_back("U:" + name);
        // A callback, when set, replaces the stored result, so what it returns also decides
        // whether the object stays.
        return onUpdate ? onUpdate() : result;
    }
    int32_t Draw() override {
        Log().push_back("D:" + name);
        return 0;
    }
    void Collide() override { Log().push_back("C:" + name); }
    int32_t Kind() override { return kKindEffect; }

    std::string name;
    int32_t result = 0;
    std::function<int32_t()> onUpdate;
};

class QueuedSprite : public SpriteObject {
public:
    int32_t Update() override {
        // Queues itself again on each update, as the queue does not carry entries over to the next
        // frame.
        if (queueIn)
            queueIn->QueueDraw(this);
        return 0;
    }
    void Render() override { Log().push_back("R:" + name); }
    void DrawGlow() override { Log().push_back("G:" + name); }
    std::string name;
    BattleScene* queueIn = nullptr;
};

class TestUnit : public Combatant {
public:
    int32_t Kind() override { return kind; }
    int32_t kind = kKindRobot;
};

// The list owns the new object, so the returned pointer dies with its removal. The name comes
// after Create, which takes only the key.
Probe* Add(WorldObjectList& list, const std::string& name, uint32_t key, int32_t result = 0) {
    Probe* p = list.Create<Probe>(key);
    p->name = name;
    p->result = result;
    return p;
}

std::vector<std::string> Names(WorldObjectList& list) {
    std::vector<std::string> out;
    // The cast holds only for lists made of Probes. A star marks an object that is removed but
    // still linked.
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        out.push_back(static_cast<Probe*>(o)->name + (o->removed ? "*" : ""));
    return out;
}

using Strings = std::vector<std::string>;

class WorldLists : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Log().clear();
    }
    // One frame of the world as the battle's update and collision tasks run it.
    void Frame() {
        scene->UpdateWorldObjects();
        scene->CollideWorldObjects();
        DrawWorldList(scene->effects);
    }
};

TEST_F(WorldLists, CreateGoesInFrontOfEqualKeysAndCreateAfterBehind) {
    WorldObjectList& l = scene->effects;
    Add(l, "a", 1);
    Add(l, "b", 1);
    Add(l, "c", 2);
    Probe* d = l.CreateAfter<Probe>(1);
    d->name = "d";
    // b went in front of a, its equal; d went behind both but ahead of c, whose key 2 is larger.
    EXPECT_EQ(Names(l), (Strings{"b", "a", "d", "c"}));
}

TEST_F(WorldLists, KeysZeroAndMinusOneBecomeOneAndMinusTwo) {
    WorldObjectList& l = scene->effects;
    Probe* zero = Add(l, "zero", 0);
    Probe* last = Add(l, "last", 0xFFFFFFFFu);
    EXPECT_EQ(zero->key, 1u);
    EXPECT_EQ(last->key, 0xFFFFFFFEu);
    EXPECT_EQ(Names(l), (Strings{"zero", "last"}));
}

TEST_F(WorldLists, EveryObjectOfTheBattleGetsItsOwnSerialFromOneCounter) {
    Probe* a = Add(scene->effects, "a", 1);
    Probe* b = Add(scene->attackObjects, "b", 1);
    Probe* c = scene->fieldObjects.CreateAfter<Probe>(1);
    TestUnit* u = scene->combatants.Create<TestUnit>(1);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(b->id, 2u);
    EXPECT_EQ(c->id, 3u);
    EXPECT_EQ(u->id, 4u);
    EXPECT_EQ(scene->effects.head->id, 0u);
    // The counter never hands out 0, the sentinels' serial.
    scene->nextObjectId = 0xFFFFFFFFu;
    EXPECT_EQ(Add(scene->effects, "wrap", 1)->id, 1u);
}

// Result n: deleted at the end of the pass n - 1 frames later; meanwhile still in its list, marked, and skipped.
struct RemovalCase {
    int32_t result;
    int framesInList; // frames after the one that returned n in which it is still found
};

// WorldLists is already a test fixture, so the parameter comes through the interface class;
// TestWithParam would bring in a second Test base.
class RemovalAfterFrames : public WorldLists, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalAfterFrames, ObjectStaysInertUntilItsListDeletesIt) {
    const RemovalCase c = GetParam();
    Probe* p = Add(scene->effects, "p", 1);
    // Created second with an equal key, q stands in front, which is why U:q precedes U:p below.
    Add(scene->effects, "q", 1);
    p->result = c.result;
    Frame();
    // The frame that asked for removal neither collides nor draws the object.
    if (c.framesInList == 0) {
        // The destructor runs at the end of the update pass, before drawing, so p is gone by D:q.
        EXPECT_EQ(Log(), (Strings{"U:q", "U:p", "~p", "D:q"}));
        EXPECT_EQ(Names(scene->effects), (Strings{"q"}));
        return;
    }
    EXPECT_EQ(Log(), (Strings{"U:q", "U:p", "D:q"}));
    for (int f = 1; f <= c.framesInList; ++f) {
        EXPECT_EQ(Names(scene->effects), (Strings{"q", "p*"})) << "frame " << f;
        Log().clear();
        Frame();
        // With a result of 3, p stays silent in frame 1 and is deleted in frame 2, after q's
        // update. With 2, that already happens in frame 1.
        if (f < c.framesInList)
            EXPECT_EQ(Log(), (Strings{"U:q", "D:q"})) << "frame " << f;
        else
            EXPECT_EQ(Log(), (Strings{"U:q", "~p", "D:q"})) << "frame " << f;
    }
    EXPECT_EQ(Names(scene->effects), (Strings{"q"}));
    EXPECT_EQ(scene->removals.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Results, RemovalAfterFrames,
                         ::testing::Values(RemovalCase{1, 0}, RemovalCase{-1, 0}, RemovalCase{-7, 0}, RemovalCase{2, 1},
                                           RemovalCase{3, 2}));

TEST_F(WorldLists, RemovedObjectIsNeverUpdatedAgainEvenWhenItsEntryWaits) {
    // A result of 4 means deletion three frames on. The third frame below is only the second of
    // those, so p still exists, and setting its result to 0 must not bring it back.
    Probe* p = Add(scene->effects, "p", 1, 4);
    Frame();
    Frame();
    p->result = 0;
    Log().clear();
    Frame();
    EXPECT_EQ(Log(), Strings{});
    EXPECT_EQ(p->removed, 1);
}

TEST_F(WorldLists, ObjectCreatedAheadOfTheWalkerIsUpdatedInTheSamePass) {
    Probe* a = Add(scene->effects, "a", 2);
    Add(scene->effects, "z", 5);
    a->onUpdate = [this] {
        // Key 3 lands ahead of the walker (between a and z); key 1 lands behind it.
        Add(scene->effects, "ahead", 3);
        Add(scene->effects, "behind", 1);
        return 0;
    };
    scene->UpdateWorldObjects();
    EXPECT_EQ(Log(), (Strings{"U:a", "U:ahead", "U:z"}));
    EXPECT_EQ(Names(scene->effects), (Strings{"behind", "a", "ahead", "z"}));
}

TEST_F(WorldLists, ObjectCreatedInALaterListIsUpdatedInTheSameFrame) {
    TestUnit* unit = scene->combatants.Create<TestUnit>(1);
    (void)unit;
    Probe* shooter = Add(scene->attackObjects, "shooter", 1);
    shooter->onUpdate = [this] {
        Add(scene->effects, "spark", 1);
        return 0;
    };
    scene->UpdateWorldObjects();
    EXPECT_EQ(Log(), (Strings{"U:shooter", "U:spark"}));
}

TEST_F(WorldLists, ListsRunInOrderAndCollisionSkipsEffects) {
    Add(scene->fieldObjects, "field", 1);
    Add(scene->effects, "effect", 1);
    Add(scene->attackObjects, "attack", 1);
    scene->UpdateWorldObjects();
    scene->CollideWorldObjects();
    // Created as field, effect, attack, yet run by list: attack, effect, field. The effect has no
    // C: entry.
    EXPECT_EQ(Log(), (Strings{"U:attack", "U:effect", "U:field", "C:attack", "C:field"}));
}

TEST_F(WorldLists, PauseStopsUpdatesCollisionsAndRemovals) {
    Probe* p = Add(scene->effects, "p", 1, 2);
    Frame();
    scene->paused = 1;
    Log().clear();
    // The result of 2 left one frame to wait, so three paused frames would be more than enough to
    // delete p if its count still ran.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(Log(), Strings{});
    EXPECT_EQ(p->removed, 1);
    EXPECT_EQ(scene->removals.Count(), 1);
    scene->paused = 0;
    Frame();
    EXPECT_EQ(Log(), (Strings{"~p"}));
}

TEST_F(WorldLists, DrawQueueIsEmptiedAfterTheCombatantsAndFilledByTheOthers) {
    // Queued during the combatants' update, then lost when the queue is emptied, so it never
    // reaches the log.
    QueuedSprite* early = scene->combatants.Create<QueuedSprite>(1);
    early->name = "early";
    early->queueIn = scene.get();
    QueuedSprite* shot = scene->attackObjects.Create<QueuedSprite>(1);
    shot->name = "shot";
    shot->queueIn = scene.get();
    // Created second but placed in front by its equal key, this one updates and queues first; shot
    // queues after it and therefore renders ahead.
    QueuedSprite* older = scene->attackObjects.Create<QueuedSprite>(1);
    older->name = "newer";
    older->queueIn = scene.get();
    for (int frame = 0; frame < 2; ++frame) {
        Log().clear();
        scene->UpdateWorldObjects();
        scene->RenderDrawQueue();
        scene->GlowDrawQueue();
        // Queued in front of equal keys: the last to queue is rendered first.
        EXPECT_EQ(Log(), (Strings{"R:shot", "R:newer", "G:shot", "G:newer"})) << "frame " << frame;
    }
}

TEST_F(WorldLists, HitListComparesSerialsSoAReusedAddressIsNotTheOldTarget) {
    HitList hits;
    hits.Reset();
    Probe* first = Add(scene->effects, "first", 1);
    // Saved before Erase, since first must not be read afterwards.
    const uint32_t firstId = first->id;
    AddHit(hits, first, 5);
    scene->effects.Erase(first);
    // Whatever address the new object gets, it is a new target.
    Probe* second = Add(scene->effects, "second", 1);
    EXPECT_EQ(HasHit(hits, second), 0);
    EXPECT_EQ(HasHit(hits, firstId), 1);
    EXPECT_EQ(RemoveHit(hits, second), 0);
    EXPECT_EQ(RemoveHit(hits, firstId), 1);
    EXPECT_EQ(RemoveHit(hits, firstId), 0);
    EXPECT_EQ(hits.Count(), 0);
}

TEST_F(WorldLists, AgeingDropsEntriesWhoseCountWasOneOrLess) {
    HitList hits;
    hits.Reset();
    AddHit(hits, 10, 0);
    AddHit(hits, 11, 1);
    AddHit(hits, 12, 2);
    AddHit(hits, 13, 3);
    AgeHits(hits);
    EXPECT_EQ(HasHit(hits, 10), 0);
    EXPECT_EQ(HasHit(hits, 11), 0);
    EXPECT_EQ(HasHit(hits, 12), 1);
    // 12 came down from 2 to 1 in the first ageing and goes now; 13 came from 3 to 2 and stays
    // with 1 left.
    AgeHits(hits);
    EXPECT_EQ(HasHit(hits, 12), 0);
    EXPECT_EQ(HasHit(hits, 13), 1);
    // Newest first.
    AddHit(hits, 14, 9);
    EXPECT_EQ(hits.First()->target, 14u);
}

TEST_F(WorldLists, FindCombatantLooksOnlyAtRobotsAndBattleships) {
    TestUnit* robot = scene->combatants.Create<TestUnit>(1);
    robot->uniqueId = 7;
    TestUnit* ship = scene->combatants.Create<TestUnit>(2);
    ship->kind = kKindBattleship;
    ship->uniqueId = 9;
    TestUnit* other = scene->combatants.Create<TestUnit>(1);
    other->kind = kKindEffect;
    other->uniqueId = 11;
    EXPECT_EQ(scene->FindCombatant(7), robot);
    EXPECT_EQ(scene->FindCombatant(9), ship);
    // The unit sits in the combatants list and its id matches, but its kind rules it out.
    EXPECT_EQ(scene->FindCombatant(11), nullptr);
    EXPECT_EQ(scene->FindCombatant(8), nullptr);
}

TEST(Combatant, ConstructionAndResetGiveTheDefaultsAndResetKeepsTheNetworkInput) {
    TestUnit u;
    EXPECT_EQ(u.pilot, -1);
    EXPECT_EQ(u.pendingSpeech, 255);
    EXPECT_EQ(u.netInput.direction, 5);
    EXPECT_EQ(u.keyMap[0], 0x25);
    EXPECT_EQ(u.keyMap[11], 'F');
    EXPECT_EQ(u.WorldMatrix(), nullptr);
    // Values other than the defaults, so a field that is kept can be told from one that is reset
    // to the same number.
    u.netInput.direction = 3;
    u.netInput.buttons[2] = 1;
    u.input.direction = 9;
    u.holdFrames[8] = 40;
    u.pendingSpeech = 4;
    u.Reset();
    EXPECT_EQ(u.netInput.direction, 3);
    EXPECT_EQ(u.netInput.buttons[2], 1);
    EXPECT_EQ(u.input.direction, 5);
    EXPECT_EQ(u.holdFrames[8], 0);
    EXPECT_EQ(u.pendingSpeech, 255);
}

} // namespace
} // namespace worldtest
