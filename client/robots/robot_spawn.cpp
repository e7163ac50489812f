// Loading robot types under the battle's loading lock, and making and (re)spawning robots: the shared node tree,
// the named parts, the unit's gauges and its colour set.
#include "client/robots/robot_spawn.h"

#include "client/engine/app/app.h"
#include "client/engine/app/game_texts.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/robot.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/thread_priority.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr char kLowerBodyPart[] = "Body_d.x";
constexpr char kBodyPart[] = "Body.x";
constexpr char kHeadPart[] = "Head.x";
constexpr char kShieldPart[] = "Shield_point.x";
// Pause between checks of the loaded flag while SpawnRobot waits for the loader thread.
constexpr uint32_t kLoaderPollMs = 2;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr uint8_t kPointLower = 1;
constexpr uint8_t kPointUpper = 2;
// "不正なデータです"
constexpr char kBadData[] = "\x95s\x90\xB3\x82\xC8\x83\x66\x81[\x83^\x82\xC5\x82\xB7";

// Takes ownership of typeIndex and frees it before loading, so the number is released even when
// there is no scene.
void RunLoader(BattleScene* scene, int32_t* typeIndex) {
    const int32_t index = *typeIndex;
    delete typeIndex;
    if (scene)
        scene->LoadRobotType(index);
}

// A part named in the robot script; an empty name names nothing.
ModelNode* Find(const Model& model, const char* name) {
    return name && name[0] ? model.FindNode(name) : nullptr;
}

// Mode 1 searches from the lower model and 2 from the upper one. Any other mode means the point is
// unused and gives null, whatever the name says.
ModelNode* FindPoint(const Robot& r, uint8_t mode, const char* name) {
    if (mode == kPointLower)
        return Find(r.lowerModel, name);
    if (mode == kPointUpper)
        return Find(r.upperModel, name);
    return nullptr;
}

// Looks up the type's named parts in this robot's own nodes. Both models need their root by now,
// and bodyNode has to be found before the weapon parts, which are searched for under it.
void BindParts(Robot& r, const RobotType& t) {
    r.lowerBodyNode = Find(r.lowerModel, kLowerBodyPart);
    r.bodyNode = Find(r.upperModel, kBodyPart);
    r.headNode = Find(r.lowerModel, kHeadPart);
    r.shieldNode = Find(r.lowerModel, kShieldPart);
    for (int k = 0; k < 2; ++k)
        r.attackArmNodes[k] = Find(r.lowerModel, t.attackArmPart[k]);
    for (int i = 0; i < kPartNames; ++i) {
        const char* gun = t.gunPart[i];
        const char* sword = t.swordPart[i];
        // The body's branch is searched first and the whole tree second, so when a name occurs in
        // both places the node under the body wins.
        ModelNode* g = gun[0] ? Model::FindNodeIn(r.bodyNode, gun) : nullptr;
        ModelNode* s = sword[0] ? Model::FindNodeIn(r.bodyNode, sword) : nullptr;
        r.gunNodes[i] = g ? g : Find(r.lowerModel, gun);
        r.swordNodes[i] = s ? s : Find(r.lowerModel, sword);
    }
    for (int i = 0; i < kWeaponPoints; ++i)
        r.weaponPoints[i] = FindPoint(r, t.weaponPointMode[i], t.weaponPointPart[i]);
    for (int i = 0; i < kBurnerPoints; ++i) {
        const uint8_t mode = t.burnerMode[i];
        r.burnerNodes[i] = FindPoint(r, mode, t.burnerPart[i]);
        // The size is stored by mode alone, even if the named node was not found. For an unused
        // point it keeps the value it had.
        if (mode == kPointLower || mode == kPointUpper)
            r.burnerSizes[i] = t.burnerSize[i];
    }
    for (int i = 0; i < kEtcPoints; ++i)
        r.etcNodes[i] = t.etcPointMode[i] == kPointLower ? Find(r.lowerModel, t.etcPointPart[i]) : nullptr;
    // A unit starts in gun mode.
    for (ModelNode* n : r.swordNodes) {
        if (n)
            n->SetHidden(1);
    }
}

// Puts a model on animation 0 at frame 0, without a fade. The speed and loop set here last until
// AdvanceMotions copies the channel's values over them.
void StartTrack(Model& m) {
    m.events.Reset();
    m.previousTrack = m.currentTrack;
    m.currentTrack = 0;
    AnimationTrack& t = m.tracks[0];
    t.animation = 0;
    t.frame = 0;
    t.speed = 0.1f;
    t.weight = 1.0f;
    t.loop = 0;
    t.active = 1;
    t.keyCount = m.RootKeyCount(0);
}

