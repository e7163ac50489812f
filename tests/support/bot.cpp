// The test bot: connections, the inbox its connection events fill, and the steps of a player.
#include "tests/support/bot.h"

#include "client/frontend/online/client_messages.h"
#include "server/server_messages.h"

#include <chrono>
#include <thread>

namespace bot {

namespace {

// Drives one player's side of a room over two connections, lobby and game. Connection events carry
// an integer instead of a pointer; the registry turns it back into a Bot, whose Drain decodes each
// message into the inbox under lock_. The step methods send a message and then block in Wait until
// a matching one is taken out of that inbox. The order is connect, Login, then the rest, since
// Login sets the slot that later steps compare with or send.
constexpr int kConnectAttempts = 1000000; // polls of 1 ms: only an answer or a refusal ends them early

std::mutex registryLock;
std::vector<Bot*> registry;

int Register(Bot* b) {
    std::lock_guard<std::mutex> hold(registryLock);
    registry.push_back(b);
    return static_cast<int>(registry.size()) - 1;
}

// The entry is nulled, not erased, so the indices of other bots stay valid. The registry only
// grows, so an index is never handed out twice.
void Unregister(int index) {
    std::lock_guard<std::mutex> hold(registryLock);
    registry[index] = nullptr;
}

Bot* Lookup(int index) {
    std::lock_guard<std::mutex> hold(registryLock);
    return index >= 0 && index < static_cast<int>(registry.size()) ? registry[index] : nullptr;
}

using Clock = std::chrono::steady_clock;

} // namespace

Bot::Bot(std::string botName, std::string host) : name(std::move(botName)), host_(std::move(host)) {
    registryIndex_ = Register(this);
}

Bot::~Bot() {
    Close();
    Unregister(registryIndex_);
}

void Bot::OnConnectionEvent(int32_t userData, int event, const ConnectionEventDetails*) {
    if (event != kConnectionEventData)
        return;
    // Undoes the packing in ConnectOne. Registry index 3 gives 6 for the lobby and 7 for the game
    // connection; 7 / 2 is 3 again and the odd remainder means game.
    Bot* b = Lookup(userData / 2);
    // Messages left in a connection by a pause are popped at its next data event after the pause;
    // clearing the flag drains nothing by itself.
    if (!b || b->drainPaused_)
        return;
    const bool fromGame = userData % 2 == 1;
    b->Drain(fromGame ? b->game : static_cast<Connection&>(b->lobby), fromGame);
}

void Bot::Drain(Connection& c, bool fromGame) {
    while (ReceivedMessage* m = c.PopMessage()) {
        ServerEvent e;
        const bool ok = Decode(m->payload, m->payloadSize, fromGame, &e);
        // Set after Decode, because Decode resets the whole event first. Deleting the message next
        // is possible since the event holds its own copy of the bytes.
        e.received = Clock::now();
        delete m;
        std::lock_guard<std::mutex> hold(lock_);
        // A message that fails to decode never enters the inbox, so a Wait for it runs to its
        // time-out and only Undecodable tells why.
        if (ok)
            inbox_.push_back(std::move(e));
        else
            ++undecodable_;
    }
    arrived_.notify_all();
}

bool Bot::ConnectOne(Connection& c, int port, bool fromGame, int timeoutMs) {
    const int32_t userData = registryIndex_ * 2 + (fromGame ? 1 : 0);
    if (c.StartConnect(0, host_.c_str(), port, kConnectAttempts, OnConnectionEvent, userData) != 1)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The deadline is what normally ends this loop: the attempts passed above last about 1000 s,
    // against a default time-out of 20 s.
    while (Clock::now() < deadline) {
        const int32_t state = c.connectState.load();
        if (state == kConnectConnected)
            return true;
        if (state == kConnectFailed)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Room 2 means ports 2125 and 3125. The game connection is tried only after the lobby one stands,
// and each has the full time-out, so the call can take twice timeoutMs.
bool Bot::Connect(int room, int timeoutMs) {
    return ConnectOne(lobby, kLobbyPortBase + room, false, timeoutMs) &&
           ConnectOne(game, kGamePortBase + room, true, timeoutMs);
}

bool Bot::ConnectGame(int room, int timeoutMs) {
    return ConnectOne(game, kGamePortBase + room, true, timeoutMs);
}

bool Bot::ConnectGameAt(int port, int timeoutMs) {
    return ConnectOne(game, port, true, timeoutMs);
}

bool Bot::Login(int32_t robot, int32_t version, int timeoutMs) {
    SendLogin(name.c_str(), robot, version, lobby);
    ServerEvent e;
    if (!Wait([](const ServerEvent& m) { return m.type == kMsgWelcome || m.type == kMsgLoginRefused; }, &e, timeoutMs))
        return false;
    if (e.type == kMsgLoginRefused) {
        // slot and gameMode keep their former values on a refusal, which is how a caller tells it
        // from a time-out together with refusal.
        refusal = e;
        return false;
    }
    slot = e.slot;
    gameMode = e.gameMode;
    lobby.ownSlot = e.slot;
    lobby.roomRule = static_cast<uint8_t>(e.gameMode);
    lobby.joinResult = kJoinWelcomed;
    SendHello(slot, game);
    // The room's frame-rate report comes back on the game connection only once the hello has bound it.
    SendFps(0, 0, game);
    const int own = slot;
    return Wait([own](const ServerEvent& m) { return m.type == kMsgFpsRelay && m.slot == own; }, nullptr, timeoutMs);
}

bool Bot::Upload(int fileId, const std::vector<uint8_t>& bytes, int timeoutMs) {
    SendVoiceData(fileId, static_cast<int32_t>(bytes.size()), bytes.data(), kMaxFrameLength, lobby);
    // 209 waits for its copy, while 210 returns true as soon as it is sent, which says nothing
    // about its arrival.
    const bool echoed = fileId == 100 || (fileId >= 200 && fileId < 210) || (fileId >= 300 && fileId < 310);
    if (!echoed)
        return true;
    const int own = slot;
    return Wait(
        [&](const ServerEvent& m) { return m.type == kMsgVoiceDataRelay && m.slot == own && m.fileId == fileId; },
        nullptr, timeoutMs);
}

bool Bot::SetUp(const RoomSettings& s, int timeoutMs) {
    SendRoomSettings(s.syncLevel, s.inputDelay, s.chat, s.stage, s.hpRate, s.generatorRate, s.time, s.voice, lobby);
    return Wait(
        [&](const ServerEvent& m) {
            return m.type == kMsgRoomSettingsNotice && m.settings.syncLevel == s.syncLevel &&
                   m.settings.time == s.time && m.settings.voice == s.voice;
        },
        nullptr, timeoutMs);
}

bool Bot::Ready(int timeoutMs) {
    SendReady(1);
    ServerEvent e;
    if (!WaitType(kMsgBattleBegin, &e, timeoutMs))
        return false;
    seed = e.seed;
    return true;
}

void Bot::SendReady(int32_t ready) {
    SendGameStart(ready, lobby);
}

void Bot::SendKeys(int32_t frame, const ControlInput& input, uint8_t sync, uint8_t count) {
    SendKeyData(input, sync, frame, count, game);
}

void Bot::Chat(const std::string& text, uint8_t kind) {
    SendChat(slot, kind, text.c_str(), static_cast<int>(text.size()), game);
}

void Bot::GameEnd() {
    SendGameEnd(lobby);
}

void Bot::RoomInfoRequest() {
    SendRoomInfoRequest(game);
}

void Bot::Close() {
    lobby.Disconnect();
    game.Disconnect();
}

// Messages that do not match stay in place and in order for later calls. With a null out the match
// is dropped.
bool Bot::TakeFirstLocked(const std::function<bool(const ServerEvent&)>& pred, ServerEvent* out) {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
        if (pred(*it)) {
            if (out)
                *out = std::move(*it);
            inbox_.erase(it);
            return true;
        }
    }
    return false;
}

bool Bot::Wait(const std::function<bool(const ServerEvent&)>& pred, ServerEvent* out, int timeoutMs) {
    // Only the connections' event threads drain them, so messages of one connection keep their order.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate runs before the first sleep, so a message already in the inbox returns at
    // once. It runs with lock_ held, so pred must not call a Bot method that locks.
    return arrived_.wait_until(hold, deadline, [&] { return TakeFirstLocked(pred, out); });
}

bool Bot::WaitType(int type, ServerEvent* out, int timeoutMs) {
    return Wait([type](const ServerEvent& m) { return m.type == type; }, out, timeoutMs);
}

std::vector<ServerEvent> Bot::TakeAll(int type) {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<ServerEvent> out;
    for (auto it = inbox_.begin(); it != inbox_.end();) {
        if (it->type == type) {
            out.push_back(std::move(*it));
            it = inbox_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// Takes every message of the type, not just n: with n = 3 and five present, out gets five. On a
// time-out nothing is taken and out is untouched.
bool Bot::TakeCount(int type, size_t n, std::vector<ServerEvent>* out, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(lock_);
    const bool enough = arrived_.wait_until(hold, deadline, [&] {
        size_t have = 0;
        for (const ServerEvent& e : inbox_)
            have += e.type == type;
        return have >= n;
    });
    // TakeAll locks lock_ itself, and a std::mutex cannot be locked twice by one thread.
    hold.unlock();
    if (!enough)
        return false;
    *out = TakeAll(type);
    return true;
}

// Messages already in the inbox count too, so a leftover match gives false at once, and that match
// is removed.
bool Bot::Quiet(const std::function<bool(const ServerEvent&)>& pred, int ms) {
    return !Wait(pred, nullptr, ms);
}

bool Bot::WaitClosed(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        if (lobby.socket.load() == plat::net::kInvalidSocket)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

size_t Bot::Undecodable() const {
    std::lock_guard<std::mutex> hold(lock_);
    return undecodable_;
}

} // namespace bot
