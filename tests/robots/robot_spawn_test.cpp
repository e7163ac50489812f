// Loading a robot type and binding units to it: the load lock and its loaded flag, unique ids, the unit's own
// node tree with its named parts, gauges from the type, lock-on distance by control source, colour sets.
#include "robot_fixtures.h"
#include "robot_world.h"

#include "client/engine/app/game_texts.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/files/scramble.h"
#include "platform/math/vector.h"

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace robottest {
namespace {

using RobotSpawn = RobotWorld;

// "不明なスクリプト。読み込み中断" is shown once per compilation of this settings script.
void WriteSettingsWithOneMessage(const std::string& folder) {
    // The extra line is one the script compiler doesn't know, so the number of message boxes
    // equals the number of compilations. The text is scrambled in place before it is written, as
    // the loader expects its data files in that form.
    std::string text = testsupport::RobotFolderSettingsScript() + "Nonsense\r\n";
    ScrambleBytes(reinterpret_cast<uint8_t*>(text.data()), text.size(), kDataFileKey);
    testsupport::WriteFile(folder + "/Script.spt", text);
}

// Either thread may win the race, and the outcome must be the same: one compilation, seen as one
// message box. The second unit is created after the join to show that a finished type isn't loaded
// again.
TEST_F(RobotSpawn, TypeIsLoadedOnceWhenALoaderThreadAndASpawnRace) {
    WriteSettingsWithOneMessage(dir_ / kFolder);
    // The recorder must exist before the thread starts, since the message can come from either
    // side.
    testsupport::MessageBoxRecorder boxes;
    std::thread loader(RobotLoaderThread, new int32_t(0));
    Robot* a = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlComputer, 0, 0);
    loader.join();
    Robot* b = scene->CreateRobot(0, 45, 0, 15, 1.0f, 1, kControlComputer, 0, 0);

    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(Type().loaded.load(), 1);
    for (Robot* r : {a, b}) {
        EXPECT_EQ(r->type, &Type());
        EXPECT_EQ(r->typeEvents, Type().events);
        ASSERT_NE(r->lowerModel.root, nullptr);
        // The units' trees share the one type's meshes.
        EXPECT_EQ(r->lowerModel.root->mesh, Type().model.root->mesh);
    }
    // Two units hold the type's model, so the share count is 2: each binding takes one share.
    EXPECT_EQ(Type().model.ShareCount(), 2);
}

// A loaded type must be recognised by its flag, without taking the lock; otherwise a spawn during
// play would stall behind the load of some other type.
TEST_F(RobotSpawn, LoadedTypeDoesNotWaitForTheLockAnotherLoadHolds) {
    Load();
    scene->loadLock->lock();
    // The call runs on its own thread because this one holds the lock. If it did wait, the time
    // limit would turn a hang into a failed status.
    auto load = std::async(std::launch::async, [this] { scene->LoadRobotType(0); });
    const std::future_status status = load.wait_for(std::chrono::seconds(5));
    // The lock is released before get() and before the check. A load that was still waiting could
    // otherwise never finish, and the future of std::async blocks until it does.
    scene->loadLock->unlock();
    load.get();
    EXPECT_EQ(status, std::future_status::ready);
}

TEST_F(RobotSpawn, SpawnOnALoaderThreadWaitsUntilTheTypeIsLoaded) {
    Robot* r = NewRobot(scene->combatants, 1);
    // The type has not been loaded beforehand, and the last argument is 1 here where the other
    // direct spawns pass 0. When the call returns, the type must be ready and the unit's nodes
    // bound to it.
    scene->SpawnRobot(r, 0, 15, 0, 15, 1.0f, 0, kControlLocal, 0, 0, 1);
    EXPECT_EQ(Type().loaded.load(), 1);
    EXPECT_EQ(r->type, &Type());
    EXPECT_NE(r->lowerBodyNode, nullptr);
}

// Both ends are tried: the first index past the table and -1. The unit must stay unbound and out
// of play, not point at memory outside the table.
TEST_F(RobotSpawn, TypeIndexOutsideTheTableSpawnsNothing) {
    Robot* r = NewRobot(scene->combatants, 1);
    scene->SpawnRobot(r, kRobotTypeCount, 15, 0, 15, 1.0f, 0, kControlLocal, 0, 0, 0);
    scene->SpawnRobot(r, -1, 15, 0, 15, 1.0f, 0, kControlLocal, 0, 0, 0);
    EXPECT_EQ(r->type, nullptr);
    EXPECT_EQ(r->lifeState, kLifeGone);
}

// The ids are the unsigned counter read as signed: 0xFFFFFFFD is -3 and 0xFFFFFFFE is -2. The next
// value, 0xFFFFFFFF, would be -1, which means no target, so the counter skips to 0.
TEST_F(RobotSpawn, UniqueIdsWrapToZeroWithoutHandingOutTheNoTargetValue) {
    scene->nextCombatantId = 0xFFFFFFFDu;
    std::vector<int32_t> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlComputer, 0, 0)->uniqueId);
    EXPECT_EQ(ids, (std::vector<int32_t>{-3, -2, 0, 1}));
    EXPECT_EQ(scene->nextCombatantId, 2u);
    // A counter left at the reserved value by anyone else still gives 0.
    scene->nextCombatantId = 0xFFFFFFFFu;
    EXPECT_EQ(scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlComputer, 0, 0)->uniqueId, 0);
}

