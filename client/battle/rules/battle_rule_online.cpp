// The room rules LivesSurvival and TimeSurvival and what follows them: the result picture, the results list or
// the score ranking, the game end sent to the room and the wait for its echo.
#include "client/battle/rules/battle_rule_task.h"

#include "client/battle/battle_links.h"
#include "client/battle/screen/net_results.h"
#include "client/engine/app/app.h"
#include "client/robots/combatant.h"
#include "client/world/battle_ui_tasks.h"

#include <algorithm>
#include <cstdint>

// last is written only when a team is found, so the caller gives it a starting value. With teams 3
// and 7 left the result is 2 and last ends as 7; it names a winner only when the result is 1.
int CountTeamsLeft(const BattleScene& scene, int32_t* last) {
    int count = 0;
    for (int32_t t = 0; t < kRuleTeams; ++t) {
        if (scene.teamStartUnits[t] && scene.teamUnitsLeft[t] > 0) {
            ++count;
            *last = t;
        }
    }
    return count;
}

int32_t SumTeamScores(BattleScene& scene) {
    // Starting from 0 keeps the best from going negative: if the teams sum to -50 and -20, the
    // best is 0 and TimeSurvivalRule finds no team that matches it.
    int32_t best = 0;
    for (int32_t t = 0; t < kRuleTeams; ++t) {
        // Summed in 64 bits and clamped afterwards, so large scores stop at the 32-bit limit
        // instead of wrapping round to the other sign.
        int64_t sum = 0;
        if (scene.teamStartUnits[t]) {
            for (const Combatant* u : scene.units) {
                if (u && u->team == t)
                    sum += u->score;
            }
        }
        scene.teamScores[t] = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
        if (scene.teamStartUnits[t])
            best = std::max(best, scene.teamScores[t]);
    }
    return best;
}

int32_t OwnTeam(BattleScene& scene) {
    // The index is checked before the slot is read. The -1 can be compared with a winning team
    // without harm, but must not be used as an array index.
    if (scene.ownUnit < 0 || scene.ownUnit >= kBattleUnits || !scene.units[scene.ownUnit])
        return -1;
    return scene.units[scene.ownUnit]->team;
}

PlayerEntry* OwnPlayerEntry() {
    App& app = GetApp();
    const int32_t slot = app.lobby.ownSlot;
    return slot >= 0 && slot < kPlayerSlotCount ? &app.players[slot] : nullptr;
}

IndividualResultsTask* BattleRuleTask::ResultsFromUnits(int32_t visible) {
    IndividualResultsTask* list = scene->tasks.CreateOf<IndividualResultsTask>(kIndividualResultsKey);
    list->visible = visible;
    list->Fill(*scene);
    resultsList = list;
    return list;
}

int BattleRuleTask::LivesSurvivalRule() {
    int32_t winner = -1;
    if (CountTeamsLeft(*scene, &winner) != 1) {
        Lost();
        return kTaskKeep;
    }
    // A spectator's team (100) is never the winner.
    Picture(winner == OwnTeam(*scene) ? kWonPicture : kLostPicture);
    // The list is filled now but kept hidden, so it holds the units as they were when the battle
    // was decided; LivesResults only makes it visible.
    ResultsFromUnits(0);
    state = &BattleRuleTask::LivesResults;
    return kTaskKeep;
}

int BattleRuleTask::LivesResults() {
    RaisePicture();
    // Leaving takes two presses: this one shows the list, and the next one, in LivesGameEnd, asks
    // the room to end the game. The branch returns before Lost, which could otherwise replace the
    // state just chosen.
    if (EnterPressed()) {
        if (resultsList) {
            auto* list = static_cast<IndividualResultsTask*>(resultsList);
            list->visible = 1;
            list->NotePlaces();
        }
        state = &BattleRuleTask::LivesGameEnd;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::LivesGameEnd() {
    if (EnterPressed()) {
        RequestGameEnd();
        state = &BattleRuleTask::WaitGameEndEcho;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::WaitGameEndEcho() {
    // Enter can come before the picture has fully appeared, so the fade goes on during the wait;
    // the rest is the wait TimeSurvival uses.
    RaisePicture();
    return WaitGameEndEchoPlain();
}

int BattleRuleTask::TimeSurvivalRule() {
    // Summed on every call and not only at the end, so teamScores stays current while the timer
    // runs.
    const int32_t best = SumTeamScores(*scene);
    if (scene->timer > 0) {
        Lost();
        return kTaskKeep;
    }
    Freeze();
    // Every team that shares the best score wins; a spectator (team 100) has no score to compare.
    const int32_t own = OwnTeam(*scene);
    // The range test has to come before the two array reads, since own can be -1 without a unit or
    // 100 for a spectator.
    const bool won = own >= 0 && own < kRuleTeams && scene->teamStartUnits[own] && scene->teamScores[own] == best;
    Picture(won ? kWonPicture : kLostPicture);
    scene->paused = 1;
    // The same step that Lost switches to: from here the scene runs on its own clock.
    scene->frameStep = &BattleScene::Step;
    state = &BattleRuleTask::TimeResults;
    return kTaskKeep;
}

int BattleRuleTask::TimeResults() {
    RaisePicture();
    if (EnterPressed()) {
        resultsList = scene->tasks.CreateOf<NetResultTask>(kNetResultKey);
        NoteResultPlaces(*scene);
        state = &BattleRuleTask::TimeGameEnd;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::TimeGameEnd() {
    if (EnterPressed()) {
        RequestGameEnd();
        state = &BattleRuleTask::WaitGameEndEchoPlain;
        return kTaskKeep;
    }
    Lost();
    return kTaskKeep;
}

int BattleRuleTask::WaitGameEndEchoPlain() {
    // The room echoes the game end by marking the own slot unmanned from a frame on.
    const PlayerEntry* own = OwnPlayerEntry();
    // Frame 0 already counts as the echo. A negative value, or having no own slot, keeps the task
    // waiting.
    if (own && own->unmannedAtFrame >= 0)
        return SwitchBattleToRoom();
    return kTaskKeep;
}
