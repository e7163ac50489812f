// The combatants of each game mode with their places, teams, levels, respawn rules and pilots, the background
// load of the next random robot type, and the mode's rule, timer and display tasks.
#include "client/battle/battle_setup.h"

#include "client/battle/battle_frame_tasks.h"
#include "client/battle/battle_hooks.h"
#include "client/battle/battle_links.h"
#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/frontend/pilot_data.h"
#include "client/robots/display_name.h"
#include "client/robots/robot.h"
#include "platform/os/clock.h"
#include "platform/os/thread_priority.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kNoUnitSlot = -1;
constexpr int32_t kTopLevel = 10;
constexpr uint32_t kLoaderPollMs = 2;
constexpr int32_t kSpectatorTeam = 100;
constexpr int32_t kRandomRobot = 999;
constexpr int32_t kUnlimitedEnergy = 999999999;
constexpr float kUnlimitedGeneratorRate = 10.0f;
constexpr int kOnlineSlots = 10;
constexpr int32_t kBlitzCommanderType = 1;
constexpr int32_t kTeamBattleSquadType = 3;
constexpr int32_t kBattleshipRow = 1;
// "[隊長機]"
constexpr char kCommanderMark[] = "[\x91\xE0\x92\xB7\x8B@]";

// The defaults describe a computer robot of team 0 at level 1 that never respawns and has no
// pilot, so each mode sets only what differs.
struct Placement {
    int32_t type = 0;
    float x = 0, y = 0, z = 0;
    float hp = 1.0f;
    int32_t team = 0;
    uint8_t control = kControlComputer;
    int32_t colour = 0;
    float yaw = 0;
    int32_t level = 1;
    RespawnKind respawn = RespawnKind::kNever;
    int32_t pilot = kCombatantNoPilot;
};

int32_t RobotCount() {
    return GetApp().robotFolders.count;
}

// The pilot of a set index, or none outside the table.
int32_t PilotOrNone(int32_t index) {
    return index >= 0 && index < kPilotResourceSets ? index : kCombatantNoPilot;
}

void CountUnit(BattleScene& s, int32_t team) {
    if (team >= 0 && team < kBattleTeams)
        ++s.teamUnitsLeft[team];
}

// An unknown type gives null before anything is created or counted, so callers may pass a
// configured type as it is. With kNoUnitSlot the robot is counted for its team but not entered in
// units; any other slot must be a valid index of units.
Robot* Place(BattleScene& s, const Placement& p, int32_t slot) {
    if (!ValidRobotType(p.type))
        return nullptr;
    Robot* r = s.CreateRobot(p.type, p.x, p.y, p.z, p.hp, p.team, p.control, p.colour, p.yaw);
    r->level = p.level;
    r->pilot = p.pilot;
    InstallRespawnRule(*r, p.respawn);
    CountUnit(s, p.team);
    if (slot != kNoUnitSlot)
        s.units[slot] = r;
    return r;
}

// counted: whether the ship raises its team's count of units left (the interception ship does not: that count is
// the players', and the ship's loss never lowers it).
Combatant* PlaceShip(BattleScene& s, const BattleshipPlacement& p, int32_t slot, bool counted = true) {
    Combatant* ship = SpawnBattleshipUnit(s, p);
    if (!ship)
        return nullptr;
    if (counted)
        CountUnit(s, p.team);
    if (slot != kNoUnitSlot)
        s.units[slot] = ship;
    return ship;
}

// A robot folder index drawn as (draw mod (count x 100)) / 100; -1 without robot folders.
int32_t DrawRobotType() {
    const int32_t count = RobotCount();
    if (count <= 0)
        return -1;
    const uint32_t draw = RandomNext();
    // With 12 folders a draw of 4567 leaves 967 after mod 1200, which is type 9. Exactly one
    // number is taken from the generator.
    return int32_t((draw % uint32_t(count * 100)) / 100);
}