// The list is sorted by key, which is the team plus one, so team 0 comes before team 2. Among
// equal keys the newest unit goes first, which puts second ahead of first.
TEST_F(RobotSpawn, UnitsGoBeforeTheirTeamInTheCombatantList) {
    Robot* first = scene->CreateRobot(0, 15, 0, 15, 1.0f, 2, kControlComputer, 0, 0);
    Robot* second = scene->CreateRobot(0, 15, 0, 15, 1.0f, 2, kControlComputer, 0, 0);
    Robot* other = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlComputer, 0, 0);
    EXPECT_EQ(first->key, 3u);
    EXPECT_EQ(other->key, 1u);
    EXPECT_EQ(scene->combatants.First(), other);
    EXPECT_EQ(other->next, second);
    EXPECT_EQ(second->next, first);
    // Keys at the ends of the range are pulled inward by one: 0 becomes 1 and 0xFFFFFFFF becomes
    // 0xFFFFFFFE.
    EXPECT_EQ(NewRobot(scene->combatants, 0)->key, 1u);
    EXPECT_EQ(NewRobot(scene->combatants, 0xFFFFFFFFu)->key, 0xFFFFFFFEu);
}

const char* NameOf(const ModelNode* n) {
    // A missing node gets a readable name, so a failed lookup shows up as a text mismatch and not
    // as a null access.
    return n ? n->meshName : "(none)";
}

