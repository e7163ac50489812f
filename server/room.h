// The room: its slots, every client message on the lobby and game connections, joins and leaves, battles,
// uploads, and the operator's commands. Runs on the worker thread only.
#pragma once

#include "server/player_slot.h"
#include "server/room_handler.h"

#include <cstdint>
#include <string>

class RoomListener;
class ServerApp;

// A hostile client may repeat a bad message at line rate: each connection leaves only this many log lines.
constexpr int kReportsPerConnection = 8;

// The views, the clock and the room log as the room sees them; the server gives its window, tests a fake.
class RoomOutput {
public:
    virtual ~RoomOutput() = default;
    // One log line (CP932, CR LF included).
    virtual void AppendLog(const std::string& line) = 0;
    // The member view's whole text.
    virtual void SetMemberView(const std::string& text) = 0;
    // The system's millisecond clock.
    virtual uint32_t NowMs() = 0;
    // One entry of the room log file; 0 when the file cannot be opened.
    virtual int WriteRoomLog(const std::string& text) = 0;
};

class Room : public RoomHandler {
public:
    Room(ServerApp& app, RoomListener& lobby, RoomListener& game, RoomOutput& output);

    void DispatchLobby(int type, const uint8_t* bytes, int n, ClientEntry* entry) override;
    void DispatchGame(int type, const uint8_t* bytes, int n, ClientEntry* entry) override;
    void HandleDisconnect(ClientEntry* entry) override;
    void GameConnectionClosed(ClientEntry* entry) override;
    void OperatorCommand(const char* line) override;
    void OperatorChat(const char* text);
    void ShowMembers() override;

    int OccupiedCount() const;
    int HumanCount() const;
    int ComputerCount() const;

    PlayerSlot slots[kServerSlotCount];

private:
    // Lobby messages.
    void OnLogin(const uint8_t* bytes, int n, ClientEntry* entry);
    void WelcomeNewPlayer(int j, ClientEntry* entry);
    void OnLoginInfo(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnRoomSettings(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnRobotSnapshot(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnHostSync(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnSyncEnd(ClientEntry* entry);
    void OnGameStart(const uint8_t* bytes, int n, ClientEntry* entry);
    void StartBattle();
    void DistributeFiles();
    void OnGameEnd(ClientEntry* entry);
    void OnBattleStart(ClientEntry* entry);
    void OnVoiceData(const uint8_t* bytes, int n, ClientEntry* entry);
    void StoreUpload(int sender, int fileId, const uint8_t* data, int32_t length);
    void OnVoicePlay(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnCommand(const uint8_t* bytes, int n, ClientEntry* entry);

    // Game messages.
    void OnFps(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnRoomInfoRequest(ClientEntry* entry);
    void OnKeyData(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnChat(const uint8_t* bytes, int n, ClientEntry* entry);
    void OnHello(const uint8_t* bytes, int n, ClientEntry* entry);

    // Operator commands.
    void KickAll();
    void Kick(int n);
    void EmptyComputer(int k);

    // The slot bound to a lobby entry, or -1 after the bad-id report (handler names the handler).
    int LobbySender(ClientEntry* entry, const char* handler);
    // The slot whose game connection is this entry, or -1 after the bad-id report.
    int GameSender(ClientEntry* entry, const char* handler);
    // The slot of a logged-in player on this lobby entry, or -1 (nothing reported).
    int LoggedInSlot(const ClientEntry* entry) const;
    void ReportBadId(ClientEntry* entry, const char* handler);
    // False once the connection has used up its share of diagnostic lines; counts the line otherwise.
    bool MayReport(ClientEntry* entry);
    // Closes a human's connections and runs the leave.
    void DisconnectSlot(int k);
    void CloseGameConnection(int k);
    bool AnyHumanInBattle() const;

    ClientEntry* LobbyEntry(int k);
    ClientEntry* GameEntry(int k);
    void SendPlayerInfoOf(int k, ClientEntry* to);
    void PlayerInfoToOnline(int k);
    void Log(const char* format, ...);

    ServerApp& app_;
    RoomListener& lobby_;
    RoomListener& game_;
    RoomOutput& output_;
    int roomLogEntries_ = 0;
};

// Attaches the server's room to the application: its listeners, window and clock.
void AttachServerRoom();