// The next random robot type loads on a loader thread while the set-up waits for it.
void PreloadRandomType(BattleScene& s) {
    const int32_t type = DrawRobotType();
    if (type < 0 || type >= kRobotTypeCount)
        return;
    s.preloadType = type;
    BattleScene* scene = &s;
    s.StartLoader([scene, type] {
        plat::os::LowerThreadPriority();
        scene->LoadRobotType(type);
    });
    // The set-up must not go on before the type is loaded. The acquire read keeps later reads of
    // the record from moving ahead of the flag.
    while (!s.robotTypes[type].loaded.load(std::memory_order_acquire))
        plat::os::SleepMs(kLoaderPollMs);
}

void LoadEveryPilot() {
    App& app = GetApp();
    for (int i = 0; i < app.pilots.count && i < kPilotResourceSets; ++i) {
        LoadPilot(&app.pilots.sets[i], app.pilots.folder[i]);
        app.pilots.sets[i].folderIndex = i;
    }
}

// The player of survival and practice: a robot, or with Up held (not in demo play) a battleship without pilot.
void PlacePlayer(BattleScene& s, const SetupKeys& keys, RespawnKind respawn, bool demo) {
    // Both kinds of player take slot 0 on team 0. The ship brings its own respawn, so the respawn
    // argument counts only for the robot.
    const App& app = GetApp();
    if (keys.up && !demo) {
        BattleshipPlacement ship;
        ship.row = kBattleshipRow;
        ship.x = 1500;
        ship.y = 20;
        ship.z = 1500;
        ship.team = 0;
        ship.controlSource = kControlLocal;
        ship.respawns = true;
        PlaceShip(s, ship, 0);
        return;
    }
    Placement p;
    p.type = app.battleRobots[0];
    p.x = 1501;
    p.y = 20;
    p.z = 1500;
    p.team = 0;
    // In a demo the computer flies the player's robot, with colour 0 and no pilot, though still at
    // level 10.
    p.control = demo ? kControlComputer : kControlLocal;
    p.colour = demo ? 0 : app.colourSet;
    p.level = kTopLevel;
    p.respawn = respawn;
    p.pilot = demo ? kCombatantNoPilot : PilotOrNone(app.pilotIndex);
    Place(s, p, 0);
}

// Slots 0 to 3 match the entries of battleRobots: the player, an ally and two opponents. For slots
// 1 to 3 a negative entry leaves the slot unfilled.
void SetupSurvival(BattleScene& s, const SetupKeys& keys) {
    const App& app = GetApp();
    const bool demo = app.demoPlay == 1;
    PlacePlayer(s, keys, RespawnKind::kWithLives, demo);
    if (app.battleRobots[1] >= 0) {
        Placement ally;
        ally.type = app.battleRobots[1];
        ally.x = 1503;
        ally.y = 20;
        ally.z = 1501;
        ally.hp = 0.3f;
        ally.level = kTopLevel;
        ally.respawn = RespawnKind::kRandomLevelUp;
        Place(s, ally, 1);
    }
    // Reads as (right held or demo) ? 10 : 1, so a demo has level 10 opponents without any key.
    const int32_t opponentLevel = keys.right || demo ? kTopLevel : 1;
    const float opponentX[2] = {1501, 1497}, opponentZ[2] = {1599, 1600};
    for (int k = 0; k < 2; ++k) {
        if (app.battleRobots[2 + k] < 0)
            continue;
        Placement o;
        o.type = app.battleRobots[2 + k];
        o.x = opponentX[k];
        o.y = 20;
        o.z = opponentZ[k];
        o.hp = 0.4f;
        o.team = 1;
        o.colour = 1;
        o.yaw = 180;
        o.level = opponentLevel;
        o.respawn = RespawnKind::kRandomLevelUp;
        Place(s, o, 2 + k);
    }
    PreloadRandomType(s);
    if (demo)
        s.cameraMode = 2;
    CreateSurvivalEndTask(s);
    CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
    CreateLivesIconsTask(s);
    CreateTimerDisplayTask(s);
}

void SetupPractice(BattleScene& s, const SetupKeys& keys) {
    const App& app = GetApp();
    // Practice passes demo as false, so slot 0 is under local control even when demoPlay is set.
    PlacePlayer(s, keys, RespawnKind::kSame, false);
    if (app.battleRobots[1] >= 0) {
        Placement o;
        o.type = app.battleRobots[1];
        o.x = 1501;
        o.y = 20;
        o.z = 1559;
        o.team = 1;
        o.colour = 1;
        o.yaw = 180;
        o.level = 0;
        o.respawn = RespawnKind::kRandom;
        Place(s, o, 1);
    }
    PreloadRandomType(s);
    CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
}

