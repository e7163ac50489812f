// Fading a battle out to the title.
#include "client/battle/return_to_title_task.h"

#include "client/battle/battle_links.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/os/clock.h"

#include <algorithm>

namespace {
constexpr uint32_t kFadeKey = 100000;
constexpr int32_t kFadeStep = 6;
// The black screen stays a moment before the title.
constexpr uint32_t kBlackPauseMs = 1000;
} // namespace

// alpha is the task's own count and may run past 255, while fade->alpha gets the clamped value.
// Without a current scene there is no fade task, and Update still counts to the end.
void ReturnToTitleTask::Init() {
    alpha = 0;
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    fade = scene->tasks.CreateOf<ScreenFadeTask>(kFadeKey);
    fade->alpha = 0;
}

int ReturnToTitleTask::Update() {
    if (fade)
        fade->alpha = std::clamp(alpha, 0, 255);
    alpha += kFadeStep;
    // At 6 a call the count is 252 after the 42nd call and 258 after the 43rd, which is the one
    // that goes on to leave the battle.
    if (alpha <= 255)
        return kTaskKeep;
    if (fade)
        fade->alpha = -1;
    App& app = GetApp();
    app.lobby.Disconnect();
    app.game.Disconnect();
    // This blocks the calling thread, so both connections are closed before it and not held open
    // through the pause.
    plat::os::SleepMs(kBlackPauseMs);
    return SwitchBattleToTitle();
}

ReturnToTitleTask* CreateReturnToTitle(BattleScene& scene) {
    ReturnToTitleTask* task = scene.tasks.CreateOf<ReturnToTitleTask>(kReturnToTitleKey);
    task->Init();
    return task;
}