TEST_F(RobotSpawn, NamedPartsAreFoundInTheUnitsOwnTree) {
    // The part names must be changed between loading and spawning: loading fills them in, and
    // spawning looks them up in the unit's tree.
    Load();
    RobotType& t = Type();
    std::strcpy(t.gunPart[1], "Foot_R.x");   // outside the body's subtree
    std::strcpy(t.swordPart[0], "Leg_UL.x"); // outside too
    std::strcpy(t.swordPart[1], "Hand_L.x"); // inside
    std::strcpy(t.swordPart[2], "NoSuch.x"); // nowhere
    t.weaponPointMode[2] = 1;
    std::strcpy(t.weaponPointPart[2], "Leg_DR.x");
    std::strcpy(t.weaponPointPart[3], "Head.x"); // mode 0: no node
    Robot* r = Spawn();

    EXPECT_STREQ(NameOf(r->lowerBodyNode), "Body_d.x");
    EXPECT_STREQ(NameOf(r->bodyNode), "Body.x");
    EXPECT_STREQ(NameOf(r->headNode), "Head.x");
    EXPECT_EQ(r->shieldNode, nullptr);
    EXPECT_STREQ(NameOf(r->attackArmNodes[0]), "ArmU_R.x");
    EXPECT_STREQ(NameOf(r->attackArmNodes[1]), "ArmU_L.x");
    EXPECT_STREQ(NameOf(r->gunNodes[0]), "Gun_R.x");
    EXPECT_STREQ(NameOf(r->gunNodes[1]), "Foot_R.x");
    EXPECT_STREQ(NameOf(r->swordNodes[0]), "Leg_UL.x");
    EXPECT_STREQ(NameOf(r->swordNodes[1]), "Hand_L.x");
    // A name that matches no node leaves a null entry, so users of these arrays have to check
    // before they follow a pointer.
    EXPECT_EQ(r->swordNodes[2], nullptr);
    EXPECT_STREQ(NameOf(r->weaponPoints[0]), "Gun_R.x");
    EXPECT_STREQ(NameOf(r->weaponPoints[1]), "Backpack.x");
    EXPECT_STREQ(NameOf(r->weaponPoints[2]), "Leg_DR.x");
    // The name exists in the tree, but mode 0 switches the point off before the name counts.
    EXPECT_EQ(r->weaponPoints[3], nullptr);
    EXPECT_STREQ(NameOf(r->burnerNodes[0]), "Backpack.x");
    EXPECT_STREQ(NameOf(r->burnerNodes[2]), "Foot_R.x");
    EXPECT_EQ(r->burnerNodes[3], nullptr);
    EXPECT_FLOAT_EQ(r->burnerSizes[0], 0.3f);
    EXPECT_FLOAT_EQ(r->burnerSizes[1], 0.1f);
    EXPECT_EQ(r->burnerSizes[3], 0.0f);
    EXPECT_STREQ(NameOf(r->etcNodes[0]), "Foot_L.x");

    // The nodes are the unit's own copies, not the type's.
    EXPECT_NE(r->lowerBodyNode, t.model.FindNode("Body_d.x"));
    // A unit starts in gun mode: sword parts and their subtrees hidden, gun parts shown.
    EXPECT_EQ(r->swordNodes[0]->hidden, 1);
    // Foot_L.x is not a sword part itself; it is hidden because it hangs below Leg_UL.x, which is
    // one.
    EXPECT_EQ(r->lowerModel.FindNode("Foot_L.x")->hidden, 1);
    EXPECT_EQ(r->swordNodes[1]->hidden, 1);
    EXPECT_EQ(r->gunNodes[1]->hidden, 0);
    // The part array is the lower body's subtree, itself first.
    ASSERT_EQ(r->partCount, int32_t(testsupport::RobotFolderNodeNames().size()) - 1);
    EXPECT_EQ(r->parts[0], r->lowerBodyNode);
    // The upper and lower models animate one shared tree, so a node found through either is the
    // same node.
    EXPECT_EQ(r->upperModel.root, r->lowerModel.root);
}

// The product is cut toward zero: 999 x 0.3 = 299.7 gives 299, and 1 x 0.999 gives 0. 2000000000 x
// 2 doesn't fit in 32 bits and stops at INT32_MAX; converting such a float directly would be
// undefined.
TEST_F(RobotSpawn, HpIsTheTypesTimesTheMultiplierTruncated) {
    Load();
    struct Case {
        int32_t hp;
        float multiplier;
        int32_t expected;
    };
    for (const Case c : {Case{1000, 0.3f, 300}, Case{999, 0.3f, 299}, Case{1000, 1.0f, 1000}, Case{1, 0.999f, 0},
                         Case{2000000000, 2.0f, INT32_MAX}}) {
        // Hit points are read from the type at spawn, so a change here reaches only the units
        // created afterwards.
        Type().hp = c.hp;
        Robot* r = scene->CreateRobot(0, 15, 0, 15, c.multiplier, 0, kControlComputer, 0, 0);
        EXPECT_EQ(r->hp, c.expected) << c.hp << " x " << c.multiplier;
        EXPECT_EQ(r->hpMax, c.expected);
    }
}

// Players, local or over the network, get the script's distance, while the computer gets 10000
// whatever the script says. A source that is none of the three gets 0.
TEST_F(RobotSpawn, LockDistanceDependsOnTheControlSource) {
    struct Case {
        uint8_t source;
        float distance;
    };
    // LockDist is 90 in the fixture's script.
    for (const Case c :
         {Case{kControlLocal, 90}, Case{kControlNetwork, 90}, Case{kControlComputer, 10000}, Case{7, 0}}) {
        Robot* r = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, c.source, 0, 0);
        EXPECT_EQ(r->lockDistance, c.distance) << int(c.source);
    }
}