// One robot of a team battle's squads, within 20 units of its centre; the draws come type, x, z.
void PlaceSquadRobot(BattleScene& s, int32_t fixedType, float centre, int32_t team, int32_t level) {
    Placement p;
    p.type = fixedType >= 0 ? fixedType : DrawRobotType();
    // Each fraction has its own statement so that the number for x is drawn before the one for z;
    // inside one expression the order could be open.
    const float ux = RandomFraction(RandomNext());
    const float uz = RandomFraction(RandomNext());
    // A fraction of 0.75 gives 2 * (15 - 10) = 10, so a squad centred on 1400 places the robot at
    // 1410.
    p.x = centre + 2 * (ux * 20 - 10);
    p.z = centre + 2 * (uz * 20 - 10);
    p.y = 20;
    p.team = team;
    p.colour = team;
    p.yaw = team == 0 ? 0.0f : 180.0f;
    p.level = level;
    p.respawn = RespawnKind::kNever;
    // With no pilot folder the draw has no range: such units fly without a pilot.
    p.pilot = GetApp().pilots.PickPilot(RandomNextAux());
    // Squad robots get no slot: they count for their team, but units does not list them.
    Place(s, p, kNoUnitSlot);
}

void SetupTeamBattle(BattleScene& s) {
    const App& app = GetApp();
    const bool demo = app.demoPlay == 1;
    Placement player;
    player.type = app.battleRobots[0];
    player.x = 1400;
    player.y = 20;
    player.z = 1400;
    player.hp = 3.0f;
    player.control = demo ? kControlComputer : kControlLocal;
    player.level = demo ? kTopLevel : 1;
    player.respawn = RespawnKind::kNever;
    player.pilot = demo ? kCombatantNoPilot : PilotOrNone(app.pilotIndex);
    Place(s, player, 0);
    if (demo)
        s.cameraMode = 2;
    struct Squad {
        int count;
        int32_t type;
        float centre;
        int32_t team;
        int32_t level;
    };
    // With every type valid, team 0 has the player and 19 robots and team 1 has 19 robots. All are
    // placed with RespawnKind::kNever, so these counts are the whole supply.
    const Squad squads[] = {{8, -1, 1400, 0, kTopLevel},
                            {8, -1, 1600, 1, kTopLevel},
                            {11, kTeamBattleSquadType, 1400, 0, 7},
                            {11, kTeamBattleSquadType, 1600, 1, kTopLevel}};
    for (const Squad& q : squads) {
        for (int i = 0; i < q.count; ++i)
            PlaceSquadRobot(s, q.type, q.centre, q.team, q.level);
    }
    CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
    CreateBattleRuleTask(s, BattleRule::kTeamBattle);
    CreateTimerDisplayTask(s);
}

