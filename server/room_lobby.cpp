// The lobby connection's messages: login, player changes, settings, synchronisation relays, readiness and the
// battle start, the end of a battle, uploads, voice lines and the time-out command.
#include "server/room.h"

#include "protocol/client_messages.h"
#include "protocol/cp932_cut.h"
#include "server/message_reader.h"
#include "server/room_listener.h"
#include "server/room_texts.h"
#include "server/server_app.h"
#include "server/server_messages.h"
#include "server/socket_server.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns each lobby message into changes of the slot table and relays to the other players. A
// handler first checks the message's size and the sender's slot, then changes the slots, then
// sends, so a rejected message leaves the room as it was. Login fills a slot, the readiness
// messages lead to StartBattle once no occupied slot is unready, and the last human to report the
// end clears battleRunning. Uploads are kept in the sender's slot, so that they can be sent again
// to later arrivals or at the battle start.
void CopyName(char* slotName, const char* wireName) {
    std::memcpy(slotName, wireName, kWireNameSize);
    slotName[kWireNameSize] = '\0';
}

// Compared with OccupiedCount at login, apart from the search for an empty slot.
constexpr int kMaxRoomOccupancy = 10;
constexpr int kVoiceLines = 10;

// Every client indexes with these: values outside their ranges are never passed on to the others.
bool IsTeam(int32_t team) {
    return (team >= 0 && team < kRoomSlotCount) || team == kSpectatorTeam;
}
// Room for the 100 characters that OnCommand's scan format allows and a NUL; the two must change
// together.
constexpr int kTimeOutWordSize = 101;

} // namespace

// The checks run from connection to room: already logged in, wrong version, room full. The last
// two are answered with a refusal, while a repeated login is only logged and leaves the existing
// slot alone.
void Room::OnLogin(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgLogin msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    // One slot per connection: a second login would leave a ghost slot behind.
    if (LoggedInSlot(entry) >= 0) {
        if (MayReport(entry))
            Log(RoomText(kTextSecondLoginIgnored), entry->index);
        return;
    }
    if (msg.version != kClientVersion) {
        SendLoginRefused(entry->index, kRefusedVersion, lobby_, entry);
        Log(RoomText(kTextVersionRefused));
        return;
    }
    if (OccupiedCount() >= kMaxRoomOccupancy) {
        SendLoginRefused(entry->index, kRefusedRoomFull, lobby_, entry);
        Log(RoomText(kTextRoomFull));
        return;
    }
    // Takes the lowest empty slot, so a number freed in the middle is given out again before
    // higher ones.
    int j = 0;
    while (j < kRoomSlotCount && slots[j].state != kSlotEmpty)
        ++j;
    if (j == kRoomSlotCount)
        return;
    PlayerSlot& s = slots[j];
    entry->playerId = j;
    MarkIdentified(entry, true);
    // Clears what the slot's last holder left. It has to come before the assignments below, which
    // it would otherwise undo.
    s.Reset();
    s.lobbyConnection = entry->index;
    CopyName(s.name, msg.name);
    s.online = 1;
    s.inBattle = 0;
    s.robot = msg.robot;
    // Outside interception every player starts on a team of their own, slot 3 on team 3 for
    // example; in interception all share team 0.
    s.team = app_.gameMode == kRuleInterception ? 0 : j;
    s.ready = 0;
    s.state = kSlotHuman;
    // Comes after the slot is complete, because the player info sent from there is read out of the
    // slot.
    WelcomeNewPlayer(j, entry);
    Log(RoomText(kTextLogin), s.name);
    ShowMembers();
}

// Brings both sides up to date: the newcomer learns its slot number and the settings, the players
// already online learn of the newcomer, and then the newcomer gets the state of every occupied
// slot.
void Room::WelcomeNewPlayer(int j, ClientEntry* entry) {
    SendWelcome(slots[j].name, j, app_.gameMode, lobby_, entry);
    SendRoomSettingsNotice(app_.roomSettings, lobby_, entry);
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (i != j && slots[i].online)
            SendPlayerInfoOf(j, LobbyEntry(i));
    }
    for (int k = 0; k < kServerSlotCount; ++k) {
        const PlayerSlot& s = slots[k];
        if (s.state == kSlotEmpty)
            continue;
        // Sent for the newcomer's own slot too; only the picture and texts below are left out for
        // it, since its slot was just reset.
        SendPlayerInfoOf(k, entry);
        if (k == j)
            continue;
        const std::vector<uint8_t>& picture = s.pictures[0];
        // Only the first picture goes out at login. The others wait for DistributeFiles at the
        // battle start.
        SendVoiceDataRelay(k, kPictureIdFirst, static_cast<int32_t>(picture.size()), picture.data(), lobby_, entry);
        for (int t = 0; t < kSlotTexts; ++t) {
            const auto* text = reinterpret_cast<const uint8_t*>(s.texts[t]);
            SendVoiceDataRelay(k, kTextIdFirst + t, kSlotTextSize, text, lobby_, entry);
        }
    }
}

