// The settings dialog on screen, clicked through with scripted pointer input: check box, combo box, trackbar and
// push button each reach the dialog procedure as the user's clicks would.
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/frontend/key_config_dialog.h"
#include "client/frontend/setting_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_view.h"
#include "tests/ui/dialog_fixture.h"

#include <vector>

namespace {

struct PointerStep {
    float x, y;
    bool down;
    float wheel = 0;
};

// Steps run one a frame of whichever dialog is on top, so a script carries on into a dialog opened from another.
struct Script {
    std::vector<PointerStep> steps;
    plat::ui::Dialog* dialog = nullptr;
    int next = 0;
};

// Frames a click takes: hover, press, release, each held a few frames.
constexpr int kFramesPerPhase = 2;
constexpr int kGiveUpFrame = 600;

void AddClick(Script* s, float x, float y) {
    for (bool down : {false, true, false})
        for (int i = 0; i < kFramesPerPhase; ++i)
            s->steps.push_back({x, y, down});
}

void RunScript(int /*windowFrame*/, float* x, float* y, bool* down, float* wheel, void* context) {
    Script* s = static_cast<Script*>(context);
    const int frame = s->next++;
    if (frame < static_cast<int>(s->steps.size())) {
        *x = s->steps[frame].x;
        *y = s->steps[frame].y;
        *down = s->steps[frame].down;
        *wheel = s->steps[frame].wheel;
        return;
    }
    *x = *y = 1;
    *down = false;
    // A click that missed its control must not leave the test waiting for ever.
    if (frame > kGiveUpFrame)
        s->dialog->EndDialog(-2);
}

// Turns the wheel towards the user once over the point: one line down.
void AddWheelDown(Script* s, float x, float y) {
    s->steps.push_back({x, y, false});
    s->steps.push_back({x, y, false, -1});
    s->steps.push_back({x, y, false});
}

void AddWait(Script* s, int frames) {
    for (int i = 0; i < frames; ++i)
        s->steps.push_back({1, 1, false});
}

void HoldQ(uint8_t keys[256]) {
    keys[static_cast<int>('Q')] = 0x80;
}

class DialogViewTest : public DialogFixture {
protected:
    void TearDown() override {
        plat::ui::SetPointerScript(nullptr, nullptr);
        SetKeyConfigKeyReader(nullptr);
        DialogFixture::TearDown();
    }
};

TEST_F(DialogViewTest, ClicksOnScreenDriveTheSettingsDialog) {
    App& app = GetApp();
    app.hdr = 1;
    app.shadow = 2;
    app.width = 640;
    app.height = 480;
    app.volumeSe = 40;
    plat::ui::Dialog d(SettingDialogTemplate(), nullptr, SettingDialogProc, nullptr);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    Script script;
    script.dialog = &d;
    // Positions in pixels: two per dialog unit.
    AddClick(&script, 24, 154);                // "no shaders" check box: clears HDR and the shadow
    AddClick(&script, 80, 212);                // opens the shadow list
    AddClick(&script, 80, 255);                // its second entry, which turns the shaders back on
    AddClick(&script, 120 + 0.75f * 270, 246); // BGM volume at three quarters
    for (int i = 0; i < 3; ++i)
        AddWheelDown(&script, 250, 278); // effect volume three lines further
    AddClick(&script, 290, 452);         // start
    plat::ui::SetPointerScript(RunScript, &script);
    ASSERT_TRUE(plat::ui::RunDialogView(d));
    EXPECT_EQ(d.Result(), kSettingStart);
    EXPECT_EQ(app.hdr, 0);
    EXPECT_EQ(app.shadow, 1);
    EXPECT_EQ(app.disableShader, 0);
    EXPECT_NEAR(app.volumeBgm, 75, 4);
    EXPECT_EQ(app.volumeSe, 43);
    EXPECT_EQ(IniReadInt(ConfigPath().c_str(), kSectionGame, "VolumeBGM"), app.volumeBgm);
}

TEST_F(DialogViewTest, KeyDialogOpensOnScreenFromTheSettingsDialog) {
    plat::ui::Dialog d(SettingDialogTemplate(), nullptr, SettingDialogProc, nullptr);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    Script script;
    script.dialog = &d;
    AddClick(&script, 84, 452);  // key configuration
    AddWait(&script, 4);         // the key dialog's window opens
    AddClick(&script, 240, 422); // its defaults
    AddClick(&script, 90, 422);  // its OK
    AddWait(&script, 4);
    AddClick(&script, 400, 452); // cancel the settings
    plat::ui::SetPointerScript(RunScript, &script);
    ASSERT_TRUE(plat::ui::RunDialogView(d));
    EXPECT_EQ(d.Result(), kSettingQuit);
    EXPECT_EQ(IniReadInt(ConfigPath().c_str(), kSectionGame, kKeyCodeKeys[4]), 'Z');
    EXPECT_EQ(ConfigText().find("FullScreen"), std::string::npos);
}

TEST_F(DialogViewTest, KeyDialogOnScreenScansOnItsTimerAndWritesOnOk) {
    SetKeyConfigKeyReader(HoldQ);
    plat::ui::Dialog d(KeyConfigDialogTemplate(), nullptr, KeyConfigDialogProc, nullptr);
    d.SendMessage(plat::ui::kMsgInitDialog, 0, 0);
    Script script;
    script.dialog = &d;
    AddClick(&script, 86, 156); // the guard action
    AddWait(&script, 20);       // a few 30 ms scans
    AddClick(&script, 90, 422); // OK
    plat::ui::SetPointerScript(RunScript, &script);
    ASSERT_TRUE(plat::ui::RunDialogView(d));
    EXPECT_EQ(d.Result(), 0);
    EXPECT_EQ(GetKeyConfigAction(), 3);
    EXPECT_EQ(GetApp().keyCodes[7], 'Q');
    EXPECT_EQ(IniReadInt(ConfigPath().c_str(), kSectionGame, kKeyCodeKeys[7]), 'Q');
}

} // namespace
