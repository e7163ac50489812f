// The end rules the set-up gives each mode.
#include "client/battle/battle_hooks.h"

#include "client/battle/rules/battle_rule_task.h"

// Puts the end-rule tasks into the scene's task list, bound to the scene: SurvivalEndTask stands
// on its own, while the BattleRule values share BattleRuleTask and differ only in the member
// function its state starts from.
void CreateSurvivalEndTask(BattleScene& scene) {
    CreateBattleTask<SurvivalEndTask>(scene, kSurvivalEndKey);
}

void CreateBattleRuleTask(BattleScene& scene, BattleRule rule) {
    BattleRuleTask* task = CreateBattleTask<BattleRuleTask>(scene, kBattleRuleKey);
    // The task is already listed here, so a rule without a case would leave it there with the
    // state it was constructed with.
    switch (rule) {
    case BattleRule::kTeamBattle:
        task->state = &BattleRuleTask::TeamBattleRule;
        return;
    case BattleRule::kBlitzTactics:
        task->state = &BattleRuleTask::BlitzTacticsRule;
        return;
    case BattleRule::kLivesSurvival:
        task->state = &BattleRuleTask::LivesSurvivalRule;
        return;
    case BattleRule::kTimeSurvival:
        task->state = &BattleRuleTask::TimeSurvivalRule;
        return;
    case BattleRule::kInterception:
        task->state = &BattleRuleTask::InterceptionRule;
        return;
    }
}
