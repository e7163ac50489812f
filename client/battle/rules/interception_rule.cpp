// Interception: every ten seconds a wave of enemy robots comes for the team's battleship, named opponents among
// them more often each minute; the battle ends once the team has no units left, with the results and the room.
#include "client/battle/rules/battle_rule_task.h"

#include "client/battle/battle_links.h"
#include "client/battle/battle_setup.h"
#include "client/battle/screen/net_results.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/pilot/ai_opponent.h"
#include "client/robots/display_name.h"
#include "client/robots/robot.h"

namespace {

// Runs a battle rule as a chain of state methods on BattleRuleTask. InterceptionRule sends waves
// until team 0 has no units left, InterceptionResults and InterceptionGameEnd then wait for Enter
// in turn, and WaitLeftBattle holds until the own player entry has left the battle. Each step
// hands over by assigning state. Spawning takes its draws from RandomNext in a set order, so
// adding, dropping or moving a draw changes the results of the later ones.
constexpr int32_t kEnemyTeam = 1;
constexpr uint32_t kExtraRobotChance = 100; // 1 in 100 for each of two more robots
constexpr uint32_t kNamedChance = 10;
constexpr float kBaseHp = 0.3f;
constexpr double kNamedHp = 0.3;
constexpr double kNamedHpPerLevel = 0.07;

struct Point {
    float x, y, z;
};
constexpr Point kEntries[4] = {{1500, 20, 1600}, {1500, 20, 1400}, {1600, 20, 1500}, {1400, 20, 1500}};

int CountEnemyRobots(const BattleScene& scene) {
    int n = 0;
    const WorldObjectList& list = scene.combatants;
    for (WorldObject* o = list.First(); !list.IsEnd(o); o = o->next) {
        // Only robots count toward the limit; other kinds of combatant on team 1 are passed over.
        if (o->Kind() == kKindRobot && static_cast<Combatant*>(o)->team == kEnemyTeam)
            ++n;
    }
    return n;
}

// A robot folder drawn from the list; -1 (the draw still taken) without a usable folder.
int32_t DrawFolder() {
    const uint32_t draw = RandomNext();
    const int32_t count = GetApp().robotFolders.count;
    if (count <= 0)
        return -1;
    // The unsigned remainder stays within 0 to count - 1 for any draw: with 5 folders a draw of 13
    // gives type 3.
    const int32_t type = int32_t(draw % uint32_t(count));
    return ValidRobotType(type) ? type : -1;
}

Robot* MakeEnemy(BattleScene& scene, int32_t type, const Point& at, float hpMultiplier) {
    if (type < 0)
        return nullptr;
    return scene.CreateRobot(type, at.x, at.y, at.z, hpMultiplier, kEnemyTeam, kControlComputer, 0, 0);
}

} // namespace

void BattleRuleTask::SpawnInterceptor() {
    const uint32_t entryDraw = RandomNext();
    // The remainder and division give 0 to 3, which always fits kEntries: a draw of 730 leaves 330
    // and picks entry 3.
    const Point& at = kEntries[entryDraw % 400 / 100];
    const int32_t level = int32_t(scene->frameCounter / kWaveLevelFrames) + 1;
    const uint32_t namedDraw = RandomNext();
    Robot* r = nullptr;
    // Level starts at 1 and equality passes, so remainders 0 and 1 give 2 chances in 10 at first;
    // from level 9 on every draw passes.
    if (int32_t(namedDraw % kNamedChance) <= level) {
        AIOpponent opponent;
        PickAIOpponent(&opponent);
        const int32_t type = DrawFolder();
        // An opponent of level 3 gets 0.3 + 3 * 0.07 = 0.51 as its multiplier.
        r = MakeEnemy(*scene, type, at, float(kNamedHp + kNamedHpPerLevel * double(opponent.level)));
        if (r) {
            r->level = opponent.level;
            SetName(r->displayName, sizeof r->displayName, opponent.name, sizeof opponent.name);
        }
    } else {
        r = MakeEnemy(*scene, DrawFolder(), at, kBaseHp);
        if (r)
            r->level = 1;
    }
    if (r)
        r->active = 1;
}

void BattleRuleTask::SendWave() {
    int n = 1;
    // Both draws are taken on every wave, giving one, two or three robots.
    if (RandomNext() % kExtraRobotChance == 0)
        n = 2;
    if (RandomNext() % kExtraRobotChance == 0)
        ++n;
    for (int i = 0; i < n; ++i) {
        // Counted again before each robot, so a larger wave stops partway once the limit is
        // reached.
        if (CountEnemyRobots(*scene) >= kMaxInterceptors)
            return;
        SpawnInterceptor();
    }
}

int BattleRuleTask::InterceptionRule() {
    const uint32_t frame = scene->frameCounter;
    // Frame 0 is a multiple too, so a wave can come right at the start. Remembering the frame
    // keeps a second call at the same counter from sending another.
    if (frame % kWaveFrames == 0 && int64_t(frame) != lastWaveFrame) {
        lastWaveFrame = frame;
        SendWave();
    }
    if (scene->teamUnitsLeft[0] <= 0) {
        // Interception always ends on this picture: the results rank how the team fought.
        Picture(kWonPicture);
        scene->paused = 1;
        state = &BattleRuleTask::InterceptionResults;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::InterceptionResults() {
    RaisePicture();
    if (EnterPressed()) {
        // The state changes in this same branch, so the places are noted once.
        ResultsFromUnits(1)->NotePlaces();
        state = &BattleRuleTask::InterceptionGameEnd;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::InterceptionGameEnd() {
    if (EnterPressed()) {
        RequestGameEnd();
        state = &BattleRuleTask::WaitLeftBattle;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::WaitLeftBattle() {
    RaisePicture();
    const PlayerEntry* own = OwnPlayerEntry();
    // A missing own entry also keeps the task waiting; only an entry with inBattle at 0 leads to
    // the room.
    if (own && own->inBattle == 0)
        return SwitchBattleToRoom();
    return kTaskKeep;
}
