// An online battle made by the real set-up, stepped one frame step at a time, with loopback peers standing in for
// the room server's lobby and game ports: what the client sends is read back, and the server's relays are handed
// to the client's message handler directly.
#pragma once

#include "battle/battle_fixture.h"
#include "client/battle/game_mode.h"
#include "client/frontend/online/net_message_handler.h"
#include "online/online_fixture.h"
#include "protocol/client_messages.h"
#include "protocol/input_bits.h"
#include "platform/window/key_map.h"
#include "protocol/server_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace locksteptest {

using onlinetest::Peer;

constexpr int32_t kDelay = 8;
constexpr int32_t kSyncLevel = 2;

template <class Msg> void Deliver(const Msg& msg) {
    const std::vector<uint8_t> body = onlinetest::Body(msg);
    OnNetMessage(msg.type, body.data(), static_cast<int32_t>(body.size()));
}

// A message the client sent, decoded by its type byte.
template <class Msg> Msg As(const std::vector<uint8_t>& payload) {
    Msg m = {};
    std::memcpy(&m, payload.data(), std::min(payload.size(), sizeof m));
    return m;
}

class LockstepTest : public battletest::SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        App& app = GetApp();
        app.gameMode = kGameModeOnline;
        app.lobby.roomRule = kRuleLivesSurvival;
        app.battleSeed = 777;
        app.syncLevel = kSyncLevel;
        app.inputDelay = kDelay;
        app.lobby.inputDelay = kDelay;
        app.syncState = kSyncNormal;
        const uint8_t keys[kKeyCodeCount] = {plat::window::vk::kLeft,
                                             plat::window::vk::kUp,
                                             plat::window::vk::kRight,
                                             plat::window::vk::kDown,
                                             'Z',
                                             'X',
                                             'C',
                                             'V',
                                             'S',
                                             'A',
                                             'D',
                                             'F'};
        std::memcpy(app.keyCodes, keys, sizeof keys);
    }
    void TearDown() override {
        Close(GetApp().lobby);
        Close(GetApp().game);
        App& app = GetApp();
        app.syncState = kSyncNormal;
        app.chatLog.Reset();
        app.textInput.SetText("");
        app.lobby.inputDelay = 0;
        app.syncLevel = 0;
        SetupTest::TearDown();
    }
    static void Close(Connection& c) {
        if (c.stateBits != 0 || c.connectState != kConnectIdle)
            c.Disconnect();
    }

    static void Seat(int slot, int32_t kind, int32_t team, const char* name, int32_t robot = 0) {
        PlayerEntry& e = GetApp().players[slot];
        e.kind = kind;
        e.robot = robot;
        e.team = team;
        std::snprintf(e.name, sizeof e.name, "%s", name);
    }

    // The battle of the seated slots as the own slot sees it, its connections up and the set-up's report read.
    void Start(int own, bool connected = true) {
        GetApp().lobby.ownSlot = own;
        if (connected) {
            Close(GetApp().lobby);
            Close(GetApp().game);
            lobbyPeer = std::make_unique<Peer>();
            gamePeer = std::make_unique<Peer>();
            ASSERT_TRUE(lobbyPeer->Accept(GetApp().lobby));
            ASSERT_TRUE(gamePeer->Accept(GetApp().game));
        }
        Build();
    }
    // Every seated human has set up: the wait step hands over to the lockstep.
    void AllSetUp() {
        for (int s = 0; s < 10; ++s) {
            if (GetApp().players[s].kind == kPlayerHuman)
                Deliver(MsgSlotRelay{kMsgBattleStartRelay, uint16_t(s)});
        }
        ASSERT_EQ(StepOnce(), 0);
        ASSERT_EQ(scene->frameStep, &BattleScene::NetStep);
    }
    int32_t StepOnce() { return (scene->*scene->frameStep)(); }

    static void Relay(int slot, int32_t frame, uint16_t bits, uint8_t sync, uint8_t count = 1) {
        Deliver(MsgKeyDataRelay{kMsgKeyDataRelay, uint8_t(slot), frame, bits, sync, count});
    }
    // Input records for the slots for every frame from first to last, all with the same sync byte.
    static void RelayFrames(std::initializer_list<int> slots, int32_t first, int32_t last, uint8_t sync = 0) {
        for (int s : slots)
            Relay(s, first, 0, sync, uint8_t(last - first + 1));
    }

    // Every message the client sent on a connection until none comes for a short while.
    static std::vector<std::vector<uint8_t>> Sent(Peer& peer, int quietMs = 100) { return peer.Drain(quietMs); }
    static std::vector<MsgKeyData> KeyData(const std::vector<std::vector<uint8_t>>& messages) {
        std::vector<MsgKeyData> out;
        for (const std::vector<uint8_t>& m : messages) {
            if (!m.empty() && m[0] == kMsgKeyData)
                out.push_back(As<MsgKeyData>(m));
        }
        return out;
    }
    static int Count(const std::vector<std::vector<uint8_t>>& messages, uint8_t type) {
        int n = 0;
        for (const std::vector<uint8_t>& m : messages)
            n += !m.empty() && m[0] == type;
        return n;
    }
    static std::vector<std::string> ChatTexts() {
        std::vector<std::string> lines;
        const TaskList<ChatLine>& log = GetApp().chatLog;
        for (ChatLine* l = log.First(); !log.IsEnd(l); l = l->next)
            lines.push_back(l->text);
        return lines;
    }

    std::unique_ptr<Peer> lobbyPeer;
    std::unique_ptr<Peer> gamePeer;
};

} // namespace locksteptest
