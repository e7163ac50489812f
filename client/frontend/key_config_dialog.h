// The key dialog "KEYDLG": assigns keyboard keys and controller buttons to the actions, scanning the first
// controller and the keyboard every 30 ms, and writes them to Config.ini on OK.
#pragma once

#include <cstdint>

namespace plat::ui {
class Dialog;
struct DialogTemplate;
} // namespace plat::ui

namespace key_id {
constexpr int kOk = 1;
constexpr int kDefaults = 2;
constexpr int kScanTimer = 1;
} // namespace key_id

constexpr uint32_t kKeyScanPeriodMs = 30;
// Actions past this one (start and cancel) keep Enter and Escape on the keyboard.
constexpr int kKeyAssignableActions = 8;

// The action buttons, and the two label columns, in action order.
extern const int kActionButtonIds[];
extern const int kKeyboardLabelIds[];
extern const int kJoyPadLabelIds[];

// The dialog's controls, as its resource lays them out.
const plat::ui::DialogTemplate& KeyConfigDialogTemplate();

intptr_t KeyConfigDialogProc(plat::ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs the dialog modally, owned by the given dialog.
int RunKeyConfigDialog(plat::ui::Dialog* owner);

// The action being assigned; one value for the whole process, kept between openings.
int GetKeyConfigAction();
void SetKeyConfigAction(int action);

// Where the scan reads the held keys from (bit 7 of a Windows key code's byte); the window layer's key state
// unless a test puts its own.
using KeyStateReader = void (*)(uint8_t keys[256]);
void SetKeyConfigKeyReader(KeyStateReader reader);
