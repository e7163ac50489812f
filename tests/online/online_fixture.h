// Shared set-up of the online front-end tests: a fresh application object with the built-in folder lists, a
// private start directory and registry, and loopback peers standing in for the room server's two ports.
#pragma once

#include "client/engine/app/app.h"
#include "client/engine/app/ms_clock.h"
#include "client/engine/net/connection.h"
#include "net/net_test_util.h"
#include "platform/net/socket.h"
#include "platform/os/text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace onlinetest {

inline std::string Cp(const char* utf8) {
    return plat::os::Utf8ToCp932(utf8);
}

// A message's bytes after its type byte.
template <class Msg> std::vector<uint8_t> Body(const Msg& msg) {
    const auto* p = reinterpret_cast<const uint8_t*>(&msg);
    return std::vector<uint8_t>(p + 1, p + sizeof msg);
}

// A whole message, type byte first, as it goes on the wire.
template <class Msg> std::vector<uint8_t> Whole(const Msg& msg) {
    const auto* p = reinterpret_cast<const uint8_t*>(&msg);
    return std::vector<uint8_t>(p, p + sizeof msg);
}

inline void ResetApp() {
    App& app = GetApp();
    app.~App();
    new (&app) App();
}

inline void FillFolderLists(App& app) {
    for (int i = 0; i < 14; ++i)
        app.robotFolders.Set(i, ("robo/R" + std::to_string(i)).c_str());
    app.robotFolders.count = 14;
    const char* stages[] = {"map/City", "map/In", "map/City2", "map/City3"};
    app.netStageFolders.Fill(stages, 4, 4);
}

// A stand-in for one of the server's listening ports: a connection of the client is made to it, and what the
// client sends is read back frame by frame.
class Peer {
public:
    ~Peer() { plat::net::CloseSocket(socket); }
    // Connects c to this peer and waits until the connection is writable.
    bool Accept(Connection& c) {
        if (!c.StartConnect(0, "127.0.0.1", listener.port, 5000, IgnoreConnectEvent, 0))
            return false;
        socket = listener.Accept();
        return socket != plat::net::kInvalidSocket &&
               nettest::WaitFor([&] { return c.connectState == kConnectConnected; });
    }
    // The next message the client sent (type byte first); empty when none came within ms.
    std::vector<uint8_t> Next(int ms = 5000) {
        uint8_t word[4];
        if (!nettest::ReadExactly(socket, word, 4, ms))
            return {};
        int32_t length = 0;
        std::memcpy(&length, word, 4);
        std::vector<uint8_t> payload(static_cast<size_t>(length - 4));
        if (!nettest::ReadExactly(socket, payload.data(), length - 4))
            return {};
        return payload;
    }
    // Every message until none comes for ms.
    std::vector<std::vector<uint8_t>> Drain(int ms = 300) {
        std::vector<std::vector<uint8_t>> all;
        for (std::vector<uint8_t> m = Next(ms); !m.empty(); m = Next(ms))
            all.push_back(std::move(m));
        return all;
    }
    void Send(const std::vector<uint8_t>& payload) {
        nettest::WriteAll(socket, nettest::Frame(payload).data(), int(payload.size() + 4));
    }

    nettest::Listener listener;
    plat::net::Socket socket = plat::net::kInvalidSocket;
};

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApp();
        App& app = GetApp();
        FillFolderLists(app);
        std::snprintf(app.startDirectory, sizeof app.startDirectory, "%s", dir.path().c_str());
        app.syncLevel = 1;
        app.inputDelay = 8;
        app.hpRate = app.generatorRate = 1.0f;
        app.timeLimit = 15;
    }
    void TearDown() override {
        Close(GetApp().lobby);
        Close(GetApp().game);
        SetMsClock(nullptr);
        ResetApp();
    }

    // Disconnect sleeps a while: only connections that were used get it.
    static void Close(Connection& c) {
        if (c.stateBits != 0 || c.connectState != kConnectIdle)
            c.Disconnect();
    }

    testsupport::TempDir dir;
    testsupport::TempDir configHome;
    testsupport::ScopedEnv xdg{"XDG_CONFIG_HOME", configHome.path().c_str()};
};

} // namespace onlinetest
