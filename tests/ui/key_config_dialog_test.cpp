// The key dialog: assignments from Config.ini, the 30 ms controller and keyboard scan, defaults, OK and close.
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/engine/input/input_manager.h"
#include "client/frontend/key_config_dialog.h"
#include "client/frontend/setting_dialog.h"
#include "platform/input/virtual_joystick.h"
#include "platform/ui/dialog.h"
#include "tests/ui/dialog_fixture.h"

#include <initializer_list>
#include <vector>

namespace {

using plat::ui::Dialog;

// The keys the fake keyboard holds.
std::vector<int> g_heldKeys;
// Checks how the key dialog moves assignments between Config.ini, the App's byte arrays and its
// labels. A fake keyboard replaces the real one: the scan timer asks the installed reader for a
// key map, and ReadHeldKeys marks whatever the test put in g_heldKeys. Tests call Open and run the
// timers by hand, or give DialogBox an answers line. The reader, the selected action and the input
// manager outlive a dialog, so the fixture resets them around each test.
void ReadHeldKeys(uint8_t keys[256]) {
    for (int vk : g_heldKeys)
        keys[vk] = 0x80;
}

class KeyConfigDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        // The base comes first here and last in TearDown, so the folder and the App are ready for
        // as long as the hooks are in use.
        DialogFixture::SetUp();
        g_heldKeys.clear();
        SetKeyConfigKeyReader(ReadHeldKeys);
        // The dialog remembers the selected action between openings, so a test would otherwise
        // inherit it from the one before.
        SetKeyConfigAction(0);
    }
    void TearDown() override {
        SetKeyConfigKeyReader(nullptr);
        GetInputManager().Release();
        DialogFixture::TearDown();
    }
    std::unique_ptr<Dialog> Open() {
        auto d = std::make_unique<Dialog>(KeyConfigDialogTemplate(), nullptr, KeyConfigDialogProc, nullptr);
        // This message loads Config.ini into the App and starts the scan timer. No loop runs, so
        // the timer ticks only when a test calls RunAllTimers.
        d->SendMessage(plat::ui::kMsgInitDialog, 0, 0);
        return d;
    }
    int ReadInt(const char* key) const { return IniReadInt(ConfigPath().c_str(), kSectionGame, key); }
};

TEST_F(KeyConfigDialogTest, OpeningReadsAssignmentsFromConfigAndShowsThem) {
    // The file counts buttons from 1 and the App from 0, so 12 is stored as 11 and shown as 12
    // again. In the App 255 means no button, which the label shows as 0.
    WriteConfig(std::string("[GameSetting]\r\n") + kJoyButtonKeys[1] + "=1\r\n" + kJoyButtonKeys[8] + "=12\r\n" +
                kJoyButtonKeys[9] + "=0\r\n" + kKeyCodeKeys[0] + "=100\r\n" + kKeyCodeKeys[4] + "=90\r\n" +
                kKeyCodeKeys[11] + "=326\r\n");
    auto d = Open();
    const App& app = GetApp();
    EXPECT_EQ(app.joyButtons[0], 255); // missing
    EXPECT_EQ(app.joyButtons[1], 0);
    EXPECT_EQ(app.joyButtons[8], 11);
    EXPECT_EQ(app.joyButtons[9], 255); // 0 is no button
    EXPECT_EQ(app.keyCodes[0], 100);
    EXPECT_EQ(app.keyCodes[4], 90);
    // A key code is kept in one byte: 326 is 256 + 70, so 70 remains and appears in the label.
    EXPECT_EQ(app.keyCodes[11], 326 & 0xFF);
    EXPECT_EQ(d->GetItemText(kJoyPadLabelIds[0]), "0");
    EXPECT_EQ(d->GetItemText(kJoyPadLabelIds[1]), "1");
    EXPECT_EQ(d->GetItemText(kJoyPadLabelIds[8]), "12");
    // The first four key codes have no label of their own. The label of action a shows keyCodes[a
    // + 4], so label 0 shows code 4 and label 7 shows code 11.
    EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[0]), "90");
    EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[7]), "70");
    EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[8]), "Enter");
    EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[9]), "Escape");
    EXPECT_TRUE(d->HasTimer(key_id::kScanTimer));
}

