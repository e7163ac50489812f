// The subsystems start-up brings up, and the scenes it opens first.
#include "client/engine/app/app.h"
#include "client/engine/app/app_services.h"
#include "client/engine/input/input_manager.h"
#include "client/engine/sound/sound_manager.h"
#include "client/frontend/online/net_login_scene.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/setting_dialog.h"
#include "client/frontend/title_scene.h"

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

} // namespace

// Builds the table through which App starts and releases its subsystems. The small wrappers turn
// member calls on the managers and on App into the plain function pointers the table needs. App's
// own member initialiser calls this while GetApp is still constructing the App, so nothing here
// may call GetApp directly; the wrappers do so only when they are run later.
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
    s.titleScene = GetTitleScene;
    s.netLoginScene = GetNetLoginScene;
    // A function with another return type could not be assigned directly, so the lambda casts the
    // result; it captures nothing and therefore converts to a plain pointer.
    s.charaSelectScene = [] { return static_cast<Scene*>(GetCharaSelectScene()); };
    return s;
}