// Changes a slot's name, robot and team, and can also add or remove its occupant. Which of these
// happens depends on the slot's present state together with the requested kind.
void Room::OnLoginInfo(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgLoginInfo msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    const char* handler = RoomText(kHandlerLoginInfo);
    const int sender = LobbySender(entry, handler);
    if (sender < 0)
        return;
    const int k = msg.slot;
    if (k >= kRoomSlotCount) {
        ReportBadId(entry, handler);
        return;
    }
    // Players may edit their own slot; only slot 0 may edit others. With sender 2, slot 2 passes
    // and slot 5 is dropped, while sender 0 passes for both.
    if ((k != sender && sender != 0) || !IsTeam(msg.team))
        return;
    PlayerSlot& s = slots[k];
    CopyName(s.name, msg.name);
    s.robot = msg.robot;
    s.team = msg.team;
    // Only three changes of state are honoured: empty to computer, computer to empty and human to
    // empty. Any other pair, such as human to computer, changes just the fields set above.
    if (s.state == kSlotEmpty && msg.kind == kSlotComputer) {
        s.online = 0;
        // A computer has no connection to report readiness with, so it is ready from the start and
        // does not hold up the check in OnGameStart.
        s.ready = 1;
        s.state = kSlotComputer;
    } else if (s.state == kSlotComputer && msg.kind == kSlotEmpty) {
        s.state = kSlotEmpty;
    } else if (s.state == kSlotHuman && msg.kind == kSlotEmpty) {
        s.state = kSlotEmpty;
        DisconnectSlot(k);
    }
    // Overrides the requested team, and must precede the broadcast so that clients see team 0.
    if (app_.gameMode == kRuleInterception)
        s.team = 0;
    PlayerInfoToOnline(k);
    ShowMembers();
}

// Any logged-in player may change the settings, but not during a battle. The sender gets the
// notice as well, so it sees the stage that interception forces to 0.
void Room::OnRoomSettings(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgRoomSettings msg;
    if (app_.battleRunning || !ReadMessage(bytes, n, &msg) || LoggedInSlot(entry) < 0)
        return;
    if (app_.gameMode == kRuleInterception)
        msg.settings.stage = 0;
    app_.roomSettings = msg.settings;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online)
            SendRoomSettingsNotice(app_.roomSettings, lobby_, LobbyEntry(i));
    }
}

void Room::OnRobotSnapshot(const uint8_t* bytes, int n, ClientEntry* entry) {
    // The relay call takes no length, so a message shorter than the block has to be turned away
    // here.
    if (n < kSnapshotRelayBlockSize || LoggedInSlot(entry) < 0)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].state == kSlotHuman && slots[i].inBattle)
            SendRobotSnapshotRelay(bytes, lobby_, LobbyEntry(i));
    }
    Log(RoomText(kTextSnapshotReceived));
}

void Room::OnHostSync(const uint8_t* bytes, int n, ClientEntry* entry) {
    // As with the snapshot, the block is relayed without a length and must be present in full.
    if (n < kHostSyncRelayBlockSize || LoggedInSlot(entry) < 0)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].state == kSlotHuman && slots[i].inBattle)
            SendHostSyncRelay(bytes, lobby_, LobbyEntry(i));
    }
}

// Tells everyone in the battle, the sender included, which slot has finished synchronising.
void Room::OnSyncEnd(ClientEntry* entry) {
    const int sender = LobbySender(entry, "SyncEnd");
    if (sender < 0)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online && slots[i].inBattle)
            SendSyncEndRelay(sender, lobby_, LobbyEntry(i));
    }
    Log(RoomText(kTextSyncEnd), slots[sender].name);
}

