// STAND-INS for the subsystems whose issues come later: sound starts and stops with nothing to do, and the title
// scene clears the screen and ends the program on a close. Input and the settings dialog are the real ones.
// The merge replaces this file piece by piece.
#include "client/engine/app.h"
#include "client/engine/app_services.h"
#include "client/engine/input_manager.h"
#include "client/engine/scene.h"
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
int SoundInitStandin(plat::window::Window*) {
    return 1;
}
void SoundReleaseStandin() {}
void AttachIme(plat::window::Window* w) {
    GetApp().textInput.AttachIme(w);
}
void ReleaseIme() {
    GetApp().textInput.ReleaseIme();
}
void LoadScoreTableStandin(const char*) {}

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
    s.soundInit = SoundInitStandin;
    s.soundRelease = SoundReleaseStandin;
    s.attachIme = AttachIme;
    s.releaseIme = ReleaseIme;
    s.loadScoreTable = LoadScoreTableStandin;
    s.titleScene = GetTitleSceneStandin;
    return s;
}
