// The overlays and mode displays the battle set-up creates.
#include "client/battle/battle_hooks.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/battle/screen/mode_displays.h"
#include "client/battle/screen/scoreboard_task.h"
#include "client/world/battle_scene.h"

// Puts a battle's overlays on its scene: view overlays and scoreboard come from their own creator
// functions, while the mode displays are made directly in the scene's task list.
void CreateOverlayTasks(BattleScene& scene) {
    CreateViewOverlays(scene);
}

// The lives icons, timer and team score share one key, so the key alone cannot tell them apart.
void CreateLivesIconsTask(BattleScene& scene) {
    scene.tasks.CreateOf<LivesIconsTask>(kModeDisplayKey);
}

void CreateTimerDisplayTask(BattleScene& scene) {
    scene.tasks.CreateOf<TimerDisplayTask>(kModeDisplayKey);
}

void CreateTeamScoreTask(BattleScene& scene) {
    scene.tasks.CreateOf<TeamScoreTask>(kModeDisplayKey);
}

ScoreboardTask* CreateScoreboardTask(BattleScene& scene) {
    return CreateScoreboard(scene);
}