// Records one player's readiness and starts the battle when nobody is missing. With two humans and
// a computer, the first human's message stops at the other's ready of 0, and the second human's
// message reaches StartBattle.
void Room::OnGameStart(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgGameStart msg;
    if (app_.battleRunning || !ReadMessage(bytes, n, &msg))
        return;
    const int sender = LobbySender(entry, "GameStart");
    if (sender < 0)
        return;
    // A ready of 0 takes readiness back; the loop below then stops at the sender's own slot.
    slots[sender].ready = msg.ready != 0 ? 1 : 0;
    PlayerInfoToOnline(sender);
    for (const PlayerSlot& s : slots) {
        if (s.state != kSlotEmpty && !s.ready)
            return;
    }
    StartBattle();
}

// Called with every occupied slot ready. It raises battleRunning, which shuts out further settings
// and readiness messages, then announces the battle before the much larger files are sent.
void Room::StartBattle() {
    for (PlayerSlot& s : slots) {
        // Humans must declare themselves again for the next battle; computers keep their ready of
        // 1.
        if (s.state == kSlotHuman)
            s.ready = 0;
    }
    app_.battleRunning = 1;
    Log(RoomText(kTextBattleStart));
    // Read once, so that all players are given the same start time.
    const uint32_t t = output_.NowMs();
    for (int k = 0; k < kServerSlotCount; ++k) {
        PlayerSlot& s = slots[k];
        if (s.state == kSlotHuman) {
            s.inBattle = 1;
            SendBattleBegin(t, lobby_, LobbyEntry(k));
        } else if (s.state == kSlotComputer) {
            // Computers are not counted as fighters: they receive no relays.
            s.inBattle = 0;
        }
    }
    Log(RoomText(kTextSendingFiles));
    DistributeFiles();
}

// Sends each human the stored files of every human, their own included, so two players make four
// passes. The voice setting picks the number of voices; a value other than none, all or numbered
// still sends the pictures.
void Room::DistributeFiles() {
    const uint8_t voice = app_.roomSettings.voice;
    if (voice == kVoiceSendNone)
        return;
    // Setting 1 sends the voices 0 to 8 (nine files, as the room always has).
    const int voices = voice == kVoiceSendAll ? kSlotVoices : voice == kVoiceSendNumbered ? 9 : 0;
    for (int a = 0; a < kServerSlotCount; ++a) {
        if (slots[a].state != kSlotHuman)
            continue;
        ClientEntry* to = LobbyEntry(a);
        for (int b = 0; b < kServerSlotCount; ++b) {
            const PlayerSlot& source = slots[b];
            if (source.state != kSlotHuman)
                continue;
            for (int v = 0; v < voices; ++v) {
                const std::vector<uint8_t>& f = source.voices[v];
                // An empty vector means nothing was uploaded under that number, so no message is
                // spent on it.
                if (!f.empty())
                    SendVoiceDataRelay(b, kVoiceIdFirst + v, static_cast<int32_t>(f.size()), f.data(), lobby_, to);
            }
            for (int p = 0; p < kSlotPictures; ++p) {
                const std::vector<uint8_t>& f = source.pictures[p];
                if (!f.empty())
                    SendVoiceDataRelay(b, kPictureIdFirst + p, static_cast<int32_t>(f.size()), f.data(), lobby_, to);
            }
        }
    }
}

// Takes the sender out of the battle. The relay carries the last frame for which OnKeyData saw
// input from that player, and goes to all online players, even those no longer fighting.
void Room::OnGameEnd(ClientEntry* entry) {
    const int sender = LobbySender(entry, "GameEND");
    if (sender < 0)
        return;
    // Cleared before AnyHumanInBattle is asked; otherwise the last player to finish would still
    // count and the battle would never end here.
    slots[sender].inBattle = 0;
    if (app_.battleRunning && !AnyHumanInBattle()) {
        Log(RoomText(kTextBattleEndByGameEnd));
        app_.battleRunning = 0;
    }
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online)
            SendGameEndRelay(sender, slots[sender].lastInputFrame, lobby_, LobbyEntry(i));
    }
}

void Room::OnBattleStart(ClientEntry* entry) {
    const int sender = LobbySender(entry, "BattleStart");
    if (sender < 0)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        if (slots[i].online && slots[i].inBattle)
            SendBattleStartRelay(sender, lobby_, LobbyEntry(i));
    }
}

void Room::OnVoiceData(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgVoiceDataHeader header;
    if (!ReadMessage(bytes, n, &header))
        return;
    // The type byte is already taken off, so the header covers one byte less of n. If n is the
    // header size plus 99, present is 100.
    const int32_t present = n - (kVoiceDataHeaderSize - 1);
    // The announced length must lie within the bytes present, and the relay must fit in one frame.
    if (header.length < 0 || header.length > present || header.length > kMaxFrameLength - 4 - kVoiceRelayHeaderSize)
        return;
    const int sender = LobbySender(entry, "VoiceData");
    if (sender < 0)
        return;
    StoreUpload(sender, header.fileId, bytes + kVoiceDataHeaderSize - 1, header.length);
}

