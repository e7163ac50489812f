// STAND-IN until the selection scene lands: an offline mode starts at once with the first robot, the first pilot
// and the first stage, as the selection's completion would leave them. The merge points GetOfflineModeScene at
// GetCharaSelectScene and deletes this file.
#include "client/frontend/title_mode_start.h"

#include "client/battle/game_mode.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/world/battle_scene.h"

namespace {

int32_t RandomRobot(const App& app) {
    if (app.robotFolders.count <= 0)
        return -1;
    return int32_t(RandomNext() % uint32_t(app.robotFolders.count));
}

} // namespace

Scene* GetOfflineModeScene() {
    App& app = GetApp();
    RandomSeed(ClockSeed());
    app.pilotIndex = 0;
    app.stageIndex = 0;
    app.battleRobots[0] = 0;
    switch (app.gameMode) {
    case kGameModeSurvival:
    case kGameModeTeamBattle:
        app.battleRobots[1] = -1;
        app.battleRobots[2] = RandomRobot(app);
        app.battleRobots[3] = RandomRobot(app);
        break;
    case kGameModePractice:
        app.battleRobots[1] = RandomRobot(app);
        break;
    default:
        app.battleRobots[1] = app.battleRobots[2] = app.battleRobots[3] = -1;
        break;
    }
    app.colourSet = 0;
    app.demoPlay = 0;
    app.chatEnabled = 0;
    app.bgmList.clear();
    app.bgmList.shrink_to_fit();
    return GetBattleScene();
}
