// Server messages into the App: one function per message type, in the order of the type numbers.
#include "client/frontend/online/net_message_handler.h"

#include "client/engine/app/app.h"
#include "client/engine/app/ms_clock.h"
#include "client/frontend/online/client_messages.h"
#include "client/frontend/online/net_texts.h"
#include "client/frontend/online/online_battle_link.h"
#include "client/frontend/pilot_data.h"
#include "platform/os/clock.h"
#include "platform/os/temp_file.h"
#include "protocol/cp932_cut.h"
#include "protocol/server_messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Applies server messages to the App's shared state. OnNetMessage picks a handler by the type
// byte; the handler copies the payload into a layout with Read, checks slots and ranges, and
// writes the players, lobby, room list or pilot sets. A message that fails its checks leaves that
// state as it was. The welcome is also answered with a hello. Settings, robots and teams go
// through the FromNetwork functions, so out-of-range values are replaced before they are stored.
constexpr uint32_t kJoinColour = 0xFF00FF64u;
constexpr uint32_t kLeaveColour = 0xFFFF0064u;
constexpr uint32_t kChatAllColour = 0xFFFFFFFFu;
constexpr uint32_t kChatTeamColour = 0xFFFF00FFu;
constexpr uint32_t kChatOperatorColour = 0xFF00FF00u;
constexpr int kPilotLines = 10;
constexpr int32_t kMinSyncLevel = 1, kMaxSyncLevel = 5;
constexpr int32_t kMinInputDelay = 1, kMaxInputDelay = 20;
constexpr float kMinRate = 0.1f, kMaxRate = 10.0f, kDefaultRate = 1.0f;
constexpr int32_t kMinTime = 5, kMaxTime = 60;
constexpr const char* kTempVoicePrefix = "ogg";

// The layout's fields after the type byte; false when fewer bytes came (extra bytes are ignored).
template <class Msg> bool Read(const uint8_t* bytes, int32_t n, Msg* msg) {
    // The layouts start with the type byte, which the caller has already taken off, so one byte
    // less is needed and the copy starts one byte in. A layout of 9 bytes needs n of at least 8.
    // The type field of msg stays unset.
    constexpr int32_t kNeeded = static_cast<int32_t>(sizeof(Msg)) - 1;
    if (!bytes || n < kNeeded)
        return false;
    std::memcpy(reinterpret_cast<uint8_t*>(msg) + 1, bytes, kNeeded);
    return true;
}

bool IsSlot(int slot) {
    return slot >= 0 && slot < kPlayerSlotCount;
}

PlayerEntry& Entry(int slot) {
    return GetApp().players[slot];
}

PlayerEntry& OwnEntry() {
    const int own = GetApp().lobby.ownSlot;
    // An own slot out of range falls back to entry 0, so callers get a valid reference without a
    // check.
    return Entry(IsSlot(own) ? own : 0);
}

// A text field's bytes up to its NUL, at most max bytes, never ending inside a two-byte character.
void CopyText(char* out, size_t outSize, const char* field, int fieldSize) {
    // One byte of out is held back for the NUL: with an outSize of 24 and a field of 64 bytes, at
    // most 23 are copied. The fill after them clears old content too.
    const int max = std::min(fieldSize, static_cast<int>(outSize) - 1);
    const int keep = Cp932FitLength(field, fieldSize, max);
    std::memcpy(out, field, keep);
    std::memset(out + keep, 0, outSize - keep);
}

void AddFormattedLine(const char* format, const char* name, uint32_t colour) {
    char line[kPlayerNameSize + 64];
    std::snprintf(line, sizeof line, format, name);
    GetApp().AddChatLine(line, colour);
}

void OnWelcome(const uint8_t* bytes, int32_t n) {
    MsgWelcome msg;
    if (!Read(bytes, n, &msg))
        return;
    SessionConnection& lobby = GetApp().lobby;
    // The own slot must be one of the room's slots, a narrower range than IsSlot allows. Anything
    // else becomes 0, and an unknown rule becomes lives survival.
    lobby.ownSlot = msg.slot < kRoomSlotCount ? msg.slot : 0;
    lobby.roomRule = msg.gameMode <= kRuleInterception ? msg.gameMode : uint8_t{kRuleLivesSurvival};
    lobby.joinResult = kJoinWelcomed;
    // The hello carries the slot, so it follows the assignment above.
    SendHello(lobby.ownSlot, GetApp().game);
}

