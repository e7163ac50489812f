// A headless room client for tests and benchmarks: the client's own connections and message builders, the
// server's messages decoded into an inbox, and each step of a player's life with a time-out.
#pragma once

#include "client/engine/net/connection.h"
#include "protocol/control_input.h"
#include "client/engine/net/session_connection.h"
#include "tests/support/server_event.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace bot {

constexpr int kStepTimeoutMs = 20000;
constexpr int kLobbyPortBase = 2123;
constexpr int kGamePortBase = 3123;

class Bot {
public:
    explicit Bot(std::string name, std::string host = "127.0.0.1");
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Both connections of a room (lobby 2123 + room, game 3123 + room); false when either fails in time.
    bool Connect(int room, int timeoutMs = kStepTimeoutMs);
    // Only the game connection, as the login scene's room probe uses it.
    bool ConnectGame(int room, int timeoutMs = kStepTimeoutMs);
    // The game connection to any loopback port (a stand-in peer).
    bool ConnectGameAt(int port, int timeoutMs = kStepTimeoutMs);
    // Logs in and waits for the welcome or the refusal; once welcomed, says hello on the game connection and
    // waits until the room has bound it. True when both happened; a refusal is kept in refusal.
    bool Login(int32_t robot = 0, int32_t version = 1028, int timeoutMs = kStepTimeoutMs);
    // Uploads a file and, for files the room relays at once (picture 100, texts, animation tables), waits
    // until its own copy comes back.
    bool Upload(int fileId, const std::vector<uint8_t>& bytes, int timeoutMs = kStepTimeoutMs);
    // Sends room settings and waits for the room's notice of them.
    bool SetUp(const RoomSettings& settings, int timeoutMs = kStepTimeoutMs);
    // Says ready; waits for the battle begin and keeps its seed (false when none came in time).
    bool Ready(int timeoutMs = kStepTimeoutMs);
    // Says ready without waiting (the battle starts when the last player is ready).
    void SendReady(int32_t ready = 1);
    void SendKeys(int32_t frame, const ControlInput& input, uint8_t sync = 0, uint8_t count = 1);
    void Chat(const std::string& text, uint8_t kind = 0);
    void GameEnd();
    void RoomInfoRequest();
    // Closes both connections.
    void Close();

    // The first inbox message matching pred, taken out of the inbox; false when none came in time.
    bool Wait(const std::function<bool(const ServerEvent&)>& pred, ServerEvent* out = nullptr,
              int timeoutMs = kStepTimeoutMs);
    bool WaitType(int type, ServerEvent* out = nullptr, int timeoutMs = kStepTimeoutMs);
    // Every inbox message of a type, taken out, in arrival order.
    std::vector<ServerEvent> TakeAll(int type);
    // Waits until n messages of a type are in the inbox, then takes them.
    bool TakeCount(int type, size_t n, std::vector<ServerEvent>* out, int timeoutMs = kStepTimeoutMs);
    // True while nothing matching pred arrives for ms.
    bool Quiet(const std::function<bool(const ServerEvent&)>& pred, int ms);
    // True once the server has closed the lobby connection.
    bool WaitClosed(int timeoutMs = kStepTimeoutMs);
    size_t Undecodable() const;
    // While paused, arrivals stay in the connections for the caller to pop itself, as a game's main loop does.
    void PauseDraining(bool paused) { drainPaused_ = paused; }

    SessionConnection lobby;
    Connection game;
    std::string name;
    int slot = -1;
    int gameMode = -1;
    uint32_t seed = 0;
    ServerEvent refusal;

private:
    static void OnConnectionEvent(int32_t userData, int event, const ConnectionEventDetails* details);
    void Drain(Connection& c, bool fromGame);
    // With lock_ held: takes the first inbox message matching pred.
    bool TakeFirstLocked(const std::function<bool(const ServerEvent&)>& pred, ServerEvent* out);
    bool ConnectOne(Connection& c, int port, bool fromGame, int timeoutMs);

    std::string host_;
    int registryIndex_ = -1;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<ServerEvent> inbox_;
    size_t undecodable_ = 0;
    std::atomic<bool> drainPaused_{false};
};

} // namespace bot
