// The state digest: what each object family contributes and the line written per battle frame.
#include "client/battle/battle_digest.h"

#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/engine/assets/model_node.h"
#include "client/robots/ships/battleship.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/os/run_options.h"

#include <cstdio>

namespace {

constexpr int32_t kNoTargetId = -1;

// Every list is walked through its links only, so a list that no code touches costs nothing. Looks are left out:
// what each client shows its own player (the speed lines of its camera, drawn with the second generator, which pilot
// talk timed by the sound device also draws from) is no part of the battle.
int32_t CountOf(const WorldObjectList& list) {
    if (!list.head)
        return 0;
    int32_t n = 0;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next)
        n += IsLookSerial(o->id) ? 0 : 1;
    return n;
}

void DigestMatrix(const plat::math::Matrix& m, StateHash* hash) {
    for (const auto& row : m.m)
        for (float v : row)
            hash->F32(v);
}

// What every world object shares: its serial, kind and removal mark, and the matrix of its drawing part; then the
// deciding state of its own class (the same FNV-1a carried on).
void DigestWorldList(const WorldObjectList& list, StateHash* hash) {
    if (!list.head)
        return;
    hash->I32(CountOf(list));
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        if (IsLookSerial(o->id))
            continue;
        hash->U32(o->id);
        hash->I32(o->Kind());
        hash->U32(o->removed);
        if (const plat::math::Matrix* m = o->Matrix())
            DigestMatrix(*m, hash);
        hash->value = o->Digest(hash->value);
    }
}

void DigestRobot(Robot& r, StateHash* hash) {
    hash->U32(r.stateCode);
    hash->I32(r.boost);
    hash->I32(r.boostMax);
    hash->I32(r.energy);
    hash->I32(r.energyMax);
    hash->I32(r.specialGauge);
    hash->F32(r.velocity.x);
    hash->F32(r.velocity.y);
    hash->F32(r.velocity.z);
}

void DigestVec(const plat::math::Vec3& v, StateHash* hash) {
    hash->F32(v.x);
    hash->F32(v.y);
    hash->F32(v.z);
}

// What decides a ship's next frames: its motion, gauges and counters, its computer pilot's state, its controls, its
// weapon cooldowns and the turrets' aim (the shots leave along the guns).
void DigestBattleship(const Battleship& s, StateHash* hash) {
    DigestVec(s.aimDirection, hash);
    DigestVec(s.targetVector, hash);
    DigestVec(s.moveAxis, hash);
    for (float d : s.drift)
        hash->F32(d);
    hash->F32(s.speed);
    hash->I32(s.engineGauge);
    hash->I32(s.engineCapacity);
    hash->I32(s.weaponGauge);
    hash->I32(s.weaponMax);
    hash->U32(s.overheated);
    hash->U32(s.gunToggle);
    hash->U32(s.pairToggle);
    hash->U32(s.lockOff);
    hash->I32(s.frameCounter);
    hash->I32(s.deathCounter);
    hash->I32(s.aiMode);
    hash->I32(s.retreating);
    hash->I32(s.score);
    hash->I32(s.kills);
    hash->I32(s.lives);
    hash->U32(s.active);
    hash->U32(s.input.direction);
    hash->Bytes(s.input.buttons, sizeof s.input.buttons);
    for (const ScriptEvent& c : s.channelState) {
        for (int32_t d : c.attackDelay)
            hash->I32(d);
    }
    for (int i = 0; i < kShipTurrets; ++i) {
        if (s.turretNodes[i])
            DigestMatrix(s.turretNodes[i]->local, hash);
        if (s.turretGunNodes[i])
            DigestMatrix(s.turretGunNodes[i]->local, hash);
    }
}

} // namespace

void StateHash::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        value ^= p[i];
        value *= 0x100000001B3ull;
    }
}

void DigestCombatants(const BattleScene& scene, StateHash* hash) {
    const WorldObjectList& list = scene.combatants;
    if (!list.head)
        return;
    hash->I32(CountOf(list));
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        const int32_t kind = o->Kind();
        hash->I32(kind);
        hash->U32(o->removed);
        if (kind != kKindRobot && kind != kKindBattleship)
            continue;
        Combatant* c = static_cast<Combatant*>(o);
        hash->I32(c->uniqueId);
        hash->I32(c->typeIndex);
        // Out of lives, a player's robot watches as a spectator on its own client and is gone on the others: the
        // same battle either way.
        hash->I32(c->lifeState == kLifeSpectator ? int32_t{kLifeGone} : c->lifeState);
        hash->I32(c->hp);
        hash->I32(c->hpMax);
        hash->I32(c->lockTarget ? c->lockTarget->uniqueId : kNoTargetId);
        // What the end rules read and write.
        hash->U32(c->active);
        hash->I32(c->lives);
        hash->I32(c->score);
        hash->I32(c->kills);
        if (const plat::math::Matrix* m = c->WorldMatrix())
            DigestMatrix(*m, hash);
        if (kind == kKindRobot)
            DigestRobot(*static_cast<Robot*>(c), hash);
        else
            DigestBattleship(*static_cast<Battleship*>(c), hash);
    }
}

void DigestAttackObjects(const BattleScene& scene, StateHash* hash) {
    DigestWorldList(scene.attackObjects, hash);
}

void DigestEffects(const BattleScene& scene, StateHash* hash) {
    DigestWorldList(scene.effects, hash);
}

void DigestFieldObjects(const BattleScene& scene, StateHash* hash) {
    DigestWorldList(scene.fieldObjects, hash);
}

std::string BattleDigestLine(const BattleScene& scene) {
    StateHash hash;
    DigestCombatants(scene, &hash);
    DigestAttackObjects(scene, &hash);
    DigestEffects(scene, &hash);
    DigestFieldObjects(scene, &hash);
    hash.I32(scene.timer);
    hash.I32(scene.paused);
    for (int t = 0; t < kBattleTeams; ++t) {
        hash.I32(scene.teamUnitsLeft[t]);
        hash.I32(scene.teamScores[t]);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%u %08x %016llx %d %d %d %d", scene.frameCounter, RandomState(),
                  static_cast<unsigned long long>(hash.value), CountOf(scene.combatants), CountOf(scene.attackObjects),
                  CountOf(scene.effects), CountOf(scene.fieldObjects));
    return line;
}

namespace {

struct DigestRecorder {
    const BattleScene* lastScene = nullptr;
    uint32_t lastFrame = 0;
};

DigestRecorder& Recorder() {
    static DigestRecorder recorder;
    return recorder;
}

std::FILE* DigestFile() {
    static const std::string path = plat::os::DigestFilePath();
    if (path.empty())
        return nullptr;
    static std::FILE* file = std::fopen(path.c_str(), "a");
    return file;
}

void WriteLine(std::FILE* file, const std::string& line) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fflush(file);
}

} // namespace

void RecordBattleDigest(const BattleScene& scene) {
    std::FILE* file = DigestFile();
    const int32_t sync = GetApp().syncState;
    if (!file || sync == kSyncDiverged || sync == kSyncAwaitingSnapshots)
        return;
    DigestRecorder& r = Recorder();
    if (r.lastScene == &scene && r.lastFrame == scene.frameCounter)
        return;
    r.lastScene = &scene;
    r.lastFrame = scene.frameCounter;
    WriteLine(file, BattleDigestLine(scene));
}

void NoteBattleDigest(const std::string& note) {
    if (std::FILE* file = DigestFile())
        WriteLine(file, note);
}

void RestartBattleDigest() {
    Recorder().lastScene = nullptr;
}
