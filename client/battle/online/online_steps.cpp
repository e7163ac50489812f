// The online battle's four frame steps: waiting for every player's set-up, the lockstep, the repair after a
// divergence, and the step after the own player left. Each runs the plain step (BattleScene::Step) inside.
#include "client/battle/battle_digest.h"
#include "client/battle/battle_hooks.h"
#include "client/battle/battle_links.h"
#include "client/battle/online/online_lockstep.h"
#include "client/battle/online/robot_snapshot.h"
#include "client/battle/screen/scoreboard_task.h"
#include "client/engine/app/app.h"
#include "client/engine/app/fps.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/app/random.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/client_messages.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "platform/os/run_options.h"

#include <algorithm>

namespace {

constexpr int32_t kMusicSlot = 100;
constexpr int32_t kMusicCategory = 2;
constexpr uint16_t kMaxReportedRoundTrip = 0xFFFF;
constexpr int32_t kHeld = 1;
constexpr uint8_t kHeldForInputs = 2;
// =====同期エラー修復完了=====
constexpr char kRepairDoneLine[] = "=====\x93\xAF\x8A\xFA\x83G\x83\x89\x81[\x8F"
                                   "C\x95\x9C\x8A\xAE\x97\xB9=====";

// The frame counter's rate of the last second, counted once per frame number.
void CountFrameRate(BattleScene& scene) {
    static const BattleScene* countedScene = nullptr;
    static uint32_t countedFrame = 0;
    if (countedScene != &scene || countedFrame != scene.frameCounter) {
        countedScene = &scene;
        countedFrame = scene.frameCounter;
        scene.fps = std::min(CountFps(), online::kMaxReportedFps);
    }
}

// Ping and frame rate go once per frame number: a frame held for many steps sends each once.
void SendStats(BattleScene& scene) {
    if (online::OwnIsSpectator() || int32_t(scene.frameCounter) == scene.lastStatsFrame)
        return;
    App& app = GetApp();
    const uint32_t phase = scene.frameCounter % online::kStatsPeriod;
    if (phase == online::kPingPhase) {
        SendPing(app.game);
        app.pingSentAt = MsClockNow();
    } else if (phase == online::kFpsPhase) {
        const int32_t roundTrip = std::clamp<int32_t>(online::OwnEntry().roundTrip, 0, kMaxReportedRoundTrip);
        SendFps(uint8_t(scene.fps), uint16_t(roundTrip), app.game);
    } else {
        return;
    }
    scene.lastStatsFrame = int32_t(scene.frameCounter);
}

void CommonSteps(BattleScene& scene) {
    CountFrameRate(scene);
    SendStats(scene);
}

void ShowScoreboard(BattleScene& scene, int32_t visible) {
    if (scene.scoreboard)
        scene.scoreboard->visible = visible;
}

// A frame that waits for the network waits on it for real, whatever clock the game runs on.
void WaitForNetwork() {
    App& app = GetApp();
    WaitForMessages({&app.lobby, &app.game}, online::kHeldFrameWaitMs);
}

void ResetWaits() {
    for (PlayerEntry& e : GetApp().players)
        e.waitCounter = 0;
}

// Test runs only: one battle draw too many on every frame from the given one until the repair restarts the count.
// A single extra draw is sometimes absorbed (a computer pilot then draws one fewer) and nobody ever notices.
void ExtraDrawForTests(const BattleScene& scene) {
    static uint32_t frame = 0;
    static const bool asked = plat::os::ExtraDrawFrame(&frame);
    static uint32_t last = 0;
    static bool done = false;
    if (!asked || done)
        return;
    if (scene.frameCounter < last) {
        done = true;
        return;
    }
    last = scene.frameCounter;
    if (scene.frameCounter >= frame)
        RandomNext();
}

// The lowest slot whose unit sends the repair's snapshots.
int32_t RepairHost(const BattleScene& scene) {
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        if (online::IsActiveSlot(scene, s))
            return s;
    }
    return -1;
}

bool SendsSnapshot(const BattleScene& scene, int slot) {
    const Combatant* unit = scene.units[slot];
    return unit && unit->team != kSpectatorTeam;
}

void StartRepair(BattleScene& scene) {
    App& app = GetApp();
    scene.frameCounter = 0;
    scene.lastSentFrame = -1;
    scene.lastStatsFrame = -1;
    ShowScoreboard(scene, 1);
    scene.repairHost = RepairHost(scene);
    if (scene.repairHost >= 0 && scene.repairHost == online::OwnSlot()) {
        WriteHostSync(scene, app.hostSync);
        SendHostSync(app.hostSync, app.lobby);
        for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
            if (SendsSnapshot(scene, s))
                scene.SendRobotState(s, scene.units[s]);
        }
    }
    app.syncState = kSyncAwaitingSnapshots;
}