void OnPlayerInfo(const uint8_t* bytes, int32_t n) {
    MsgPlayerInfo msg;
    if (!Read(bytes, n, &msg) || !IsSlot(msg.slot))
        return;
    PlayerEntry& e = Entry(msg.slot);
    // The name is copied first because the join line below prints it from the entry.
    CopyText(e.name, sizeof e.name, msg.name, kRelayNameSize);
    // An unknown state counts as an empty slot.
    const int32_t kind = msg.state >= kPlayerEmpty && msg.state <= kPlayerComputer ? msg.state : kPlayerEmpty;
    if (kind == kPlayerHuman) {
        // Player info can come repeatedly for the same player; announced limits the join line to
        // the first. OnPlayerLeft clears it outside a battle, so the next player in the slot is
        // announced again.
        if (!e.announced)
            AddFormattedLine(nettexts::kJoinLine, e.name, kJoinColour);
        e.announced = 1;
    }
    e.inBattle = msg.inBattle;
    e.robot = RobotFromNetwork(msg.robot);
    e.team = TeamFromNetwork(msg.team);
    e.kind = kind;
    e.ready = msg.ready;
}

void OnPlayerLeft(const uint8_t* bytes, int32_t n) {
    MsgPlayerLeft msg;
    if (!Read(bytes, n, &msg) || !IsSlot(msg.slot))
        return;
    PlayerEntry& e = Entry(msg.slot);
    // While this client is in a battle the entry keeps its kind and only the frame of the
    // departure is noted. Otherwise the slot is freed at once.
    if (OwnEntry().inBattle) {
        e.disconnectedAtFrame = msg.lastFrame;
    } else {
        e.announced = 0;
        e.kind = kPlayerEmpty;
    }
    // Neither branch touches the name, so the line still shows who left.
    AddFormattedLine(nettexts::kLeaveLine, e.name, kLeaveColour);
    GetApp().pilots.sets[msg.slot].Reset();
}

void OnLoginRefused(const uint8_t* bytes, int32_t n) {
    MsgLoginRefused msg;
    if (!Read(bytes, n, &msg))
        return;
    // A reason other than these three leaves the result unchanged, so a login still waiting goes
    // on waiting.
    int32_t& result = GetApp().lobby.joinResult;
    if (msg.reason == kRefusedRoomFull)
        result = kJoinRoomFull;
    else if (msg.reason == kRefusedBattleRunning)
        result = kJoinBattleRunning;
    else if (msg.reason == kRefusedVersion)
        result = kJoinVersionDiffers;
}

void OnRoomSettingsNotice(const uint8_t* bytes, int32_t n) {
    MsgRoomSettingsNotice msg;
    if (!Read(bytes, n, &msg))
        return;
    const RoomSettings s = SettingsFromNetwork(msg.settings);
    App& app = GetApp();
    app.syncLevel = s.syncLevel;
    app.inputDelay = s.inputDelay;
    app.chatEnabled = s.chat;
    app.stageIndex = s.stage;
    app.hpRate = s.hpRate;
    app.generatorRate = s.generatorRate;
    app.timeLimit = s.time;
    app.voiceMode = s.voice;
}

void OnBattleBegin(const uint8_t* bytes, int32_t n) {
    MsgBattleBegin msg;
    if (!Read(bytes, n, &msg))
        return;
    App& app = GetApp();
    app.messageHandler = OnNetMessage;
    app.lobby.battleBegun = 1;
    app.battleSeed = msg.seed;
}

void OnBattleStartRelay(const uint8_t* bytes, int32_t n) {
    MsgSlotRelay msg;
    if (Read(bytes, n, &msg) && IsSlot(msg.slot))
        Entry(msg.slot).battleSetUpDone = 1;
}

void OnGameEndRelay(const uint8_t* bytes, int32_t n) {
    MsgGameEndRelay msg;
    if (!Read(bytes, n, &msg) || !IsSlot(msg.slot))
        return;
    PlayerEntry& e = Entry(msg.slot);
    e.unmannedAtFrame = msg.lastFrame;
    // Only this client's own entry, and only as a spectator, leaves the battle here. From then on
    // OnPlayerLeft frees slots directly and chat no longer makes balloons. For other slots just
    // the frame is recorded.
    if (msg.slot == GetApp().lobby.ownSlot && e.team == kSpectatorTeam)
        e.inBattle = 0;
}

void OnSyncError(const uint8_t* bytes, int32_t n) {
    MsgSyncError msg;
    if (!Read(bytes, n, &msg))
        return;
    GetApp().syncState = 1;
    GetApp().syncErrorSlot = msg.value;
}

void OnRobotSnapshotRelay(const uint8_t* bytes, int32_t n) {
    if (!bytes || n < kSnapshotRelayBlockSize)
        return;
    // The block's first field names the unit it belongs to.
    const int slot = bytes[0] | (bytes[1] << 8);
    // The slot is built from two bytes, low byte first: 03 00 gives slot 3, while 00 01 gives 256
    // and is dropped.
    if (!IsSlot(slot))
        return;
    PlayerEntry& e = Entry(slot);
    // The block is stored whole, slot field included. repairState records the stage reached;
    // OnSyncEndRelay later moves it on to kRepairSyncEnd.
    std::memcpy(e.robotSnapshot, bytes, kSnapshotRelayBlockSize);
    e.repairState = kRepairSnapshot;
}

