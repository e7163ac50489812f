// Respawn rules: what becomes of a robot whose wreck has lain its time. A successor is made with the dead robot's
// creation values and takes over its entry of the unit table; lives, team counts, the spectator view and the
// background preload of the next random robot type are kept here.
#include "client/robots/pilot/robot_respawn.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/display_name.h"
#include "client/robots/robot.h"
#include "client/robots/robot_spawn.h"
#include "client/robots/robot_type.h"
#include "client/world/battle_scene.h"
#include "platform/math/vector.h"
#include "platform/os/clock.h"
#include "platform/os/thread_priority.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kRuleKeep = 0;
constexpr int32_t kRuleRemove = 2;
constexpr int32_t kMaxLevel = 10;
constexpr float kRebirthVoiceDistance = 40.0f;
constexpr uint32_t kRespawnPollMs = 1;
constexpr uint32_t kRandomPilotChance = 500; // in 1000
constexpr uint32_t kColourSetMask = 3;
constexpr int32_t kSummonLife = 6000;
constexpr uint32_t kSummonLifeSpread = 601;
constexpr float kSummonSize = 2.0f;
constexpr uint32_t kSummonColour = 0xFFFFFFFFu;
constexpr int32_t kSummonTeam = 1000;
constexpr int kLevelSuffixBytes = 16;

int32_t UnitIndex(const BattleScene& s, const Combatant* unit) {
    for (int32_t i = 0; i < kBattleUnits; ++i) {
        if (s.units[i] == unit)
            return i;
    }
    return -1;
}

void ClearUnit(BattleScene& s, const Combatant* unit) {
    const int32_t i = UnitIndex(s, unit);
    if (i >= 0)
        s.units[i] = nullptr;
}

void ReplaceUnit(BattleScene& s, const Combatant* dead, Combatant* successor) {
    const int32_t i = UnitIndex(s, dead);
    if (i >= 0)
        s.units[i] = successor;
}

void CountLoss(BattleScene& s, int32_t team) {
    if (team >= 0 && team < kBattleTeams)
        --s.teamUnitsLeft[team];
}

bool IsUnit(const BattleScene& s, int32_t index, const Combatant* unit) {
    return index >= 0 && index < kBattleUnits && s.units[index] == unit;
}

// A fresh robot of the type at the dead robot's spawn point, with its other creation values.
Robot* Successor(BattleScene& s, const Robot& dead, int32_t typeIndex, int32_t colourSet) {
    const RobotCreation& c = dead.creation;
    return s.CreateRobot(typeIndex, c.x, c.y, c.z, c.hpMultiplier, c.team, c.controlSource, colourSet, c.yaw);
}

// What every rule carries over to the successor.
void CopyShared(const Robot& from, Robot& to) {
    to.respawnRule = from.respawnRule;
    to.score = from.score;
    to.kills = from.kills;
    to.specialGauge = from.specialGauge;
    to.boostMax = from.boostMax;
    to.boost = to.boostMax;
    to.active = 1;
}

void CopyLevelAndPilot(const Robot& from, Robot& to) {
    to.level = from.level;
    to.pilot = from.pilot;
}

// The dead robot's pilot greets its return when the player sees it: the viewed unit, or one near the camera.
void RebirthVoice(BattleScene& s, Robot& dead) {
    if (dead.pilot < 0 || dead.pilot >= kPilotResourceSets)
        return;
    const bool viewed = IsUnit(s, s.viewedUnit, &dead);
    if (!viewed && !(plat::math::Length(s.camera.Position() - dead.Position()) < kRebirthVoiceDistance))
        return;
    GetApp().pilots.sets[dead.pilot].PlayRebirthVoice();
}

// The same type again at the spawn point; the lives rules spend one life on it.
int32_t RespawnInPlace(Robot& dead, bool spendLife) {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return kRuleRemove;
    Robot* r = Successor(*s, dead, dead.creation.typeIndex, dead.creation.colourSet);
    CopyShared(dead, *r);
    CopyLevelAndPilot(dead, *r);
    std::memcpy(r->displayName, dead.displayName, sizeof r->displayName);
    if (spendLife)
        r->lives = dead.lives - 1;
    RebirthVoice(*s, dead);
    ReplaceUnit(*s, &dead, r);
    return kRuleRemove;
}

// The preloaded type, once its load has ended; a number out of the table falls back to the dead robot's type.
int32_t PreloadedType(BattleScene& s, const Robot& dead) {
    const int32_t type =
        s.preloadType >= 0 && s.preloadType < kRobotTypeCount ? s.preloadType : dead.creation.typeIndex;
    WaitForRobotType(s.robotTypes[type], kRespawnPollMs);
    return type;
}