// The player and the enemy commander each start 10 units above a ship of their team, at y 28 over
// a ship at y 18 with the same x and nearly the same z.
void SetupBlitzTactics(BattleScene& s) {
    const App& app = GetApp();
    const bool demo = app.demoPlay == 1;
    Placement player;
    player.type = app.battleRobots[0];
    player.x = 1354;
    player.y = 28;
    player.z = demo ? 1846.3f : 1846.0f;
    player.control = demo ? kControlComputer : kControlLocal;
    player.colour = demo ? 0 : app.colourSet;
    player.yaw = 180;
    player.level = kTopLevel;
    player.respawn = RespawnKind::kSame;
    player.pilot = demo ? kCombatantNoPilot : PilotOrNone(app.pilotIndex);
    Place(s, player, 0);
    if (demo)
        s.cameraMode = 2;
    Placement commander;
    commander.type = kBlitzCommanderType;
    commander.x = 1445;
    commander.y = 28;
    commander.z = 1146;
    commander.team = 1;
    commander.colour = 2;
    commander.level = kTopLevel;
    commander.respawn = RespawnKind::kSame;
    // Place gives null when type 1 is not in the robot list, and then there is no name to mark.
    if (Robot* r = Place(s, commander, kNoUnitSlot))
        AppendToDisplayName(*r, kCommanderMark);
    PreloadRandomType(s);
    struct Ship {
        float x, y, z, hp;
        int32_t team;
        float yaw;
        int flagship; // -1 none, else the flagship entry
    };
    // The last field picks the entry of flagships: the second ship is team 0's and the fourth is
    // team 1's, while the other two take no entry.
    const Ship ships[] = {{1354, 18, 1846, 2.0f, 0, 180, -1},
                          {1353, 18, 1697, 2.0f, 0, 180, 0},
                          {1445, 18, 1146, 1.0f, 1, 0, -1},
                          {1444, 18, 1333, 1.0f, 1, 0, 1}};
    for (const Ship& sh : ships) {
        BattleshipPlacement p;
        p.row = kBattleshipRow;
        p.x = sh.x;
        p.y = sh.y;
        p.z = sh.z;
        p.hpMultiplier = sh.hp;
        p.team = sh.team;
        p.controlSource = kControlComputer;
        p.yaw = sh.yaw;
        p.computerLevel = kTopLevel;
        p.launchesEscorts = true;
        // Flagships get the mode that holds their place, the other two the attacker mode; all four
        // launch escorts.
        p.holdsPlace = sh.flagship >= 0;
        Combatant* ship = PlaceShip(s, p, kNoUnitSlot);
        if (sh.flagship >= 0)
            s.flagships[sh.flagship] = ship;
    }
    CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
    CreateBattleRuleTask(s, BattleRule::kBlitzTactics);
    CreateTimerDisplayTask(s);
}

// A generator of 2000 at rate 1.5 gives 3000, with any fraction cut off. A robot without a type
// gets the unlimited amount, so type is not read through null.
int32_t OnlineEnergy(const Robot& r, float rate) {
    if (rate >= kUnlimitedGeneratorRate || !r.type)
        return kUnlimitedEnergy;
    return int32_t(float(r.type->generator) * rate);
}

// The draws for yaw, z, x and a random type come before the type check, so a rejected type still
// uses up its numbers and the later slots stay in step between clients.
void PlaceOnlineSlot(BattleScene& s, int slot, PlayerEntry& e, uint8_t roomRule) {
    const App& app = GetApp();
    e.inBattle = 1;
    // Drawn in this order on every client.
    const float yaw = float(RandomNext() % 360);
    // A fraction of 0.25 gives 1500 + (45 - 90) = 1455; both axes spread 90 units to either side
    // of 1500.
    const float uz = RandomFraction(RandomNext());
    const float z = 1500 + (uz * 180 - 90);
    const float ux = RandomFraction(RandomNext());
    const float x = 1500 + (ux * 180 - 90);
    const int32_t type = e.robot == kRandomRobot ? DrawRobotType() : e.robot;
    const bool human = e.kind == kPlayerHuman;
    Placement p;
    p.type = type;
    p.x = x;
    p.y = 20;
    p.z = z;
    p.hp = app.hpRate;
    p.team = e.team;
    // Human slots use network control, this client's own slot included.
    p.control = human ? kControlNetwork : kControlComputer;
    p.colour = e.team % 4;
    p.yaw = yaw;
    p.level = human ? 1 : kTopLevel;
    p.respawn = roomRule == 1 ? RespawnKind::kSameOnline : RespawnKind::kWithTeamLives;
    p.pilot = human ? slot : kCombatantNoPilot;
    if (!ValidRobotType(type))
        return;
    Robot* r = s.CreateRobot(p.type, p.x, p.y, p.z, p.hp, p.team, p.control, p.colour, p.yaw);
    if (!human)
        r->level = kTopLevel;
    if (human && e.team == kSpectatorTeam)
        r->lifeState = kLifeSpectator;
    s.units[slot] = r;
    r->energy = r->energyMax = OnlineEnergy(*r, app.generatorRate);
    // The name goes in as an argument, so a percent sign in it is plain text; a long one is cut to
    // the buffer and stays terminated.
    std::snprintf(r->displayName, sizeof r->displayName, "%s", e.name);
    // Rule 1 brings a robot back by kSameOnline, rules 0 and 2 by kWithTeamLives; a higher rule
    // installs none here.
    if (roomRule <= 2)
        InstallRespawnRule(*r, p.respawn);
    if (e.team != kSpectatorTeam && e.team >= 0 && e.team < kBattleTeams) {
        ++s.teamUnitsLeft[e.team];
        // Set to 1, not counted up: it marks that the team started with at least one unit, while
        // teamUnitsLeft holds the number.
        s.teamStartUnits[e.team] = 1;
    }
    r->pilot = p.pilot;
}