TEST_F(RobotSpawn, SpawnFillsTheUnitFromItsTypeAndTurnsItByTheYaw) {
    // The key codes are copied into the unit when it spawns, so they have to be set first.
    GetApp().keyCodes[4] = 'Q';
    Robot* r = scene->CreateRobot(0, 100, 5, 200, 1.0f, 3, kControlLocal, 1, 90);
    EXPECT_EQ(r->lifeState, kLifeAlive);
    EXPECT_EQ(r->active, 0);
    EXPECT_EQ(r->team, 3);
    EXPECT_EQ(r->radarColour, 3);
    EXPECT_EQ(r->lives, 3);
    EXPECT_EQ(r->boost, 1200);
    EXPECT_EQ(r->boostMax, 1200);
    EXPECT_EQ(r->energy, 900);
    EXPECT_EQ(r->energyMax, 900);
    EXPECT_EQ(r->boostRecovery, 24);
    EXPECT_EQ(r->level, 1);
    EXPECT_FLOAT_EQ(r->damping, 0.9f);
    EXPECT_FLOAT_EQ(r->bodyRadius, 0.7f);
    EXPECT_FLOAT_EQ(r->hitRadius, 2.0f);
    EXPECT_STREQ(r->displayName, "Test Frame RX-7");
    EXPECT_STREQ(r->typeName, "Test Frame RX-7");
    EXPECT_EQ(r->hitMesh, &Type().hitMesh);
    EXPECT_EQ(r->hitUpMesh, &Type().hitUpMesh);
    EXPECT_EQ(r->keyMap[4], 'Q');
    EXPECT_TRUE(r->bodyHandler == &Robot::StateStand);
    EXPECT_EQ(r->upperHandler, nullptr);
    // Facing +z turned by 90 degrees looks along +x, with its right along -z.
    EXPECT_NEAR(r->facing.x, 1, 1e-6f);
    EXPECT_NEAR(r->facing.z, 0, 1e-6f);
    EXPECT_NEAR(r->right.z, -1, 1e-6f);
    // The unit starts with no target, and toTarget points 20 units along its facing.
    EXPECT_NEAR(r->toTarget.x, 20, 1e-5f);
    const plat::math::Vec3 p = r->Position();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(p.z, 200);
    EXPECT_NEAR(r->lowerModel.world.m[2][0], 1, 1e-6f);
    // The arguments of the spawn are kept with the unit as they were passed, before anything is
    // derived from them.
    const RobotCreation& c = r->creation;
    EXPECT_EQ(c.typeIndex, 0);
    EXPECT_EQ(c.controlSource, kControlLocal);
    EXPECT_EQ(c.team, 3);
    EXPECT_EQ(c.yaw, 90);
    EXPECT_EQ(c.colourSet, 1);
    EXPECT_EQ(c.hpMultiplier, 1.0f);
    // Track 0 plays animation 0 from its start; channel 0 stands at motion 0's first record.
    const AnimationTrack& track = r->lowerModel.tracks[r->lowerModel.currentTrack];
    EXPECT_EQ(r->lowerModel.currentTrack, 0);
    EXPECT_EQ(track.animation, 0);
    EXPECT_EQ(track.active, 1);
    EXPECT_FLOAT_EQ(track.speed, 0.1f);
    EXPECT_EQ(r->channelEvents[0], Type().events[0]);
    EXPECT_EQ(r->channelIndex[0], 0);
    EXPECT_EQ(r->channelCountdown[0], 0);
    EXPECT_EQ(r->channelState[0].animeLoop, 1);
    EXPECT_EQ(r->channelState[1].animeLoop, 1);
    // The application object is shared by the tests, so the key code is put back to keep it out of
    // the next one.
    GetApp().keyCodes[4] = 0;
}

TEST_F(RobotSpawn, ARespawnKeepsTheUniqueIdAndTheReceivedControls) {
    Robot* r = Spawn();
    const int32_t id = r->uniqueId;
    // These fields are given values that a fresh spawn wouldn't leave behind, so the checks can
    // tell what was kept from what was reset. Pointing the lock at the unit itself is just a handy
    // non-null value.
    r->netInput.direction = 9;
    r->hp = 1;
    r->lockTarget = r;
    scene->SpawnRobot(r, 0, 30, 0, 30, 1.0f, 0, kControlNetwork, 0, 0, 0);
    EXPECT_EQ(r->uniqueId, id);
    EXPECT_EQ(r->netInput.direction, 9);
    EXPECT_EQ(r->hp, 1000);
    EXPECT_EQ(r->lockTarget, nullptr);
    // The count is still 1, so the respawn gave back the unit's earlier share of the model before
    // or after taking the new one. Without that, each respawn would leave a share behind.
    EXPECT_EQ(Type().model.ShareCount(), 1);
}