void OnHostSyncRelay(const uint8_t* bytes, int32_t n) {
    if (bytes && n >= kHostSyncRelayBlockSize)
        std::memcpy(GetApp().hostSync, bytes, kHostSyncRelayBlockSize);
}

void OnSyncEndRelay(const uint8_t* bytes, int32_t n) {
    MsgSlotRelay msg;
    if (Read(bytes, n, &msg) && IsSlot(msg.slot))
        Entry(msg.slot).repairState = kRepairSyncEnd;
}

void OnKeyDataRelay(const uint8_t* bytes, int32_t n) {
    MsgKeyDataRelay msg;
    if (Read(bytes, n, &msg))
        ApplyKeyDataRelay(GetApp().players, msg.slot, msg.frame, msg.bits, msg.sync, msg.count);
}

void OnFpsRelay(const uint8_t* bytes, int32_t n) {
    MsgFpsRelay msg;
    if (!Read(bytes, n, &msg) || !IsSlot(msg.slot))
        return;
    PlayerEntry& e = Entry(msg.slot);
    e.frameRate = msg.rate;
    e.ping = msg.roundTrip;
}

void OnPingReply(const uint8_t* bytes, int32_t n) {
    MsgPingReply msg;
    // Only the arrival counts: the round trip is the time now less pingSentAt, and nothing in the
    // reply is used.
    if (Read(bytes, n, &msg))
        OwnEntry().roundTrip = plat::os::ClockDiff(MsClockNow(), GetApp().pingSentAt);
}

void OnRoomInfo(const uint8_t* bytes, int32_t n) {
    RoomListRow row;
    // Compared with the full size of the row, not one byte less as in Read, because this layout
    // has no type byte in front.
    if (!bytes || n < static_cast<int32_t>(sizeof row))
        return;
    std::memcpy(&row, bytes, sizeof row);
    if (row.room >= kProbedRooms)
        return;
    // The last byte of each text is forced to NUL, so a text that fills its field can still be
    // read as a string. This works on the local copy, before the row reaches the App.
    for (char(&name)[kRoomListNameField] : row.names)
        name[kRoomListNameField - 1] = '\0';
    row.message[kRoomListMessageField - 1] = '\0';
    App& app = GetApp();
    app.roomList[row.room] = row;
    app.roomProbeState[row.room] = kProbeAnswered;
}

void OnChatRelay(const uint8_t* bytes, int32_t n) {
    MsgChatRelay msg;
    if (!Read(bytes, n, &msg))
        return;
    char text[kRelayChatField];
    CopyText(text, sizeof text, msg.text, kMaxRelayChat);
    const bool speaker = IsSlot(msg.slot);
    // Balloons need a valid speaker, this client in battle and an existing battle scene. The log
    // below is separate: a player's line can appear in both, an operator's only in the log, where
    // it needs no valid slot.
    if (msg.kind != kChatOperator && OwnEntry().inBattle && speaker && OnlineBattleSceneExists())
        ShowChatBalloon(msg.slot, text);
    App& app = GetApp();
    if (msg.kind == kChatOperator)
        app.AddChatLine(text, kChatOperatorColour);
    else if ((msg.kind == kChatAll || msg.kind == kChatTeam) && speaker)
        app.AddChatMessage(Entry(msg.slot).name, text, msg.kind == kChatAll ? kChatAllColour : kChatTeamColour);
}

void OnVoiceDataRelay(const uint8_t* bytes, int32_t n) {
    MsgVoiceDataRelayHeader header;
    if (!Read(bytes, n, &header) || !IsSlot(header.slot))
        return;
    // n counts the bytes after the type byte, so the header takes its size less one and the rest
    // is file data. A length above that is refused, which keeps the read inside the message;
    // surplus bytes are ignored.
    const int32_t present = n - (kVoiceRelayHeaderSize - 1);
    if (header.length < 0 || header.length > present)
        return;
    StoreRelayedFile(header.slot, header.fileId, bytes + kVoiceRelayHeaderSize - 1, header.length);
}

void OnVoicePlayRelay(const uint8_t* bytes, int32_t n) {
    MsgVoicePlayRelay msg;
    if (!Read(bytes, n, &msg) || !IsSlot(msg.slot) || msg.line >= kPilotLines)
        return;
    PlayerEntry& e = Entry(msg.slot);
    e.pendingPilotLine = msg.line;
    // Clears the text left from the previous line, so it cannot stand beside the new one.
    std::memset(e.lineText, 0, sizeof e.lineText);
}