// Half the time a random pilot with a name flies the new robot and names it.
void DrawPilot(Robot& r) {
    const PilotTable& pilots = GetApp().pilots;
    if (RandomNextAux() % 1000 >= kRandomPilotChance || !pilots.HasPilots())
        return;
    const int32_t p = pilots.PickPilot(RandomNextAux());
    if (p < 0 || p >= kPilotResourceSets || !pilots.sets[p].name[0])
        return;
    r.pilot = p;
    SetName(r.displayName, sizeof r.displayName, pilots.sets[p].name, sizeof pilots.sets[p].name);
}

// The local player out of lives watches the first living robot of the table.
void BecomeSpectator(BattleScene& s, Robot& r) {
    r.lifeState = kLifeSpectator;
    for (int32_t i = 0; i < kBattleUnits; ++i) {
        Combatant* u = s.units[i];
        if (u && u->Kind() == kKindRobot && u->lifeState == kLifeAlive) {
            s.viewedUnit = i;
            break;
        }
    }
    Camera& camera = s.camera;
    const plat::math::Matrix& last = camera.previous;
    camera.world = plat::math::Matrix{};
    camera.world.m[3][0] = last.m[3][0];
    camera.world.m[3][1] = last.m[3][1];
    camera.world.m[3][2] = last.m[3][2];
    camera.SetView();
}

} // namespace

void StartRobotPreload(BattleScene& scene) {
    const int32_t folders = GetApp().robotFolders.count;
    const uint32_t draw = RandomNext();
    // Without a folder list the draw still happens, so every client keeps the same sequence.
    scene.preloadType = folders > 0 ? int32_t((draw % (uint32_t(folders) * 100u)) / 100u) : 0;
    if (scene.preloadType >= kRobotTypeCount ||
        scene.robotTypes[scene.preloadType].loaded.load(std::memory_order_acquire))
        return;
    int32_t* index = new int32_t(scene.preloadType);
    scene.StartLoader([index] {
        plat::os::LowerThreadPriority();
        RobotLoaderThread(index);
    });
}

void WaitForRobotType(const RobotType& type, uint32_t pollMs) {
    while (!type.loaded.load(std::memory_order_acquire))
        plat::os::SleepMs(pollMs);
}

int32_t Robot::RespawnSame() {
    return RespawnInPlace(*this, false);
}

int32_t Robot::RespawnSameOnline() {
    return RespawnInPlace(*this, false);
}

int32_t Robot::RespawnWithLives() {
    if (lives > 0)
        return RespawnInPlace(*this, true);
    if (BattleScene* s = CurrentBattleScene())
        ClearUnit(*s, this);
    return kRuleRemove;
}

int32_t Robot::RespawnWithTeamLives() {
    if (lives > 0)
        return RespawnInPlace(*this, true);
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return kRuleKeep;
    CountLoss(*s, team);
    // Another client's robot stays where it fell, gone, keeping its table entry.
    if (!IsUnit(*s, s->ownUnit, this))
        return kRuleKeep;
    BecomeSpectator(*s, *this);
    return kRuleKeep;
}

int32_t Robot::RespawnRandom() {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return kRuleRemove;
    Robot* r = Successor(*s, *this, PreloadedType(*s, *this), creation.colourSet);
    CopyShared(*this, *r);
    CopyLevelAndPilot(*this, *r);
    RebirthVoice(*s, *this);
    ReplaceUnit(*s, this, r);
    StartRobotPreload(*s);
    return kRuleRemove;
}

int32_t Robot::RespawnRandomLevelUp() {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return kRuleRemove;
    const int32_t type = PreloadedType(*s, *this);
    const int32_t colourSet = int32_t(RandomNext() & kColourSetMask);
    Robot* r = Successor(*s, *this, type, colourSet);
    CopyShared(*this, *r);
    DrawPilot(*r);
    r->level = level >= kMaxLevel ? kMaxLevel : level + 1;
    char suffix[kLevelSuffixBytes];
    std::snprintf(suffix, sizeof suffix, ":Lv%d", r->level);
    AppendToDisplayName(*r, suffix);
    RebirthVoice(*s, *this);
    ReplaceUnit(*s, this, r);
    StartRobotPreload(*s);
    return kRuleRemove;
}

int32_t Robot::RespawnNever() {
    if (BattleScene* s = CurrentBattleScene()) {
        CountLoss(*s, team);
        ClearUnit(*s, this);
    }
    return kRuleRemove;
}

int32_t Robot::DropSummonCircle() {
    BattleScene* s = CurrentBattleScene();
    if (!s)
        return kRuleRemove;
    const plat::math::Matrix& at = lowerBodyNode ? lowerBodyNode->world : lowerModel.world;
    const plat::math::Vec3 position{at.m[3][0], at.m[3][1], at.m[3][2]};
    const int32_t life = kSummonLife + int32_t(RandomNext() % kSummonLifeSpread);
    PlaceSummonCircle(*s, position, kSummonSize, plat::math::Vec3{}, 0, &s->effectTextures[kSummonCircleTexture],
                      kSummonColour, life, kSummonTeam);
    ClearUnit(*s, this);
    return kRuleRemove;
}
