// Running a dialog modally: on screen when a display exists, else answered from the dialog-answers file.
#include "platform/os/message_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/dialog_view.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace plat::ui {

namespace {

// The control ids that the answer words "ok" and "cancel" press; a template must give its buttons
// these ids for the words to work.
constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;

std::map<std::string, std::string>& Screenshots() {
    static std::map<std::string, std::string> paths;
    return paths;
}

bool ParseInt(const std::string& s, int* out) {
    // strtol on an empty string stops at the terminator, so without this test it would pass as 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The minimum is written as a subtraction because 2147483648 alone does not fit a 32-bit long.
    if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    *out = static_cast<int>(v);
    return true;
}

// "id:value" into its two parts.
bool SplitPair(const std::string& s, int* id, std::string* value) {
    // Splits at the first colon, so the value may contain more: "5:a:b" gives id 5 and "a:b".
    const size_t colon = s.find(':');
    if (colon == std::string::npos || !ParseInt(s.substr(0, colon), id))
        return false;
    *value = s.substr(colon + 1);
    return true;
}

// One action word of an answer; false when it does not read.
bool ApplyAction(Dialog& d, const std::string& word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string verb = word.substr(0, eq);
    const std::string arg = word.substr(eq + 1);
    int id = 0, n = 0;
    std::string value;
    // A known verb with a bad argument falls through the whole chain to the final false. True
    // means only that the word could be read: the dialog may still ignore it, for instance when
    // the control is hidden.
    if (verb == "click" && ParseInt(arg, &id)) {
        d.UserClick(id);
    } else if (verb == "tick" && ParseInt(arg, &n) && n >= 0) {
        // Each tick fires every timer once, and the count is cut short when a handler ends the
        // dialog.
        for (int i = 0; i < n && !d.Ended(); ++i)
            d.RunAllTimers();
    } else if (verb == "select" && SplitPair(arg, &id, &value) && ParseInt(value, &n)) {
        d.UserSelectCombo(id, n);
    } else if (verb == "check" && SplitPair(arg, &id, &value) && ParseInt(value, &n)) {
        // A click toggles the box, so it is sent only when the state differs. "check=7:1" on a box
        // already checked does nothing and notifies nobody.
        if (d.IsButtonChecked(id) != (n != 0))
            d.UserClick(id);
    } else if (verb == "text" && SplitPair(arg, &id, &value)) {
        // Words are split at white space before they get here, so an answer cannot enter text
        // containing a space.
        d.UserSetText(id, value);
    } else if (verb == "slide" && SplitPair(arg, &id, &value) && ParseInt(value, &n)) {
        d.UserMoveTrackbar(id, n, kTrackThumbPosition);
    } else {
        return false;
    }
    return true;
}

void ApplyActions(Dialog& d, const std::string& rest) {
    std::istringstream words(rest);
    std::string word;
    // Once an action ends the dialog, the remaining words are dropped without a message.
    while (!d.Ended() && words >> word) {
        if (!ApplyAction(d, word))
            std::fprintf(stderr, "dialog answers: %s: cannot apply \"%s\"; skipped\n", d.Template().name, word.c_str());
    }
}

// The button an answer names: ok, cancel, close (the close box), default, or a control id.
void PressAnswerButton(Dialog& d, const std::string& button) {
    // An unknown word presses nothing; RunHeadless then goes on to close the dialog.
    int id = 0;
    if (button == "close")
        d.UserClose();
    else if (button == "ok")
        d.UserClick(kButtonOk);
    else if (button == "cancel")
        d.UserClick(kButtonCancel);
    else if (button == "default")
        d.UserClick(d.Template().defaultButton);
    else if (ParseInt(button, &id))
        d.UserClick(id);
    else
        std::fprintf(stderr, "dialog answers: %s has no button \"%s\"\n", d.Template().name, button.c_str());
}

void RunHeadless(Dialog& d) {
    std::string button, rest;
    // The line is taken before any action runs, so a dialog opened by the procedure during an
    // action takes its own next line.
    const bool answered = TakeDialogAnswer(d.Template().name, &button, &rest);
    if (answered)
        ApplyActions(d, rest);
    const auto shot = Screenshots().find(d.Template().name);
    // The picture is taken only while the dialog is open, so an action that ends it also prevents
    // the screenshot. A failed one is reported and the run goes on.
    if (shot != Screenshots().end() && !d.Ended() && !RenderDialogPng(d, shot->second))
        std::fprintf(stderr, "dialog %s: no screenshot written to %s\n", d.Template().name, shot->second.c_str());
    if (!d.Ended()) {
        if (answered)
            PressAnswerButton(d, button);
        else
            d.UserClick(d.Template().defaultButton);
    }
    // A headless run never waits: a dialog that is still open after its answer is closed like a window.
    if (!d.Ended())
        d.UserClose();
    // A procedure may ignore both the button and the close request. Ending the dialog here is what
    // keeps a headless run from hanging.
    if (!d.Ended()) {
        std::fprintf(stderr, "dialog %s: still open after its answer; ended as failed\n", d.Template().name);
        d.EndDialog(kDialogFailed);
    }
}

} // namespace

// The Dialog lives on this stack frame, so the pointer the procedure receives must not be kept
// after the call returns.
int DialogBox(const DialogTemplate& tmpl, Dialog* owner, DialogProc proc, void* userData) {
    Dialog dialog(tmpl, owner, proc, userData);
    // Sent before either way of running, so that the procedure can fill lists, set ranges and
    // start timers before the user or an answer touches them. It may also end the dialog here, and
    // then no window opens and no answer line is used.
    dialog.SendMessage(kMsgInitDialog, 0, 0);
    if (dialog.Ended())
        return dialog.Result();
    if (os::IsHeadless() && !IsDialogOnScreen()) {
        RunHeadless(dialog);
        return dialog.Result();
    }
    // When the window cannot open, the caller gets kDialogFailed whatever result the dialog holds.
    if (!RunDialogView(dialog)) {
        std::fprintf(stderr, "dialog %s: cannot open its window\n", tmpl.name);
        return kDialogFailed;
    }
    return dialog.Result();
}

void SetDialogScreenshot(const char* dialogName, const std::string& path) {
    // A path stays registered after use, so each later headless run of the dialog that gets this
    // far renders to the same path again.
    if (path.empty())
        Screenshots().erase(dialogName);
    else
        Screenshots()[dialogName] = path;
}

} // namespace plat::ui
