// The lockstep's inputs: the own input sent every SyncLevel frames with its sync byte, the relayed inputs applied
// frame by frame with the sync check, the players who left, the waits and the pilot lines.
#include "client/battle/battle_digest.h"
#include "client/battle/online/online_lockstep.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/frontend/online/client_messages.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps the clients of an online battle in lockstep. SendOwnInput sends the own controls and a
// random sync byte once per SyncLevel frames; GatherInputs lets a frame run when each active slot
// has a record for it, applies the records and compares their sync bytes. Missing records raise a
// slot's wait counter, which CheckWaitTimeOuts acts on, and ReleaseLeftPlayers takes departed
// players out of the wait. RandomNext has to be drawn equally on all clients, or the bytes differ.
constexpr int32_t kMinSyncLevel = 1;
constexpr int32_t kMaxSyncLevel = 5;
// ***切断されたキャラクタ***
constexpr char kDisconnectedName[] = "***\x90\xD8\x92"
                                     "f\x82\xB3\x82\xEA\x82\xBD\x83L\x83\x83\x83\x89\x83N\x83^***";
// ***無人キャラクタ***
constexpr char kUnmannedName[] = "***\x96\xB3\x90l\x83L\x83\x83\x83\x89\x83N\x83^***";
// %sが同期エラー
constexpr char kSyncErrorLine[] = "%s\x82\xAA\x93\xAF\x8A\xFA\x83G\x83\x89\x81[";

// The clamp keeps the send countdown, SyncLevel - 1, between 0 and 4; a setting of 9 counts as 5.
int32_t SyncLevel() {
    return std::clamp(GetApp().syncLevel, kMinSyncLevel, kMaxSyncLevel);
}

void Rename(Combatant* unit, const char* name) {
    std::snprintf(unit->displayName, sizeof unit->displayName, "%s", name);
}

// The input frame the next gather needs.
int64_t GatherFrame(const BattleScene& scene) {
    // Negative in the first frames: frame 3 with a delay of 10 gives -7. The 64-bit result also
    // lets the caller compare it with a mark plus SyncLevel without overflow.
    return int64_t(scene.frameCounter) - GetApp().lobby.inputDelay;
}

// Clearing inBattle makes IsActiveSlot false, so GatherInputs stops waiting for the slot. A
// disconnect empties the player entry and removes the pilot; an unmanned slot keeps both and at
// most changes its name. With both marks set, the disconnect wins.
void Release(PlayerEntry& e, Combatant* unit, bool renameUnmanned) {
    e.inBattle = 0;
    if (e.disconnectedAtFrame >= 0) {
        e.kind = kPlayerEmpty;
        e.announced = 0;
        Rename(unit, kDisconnectedName);
        unit->pilot = kCombatantNoPilot;
    } else if (renameUnmanned) {
        Rename(unit, kUnmannedName);
    }
}

void NoteSyncError(const BattleScene& scene, int slot) {
    Combatant* unit = scene.units[slot];
    char line[kCombatantNameBytes + 32];
    std::snprintf(line, sizeof line, kSyncErrorLine, unit->displayName);
    GetApp().AddChatLine(line, online::kSyncErrorColour);
    NoteBattleDigest("sync-error frame " + std::to_string(scene.frameCounter) + " slot " + std::to_string(slot));
}

} // namespace

namespace online {

// A slot number outside the table falls back to 0, so OwnEntry can index without a check.
int OwnSlot() {
    const int32_t own = GetApp().lobby.ownSlot;
    return own >= 0 && own < kPlayerSlotCount ? own : 0;
}

PlayerEntry& OwnEntry() {
    return GetApp().players[OwnSlot()];
}

bool OwnIsSpectator() {
    return OwnEntry().team == kSpectatorTeam;
}

bool LobbyLost() {
    return !(GetApp().lobby.stateBits.load() & kConnectionWritable);
}

// These are the slots a frame waits for. Spectators are left out because SendOwnInput sends no key
// data for them, and waiting would hold the battle.
bool IsActiveSlot(const BattleScene& scene, int slot) {
    if (slot < 0 || slot >= kOnlineUnitSlots)
        return false;
    const Combatant* unit = scene.units[slot];
    return unit && GetApp().players[slot].inBattle && unit->controlSource == kControlNetwork &&
           unit->team != kSpectatorTeam;
}

// A negative value means no mark, so frame 0 is a valid one.
bool HasLeftMark(const PlayerEntry& entry) {
    return entry.disconnectedAtFrame >= 0 || entry.unmannedAtFrame >= 0;
}

void ReleaseLeftPlayers(BattleScene& scene, bool repairing) {
    App& app = GetApp();
    const int own = OwnSlot();
    const bool spectator = OwnIsSpectator();
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        Combatant* unit = scene.units[s];
        if (!unit || !e.inBattle || unit->controlSource != kControlNetwork || !HasLeftMark(e))
            continue;
        // The leaver's last key data covered its mark and the SyncLevel - 1 frames after it, and every client has
        // or will get those inputs: each lets the slot go on the first frame that would need one more.
        const int32_t mark = e.disconnectedAtFrame >= 0 ? e.disconnectedAtFrame : e.unmannedAtFrame;
        // With a mark of 100 and SyncLevel 3 the last inputs cover frames 100 to 102, so the slot
        // goes when frame 103 is to be gathered; with a delay of 5 that is frame counter 108.
        // Repairing, the own slot and spectators need no such wait.
        const bool due =
            repairing || s == own || !IsActiveSlot(scene, s) || GatherFrame(scene) >= int64_t(mark) + SyncLevel();
        if (due)
            Release(e, unit, repairing || !spectator);
    }
}

