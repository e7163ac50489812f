// Modal dialogs built from a template of controls and driven by a dialog procedure, the way the game's start-up
// dialogs were written. Shown with Dear ImGui in a window of their own; answered from a file when headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::ui {

// Messages a dialog procedure receives, numbered as on Windows like the key codes the game keeps.
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgInitDialog = 0x0110;
constexpr uint32_t kMsgCommand = 0x0111; // wParam: notification << 16 | control id
constexpr uint32_t kMsgTimer = 0x0113;   // wParam: timer id
constexpr uint32_t kMsgHScroll = 0x0114; // wParam: position << 16 | scroll code; lParam: trackbar id

// Notifications in the high word of a command.
constexpr uint16_t kButtonClicked = 0;
constexpr uint16_t kComboSelChange = 1;
constexpr uint16_t kEditChange = 0x0300;

// Trackbar scroll codes.
constexpr uint16_t kTrackLineUp = 0;
constexpr uint16_t kTrackLineDown = 1;
constexpr uint16_t kTrackPageUp = 2;
constexpr uint16_t kTrackPageDown = 3;
constexpr uint16_t kTrackThumbPosition = 4;
constexpr uint16_t kTrackThumbTrack = 5;
constexpr uint16_t kTrackEndTrack = 8;

// Trackbar messages sent to a control.
constexpr uint32_t kTrackGetPos = 0x0400;
constexpr uint32_t kTrackSetPos = 0x0405;      // wParam: redraw; lParam: position
constexpr uint32_t kTrackSetRange = 0x0406;    // wParam: redraw; lParam: minimum | maximum << 16
constexpr uint32_t kTrackSetLineSize = 0x0417; // lParam: step

constexpr int kNoSelection = -1;
// The end code of a dialog that could not be shown.
constexpr int kDialogFailed = -1;

enum class ControlKind { kLabel, kButton, kCheckBox, kComboBox, kNumberEdit, kTrackbar, kGroupBox };

// One control; position and size in dialog units (about two pixels each on screen).
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* textCp932;
    int x, y, width, height;
    bool hidden = false;
};

struct DialogTemplate {
    const char* name; // resource name, also the dialog's name in the answers file
    const char* captionCp932;
    int width, height; // dialog units
    int defaultButton; // what Enter and a headless run without answers press
    std::vector<ControlTemplate> controls;
};

class Dialog;
using DialogProc = intptr_t (*)(Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The live state of an open dialog's controls. Procedures change it through these calls; the view and the
// answers change it through the User* calls, which also notify the procedure as a click or a scroll would.
class Dialog {
public:
    Dialog(const DialogTemplate& tmpl, Dialog* owner, DialogProc proc, void* userData);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& Template() const { return tmpl_; }
    Dialog* Owner() const { return owner_; }
    void* UserData() const { return userData_; }

    intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Trackbar messages (kTrack*) to control id; 0 for an unknown control or message.
    intptr_t SendItemMessage(int id, uint32_t message, uintptr_t wParam, intptr_t lParam);

    void SetItemText(int id, const char* textCp932);
    std::string GetItemText(int id) const;
    void SetItemInt(int id, int value);
    // The control's text as a signed decimal number; *ok false (and 0) when it does not read as one.
    int GetItemInt(int id, bool* ok) const;
    void CheckButton(int id, bool checked);
    bool IsButtonChecked(int id) const;
    void ShowItem(int id, bool show);
    bool IsItemVisible(int id) const;
    void ComboAddString(int id, const char* textCp932);
    void ComboSetCurSel(int id, int index); // kNoSelection (or any index out of range) clears the selection
    int ComboGetCurSel(int id) const;
    int ComboCount(int id) const;
    int TrackbarMin(int id) const;
    int TrackbarMax(int id) const;
    int TrackbarLineSize(int id) const;

    // Periodic kMsgTimer; setting an existing id restarts it.
    void SetTimer(int timerId, uint32_t periodMs);
    void KillTimer(int timerId);
    bool HasTimer(int timerId) const;
    void EndDialog(int result);
    bool Ended() const { return ended_; }
    int Result() const { return result_; }

    // What the user does. Clicking a check box toggles it first; a hidden control ignores the user.
    void UserClick(int id);
    void UserSelectCombo(int id, int index);
    void UserSetText(int id, const std::string& textCp932);
    void UserMoveTrackbar(int id, int position, uint16_t code);
    void UserClose();
    // Sets the timers' clock to now (milliseconds on any steady clock), keeping the time each timer has left.
    void StartClock(uint64_t nowMs);
    // Runs every timer whose period has passed by now, on the clock StartClock set.
    void RunDueTimers(uint64_t nowMs);
    // Runs every timer once, whatever the clock says (headless runs step time this way).
    void RunAllTimers();

    struct Control;
    const Control* Find(int id) const;
    Control* Find(int id);
    std::vector<Control>& Controls();

private:
    struct Timer {
        int id;
        uint32_t periodMs;
        uint64_t dueMs;
    };
    const DialogTemplate& tmpl_;
    Dialog* owner_;
    DialogProc proc_;
    void* userData_;
    std::vector<Control> controls_;
    std::vector<Timer> timers_;
    uint64_t clockMs_ = 0;
    bool ended_ = false;
    int result_ = 0;
};

struct Dialog::Control {
    ControlTemplate tmpl;
    std::string text; // CP932
    bool checked = false;
    bool visible = true;
    std::vector<std::string> items; // combo box entries, CP932
    int selection = kNoSelection;
    int minimum = 0, maximum = 100, position = 0, lineSize = 1;
};

// Runs the dialog modally (owner: the dialog it is opened from, or null) and returns its end code. With a
// display it waits for the user; headless it applies the next answer for the dialog's name and never blocks.
int DialogBox(const DialogTemplate& tmpl, Dialog* owner, DialogProc proc, void* userData);

// Headless runs of the named dialog also render it once, after its answer's actions and before its button,
// into a PNG file at path (empty path: no longer). For people to look at what the dialog shows.
void SetDialogScreenshot(const char* dialogName, const std::string& path);

} // namespace plat::ui
