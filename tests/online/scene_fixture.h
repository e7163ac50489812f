// Driving the login and room scenes in process: keys pressed through the platform's key state, typed text
// through the window procedure, frames stepped one at a time with the received messages handled in between as
// the main loop does, and stand-ins for the room server on its fixed ports.
#pragma once

#include "client/engine/app/scene.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/online/net_room_scene.h"
#include "online_fixture.h"
#include "platform/window/event_pump.h"

#include <SDL2/SDL.h>

#include <string>

namespace onlinetest {

inline void FeedKey(SDL_Scancode sc, bool down) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = KMOD_NUM;
    plat::window::FeedEvent(e);
}

// The fixed room ports need a network of their own (or a host where nothing else uses them).
class FixedPeer : public Peer {
public:
    explicit FixedPeer(int port) {
        plat::net::CloseSocket(listener.socket);
        listener.socket = plat::net::kInvalidSocket;
        listener.port = 0;
        if (plat::net::OpenListener(plat::net::LoopbackAddress(0).address, port, -1, true, &listener.socket) == 0)
            listener.port = port;
    }
    bool Listening() const { return listener.port != 0; }
    // Takes the client's connection once it comes.
    bool Take(int ms = nettest::kLongWaitMs) {
        socket = listener.Accept(ms);
        return socket != plat::net::kInvalidSocket;
    }
};

class SceneTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        plat::window::ResetEventPump();
        GetApp().services.titleScene = [] { return static_cast<Scene*>(nullptr); };
    }
    void TearDown() override {
        App& app = GetApp();
        delete app.scene;
        app.scene = nullptr;
        plat::window::ResetEventPump();
        OnlineTest::TearDown();
    }

    // Every waiting message of both connections to the handler, then one frame of the current scene.
    void Frame() {
        App& app = GetApp();
        for (bool more = true; more;) {
            ReceivedMessage* a = app.lobby.PopMessage();
            ReceivedMessage* b = app.game.PopMessage();
            more = a || b;
            for (ReceivedMessage* m : {a, b}) {
                if (m && app.messageHandler && m->payloadSize > 0)
                    app.messageHandler(m->payload[0], m->payload + 1, m->payloadSize - 1);
                delete m;
            }
        }
        // The room paces itself without blocking: step until a frame ran or the scene changed.
        const uint32_t walked = app.framesWalked;
        Scene* scene = app.scene;
        for (int step = 0; scene && app.scene == scene && app.framesWalked == walked && step < 1000; ++step)
            scene->FrameStep();
    }
    // Frames until pred holds (true) or n frames have run (false).
    template <class Pred> bool FramesUntil(Pred pred, int n = 2000) {
        for (int i = 0; i < n; ++i) {
            if (pred())
                return true;
            Frame();
        }
        return pred();
    }
    // A key down for one frame, then up for one frame.
    void Press(SDL_Scancode sc) {
        FeedKey(sc, true);
        Frame();
        FeedKey(sc, false);
        Frame();
    }
    // CP932 bytes as the window procedure hands typed characters on.
    void Type(const std::string& cp932) {
        for (unsigned char c : cp932)
            GetApp().WndProc(nullptr, kMsgChar, c, 1);
    }
    void KeyDownMessage(uint32_t key) { GetApp().WndProc(nullptr, kMsgKeyDown, key, 1); }
    void WriteConfig(const std::string& ip, const std::string& name) {
        testsupport::WriteFile(dir / "Config.ini",
                               "[GameSetting]\r\nDefaultIP=" + ip + "\r\nDefaultName=" + name + "\r\n");
    }
    std::string ConfigText() const { return testsupport::ReadFile(dir / "Config.ini"); }
    // A pilot folder under the start directory with its name file, then the folders listed again.
    void AddPilot(const std::string& folder, const std::string& nameCp932) {
        testsupport::WriteFile(dir / ("pilot/" + folder + "/pilot.txt"), nameCp932 + "\r\n");
        GetApp().pilots.ScanFolders(GetApp().startDirectory);
    }
    // A mouse click at a window position: move there, press, release.
    void Click(float x, float y) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        plat::window::FeedEvent(e);
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        plat::window::FeedEvent(e);
        Frame();
        e.type = SDL_MOUSEBUTTONUP;
        plat::window::FeedEvent(e);
        Frame();
    }
    NetLoginScene* OpenLogin() {
        GetApp().scene = GetNetLoginScene();
        return CurrentNetLoginScene();
    }
};

} // namespace onlinetest
