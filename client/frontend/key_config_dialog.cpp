// The key dialog: reads the assignments from Config.ini, takes held controller buttons and keys for the selected
// action, restores the defaults, and writes everything back on OK.
#include "client/frontend/key_config_dialog.h"

#include "client/engine/app/app.h"
#include "client/engine/app/config_keys.h"
#include "client/engine/files/ini.h"
#include "client/engine/input/input_manager.h"
#include "platform/ui/dialog.h"
#include "platform/window/event_pump.h"

#include <cstring>

using plat::ui::ControlKind;
using plat::ui::Dialog;

// Drives a modal dialog that edits the App's button and key assignments in place. OnInit loads
// them from Config.ini and starts a timer. A click on an action button only picks g_action; each
// timer tick then polls the controller and the keyboard and stores what is held for that action.
// The labels are refreshed from the App after each change, and WriteConfig saves the App's values
// on OK. The three id tables run in action order, so one index picks a row's button and both its
// labels.
const int kActionButtonIds[kActionCount] = {1007, 1008, 1009, 1010, 1011, 1012, 1019, 1021, 1023, 1025};
const int kKeyboardLabelIds[kActionCount] = {1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036};
const int kJoyPadLabelIds[kActionCount] = {1013, 1014, 1015, 1016, 1017, 1018, 1020, 1022, 1024, 1026};

namespace {

// Stored for an action without a button. In the file it is 0, which OnInit turns back into 255.
constexpr uint8_t kNoButton = 255;
constexpr uint8_t kHeldBit = 0x80;
// keyCodes holds the four directions first, then the actions' keys.
constexpr int kDirectionKeys = 4;
// Windows key codes: 37 to 40 are the left, up, right and down arrows. The eight letters after
// them belong to actions 0 to 7, so action 0 gets 'Z' at index 4.
constexpr uint8_t kDefaultKeyCodes[kKeyCodeCount] = {37, 38, 39, 40, 'Z', 'X', 'C', 'V', 'S', 'A', 'D', 'F'};
// Counted from 0, unlike the labels and the file: action 0's default 2 is shown and saved as 3.
constexpr uint8_t kDefaultButtons[kActionCount] = {2, 0, 1, 5, 3, 4, 6, 7, 9, 8};

// The keys a player may assign, each range scanned upwards, lowest range first.
struct KeyRange {
    // Both ends are included in the scan.
    int first, last;
};
// The gaps matter: Enter (13), Escape (27) and the arrows (37 to 40) lie outside the ranges, so
// they can't be assigned to an action here. A range's end must stay below 256, the size of the key
// state.
constexpr KeyRange kScannedKeys[] = {{32, 36}, {65, 127}, {186, 192}, {219, 222}};

// Indexes joyButtons and the id tables, so it must stay within 0 to kActionCount - 1; both places
// that set it keep to that.
int g_action = 0;
KeyStateReader g_keyReader = plat::window::GetKeyboardState;

constexpr int kRowTop = 20;
constexpr int kRowStep = 17;

// Rows are 17 apart and 14 high: action 3 sits at 20 + 3 * 17 = 71. The two label helpers use the
// same sum, which keeps a row aligned.
plat::ui::ControlTemplate ActionButton(int action, const char* text) {
    return {kActionButtonIds[action], ControlKind::kButton, text, 7, kRowTop + action * kRowStep, 72, 14};
}
plat::ui::ControlTemplate KeyboardLabel(int action, const char* text) {
    return {kKeyboardLabelIds[action], ControlKind::kLabel, text, 88, kRowTop + action * kRowStep, 40, 14};
}
plat::ui::ControlTemplate JoyPadLabel(int action) {
    return {kJoyPadLabelIds[action], ControlKind::kLabel, "", 132, kRowTop + action * kRowStep, 34, 14};
}

} // namespace

