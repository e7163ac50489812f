// The dialog-answers file: read once, lines handed out in order to the dialogs they name.
#include "platform/ui/dialog_answers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

namespace plat::ui {

namespace {

struct Answer {
    std::string dialog;
    std::string button;
    std::string rest;
    // Used lines are marked rather than erased, so the next opening of the same dialog moves on to
    // its next line.
    bool taken = false;
};

struct Answers {
    // Held by TakeDialogAnswer and ResetDialogAnswers for their whole run; Load relies on its
    // caller holding it.
    std::mutex lock;
    bool loaded = false;
    std::vector<Answer> lines;
};

Answers& State() {
    static Answers answers;
    return answers;
}

// Returns the word at or after *pos and leaves *pos just behind it, so repeated calls walk the
// line. In "OPT ok click=5" the position goes from 0 to 3 to 6. An empty result means that no word
// is left.
std::string NextWord(const std::string& s, size_t* pos) {
    const size_t b = s.find_first_not_of(" \t", *pos);
    if (b == std::string::npos) {
        *pos = s.size();
        return {};
    }
    size_t e = s.find_first_of(" \t", b);
    if (e == std::string::npos)
        e = s.size();
    *pos = e;
    return s.substr(b, e - b);
}

void Load(Answers& a) {
    // Set before the early returns, so a missing file is tried and reported once, not at every
    // dialog.
    a.loaded = true;
    a.lines.clear();
    const char* path = std::getenv("ROBOT_DIALOG_ANSWERS");
    if (!path || !path[0])
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dialog answers: cannot read %s; every dialog takes its default button\n", path);
        return;
    }
    std::string line;
    // Counts blank, comment and skipped lines too, so the number in a message matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // The file is opened as binary and getline removes only the LF, so the CR of a Windows
        // line end would otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t pos = 0;
        Answer ans;
        ans.dialog = NextWord(line, &pos);
        if (ans.dialog.empty() || ans.dialog[0] == '#')
            continue;
        ans.button = NextWord(line, &pos);
        if (ans.button.empty()) {
            std::fprintf(stderr, "dialog answers: %s:%d: no button; line skipped\n", path, number);
            continue;
        }
        const size_t restStart = line.find_first_not_of(" \t", pos);
        ans.rest = restStart == std::string::npos ? std::string() : line.substr(restStart);
        a.lines.push_back(ans);
    }
}

} // namespace

// On false, button and rest keep what they held. rest may be null, button may not.
bool TakeDialogAnswer(const char* dialogName, std::string* button, std::string* rest) {
    Answers& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!a.loaded)
        Load(a);
    for (Answer& ans : a.lines) {
        // Names must match exactly, including case. Lines for other dialogs are passed over and
        // stay available.
        if (!ans.taken && ans.dialog == dialogName) {
            ans.taken = true;
            *button = ans.button;
            if (rest)
                *rest = ans.rest;
            return true;
        }
    }
    return false;
}

void ResetDialogAnswers() {
    Answers& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    // Clearing the flag also makes the next call look up the environment variable again, and used
    // lines become available once more.
    a.loaded = false;
    a.lines.clear();
}

} // namespace plat::ui
