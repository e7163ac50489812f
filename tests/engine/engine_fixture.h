// Shared set-up of the engine tests: a fresh application object with recording stand-ins for the subsystems,
// a private registry store, and (where drawing matters) a headless window with a real device.
#pragma once

#include <cstring>
#include <mutex>

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/app/scene.h"
#include "platform/window/event_pump.h"
#include "platform/window/window.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace enginetest {

// Everything the fakes and test tasks did, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Queues a received message on a connection as its event thread would.
inline void PushReceived(Connection& c, const uint8_t* payload, int32_t size) {
    c.stateBits |= kConnectionStarted;
    std::lock_guard<std::mutex> guard(c.receiveLock);
    ReceivedMessage* m = c.receiveQueue.PushNew();
    m->payload = new uint8_t[size];
    std::memcpy(m->payload, payload, size);
    m->payloadSize = size;
}

inline void ResetApp() {
    App& app = GetApp();
    app.~App();
    new (&app) App();
}

// Services that only log; the knobs decide their results.
struct FakeServices {
    static inline int inputResult = 1;
    static inline int dialogResult = 0;
    static inline int soundResult = 1;
    static inline uint8_t stereo = 0; // what the dialog chooses
    static inline Scene* (*title)() = nullptr;

    static AppServices Make() {
        AppServices s{};
        s.inputInit = [] {
            Log().push_back("input");
            return inputResult;
        };
        s.inputRelease = [] { Log().push_back("input-release"); };
        s.settingsDialog = [] {
            Log().push_back(GetApp().hwnd ? "dialog-with-window" : "dialog");
            GetApp().stereo = stereo;
            return dialogResult;
        };
        s.soundInit = [](plat::window::Window* w) {
            Log().push_back(w && GetGraphicsManager().device ? "sound" : "sound-without-device");
            return soundResult;
        };
        s.soundRelease = [] { Log().push_back("sound-release"); };
        s.attachIme = [](plat::window::Window*) { Log().push_back("ime"); };
        s.releaseIme = [] { Log().push_back("ime-release"); };
        s.loadScoreTable = [](const char* path) { Log().push_back(std::string("score:") + path); };
        s.titleScene = [] {
            Log().push_back("title");
            return title ? title() : static_cast<Scene*>(nullptr);
        };
        return s;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ResetApp();
        FakeServices::inputResult = 1;
        FakeServices::dialogResult = 0;
        FakeServices::soundResult = 1;
        FakeServices::stereo = 0;
        FakeServices::title = nullptr;
        GetApp().services = FakeServices::Make();
        plat::window::ResetEventPump();
        plat::window::SetWindowProc([](plat::window::Window* w, uint32_t m, uintptr_t wp, intptr_t lp) {
            return GetApp().WndProc(w, m, wp, lp);
        });
    }
    void TearDown() override {
        // A test that ran frames without App::Run leaves its scene to the fixture, as Run's tear-down would.
        delete GetApp().scene;
        GetApp().scene = nullptr;
        GetGraphicsManager().Release();
        window_.reset();
        ResetApp();
        plat::window::ResetEventPump();
    }
    // A headless window with a device, for tests that draw.
    void OpenDevice() {
        window_ = plat::window::Window::Create("test", 0, 0, 64, 48, plat::window::kStyleCaption);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(GetGraphicsManager().Init(window_.get(), 64, 48, false));
    }
    // A window without a device, so the event pump has somewhere to post.
    void OpenWindow() {
        window_ = plat::window::Window::Create("test", 0, 0, 64, 48, plat::window::kStyleCaption);
        ASSERT_TRUE(window_);
    }

    testsupport::TempDir configHome_;
    testsupport::ScopedEnv xdg_{"XDG_CONFIG_HOME", configHome_.path().c_str()};
    std::unique_ptr<plat::window::Window> window_;
};

} // namespace enginetest