const plat::ui::DialogTemplate& KeyConfigDialogTemplate() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The Shift-JIS literals are split where the next character is itself a hex digit:
    // "\x83" followed directly by B would be read as one longer escape.
    static const plat::ui::DialogTemplate t{
        "KEYDLG",
        "\x83L\x81[\x83R\x83\x93\x83t\x83"
        "B\x83O", // キーコンフィグ
        170,
        231,
        key_id::kOk,
        {
            {-1, ControlKind::kLabel, "KeyBoard", 88, 6, 40, 12},
            {-1, ControlKind::kLabel, "JoyPad", 132, 6, 34, 12},
            ActionButton(0, "\x83W\x83\x83\x83\x93\x83v"), // ジャンプ
            ActionButton(1, "\x95\x90\x8a\xed"
                            "1(\x83V\x83\x87\x83"
                            "b\x83g)"), // 武器1(ショット)
            ActionButton(2, "\x95\x90\x8a\xed"
                            "2(\x83T\x81[\x83x\x83\x8b)"), // 武器2(サーベル)
            ActionButton(3, "\x96h\x8c\xe4"),              // 防御
            ActionButton(4, "\x83^\x83Q\x95\xcf\x8dX"),    // タゲ変更
            ActionButton(5, "\x95\x90\x8a\xed"
                            "3(\x83T\x83u\x82P)"), // 武器3(サブ１)
            ActionButton(6, "\x95\x90\x8a\xed"
                            "4(\x83T\x83u\x82Q)"), // 武器4(サブ２)
            ActionButton(7, "\x95\x90\x8a\xed"
                            "5(\x83T\x83u\x82R)"),               // 武器5(サブ３)
            ActionButton(8, "\x8c\x88\x92\xe8"),                 // 決定
            ActionButton(9, "\x8e\xe6\x82\xe8\x8f\xc1\x82\xb5"), // 取り消し
            KeyboardLabel(0, ""),
            KeyboardLabel(1, ""),
            KeyboardLabel(2, ""),
            KeyboardLabel(3, ""),
            KeyboardLabel(4, ""),
            KeyboardLabel(5, ""),
            KeyboardLabel(6, ""),
            KeyboardLabel(7, ""),
            KeyboardLabel(8, "Enter"),
            KeyboardLabel(9, "Escape"),
            JoyPadLabel(0),
            JoyPadLabel(1),
            JoyPadLabel(2),
            JoyPadLabel(3),
            JoyPadLabel(4),
            JoyPadLabel(5),
            JoyPadLabel(6),
            JoyPadLabel(7),
            JoyPadLabel(8),
            JoyPadLabel(9),
            {key_id::kOk, ControlKind::kButton, "OK", 20, 204, 50, 14},
            {key_id::kDefaults, ControlKind::kButton,
             "\x83"
             "f\x83t\x83H\x83\x8b\x83g\x82\xc9\x96\xdf\x82\xb7",
             80, 204, 80, 14}, // デフォルトに戻す
        },
    };
    return t;
}

