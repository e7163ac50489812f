// The control state of an open dialog and the messages it sends to its procedure.
#include "platform/ui/dialog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace plat::ui {

namespace {
// Packs a notification and a control id as kMsgCommand expects them: kEditChange (0x0300) for
// control 5 gives 0x03000005.
uintptr_t MakeWParam(uint16_t high, uint16_t low) {
    return static_cast<uintptr_t>(high) << 16 | low;
}
} // namespace

// Copies each control's template into live state, but keeps only a reference to tmpl, which must
// therefore outlive the dialog. The procedure is not called yet; DialogBox sends kMsgInitDialog
// afterwards.
Dialog::Dialog(const DialogTemplate& tmpl, Dialog* owner, DialogProc proc, void* userData)
    : tmpl_(tmpl), owner_(owner), proc_(proc), userData_(userData) {
    controls_.reserve(tmpl.controls.size());
    for (const ControlTemplate& t : tmpl.controls) {
        Control c;
        c.tmpl = t;
        // A std::string must not be built from a null pointer, so a control without text gets an
        // empty one.
        c.text = t.textCp932 ? t.textCp932 : "";
        c.visible = !t.hidden;
        controls_.push_back(c);
    }
}

Dialog::~Dialog() = default;

// With duplicate ids the first control in template order wins. The pointer stays good only while
// the control vector is not resized.
const Dialog::Control* Dialog::Find(int id) const {
    for (const Control& c : controls_) {
        if (c.tmpl.id == id)
            return &c;
    }
    return nullptr;
}

Dialog::Control* Dialog::Find(int id) {
    return const_cast<Control*>(static_cast<const Dialog*>(this)->Find(id));
}

std::vector<Dialog::Control>& Dialog::Controls() {
    return controls_;
}

// Calls the procedure directly and returns its result, so whatever it changes is in place when
// this returns.
intptr_t Dialog::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return proc_ ? proc_(this, message, wParam, lParam) : 0;
}

intptr_t Dialog::SendItemMessage(int id, uint32_t message, uintptr_t /*wParam*/, intptr_t lParam) {
    Control* c = Find(id);
    if (!c || c->tmpl.kind != ControlKind::kTrackbar)
        return 0;
    switch (message) {
    case kTrackGetPos:
        return c->position;
    case kTrackSetPos:
        c->position = static_cast<int>(lParam);
        break;
    case kTrackSetRange:
        // Both halves are signed 16-bit numbers: a low word of 0xFFF6 becomes a minimum of -10,
        // and 0x00640000 means 0 to 100.
        c->minimum = static_cast<int16_t>(lParam & 0xFFFF);
        c->maximum = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        break;
    case kTrackSetLineSize: {
        // Hands back the previous step and returns at once, since the step cannot push the thumb
        // out of range.
        const int old = c->lineSize;
        c->lineSize = static_cast<int>(lParam);
        return old;
    }
    default:
        return 0;
    }
    // A trackbar keeps its thumb inside its range.
    if (c->position < c->minimum)
        c->position = c->minimum;
    // Runs after a new range as well as a new position: a thumb at 80 moves to 50 when the range
    // shrinks to 0..50.
    if (c->position > c->maximum)
        c->position = c->maximum;
    return 0;
}

void Dialog::SetItemText(int id, const char* textCp932) {
    if (Control* c = Find(id))
        c->text = textCp932 ? textCp932 : "";
}

std::string Dialog::GetItemText(int id) const {
    const Control* c = Find(id);
    return c ? c->text : std::string();
}

void Dialog::SetItemInt(int id, int value) {
    SetItemText(id, std::to_string(value).c_str());
}

int Dialog::GetItemInt(int id, bool* ok) const {
    const std::string text = GetItemText(id);
    const char* begin = text.c_str();
    while (*begin == ' ')
        ++begin;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Needs at least one digit, nothing after the number and a value that fits an int. "42" gives
    // 42, while "42x" and an empty text give 0 with *ok false.
    const bool good = end != begin && *end == '\0' && errno == 0 && value >= INT_MIN && value <= INT_MAX;
    if (ok)
        *ok = good;
    return good ? static_cast<int>(value) : 0;
}

// Like the other setters for the procedure's use, this sends no notification, so a procedure can
// call it while handling a message without being called again.
void Dialog::CheckButton(int id, bool checked) {
    if (Control* c = Find(id))
        c->checked = checked;
}

bool Dialog::IsButtonChecked(int id) const {
    const Control* c = Find(id);
    return c && c->checked;
}

void Dialog::ShowItem(int id, bool show) {
    if (Control* c = Find(id))
        c->visible = show;
}

bool Dialog::IsItemVisible(int id) const {
    const Control* c = Find(id);
    return c && c->visible;
}

void Dialog::ComboAddString(int id, const char* textCp932) {
    if (Control* c = Find(id))
        c->items.emplace_back(textCp932 ? textCp932 : "");
}

void Dialog::ComboSetCurSel(int id, int index) {
    Control* c = Find(id);
    if (!c)
        return;
    // The index is checked against the entries present now, so the strings must be added before
    // one is selected.
    c->selection = index >= 0 && index < static_cast<int>(c->items.size()) ? index : kNoSelection;
}

