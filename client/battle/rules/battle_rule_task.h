// How a battle ends: the rule each mode ends by, and the states that follow it (the result picture, the results
// lists, the room's game end, the scene switch); the Survival end that hands over to the name entry.
#pragma once

#include "client/battle/battle_frame_tasks.h"

#include <cstdint>

class CenteredPictureTask;
class IndividualResultsTask;
class PlayerEntry;

constexpr uint32_t kBattleRuleKey = 1;
constexpr uint32_t kSurvivalEndKey = 1;
constexpr uint32_t kResultPictureKey = 5000;
constexpr uint32_t kDisconnectMessageKey = 10000;
// Teams 0-19 take part in a room's battle (spectators are team 100).
constexpr int kRuleTeams = 20;
// Interception: a wave every ten seconds, the named-opponent chance rises every minute, at most ten enemies.
constexpr uint32_t kWaveFrames = 600;
constexpr uint32_t kWaveLevelFrames = 3600;
constexpr int kMaxInterceptors = 10;

constexpr const char kWonPicture[] = "Texture/Complete.png";
constexpr const char kLostPicture[] = "Texture/failed.png";

// Survival: once the own unit is a wreck with no lives left, the name entry (a demo fades to the title).
class SurvivalEndTask : public BattleTask {
public:
    int Update() override;
};

class BattleRuleTask : public BattleTask {
public:
    using State = int (BattleRuleTask::*)();

    int Update() override { return state ? (this->*state)() : kTaskKeep; }

    // The first states: each watches for its mode's end.
    int TeamBattleRule();
    int BlitzTacticsRule();
    int LivesSurvivalRule();
    int TimeSurvivalRule();
    int InterceptionRule();

    int WaitEnterToTitle();
    int LivesResults();
    int LivesGameEnd();
    int WaitGameEndEcho();
    int TimeResults();
    int TimeGameEnd();
    int WaitGameEndEchoPlain();
    int InterceptionResults();
    int InterceptionGameEnd();
    int WaitLeftBattle();
    int ShowDisconnect();

    State state = nullptr;
    CenteredPictureTask* picture = nullptr;
    Task* resultsList = nullptr;
    // The frame whose wave Interception last sent: a held step repeats its frame number and must not send again.
    int64_t lastWaveFrame = -1;

private:
    void Picture(const char* path);
    // Once the lobby connection is gone: the disconnect message, and the scene runs on its own clock.
    void Lost();
    // Every combatant stops acting.
    void Freeze();
    void RaisePicture();
    bool EnterPressed() const;
    bool EnterDown() const;
    IndividualResultsTask* ResultsFromUnits(int32_t visible);
    void SendWave();
    void SpawnInterceptor();
};

// Teams 0-19 that took part (BattleScene::teamStartUnits) and still have units; the last of them in last.
int CountTeamsLeft(const BattleScene& scene, int32_t* last);
// TimeSurvival's team scores: each taking team's units' scores summed, 0 for the others; returns the best (at
// least 0).
int32_t SumTeamScores(BattleScene& scene);
// The own unit's team, or -1 without one.
int32_t OwnTeam(BattleScene& scene);
// The own room slot's entry, or null.
PlayerEntry* OwnPlayerEntry();
