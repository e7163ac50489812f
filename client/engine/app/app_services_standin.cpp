// The subsystems start-up brings up. STAND-IN for the one whose issue comes later: the title scene clears the
// screen and ends the program on a close.
// The merge replaces this file piece by piece.
#include "client/engine/app/app.h"
#include "client/engine/app/app_services.h"
#include "client/engine/input/input_manager.h"
#include "client/engine/app/scene.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/net_login_scene.h"
#include "client/frontend/setting_dialog.h"

#include <cstdio>
#include <string>

namespace {

// Controllers are ready before the settings dialog, whose key dialog reads the first one.
int InputInit() {
    return GetInputManager().Init(nullptr);
}
void InputRelease() {
    GetInputManager().Release();
}
int SoundInit(plat::window::Window* window) {
    return GetSoundManager().Init(window);
}
void SoundRelease() {
    GetSoundManager().Release();
}
void AttachIme(plat::window::Window* w) {
    GetApp().textInput.AttachIme(w);
}
void ReleaseIme() {
    GetApp().textInput.ReleaseIme();
}
void LoadScoreTable(const char* path) {
    GetApp().scoreTable.Load(path);
}

class TitleSceneStandin : public Scene {
public:
    ~TitleSceneStandin() override;
    int FrameStep() override {
        return PacedFrameStep([this] { return RunFrame(keys_, &frames_, true); });
    }

private:
    uint8_t keys_[kKeyStateSize] = {};
    int32_t frames_ = 0;
};

TitleSceneStandin* g_titleStandin = nullptr;

TitleSceneStandin::~TitleSceneStandin() {
    tasks.Clear();
    g_titleStandin = nullptr;
}

Scene* GetTitleSceneStandin() {
    if (!g_titleStandin)
        g_titleStandin = new TitleSceneStandin();
    return g_titleStandin;
}

} // namespace

AppServices DefaultAppServices() {
    AppServices s{};
    s.inputInit = InputInit;
    s.inputRelease = InputRelease;
    s.settingsDialog = RunSettingDialog;
    s.soundInit = SoundInit;
    s.soundRelease = SoundRelease;
    s.attachIme = AttachIme;
    s.releaseIme = ReleaseIme;
    s.loadScoreTable = LoadScoreTable;
    s.titleScene = GetTitleSceneStandin;
    s.netLoginScene = GetNetLoginScene;
    return s;
}