void StoreVoice(Sound* voice, int index, const uint8_t* bytes, int32_t n) {
    // The old voice goes first, so a failure further down leaves the place empty instead of
    // keeping the earlier sound.
    voice->Release();
    const std::string path = plat::os::CreateTempFile(kTempVoicePrefix);
    if (path.empty())
        return;
    // LoadOgg is given a path, so the bytes pass through a temporary file, which is removed
    // whether or not writing and loading succeed.
    if (plat::os::WriteBinaryFile(path, bytes, static_cast<size_t>(n)))
        voice->LoadOgg(path.c_str(), 0, PilotVoiceDuplicates(index));
    plat::os::RemoveFile(path.c_str());
}

} // namespace

RoomSettings SettingsFromNetwork(const RoomSettings& received) {
    const App& app = GetApp();
    // NaN is tested first because std::clamp would hand it back unchanged. A rate of 0 becomes
    // 0.1, infinity becomes 10.0 and NaN becomes 1.0.
    auto rate = [](float r) { return std::isnan(r) ? kDefaultRate : std::clamp(r, kMinRate, kMaxRate); };
    RoomSettings s = received;
    // The record is packed: its fields are copied out before anything takes them by reference.
    const int32_t syncLevel = received.syncLevel, inputDelay = received.inputDelay, time = received.time;
    s.syncLevel = std::clamp(syncLevel, kMinSyncLevel, kMaxSyncLevel);
    s.inputDelay = std::clamp(inputDelay, kMinInputDelay, kMaxInputDelay);
    s.chat = received.chat ? 1 : 0;
    // The stage count is this client's own, so a stage it does not have becomes 0.
    s.stage = received.stage >= 0 && received.stage < app.netStageFolders.count ? received.stage : 0;
    s.hpRate = rate(received.hpRate);
    s.generatorRate = rate(received.generatorRate);
    s.time = std::clamp(time, kMinTime, kMaxTime);
    s.voice = received.voice <= kVoiceSendAll ? received.voice : kVoiceSendNone;
    return s;
}

int32_t RobotFromNetwork(int32_t robot) {
    // The random robot is kept although it lies outside the list, so code that indexes by robot
    // has to handle it first.
    if (robot == kRandomRobot || (robot >= 0 && robot < GetApp().robotFolders.count))
        return robot;
    return 0;
}

int32_t TeamFromNetwork(int32_t team) {
    if (team == kSpectatorTeam || (team >= 0 && team < kRoomSlotCount))
        return team;
    return 0;
}

void StoreRelayedFile(int slot, int fileId, const uint8_t* bytes, int32_t n) {
    // A null pointer is accepted when n is 0, since an empty file has no bytes to read.
    if (!IsSlot(slot) || n < 0 || (n > 0 && !bytes))
        return;
    PlayerResourceSet& set = GetApp().pilots.sets[slot];
    const PilotFileId id = DecodePilotFileId(fileId);
    switch (id.kind) {
    case PilotFileKind::kPicture:
        // Released before loading, so an empty file simply removes the picture.
        set.pictures[id.index].Release();
        if (n > 0)
            set.pictures[id.index].LoadMemory(bytes, static_cast<uint32_t>(n));
        break;
    case PilotFileKind::kText:
        CopyText(set.texts[id.index], kPilotTextBytes, reinterpret_cast<const char*>(bytes), n);
        break;
    case PilotFileKind::kVoice:
        StoreVoice(&set.voices[id.index], id.index, bytes, n);
        break;
    case PilotFileKind::kAnimation:
        set.SetAnimationBytes(id.index, bytes, static_cast<size_t>(n));
        // An animation table also turns the set into a scripted pilot; the other kinds of file
        // leave set.kind alone.
        set.kind = kPilotKindScript;
        break;
    case PilotFileKind::kNone:
        break;
    }
}

int OnNetMessage(uint8_t type, const uint8_t* bytes, int32_t n) {
    using Handler = void (*)(const uint8_t*, int32_t);
    // The position is the type number: entry 0 is the welcome and entry 13 the key data. The null
    // at 12 holds the place of a type that is ignored; taking it out would shift the types after
    // it.
    static constexpr Handler kHandlers[] = {
        OnWelcome,       OnPlayerInfo,       OnPlayerLeft,   OnLoginRefused,   OnRoomSettingsNotice,
        OnBattleBegin,   OnBattleStartRelay, OnGameEndRelay, OnSyncError,      OnRobotSnapshotRelay,
        OnHostSyncRelay, OnSyncEndRelay,     nullptr,        OnKeyDataRelay,   OnFpsRelay,
        OnPingReply,     OnRoomInfo,         OnChatRelay,    OnVoiceDataRelay, OnVoicePlayRelay,
    };
    // Checks the number of entries only; a swapped pair would still compile.
    static_assert(std::size(kHandlers) == kMsgVoicePlayRelay + 1);
    if (type < std::size(kHandlers) && kHandlers[type])
        kHandlers[type](bytes, n);
    return 0;
}