void ColourMaterials(Robot& r, const RobotType& t, int32_t colourSet) {
    const ModelNode* root = r.lowerModel.root;
    const Mesh* mesh = root ? root->mesh : nullptr;
    r.materials.clear();
    if (!mesh)
        return;
    // The robot gets its own copy of the materials, so its colours do not change the mesh or other
    // robots using it.
    r.materials.assign(mesh->materials.begin(), mesh->materials.end());
    const ColourSet& set = t.colourSets[colourSet];
    // Caps the loop at the size of the colour table. Materials past the table keep the mesh's own
    // colours, and the message below is shown, but the spawn goes on.
    const size_t coloured =
        r.materials.size() < size_t(kColourTableEntries) ? r.materials.size() : size_t(kColourTableEntries);
    for (size_t i = 0; i < coloured; ++i) {
        if (!set.used[i])
            continue;
        const plat::gfx::ColorValue c{set.colour[i][0], set.colour[i][1], set.colour[i][2], set.colour[i][3]};
        r.materials[i].diffuse = c;
        r.materials[i].ambient = c;
    }
    if (r.materials.size() > size_t(kColourTableEntries))
        plat::os::ShowMessageBox(kBadData, texts::kError);
}

// Lists the lower body and everything under it. The tree is walked once to count and once to fill,
// so both walks must enter the same nodes or the array would be the wrong size.
void BuildPartArray(Robot& r) {
    r.parts.reset();
    r.partCount = 0;
    if (!r.lowerBodyNode)
        return;
    int32_t n = 0;
    WalkTree(r.lowerBodyNode, [&n](ModelNode*) {
        ++n;
        return TreeWalk::kInto;
    });
    r.parts = std::make_unique<ModelNode*[]>(size_t(n));
    int32_t at = 0;
    WalkTree(r.lowerBodyNode, [&r, &at](ModelNode* node) {
        r.parts[at++] = node;
        return TreeWalk::kInto;
    });
    r.partCount = n;
}

} // namespace

void RobotLoaderThread(int32_t* typeIndex) {
    if (typeIndex)
        RunLoader(CurrentBattleScene(), typeIndex);
}

Robot* NewRobot(WorldObjectList& list, uint32_t key) {
    return list.Create<Robot>(key);
}

void BattleScene::LoadRobotType(int32_t typeIndex) {
    if (typeIndex < 0 || typeIndex >= kRobotTypeCount)
        return;
    RobotType& t = robotTypes[typeIndex];
    // A loaded type never waits for another type's load in progress.
    if (t.loaded.load(std::memory_order_acquire) || !loadLock)
        return;
    // Loads run one at a time. The flag is tested again under the lock, because another thread may
    // have loaded this very type while this one waited; without that test it would be loaded
    // twice.
    std::lock_guard<std::mutex> hold(*loadLock);
    if (t.loaded.load(std::memory_order_acquire))
        return;
    const App& app = GetApp();
    const std::string folder = std::string(app.startDirectory) + "/" + app.robotFolders.name[typeIndex];
    t.LoadFolder(folder.c_str());
}

// Adds a robot to the combatant list under the key team + 1, gives it a fresh id and spawns it,
// loading its type on the calling thread if needed.
Robot* BattleScene::CreateRobot(int32_t typeIndex, float x, float y, float z, float hpMultiplier, int32_t team,
                                uint8_t controlSource, int32_t colourSet, float yawDegrees) {
    Robot* r = NewRobot(combatants, uint32_t(team + 1));
    // kNoCombatantId is skipped both before an id is taken and after the counter moves on, so no
    // robot gets the value that stands for "none".
    if (nextCombatantId == kNoCombatantId)
        nextCombatantId = 0;
    r->uniqueId = int32_t(nextCombatantId);
    if (++nextCombatantId == kNoCombatantId)
        nextCombatantId = 0;
    SpawnRobot(r, typeIndex, x, y, z, hpMultiplier, team, controlSource, colourSet, yawDegrees, 0);
    return r;
}