// Every unit the host sends a snapshot of is waited for (not only the players': a computer's unit is rebuilt from
// its snapshot too); only the players' waits count toward their time-outs.
bool AwaitSnapshots(BattleScene& scene) {
    App& app = GetApp();
    bool waiting = false;
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        if (!SendsSnapshot(scene, s) || e.repairState != kRepairNone)
            continue;
        waiting = true;
        if (online::IsActiveSlot(scene, s))
            ++e.waitCounter;
    }
    return waiting;
}

bool AwaitRepairEnds(BattleScene& scene) {
    App& app = GetApp();
    bool waiting = false;
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        if (online::IsActiveSlot(scene, s) && e.repairState != kRepairSyncEnd) {
            ++e.waitCounter;
            waiting = true;
        }
    }
    return waiting;
}

void EndRepair(BattleScene& scene) {
    App& app = GetApp();
    for (int s = 0; s < kBattleUnits; ++s) {
        if (scene.units[s])
            app.players[s].repairState = kRepairNone;
    }
    app.syncState = kSyncNormal;
    app.AddChatLine(kRepairDoneLine, online::kRepairDoneColour);
    if (scene.scoreboard)
        scene.scoreboard->text[0] = '\0';
    scene.repairHost = -1;
    scene.frameStep = &BattleScene::NetStep;
}

} // namespace

void InstallOnlineFrameStep(BattleScene& scene) {
    scene.frameStep = &BattleScene::NetWaitStep;
}

int32_t BattleScene::NetWaitStep() {
    if (online::LobbyLost())
        return Step();
    CommonSteps(*this);
    App& app = GetApp();
    bool waiting = false;
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        // A player who left during the loading is not waited for.
        if (e.kind == kPlayerHuman && e.inBattle && !e.battleSetUpDone && !online::HasLeftMark(e)) {
            ++e.waitCounter;
            waiting = true;
        } else {
            e.waitCounter = 0;
        }
    }
    if (!waiting) {
        ShowScoreboard(*this, 0);
        if (GetSoundManager().GetSound(kMusicSlot))
            GetSoundManager().Play(kMusicSlot, kMusicCategory, 1);
        frameStep = &BattleScene::NetStep;
        return 0;
    }
    ShowScoreboard(*this, 1);
    paused = kHeldForInputs;
    online::CheckWaitTimeOuts(*this);
    WaitForNetwork();
    return Step() == kTaskSceneSwitched ? kTaskSceneSwitched : 0;
}

int32_t BattleScene::NetStep() {
    if (online::LobbyLost())
        return Step();
    App& app = GetApp();
    CommonSteps(*this);
    online::HandOutPilotLines(*this);
    online::SendOwnInput(*this);
    online::ReleaseLeftPlayers(*this, false);
    const bool complete = int32_t(frameCounter) < app.lobby.inputDelay || GatherInputs();
    if (app.syncState != kSyncNormal) {
        if (online::OwnIsSpectator()) {
            frameStep = &BattleScene::NetLeftStep;
            SendGameEnd(app.lobby);
        } else {
            frameStep = &BattleScene::NetRepairStep;
        }
        return kHeld;
    }
    int32_t result = 0;
    if (complete) {
        paused = 0;
        ResetWaits();
        ExtraDrawForTests(*this);
    } else {
        paused = kHeldForInputs;
        online::CheckWaitTimeOuts(*this);
        WaitForNetwork();
        result = kHeld;
    }
    return Step() == kTaskSceneSwitched ? kTaskSceneSwitched : result;
}

int32_t BattleScene::NetRepairStep() {
    if (online::LobbyLost())
        return Step();
    App& app = GetApp();
    CommonSteps(*this);
    online::HandOutPilotLines(*this);
    online::ReleaseLeftPlayers(*this, true);
    bool waiting = false;
    switch (app.syncState) {
    case kSyncDiverged:
        StartRepair(*this);
        break;
    case kSyncAwaitingSnapshots:
        // A host that left before its snapshots all came is replaced by the next one.
        if (repairHost >= 0 && !online::IsActiveSlot(*this, repairHost)) {
            app.syncState = kSyncDiverged;
            break;
        }
        waiting = AwaitSnapshots(*this);
        if (!waiting) {
            ResetBattle();
            RestartBattleDigest();
            SendSyncEnd(app.lobby);
            app.syncState = kSyncAwaitingRepairEnd;
        }
        break;
    case kSyncAwaitingRepairEnd:
        waiting = AwaitRepairEnds(*this);
        if (!waiting)
            EndRepair(*this);
        break;
    default:
        break;
    }
    online::CheckWaitTimeOuts(*this);
    paused = kHeldForInputs;
    if (waiting)
        WaitForNetwork();
    return Step() == kTaskSceneSwitched ? kTaskSceneSwitched : 0;
}

int32_t BattleScene::NetLeftStep() {
    if (online::OwnEntry().inBattle)
        return Step() == kTaskSceneSwitched ? kTaskSceneSwitched : 0;
    return SwitchBattleToRoom();
}