void SetupOnline(BattleScene& s) {
    App& app = GetApp();
    // Seeding comes before the walk over the slots in rising order, which every client has to
    // repeat exactly to get the same places; an empty slot draws nothing.
    RandomSeed(app.battleSeed);
    app.demoPlay = 0;
    const uint8_t rule = app.lobby.roomRule;
    for (int slot = 0; slot < kOnlineSlots; ++slot) {
        PlayerEntry& e = app.players[slot];
        e.inputList.Reset();
        e.awaitingRestart = 0;
        if (e.kind == kPlayerEmpty)
            continue;
        PlaceOnlineSlot(s, slot, e, rule);
    }
    const int32_t own = app.lobby.ownSlot;
    // An own slot outside units falls back to 0, so both indices are valid for array access.
    s.ownUnit = s.viewedUnit = own >= 0 && own < kBattleUnits ? own : 0;
    switch (rule) {
    case 0:
        CreateBattleRuleTask(s, BattleRule::kLivesSurvival);
        CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
        CreateLivesIconsTask(s);
        CreateTimerDisplayTask(s);
        s.scoreboard = CreateScoreboardTask(s);
        s.timer = 0;
        break;
    case 1:
        CreateBattleRuleTask(s, BattleRule::kTimeSurvival);
        CreateBattleTask<TimerCountDownTask>(s, kBattleTimerKey);
        CreateTeamScoreTask(s);
        CreateTimerDisplayTask(s);
        s.scoreboard = CreateScoreboardTask(s);
        // Written after the countdown task is created; a limit of 5 starts the timer at 18000.
        s.timer = app.timeLimit * 3600;
        break;
    case 2: {
        CreateBattleTask<TimerCountUpTask>(s, kBattleTimerKey);
        CreateBattleRuleTask(s, BattleRule::kInterception);
        CreateLivesIconsTask(s);
        CreateTimerDisplayTask(s);
        s.scoreboard = CreateScoreboardTask(s);
        s.timer = 0;
        BattleshipPlacement ship;
        ship.row = kBattleshipRow;
        // The ship stands in the middle of the square over which the robots were scattered.
        ship.x = 1500;
        ship.y = 18;
        ship.z = 1500;
        ship.controlSource = kControlComputer;
        ship.computerLevel = kTopLevel;
        PlaceShip(s, ship, kNoUnitSlot, false);
        break;
    }
    default:
        break;
    }
    InstallOnlineFrameStep(s);
    if (app.chatEnabled)
        app.textInputHandler = BattleChatKeyHandler();
}

} // namespace

// The online branch returns early: it has used its own seed and chosen its own unit indices and
// timer, which the offline lines below would overwrite.
void SetupModeCombatants(BattleScene& s, const SetupKeys& keys) {
    App& app = GetApp();
    if (app.gameMode == kGameModeOnline) {
        SetupOnline(s);
        return;
    }
    LoadEveryPilot();
    // Replaces the seed set earlier in the set-up, so offline placements and random types can
    // differ from run to run.
    RandomSeed(ClockSeed());
    switch (app.gameMode) {
    case kGameModeSurvival:
        SetupSurvival(s, keys);
        break;
    case kGameModePractice:
        SetupPractice(s, keys);
        break;
    case kGameModeTeamBattle:
        SetupTeamBattle(s);
        break;
    case kGameModeBlitzTactics:
        SetupBlitzTactics(s);
        break;
    default:
        break;
    }
    s.timer = 0;
    s.ownUnit = 0;
    s.viewedUnit = 0;
    // Only offline battles reach this; an online one goes through InstallOnlineFrameStep instead.
    if (app.stereo)
        s.frameStep = &BattleScene::StepStereo;
}