// Builds a robot from scratch or brings an existing one back. A null robot or unknown type returns
// before anything is changed.
void BattleScene::SpawnRobot(Robot* r, int32_t typeIndex, float x, float y, float z, float hpMultiplier, int32_t team,
                             uint8_t controlSource, int32_t colourSet, float yawDegrees, int32_t onThread) {
    if (!r || typeIndex < 0 || typeIndex >= kRobotTypeCount)
        return;
    RobotType& t = robotTypes[typeIndex];
    if (onThread) {
        // The number lives on the heap because the loader thread takes it over; RunLoader deletes
        // it.
        int32_t* index = new int32_t(typeIndex);
        StartLoader([this, index] {
            plat::os::LowerThreadPriority();
            RunLoader(this, index);
        });
        // Even with onThread set, this call returns no earlier than the load: the thread does the
        // work while the caller sleeps 2 ms between checks. The acquire load makes the loaded data
        // visible here.
        while (!t.loaded.load(std::memory_order_acquire))
            plat::os::SleepMs(kLoaderPollMs);
    } else {
        LoadRobotType(typeIndex);
    }

    // Reset would lose both values, so they are carried across it. The id stays the same through a
    // respawn, while the serial goes up by one each time.
    const int32_t id = r->uniqueId;
    const uint32_t spawns = r->spawnSerial;
    r->Reset();
    r->ResetBattleState();
    r->uniqueId = id;
    r->spawnSerial = spawns + 1;

    // Needed before StartChannel, which finds the motion's records through typeEvents and their
    // number through type.
    r->typeEvents = t.events;
    r->type = &t;
    t.model.CloneInto(&r->lowerModel);
    r->lowerModel.BuildNodeArray();
    // The upper model gets no nodes of its own. It shares the cloned tree, which lets UpdatePose
    // drive the two halves with separate animations.
    r->upperModel.root = r->lowerModel.root;
    // Applies the first stand record at once, procedures included. At this point the unit has no
    // spawn position, named parts or hit points yet.
    r->StartChannel(0, kMotionStand);
    r->StartChannel(1, kMotionStand);
    r->bodyHandler = &Robot::StateStand;
    r->upperHandler = nullptr;
    StartTrack(r->lowerModel);
    StartTrack(r->upperModel);

    plat::math::Matrix& world = r->lowerModel.world;
    const plat::math::Matrix yaw = plat::math::MatrixRotationY(yawDegrees * kDegreesToRadians);
    world = yaw;
    // The translation is added after the rotation, so x, y and z are world coordinates that the
    // yaw does not turn.
    world.m[3][0] += x;
    world.m[3][1] += y;
    world.m[3][2] += z;

    BindParts(*r, t);

    SetSpawnIdentity(*r, t, typeIndex, team, controlSource, hpMultiplier);
    r->damping = kSpawnDamping;
    r->level = 1;
    SetSpawnLockDistance(&r->lockDistance, t, controlSource);
    r->hitMesh = &t.hitMesh;
    r->hitUpMesh = &t.hitUpMesh;
    r->bodyRadius = kSpawnBodyRadius;
    r->hitRadius = kSpawnHitRadius;
    r->boost = r->boostMax = t.generator;
    r->energy = r->energyMax = t.energy;
    r->boostRecovery = 24;
    r->active = 0;

    // Only the ten colour sets exist; any other number is coloured as set 0.
    const int32_t set = colourSet >= 0 && colourSet < kColourSets ? colourSet : 0;
    ColourMaterials(*r, t, set);
    r->technique = GetApp().disableShader ? 0 : t.colourSets[set].technique;
    std::memcpy(r->shaderParams, t.colourSets[set].shaderParams, sizeof r->shaderParams);

    // Reset's starting directions are turned by the same yaw as the world matrix, so aiming and
    // the model agree from the first frame.
    r->facing = plat::math::TransformNormal(r->facing, yaw);
    r->toTarget = plat::math::TransformNormal(r->toTarget, yaw);
    r->right = plat::math::TransformNormal(r->right, yaw);
    std::memcpy(r->keyMap, GetApp().keyCodes, sizeof r->keyMap);

    // Keeps the arguments as they were passed, not as they were used: a colour set of 12 stays 12
    // here although the robot is coloured as set 0.
    r->creation = RobotCreation{typeIndex, controlSource, team, x, y, z, yawDegrees, colourSet, hpMultiplier};

    // previous starts equal to world, so the first frame does not see a jump from the origin to
    // the spawn point.
    r->lowerModel.previous = r->lowerModel.world;
    r->upperModel.previous = r->upperModel.world;
    r->lowerModel.UpdatePose();
    if (r->bodyNode)
        r->upperModel.UpdatePoseSubtree(r->bodyNode, r->lowerBodyNode ? r->lowerBodyNode->world : world);
    BuildPartArray(*r);
}

// Multiplies hit points and drops the fraction: 3 times 0.5 gives 1. Converting a float outside
// the integer range is undefined in C++, so NaN becomes 0 and large values stop at the integer
// limits. The bound 2147483520 is the largest float below 2^31.
int32_t ScaledHp(int32_t hp, float multiplier) {
    const float v = float(hp) * multiplier;
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483520.0f)
        return INT32_MIN;
    return int32_t(v);
}

// Fills in who the unit is and gives it full hit points. The copies take the size of the
// destination, so the type's name array must be at least as large as both name fields.
void SetSpawnIdentity(Combatant& c, const RobotType& t, int32_t typeIndex, int32_t team, uint8_t controlSource,
                      float hpMultiplier) {
    c.typeIndex = typeIndex;
    c.team = team;
    c.radarColour = team;
    c.controlSource = controlSource;
    c.lifeState = kLifeAlive;
    c.lives = t.restBody;
    std::memcpy(c.displayName, t.name, sizeof c.displayName);
    std::memcpy(c.typeName, t.name, sizeof c.typeName);
    c.hp = c.hpMax = ScaledHp(t.hp, hpMultiplier);
}

// A control source other than local, network or computer leaves the distance as it was.
void SetSpawnLockDistance(float* lockDistance, const RobotType& t, uint8_t controlSource) {
    if (controlSource == kControlLocal || controlSource == kControlNetwork)
        *lockDistance = float(t.lockDist);
    else if (controlSource == kControlComputer)
        *lockDistance = kComputerLockDistance;
}