void CheckWaitTimeOuts(BattleScene& scene) {
    App& app = GetApp();
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        if (!IsActiveSlot(scene, s) || e.waitCounter <= kWaitTimeOut)
            continue;
        // A player who left is gone from the room already: only this client still waits for it.
        if (HasLeftMark(e)) {
            Release(e, scene.units[s], !OwnIsSpectator());
        } else {
            char command[32];
            std::snprintf(command, sizeof command, "TimeOutChara %d", s);
            SendCommand(command, app.lobby);
        }
        // Starting again from 0 spaces the requests a full wait apart instead of sending one on
        // each held frame.
        e.waitCounter = 0;
    }
}

// Moves each waiting line to its unit once and clears it. A line whose unit does not exist yet
// stays in the player's entry for a later call.
void HandOutPilotLines(BattleScene& scene) {
    App& app = GetApp();
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        PlayerEntry& e = app.players[s];
        Combatant* unit = scene.units[s];
        if (e.pendingPilotLine == kNoPilotLine || !unit)
            continue;
        unit->pendingSpeech = uint8_t(e.pendingPilotLine);
        std::snprintf(unit->speechText, sizeof unit->speechText, "%s", e.lineText);
        e.pendingPilotLine = kNoPilotLine;
        std::memset(e.lineText, 0, sizeof e.lineText);
    }
}

void SendOwnInput(BattleScene& scene) {
    App& app = GetApp();
    PlayerEntry& own = OwnEntry();
    // A held frame can bring this call again with the same counter. Without the test the countdown
    // would run ahead and RandomNext would be drawn twice, putting this client's sync bytes out of
    // step.
    if (int32_t(scene.frameCounter) == scene.lastSentFrame || !own.inBattle)
        return;
    // With SyncLevel 3, a send on frame 0 sets the countdown to 2; frames 1 and 2 use it up and
    // frame 3 sends again.
    if (own.sendCountdown != 0) {
        --own.sendCountdown;
    } else {
        Combatant* unit = OwnSlot() < kBattleUnits ? scene.units[OwnSlot()] : nullptr;
        ControlInput input;
        if (unit)
            unit->ClearSendControls();
        // Every client draws its sync byte on the same frames, so equal generators give equal bytes.
        const uint8_t sync = uint8_t(RandomNext() & 0xFF);
        // While chatting, or without a robot, the default input is still sent, because the other
        // clients cannot go on without a record for this slot.
        if (unit && unit->Kind() == kKindRobot && !scene.chatMode) {
            Robot* robot = static_cast<Robot*>(unit);
            robot->ReadControlsForSend(scene.keys);
            input = robot->sendInput;
        }
        // A spectator sends nothing but has made the same draw above, so its generator stays level
        // with the others.
        if (!OwnIsSpectator())
            SendKeyData(input, sync, int32_t(scene.frameCounter), uint8_t(SyncLevel()), app.game);
        own.sendCountdown = SyncLevel() - 1;
    }
    scene.lastSentFrame = int32_t(scene.frameCounter);
}

} // namespace online

// Works in two passes: the first looks for the records, the second applies and erases them. If one
// is missing it returns 0 with nothing applied, so the same frame can be tried again whole.
int32_t BattleScene::GatherInputs() {
    App& app = GetApp();
    const int32_t frame = int32_t(frameCounter) - app.lobby.inputDelay;
    InputRecord* found[online::kOnlineUnitSlots] = {};
    bool missing = false;
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        if (!online::IsActiveSlot(*this, s))
            continue;
        PlayerEntry& e = app.players[s];
        found[s] = e.FindInputRecord(frame);
        if (!found[s]) {
            // The scan goes on after a missing record, so each late slot has its own wait counted.
            ++e.waitCounter;
            missing = true;
        }
    }
    if (missing)
        return 0;
    bool first = true;
    uint8_t reference = 0;
    // The lowest active slot sets the reference, so the slot reported is the one that differs from
    // it, not necessarily the one that drifted. Bytes 7, 7, 9 report the third slot; 9, 7, 7
    // report the second and third. The inputs are applied either way.
    for (int s = 0; s < online::kOnlineUnitSlots; ++s) {
        InputRecord* record = found[s];
        if (!record)
            continue;
        if (first) {
            reference = record->syncByte;
            first = false;
        } else if (record->syncByte != reference) {
            app.syncState = kSyncDiverged;
            NoteSyncError(*this, s);
        }
        units[s]->netInput = record->input;
        // Erased last, after the sync byte and the input have been read from the record.
        app.players[s].inputList.Erase(record);
    }
    return 1;
}