// Files an upload by the range its id falls in; ids outside all four ranges are dropped. Voices
// and later pictures are only stored until the battle start, while the first picture, the texts
// and the animation tables are also relayed at once.
void Room::StoreUpload(int sender, int fileId, const uint8_t* data, int32_t length) {
    PlayerSlot& s = slots[sender];
    if (fileId >= kVoiceIdFirst && fileId < kVoiceIdFirst + kSlotVoices) {
        s.voices[fileId - kVoiceIdFirst].assign(data, data + length);
    } else if (fileId >= kPictureIdFirst && fileId < kPictureIdFirst + kSlotPictures) {
        // Replaces an earlier upload of the same number. A length of 0 empties it, and
        // DistributeFiles then skips it.
        s.pictures[fileId - kPictureIdFirst].assign(data, data + length);
        if (fileId != kPictureIdFirst)
            return;
        for (int i = 0; i < kRoomSlotCount; ++i) {
            if (slots[i].online)
                SendVoiceDataRelay(sender, fileId, length, data, lobby_, LobbyEntry(i));
        }
    } else if (fileId >= kTextIdFirst && fileId < kTextIdFirst + kSlotTexts) {
        char* text = s.texts[fileId - kTextIdFirst];
        // WelcomeNewPlayer sends the whole field, so the rest of a longer earlier text must not
        // remain behind the new one.
        std::memset(text, 0, kSlotTextSize);
        // Leaves one byte for the NUL and never splits a double-byte character. Only the stored
        // copy is cut; the relay below carries the data as received.
        const int keep = Cp932FitLength(reinterpret_cast<const char*>(data), length, kSlotTextSize - 1);
        std::memcpy(text, data, keep);
        for (int i = 0; i < kRoomSlotCount; ++i) {
            if (slots[i].online)
                SendVoiceDataRelay(sender, fileId, length, data, lobby_, LobbyEntry(i));
        }
    } else if (fileId >= kAnimationIdFirst && fileId < kAnimationIdFirst + kSlotAnimationTables) {
        std::vector<uint8_t>& table = s.animationTables[fileId - kAnimationIdFirst];
        table.assign(data, data + length);
        for (int i = 0; i < kRoomSlotCount; ++i) {
            if (slots[i].online)
                SendVoiceDataRelay(sender, fileId, length, table.data(), lobby_, LobbyEntry(i));
        }
    }
}

void Room::OnVoicePlay(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgVoicePlay msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    const int sender = LobbySender(entry, "VoicePlay");
    // The line number must be 0 to 9, and the scope no higher than team.
    if (sender < 0 || msg.scope > kChatTeam || msg.line >= kVoiceLines)
        return;
    for (int i = 0; i < kRoomSlotCount; ++i) {
        const PlayerSlot& s = slots[i];
        // The sender passes both tests while in battle, so it gets its own line back.
        if (!s.online || !s.inBattle || (msg.scope == kChatTeam && s.team != slots[sender].team))
            continue;
        SendVoicePlayRelay(sender, msg.line, lobby_, LobbyEntry(i));
    }
}

// Accepts one command, such as "TimeOutChara 3", which disconnects slot 3 if it is in the battle.
// Any logged-in player may send it; other text is ignored.
void Room::OnCommand(const uint8_t* bytes, int n, ClientEntry* entry) {
    MsgCommand msg;
    if (!ReadMessage(bytes, n, &msg))
        return;
    char text[kCommandTextField + 1] = {};
    // The field may be filled without a NUL; the extra zero byte of text ends it.
    std::memcpy(text, msg.text, strnlen(msg.text, kCommandTextField));
    char first[kTimeOutWordSize] = {};
    char second[kTimeOutWordSize] = {};
    if (std::sscanf(text, "%100s %100s", first, second) != 2 || std::strcmp(first, "TimeOutChara") != 0)
        return;
    char* end = nullptr;
    const long k = std::strtol(second, &end, 10);
    // The whole word must be a number: "3x" stops at x and "x" has no digits. The range is checked
    // while k is still a long, before the cast.
    if (*end != '\0' || end == second || k < 0 || k >= kRoomSlotCount)
        return;
    if (LoggedInSlot(entry) < 0 || !slots[k].inBattle)
        return;
    DisconnectSlot(static_cast<int>(k));
}
