// STAND-INS for the subsystems whose issues come later: sound starts and stops with nothing to do, the
// settings dialog accepts the Config.ini values (or quits, as the dialog-answers file says), and the title scene
// clears the screen and ends the program on a close. The merge replaces this file piece by piece.
#include "client/engine/app.h"
#include "client/engine/app_services.h"
#include "client/engine/input_manager.h"
#include "client/engine/scene.h"
#include "platform/ui/dialog_answers.h"

#include <cstdio>
#include <string>

namespace {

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

// 0 start, 1 quit; the default button starts.
int SettingsDialogStandin() {
    std::string button, rest;
    if (!plat::ui::TakeDialogAnswer("SETTINGDIALOG", &button, &rest))
        return 0;
    if (button == "cancel")
        return 1;
    if (button != "ok")
        std::fprintf(stderr, "dialog answers: SETTINGDIALOG has no button \"%s\"; starting\n", button.c_str());
    return 0;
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
    s.settingsDialog = SettingsDialogStandin;
    s.soundInit = SoundInitStandin;
    s.soundRelease = SoundReleaseStandin;
    s.attachIme = AttachIme;
    s.releaseIme = ReleaseIme;
    s.loadScoreTable = LoadScoreTableStandin;
    s.titleScene = GetTitleSceneStandin;
    return s;
}
