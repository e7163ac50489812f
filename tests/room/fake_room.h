// A room on a fake transport: listeners that record every frame by connection, an output that keeps the log,
// the member view and the room log, and helpers that build client messages as raw bytes.
#pragma once

#include "client/frontend/online/client_messages.h"
#include "server/room.h"
#include "server/room_listener.h"
#include "server/server_app.h"
#include "server/server_messages.h"
#include "server/socket_server.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace roomtest {

constexpr int kFakeEntries = 40;

struct SentFrame {
    int entry;
    std::vector<uint8_t> bytes;
};

class FakeListener : public RoomListener {
public:
    FakeListener() : entries(kFakeEntries) {
        for (int i = 0; i < kFakeEntries; ++i)
            entries[i].index = i;
    }
    int SendTo(ClientEntry* entry, const void* payload, int n) override {
        if (!entry || entry->socket == -1)
            return 1;
        const auto* p = static_cast<const uint8_t*>(payload);
        sent.push_back({entry->index, std::vector<uint8_t>(p, p + n)});
        return 0;
    }
    void CloseEntry(ClientEntry* entry) override {
        if (entry && entry->socket != -1) {
            entry->socket = -1;
            closed.push_back(entry->index);
        }
    }
    ClientEntry* Entry(int index) override { return index >= 0 && index < kFakeEntries ? &entries[index] : nullptr; }
    // An accepted connection from a host (127.0.0.x with x = host).
    ClientEntry* Accept(int index, int host = 1) {
        ClientEntry& e = entries[index];
        e.socket = 100 + index;
        e.playerId = -1;
        e.reportsLogged = 0;
        e.address = plat::net::MakeAddress(0x7F000000u | uint32_t(host), 5000 + index);
        return &e;
    }
    // Frames sent to one connection, optionally of one type only.
    std::vector<std::vector<uint8_t>> To(int entry, int type = -1) const {
        std::vector<std::vector<uint8_t>> out;
        for (const SentFrame& f : sent) {
            if (f.entry == entry && (type < 0 || f.bytes[0] == type))
                out.push_back(f.bytes);
        }
        return out;
    }
    int CountOfType(int type) const {
        int n = 0;
        for (const SentFrame& f : sent)
            n += f.bytes[0] == type;
        return n;
    }

    std::vector<ClientEntry> entries;
    std::vector<SentFrame> sent;
    std::vector<int> closed;
};

class FakeOutput : public RoomOutput {
public:
    void AppendLog(const std::string& line) override { log.push_back(line); }
    void SetMemberView(const std::string& text) override {
        members = text;
        ++memberRedraws;
    }
    uint32_t NowMs() override { return now; }
    int WriteRoomLog(const std::string& text) override {
        roomLog.push_back(text);
        return 1;
    }
    bool Logged(const std::string& line) const {
        for (const std::string& l : log) {
            if (l == line)
                return true;
        }
        return false;
    }

    std::vector<std::string> log;
    std::vector<std::string> roomLog;
    std::string members;
    int memberRedraws = 0;
    uint32_t now = 123456;
};

// Raw client messages: the bytes after the type byte, as the dispatch receives them.
template <class Msg> std::vector<uint8_t> Body(const Msg& msg) {
    const auto* p = reinterpret_cast<const uint8_t*>(&msg);
    return std::vector<uint8_t>(p + 1, p + sizeof msg);
}

inline std::vector<uint8_t> LoginBody(const char* name, int32_t robot = 3, int32_t version = kClientVersion) {
    MsgLogin m = {};
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.robot = robot;
    m.version = version;
    return Body(m);
}

inline std::vector<uint8_t> LoginInfoBody(int slot, const char* name, int32_t robot, int32_t team, int32_t kind) {
    MsgLoginInfo m = {};
    m.slot = uint16_t(slot);
    std::strncpy(m.name, name, sizeof m.name - 1);
    m.robot = robot;
    m.team = team;
    m.kind = kind;
    return Body(m);
}

inline std::vector<uint8_t> KeyDataBody(int32_t frame, uint16_t bits, uint8_t sync = 0, uint8_t count = 1) {
    MsgKeyData m = {kMsgKeyData, frame, bits, sync, count};
    return Body(m);
}

inline std::vector<uint8_t> ChatBody(int slot, uint8_t kind, const std::string& text) {
    MsgChat m = {};
    m.slot = uint16_t(slot);
    m.kind = kind;
    m.length = uint8_t(text.size() > 255 ? 255 : text.size());
    std::memcpy(m.text, text.data(), text.size() < sizeof m.text ? text.size() : sizeof m.text);
    return Body(m);
}

inline std::vector<uint8_t> UploadBody(int fileId, int32_t announced, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b(6 + data.size());
    const uint16_t id = uint16_t(fileId);
    std::memcpy(b.data(), &id, 2);
    std::memcpy(b.data() + 2, &announced, 4);
    if (!data.empty())
        std::memcpy(b.data() + 6, data.data(), data.size());
    return b;
}

inline std::vector<uint8_t> Int32Body(int32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

inline std::vector<uint8_t> Uint16Body(uint16_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}

// A field of a packed message may sit at any address, and gtest's macros bind their operands to references:
// the tests compare a copy.
template <class T> T ByValue(T value) {
    return value;
}

template <class Msg> Msg As(const std::vector<uint8_t>& bytes) {
    Msg m = {};
    std::memcpy(&m, bytes.data(), bytes.size() < sizeof m ? bytes.size() : sizeof m);
    return m;
}

// A room with its fakes; lobby entries 0.. and game entries 0.. are handed out by Join.
struct FakeRoom {
    std::unique_ptr<ServerApp> app = std::make_unique<ServerApp>();
    FakeListener lobby;
    FakeListener game;
    FakeOutput output;
    Room room{*app, lobby, game, output};

    void Lobby(int entry, int type, const std::vector<uint8_t>& body) {
        room.DispatchLobby(type, body.data(), int(body.size()), lobby.Entry(entry));
    }
    void Game(int entry, int type, const std::vector<uint8_t>& body) {
        room.DispatchGame(type, body.data(), int(body.size()), game.Entry(entry));
    }
    // A player logging in on lobby entry e and saying hello on game entry e; its slot, or -1.
    int Join(int e, const char* name, int host = 1) {
        lobby.Accept(e, host);
        Lobby(e, kMsgLogin, LoginBody(name));
        const int slot = lobby.entries[e].playerId;
        if (slot < 0)
            return -1;
        game.Accept(e, host);
        Game(e, kMsgHello, Uint16Body(uint16_t(slot)));
        return slot;
    }
    void Leave(int e) {
        lobby.CloseEntry(lobby.Entry(e));
        room.HandleDisconnect(lobby.Entry(e));
    }
    void Ready(int e, int32_t ready = 1) { Lobby(e, kMsgGameStart, Int32Body(ready)); }
    void Clear() {
        lobby.sent.clear();
        game.sent.clear();
        output.log.clear();
    }
};

} // namespace roomtest