TEST_F(KeyConfigDialogTest, ScanTakesTheLastHeldKeyInAscendingOrderForTheSelectedAction) {
    const struct {
        // With two usable keys held the higher code wins, whatever the order in this list: 65 and
        // 81 give 81, and 222 wins over 36 although it is named first. Rows with -1 hold only
        // codes the scan passes over, or none.
        std::vector<int> held;
        int expected; // -1: unchanged
    } cases[] = {
        {{65, 81}, 81}, {{32, 90}, 90},   {{90, 186}, 186}, {{222, 36}, 222}, {{127}, 127},   {{192, 219}, 219},
        {{37, 13}, -1}, {{128, 185}, -1}, {{193, 218}, -1}, {{223, 31}, -1},  {{64, 37}, -1}, {{}, -1},
    };
    for (const auto& c : cases) {
        auto d = Open();
        d->UserClick(kActionButtonIds[3]); // guard
        // Set after opening, since opening replaces the assignments with those of Config.ini. The
        // 1 is a marker that no row expects. Action 3 belongs to key code 3 + 4 = 7.
        GetApp().keyCodes[7] = 1;
        g_heldKeys = c.held;
        d->RunAllTimers();
        const int expected = c.expected < 0 ? 1 : c.expected;
        EXPECT_EQ(GetApp().keyCodes[7], expected) << c.held.size();
        EXPECT_EQ(GetApp().keyCodes[6], 0);
        if (c.expected >= 0) {
            EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[3]), std::to_string(expected));
        }
    }
}

TEST_F(KeyConfigDialogTest, StartAndCancelKeepEnterAndEscapeOnTheKeyboard) {
    // Actions 8 and 9 have no entry in keyCodes: 8 + 4 would already be past the last index, 11. A
    // scan must therefore write nothing at all.
    for (int action : {8, 9}) {
        auto d = Open();
        d->UserClick(kActionButtonIds[action]);
        g_heldKeys = {'A', 'Q'};
        d->RunAllTimers();
        for (int k = 0; k < kKeyCodeCount; ++k)
            EXPECT_EQ(GetApp().keyCodes[k], 0) << action << " " << k;
        EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[8]), "Enter");
        EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[9]), "Escape");
    }
}

TEST_F(KeyConfigDialogTest, ScanTakesTheHighestHeldControllerButton) {
    {
        // The test counts on exactly one controller, so a throwaway manager first looks for a real
        // one and is released before the virtual pad is attached.
        InputManager check{};
        ASSERT_EQ(check.Init(nullptr), 1);
        const int real = check.controllerCount;
        check.Release();
        if (real > 0)
            GTEST_SKIP() << "a controller is attached to this machine";
    }
    auto pad = plat::input::VirtualJoystick::Attach(2, 32, 0);
    ASSERT_NE(pad, nullptr);
    // Init comes after Attach so that the manager finds the pad.
    ASSERT_EQ(GetInputManager().Init(nullptr), 1);
    ASSERT_EQ(GetInputManager().controllerCount, 1);
    auto d = Open();
    d->UserClick(kActionButtonIds[9]); // cancel: buttons are assigned for every action
    // 17 is pressed between 3 and 5, so the result depends on the highest number and not on the
    // last press. The label shows 17 + 1.
    pad->SetButton(3, true);
    pad->SetButton(17, true);
    pad->SetButton(5, true);
    d->RunAllTimers();
    EXPECT_EQ(GetApp().joyButtons[9], 17);
    EXPECT_EQ(d->GetItemText(kJoyPadLabelIds[9]), "18");
    // Nothing held changes nothing.
    pad->SetButton(3, false);
    pad->SetButton(17, false);
    pad->SetButton(5, false);
    d->RunAllTimers();
    EXPECT_EQ(GetApp().joyButtons[9], 17);
    // A controller that went away is skipped.
    pad->Detach();
    // The manager is not initialised again, so it still lists the pad that is gone while this scan
    // runs.
    d->RunAllTimers();
    EXPECT_EQ(GetApp().joyButtons[9], 17);
}

TEST_F(KeyConfigDialogTest, DefaultsButtonRestoresEveryKeyAndButton) {
    auto d = Open();
    // The key default values contain no 7, so a key code that was not restored shows up.
    std::memset(GetApp().keyCodes, 7, sizeof GetApp().keyCodes);
    std::memset(GetApp().joyButtons, 9, sizeof GetApp().joyButtons);
    d->UserClick(key_id::kDefaults);
    const uint8_t keys[kKeyCodeCount] = {37, 38, 39, 40, 'Z', 'X', 'C', 'V', 'S', 'A', 'D', 'F'};
    const uint8_t buttons[kActionCount] = {2, 0, 1, 5, 3, 4, 6, 7, 9, 8};
    for (int k = 0; k < kKeyCodeCount; ++k)
        EXPECT_EQ(GetApp().keyCodes[k], keys[k]) << k;
    for (int a = 0; a < kActionCount; ++a) {
        EXPECT_EQ(GetApp().joyButtons[a], buttons[a]) << a;
        EXPECT_EQ(d->GetItemText(kJoyPadLabelIds[a]), std::to_string(buttons[a] + 1)) << a;
    }
    EXPECT_EQ(d->GetItemText(kKeyboardLabelIds[0]), "90");
    EXPECT_FALSE(d->Ended());
    // Restoring changes the App and the labels at once, but the file is written only on OK.
    EXPECT_FALSE(ConfigExists());
}