namespace {

// The file's 1-based number; 0 stands for no button.
int ButtonNumber(uint8_t button) {
    return button == kNoButton ? 0 : button + 1;
}

void ShowButton(Dialog* d, int action) {
    d->SetItemInt(kJoyPadLabelIds[action], ButtonNumber(GetApp().joyButtons[action]));
}

// Shows the key code as a number, so 'Z' appears as 90. The offset skips the four directions at
// the front of keyCodes.
void ShowKey(Dialog* d, int action) {
    d->SetItemInt(kKeyboardLabelIds[action], GetApp().keyCodes[kDirectionKeys + action]);
}

void ShowAll(Dialog* d) {
    for (int a = 0; a < kActionCount; ++a)
        ShowButton(d, a);
    // Stops before actions 8 and 9, which have no entry in keyCodes; their labels keep the
    // template's Enter and Escape.
    for (int a = 0; a < kKeyAssignableActions; ++a)
        ShowKey(d, a);
}

bool ConfigPath(char* path, size_t size) {
    return ConfigFilePath(GetApp().startDirectory, path, size);
}

void OnInit(Dialog* d) {
    App& app = GetApp();
    char path[kStartDirectorySize + sizeof kConfigFileName];
    ConfigPath(path, sizeof path);
    // The file counts buttons from 1 and the App from 0. The subtraction is unsigned, so 0 wraps
    // and its low byte is 255, kNoButton, while 6 becomes 5.
    for (int a = 0; a < kActionCount; ++a)
        app.joyButtons[a] =
            static_cast<uint8_t>(static_cast<uint32_t>(IniReadInt(path, kSectionGame, kJoyButtonKeys[a])) - 1u);
    for (int k = 0; k < kKeyCodeCount; ++k)
        app.keyCodes[k] = static_cast<uint8_t>(IniReadInt(path, kSectionGame, kKeyCodeKeys[k]));
    ShowAll(d);
    d->SetTimer(key_id::kScanTimer, kKeyScanPeriodMs);
}

// The loop doesn't stop at the first hit, so the highest held button wins: with 2 and 5 held, 5
// remains. With nothing held the old assignment stays.
void ScanController(Dialog* d, int action) {
    plat::input::JoystickState state;
    // A controller that cannot be read leaves the record as it was: cleared, nothing held.
    std::memset(&state, 0, sizeof state);
    if (!GetInputManager().PollJoystick(&state, 0))
        return;
    for (int b = 0; b < plat::input::kStateButtons; ++b) {
        if (state.buttons[b] & kHeldBit) {
            GetApp().joyButtons[action] = static_cast<uint8_t>(b);
            ShowButton(d, action);
        }
    }
}

void ScanKeyboard(Dialog* d, int action) {
    // Actions 8 and 9 take controller buttons only; going on would index past the end of keyCodes.
    if (action >= kKeyAssignableActions)
        return;
    uint8_t keys[plat::window::kKeyStateSize] = {};
    g_keyReader(keys);
    // As with the buttons, the last held key in scan order wins: 'A' (65) and 'Z' (90) together
    // leave 'Z'.
    for (const KeyRange& r : kScannedKeys) {
        for (int vk = r.first; vk <= r.last; ++vk) {
            if (keys[vk] & kHeldBit) {
                GetApp().keyCodes[kDirectionKeys + action] = static_cast<uint8_t>(vk);
                ShowKey(d, action);
            }
        }
    }
}

// Changes only the App and the labels; Config.ini gets the defaults when OK is pressed. The copy
// sizes come from the App's arrays, so the default tables must be at least as long.
void RestoreDefaults(Dialog* d) {
    App& app = GetApp();
    std::memcpy(app.keyCodes, kDefaultKeyCodes, sizeof app.keyCodes);
    std::memcpy(app.joyButtons, kDefaultButtons, sizeof app.joyButtons);
    ShowAll(d);
}

void WriteConfig() {
    const App& app = GetApp();
    char path[kStartDirectorySize + sizeof kConfigFileName];
    if (!ConfigPath(path, sizeof path))
        return;
    // ButtonNumber undoes OnInit's subtraction: 5 is written as 6, and kNoButton as 0.
    for (int a = 0; a < kActionCount; ++a)
        IniWriteInt(path, kSectionGame, kJoyButtonKeys[a], ButtonNumber(app.joyButtons[a]));
    for (int k = 0; k < kKeyCodeCount; ++k)
        IniWriteInt(path, kSectionGame, kKeyCodeKeys[k], app.keyCodes[k]);
}

void OnCommand(Dialog* d, int control) {
    // Action ids start at 1007, so they can't collide with OK (1) or the defaults button (2). Id
    // 1019 selects action 6, since the ids aren't consecutive and have to be looked up.
    for (int a = 0; a < kActionCount; ++a) {
        if (kActionButtonIds[a] == control)
            g_action = a;
    }
    if (control == key_id::kDefaults) {
        RestoreDefaults(d);
    } else if (control == key_id::kOk) {
        WriteConfig();
        d->KillTimer(key_id::kScanTimer);
        d->EndDialog(0);
    }
}

} // namespace

intptr_t KeyConfigDialogProc(Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t /*lParam*/) {
    switch (message) {
    case plat::ui::kMsgInitDialog:
        OnInit(dialog);
        return 1;
    case plat::ui::kMsgCommand:
        // The high word of wParam is the notification and the low word the control's id;
        // notifications other than a click are ignored.
        if ((wParam >> 16) == plat::ui::kButtonClicked)
            OnCommand(dialog, static_cast<int>(wParam & 0xFFFF));
        return 1;
    case plat::ui::kMsgTimer:
        // Both devices are polled for the same action on each tick, so one selection can receive a
        // button and a key.
        if (wParam == key_id::kScanTimer) {
            ScanController(dialog, g_action);
            ScanKeyboard(dialog, g_action);
        }
        return 1;
    case plat::ui::kMsgClose:
        // The close box leaves Config.ini as it was.
        dialog->KillTimer(key_id::kScanTimer);
        dialog->EndDialog(0);
        return 1;
    default:
        return 0;
    }
}

int RunKeyConfigDialog(Dialog* owner) {
    return plat::ui::DialogBox(KeyConfigDialogTemplate(), owner, KeyConfigDialogProc, nullptr);
}

int GetKeyConfigAction() {
    return g_action;
}

void SetKeyConfigAction(int action) {
    // Out-of-range values are dropped and the previous action stays, because the scans index
    // arrays with it unchecked.
    if (action >= 0 && action < kActionCount)
        g_action = action;
}

void SetKeyConfigKeyReader(KeyStateReader reader) {
    // Null puts the window layer's reader back, so ScanKeyboard can call the pointer without a
    // check.
    g_keyReader = reader ? reader : plat::window::GetKeyboardState;
}