int Dialog::ComboGetCurSel(int id) const {
    const Control* c = Find(id);
    return c ? c->selection : kNoSelection;
}

int Dialog::ComboCount(int id) const {
    const Control* c = Find(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

int Dialog::TrackbarMin(int id) const {
    const Control* c = Find(id);
    return c ? c->minimum : 0;
}

int Dialog::TrackbarMax(int id) const {
    const Control* c = Find(id);
    return c ? c->maximum : 0;
}

int Dialog::TrackbarLineSize(int id) const {
    const Control* c = Find(id);
    return c ? c->lineSize : 0;
}

// Removing the old entry first keeps one timer per id. The first due time counts from clockMs_,
// the time last given to StartClock or RunDueTimers, not from the real time of this call.
void Dialog::SetTimer(int timerId, uint32_t periodMs) {
    KillTimer(timerId);
    timers_.push_back(Timer{timerId, periodMs, clockMs_ + periodMs});
}

void Dialog::KillTimer(int timerId) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].id == timerId) {
            timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool Dialog::HasTimer(int timerId) const {
    for (const Timer& t : timers_) {
        if (t.id == timerId)
            return true;
    }
    return false;
}

// Only records the end; the running procedure carries on to its return. The User* calls and the
// timer runs test ended_ and then send nothing more. A second call replaces the result.
void Dialog::EndDialog(int result) {
    ended_ = true;
    result_ = result;
}

void Dialog::UserClick(int id) {
    Control* c = Find(id);
    if (!c || !c->visible || ended_)
        return;
    // The box changes before the message goes out, so the procedure already reads the new state
    // with IsButtonChecked.
    if (c->tmpl.kind == ControlKind::kCheckBox)
        c->checked = !c->checked;
    else if (c->tmpl.kind != ControlKind::kButton)
        return;
    // The id shares wParam with the notification and is cut to 16 bits, so template ids must fit
    // in them.
    SendMessage(kMsgCommand, MakeWParam(kButtonClicked, static_cast<uint16_t>(id)), 0);
}

void Dialog::UserSelectCombo(int id, int index) {
    Control* c = Find(id);
    if (!c || !c->visible || ended_ || c->tmpl.kind != ControlKind::kComboBox)
        return;
    // Here an index out of range is ignored, unlike in ComboSetCurSel, where it clears the
    // selection.
    if (index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    c->selection = index;
    SendMessage(kMsgCommand, MakeWParam(kComboSelChange, static_cast<uint16_t>(id)), 0);
}

void Dialog::UserSetText(int id, const std::string& textCp932) {
    Control* c = Find(id);
    if (!c || !c->visible || ended_ || c->tmpl.kind != ControlKind::kNumberEdit)
        return;
    // Any text is stored, even one that is not a number; GetItemInt judges it when the procedure
    // reads it.
    c->text = textCp932;
    SendMessage(kMsgCommand, MakeWParam(kEditChange, static_cast<uint16_t>(id)), 0);
}

void Dialog::UserMoveTrackbar(int id, int position, uint16_t code) {
    Control* c = Find(id);
    if (!c || !c->visible || ended_ || c->tmpl.kind != ControlKind::kTrackbar)
        return;
    c->position = position < c->minimum ? c->minimum : position > c->maximum ? c->maximum : position;
    // The position travels as 16 bits, so -10 arrives as 0xFFF6 and has to be read as signed.
    // kTrackGetPos gives the full value.
    SendMessage(kMsgHScroll, MakeWParam(static_cast<uint16_t>(c->position), code), id);
}

// Closing is only a request: the dialog stays open unless the procedure answers with EndDialog.
void Dialog::UserClose() {
    if (!ended_)
        SendMessage(kMsgClose, 0, 0);
}

void Dialog::StartClock(uint64_t nowMs) {
    // Timers set before the clock started count from 0. One due at 500 becomes due at 10500 when
    // the clock starts at 10000.
    for (Timer& t : timers_)
        t.dueMs = t.dueMs - clockMs_ + nowMs;
    clockMs_ = nowMs;
}

void Dialog::RunDueTimers(uint64_t nowMs) {
    // Set before any procedure call, so a timer set inside a handler counts from now.
    clockMs_ = nowMs;
    // By id, since a procedure may set or kill timers while it handles one.
    std::vector<int> due;
    for (Timer& t : timers_) {
        if (nowMs >= t.dueMs) {
            due.push_back(t.id);
            // The next due time counts from now, not from the missed one, so a long pause brings
            // one message instead of a burst.
            t.dueMs = nowMs + t.periodMs;
        }
    }
    for (int id : due) {
        // An earlier handler in this round may have ended the dialog or killed this timer.
        if (!ended_ && HasTimer(id))
            SendMessage(kMsgTimer, static_cast<uintptr_t>(id), 0);
    }
}

void Dialog::RunAllTimers() {
    // The ids are copied because a handler may change timers_ during the loop below. Due times
    // stay as they are.
    std::vector<int> ids;
    for (const Timer& t : timers_)
        ids.push_back(t.id);
    for (int id : ids) {
        if (!ended_ && HasTimer(id))
            SendMessage(kMsgTimer, static_cast<uintptr_t>(id), 0);
    }
}

} // namespace plat::ui