TEST_F(KeyConfigDialogTest, OkWritesJoyThenKeyValues) {
    // The words run from left to right: click=2 restores the defaults, click=1008 selects action
    // 1, and one tick scans the held Q into key code 1 + 4 = 5. OK then writes the result.
    Answer("KEYDLG ok click=2 click=1008 tick=1\n");
    g_heldKeys = {'Q'};
    EXPECT_EQ(plat::ui::DialogBox(KeyConfigDialogTemplate(), nullptr, KeyConfigDialogProc, nullptr), 0);
    // The default buttons plus one, as the file counts from 1.
    const int joy[kActionCount] = {3, 1, 2, 6, 4, 5, 7, 8, 10, 9};
    for (int a = 0; a < kActionCount; ++a)
        EXPECT_EQ(ReadInt(kJoyButtonKeys[a]), joy[a]) << a;
    const int keys[kKeyCodeCount] = {37, 38, 39, 40, 'Z', 'Q', 'C', 'V', 'S', 'A', 'D', 'F'};
    for (int k = 0; k < kKeyCodeCount; ++k)
        EXPECT_EQ(ReadInt(kKeyCodeKeys[k]), keys[k]) << k;
    // The JOY_ lines come first, in action order, then the KEY_ lines.
    const std::string text = ConfigText();
    size_t last = 0;
    for (const char* key : {kJoyButtonKeys[0], kJoyButtonKeys[9], kKeyCodeKeys[0], kKeyCodeKeys[11]}) {
        const size_t at = text.find(std::string(key) + "=");
        ASSERT_NE(at, std::string::npos) << key;
        // Starting last at 0 works because the section header stands before the first key, which
        // puts every key beyond position 0.
        EXPECT_GT(at, last) << key;
        last = at;
    }
}

TEST_F(KeyConfigDialogTest, NoButtonIsWrittenAsZero) {
    auto d = Open(); // an empty Config.ini: every action without a button
    d->UserClick(key_id::kOk);
    ASSERT_TRUE(d->Ended());
    EXPECT_FALSE(d->HasTimer(key_id::kScanTimer));
    for (int a = 0; a < kActionCount; ++a)
        EXPECT_EQ(ReadInt(kJoyButtonKeys[a]), 0) << a;
    // The raw text shows that a line with 0 was really written, which the number read back does
    // not prove by itself.
    EXPECT_NE(ConfigText().find(std::string(kJoyButtonKeys[0]) + "=0"), std::string::npos);
}

TEST_F(KeyConfigDialogTest, CloseBoxClosesWithoutWriting) {
    WriteConfig(std::string("[GameSetting]\r\n") + kKeyCodeKeys[4] + "=90\r\n");
    const std::string before = ConfigText();
    auto d = Open();
    // Both a scan and the defaults change the App first, so an unchanged file shows that closing
    // skips the write.
    g_heldKeys = {'Q'};
    d->RunAllTimers();
    d->UserClick(key_id::kDefaults);
    d->UserClose();
    EXPECT_TRUE(d->Ended());
    EXPECT_FALSE(d->HasTimer(key_id::kScanTimer));
    EXPECT_EQ(ConfigText(), before);
}

TEST_F(KeyConfigDialogTest, SelectedActionIsKeptBetweenOpenings) {
    // Only the first opening selects an action. The second scans without a click, so Q reaches key
    // code 7 only if action 3 was remembered.
    Answer("KEYDLG close click=1010\nKEYDLG ok tick=1\n");
    plat::ui::DialogBox(KeyConfigDialogTemplate(), nullptr, KeyConfigDialogProc, nullptr);
    EXPECT_EQ(GetKeyConfigAction(), 3);
    g_heldKeys = {'Q'};
    plat::ui::DialogBox(KeyConfigDialogTemplate(), nullptr, KeyConfigDialogProc, nullptr);
    EXPECT_EQ(ReadInt(kKeyCodeKeys[7]), 'Q');
}

TEST_F(KeyConfigDialogTest, SettingsDialogOpensItModally) {
    // Both lines are used within one RunSettingDialog call: click=7 opens the key dialog, whose
    // click=2 restores the defaults before OK writes them.
    Answer("SETTINGDIALOG cancel click=7\nKEYDLG ok click=2\n");
    EXPECT_EQ(RunSettingDialog(), kSettingQuit);
    // The key dialog wrote its keys; the cancelled settings wrote nothing.
    EXPECT_EQ(ReadInt(kKeyCodeKeys[4]), 'Z');
    EXPECT_EQ(ConfigText().find("FullScreen"), std::string::npos);
}

} // namespace