// Colour set 3 gets two used entries, 1 and 19, the latter being the last of the twenty. Only
// entry 1 is given a colour here; entry 19 keeps what loading left in it.
class RobotColours : public RobotWorld {
protected:
    void SetUp() override {
        RobotWorld::SetUp();
        Load();
        ColourSet& set = Type().colourSets[3];
        std::memset(set.used, 0, sizeof set.used);
        set.used[1] = 1;
        set.colour[1][0] = 0.1f;
        set.colour[1][1] = 0.2f;
        set.colour[1][2] = 0.3f;
        set.colour[1][3] = 0.4f;
        set.used[19] = 1;
        set.technique = 5;
        set.shaderParams[9] = 2.5f;
    }
    // This is the type's own list by reference, so edits to it affect the units created later,
    // which copy their materials from it.
    std::vector<plat::gfx::Material>& RootMaterials() { return Type().model.root->mesh->materials; }
};

bool SameColour(const plat::gfx::ColorValue& a, const plat::gfx::ColorValue& b) {
    // Exact comparison is right here, because the colours are copied and never calculated.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(RobotColours, ColourSetRecoloursOnlyItsUsedEntries) {
    Robot* r = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 3, 0);
    const std::vector<plat::gfx::Material>& own = RootMaterials();
    ASSERT_EQ(r->materials.size(), own.size());
    // Entry 1 is read below, so the mesh needs at least two materials.
    ASSERT_GE(own.size(), 2u);
    const plat::gfx::ColorValue wanted{0.1f, 0.2f, 0.3f, 0.4f};
    // A used entry replaces the diffuse and ambient colours and leaves the specular one. Material
    // 0 has no used entry in this set and keeps the mesh's colour.
    EXPECT_TRUE(SameColour(r->materials[1].diffuse, wanted));
    EXPECT_TRUE(SameColour(r->materials[1].ambient, wanted));
    EXPECT_TRUE(SameColour(r->materials[0].diffuse, own[0].diffuse));
    EXPECT_TRUE(SameColour(r->materials[1].specular, own[1].specular));
    EXPECT_EQ(r->technique, 5);
    EXPECT_EQ(r->shaderParams[9], 2.5f);

    // A set without entries leaves the mesh's colours; a set number outside the ten is set 0.
    Robot* plain = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 4, 0);
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_TRUE(SameColour(plain->materials[i].diffuse, own[i].diffuse)) << i;
    Robot* outside = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 12, 0);
    const float* zero = Type().colourSets[0].colour[0];
    EXPECT_TRUE(SameColour(outside->materials[0].diffuse, {zero[0], zero[1], zero[2], zero[3]}));

    // With shaders disabled the technique is 0, even though the set asks for 5. The switch is
    // global and is reset at once.
    GetApp().disableShader = 1;
    EXPECT_EQ(scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 3, 0)->technique, 0);
    GetApp().disableShader = 0;
}

// The limit is tried from both sides: 20 materials pass silently and 21 give one message. The
// message doesn't stop the spawn; the entries within the limit are still recoloured.
TEST_F(RobotColours, MoreThanTwentyMaterialsGiveTheMessageAndKeepTheRest) {
    RootMaterials().resize(20);
    {
        // The inner block ends this recorder before the second one is made, so each case counts
        // just its own messages.
        testsupport::MessageBoxRecorder boxes;
        Robot* r = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 3, 0);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_TRUE(SameColour(r->materials[19].diffuse, {1, 1, 1, 1}));
    }
    plat::gfx::Material extra;
    // The colour differs from the default and from the set's colours, so material 20 can match it
    // only if it was copied from the mesh unchanged.
    extra.diffuse = {0.5f, 0.6f, 0.7f, 0.8f};
    RootMaterials().push_back(extra);
    testsupport::MessageBoxRecorder boxes;
    Robot* r = scene->CreateRobot(0, 15, 0, 15, 1.0f, 0, kControlLocal, 3, 0);
    ASSERT_EQ(Utf8Boxes(boxes).size(), 1u);
    EXPECT_EQ(Utf8Boxes(boxes)[0], (std::pair<std::string, std::string>{"不正なデータです", "エラー"}));
    ASSERT_EQ(r->materials.size(), 21u);
    EXPECT_TRUE(SameColour(r->materials[1].diffuse, {0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(SameColour(r->materials[20].diffuse, extra.diffuse));
}

} // namespace
} // namespace robottest
