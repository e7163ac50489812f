// Parsing of the replay file: "<frame> down|up <key>", "<frame> text <text>", "<frame> close [window]",
// "<frame> focus-lost [window]", "<frame> mouse-move <x> <y> [window]", "<frame> mouse-down|mouse-up [left|right]";
// keys by SDL scancode name ("Return", "Left Shift", "Keypad 8", "A").
#include "platform/window/replay.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_mouse.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace plat::window {

namespace {

// Turns lines of text into input events ordered by frame and hands them out as frames pass.
// Loading sends each line through the parser, which splits it into frame, verb and argument and
// lets small helpers check the argument; a bad line costs only itself. The events are then sorted
// by frame, and a read position moves forward through them as they are taken. Taking depends on
// that sorting, and a new load starts again from an empty list.
constexpr int kMaxWindowIndex = 2;
// The limit itself is accepted: 65536 passes, 65537 does not. It also keeps the narrowing from
// long to int lossless.
constexpr long kMaxMouseCoordinate = 1 << 16;

// Strips spaces and tabs at both ends only; a text of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// No argument means window 0. Otherwise exactly one digit is taken, so "2" passes while "3" and
// "01" fail, and index is left alone on failure.
bool ParseWindowIndex(const std::string& rest, int* index) {
    if (rest.empty()) {
        *index = 0;
        return true;
    }
    if (rest.size() != 1 || rest[0] < '0' || rest[0] > '0' + kMaxWindowIndex)
        return false;
    *index = rest[0] - '0';
    return true;
}

bool ParseButton(const std::string& rest, int* button) {
    if (rest.empty() || rest == "left") {
        *button = SDL_BUTTON_LEFT;
        return true;
    }
    if (rest == "right") {
        *button = SDL_BUTTON_RIGHT;
        return true;
    }
    return false;
}

// "<x> <y> [window]" with non-negative pixel coordinates.
bool ParseMouseMove(const std::string& rest, ReplayEvent* ev) {
    char* end = nullptr;
    const long x = std::strtol(rest.c_str(), &end, 10);
    // A blank must follow x: "10,20" stops at the comma and "10" at the end of the text, and both
    // are refused.
    if (end == rest.c_str() || (*end != ' ' && *end != '\t'))
        return false;
    const char* yText = end;
    // strtol skips the blanks before y itself. A number too large for long comes back as the
    // largest or smallest long, which the range test then refuses.
    const long y = std::strtol(yText, &end, 10);
    if (end == yText || x < 0 || y < 0 || x > kMaxMouseCoordinate || y > kMaxMouseCoordinate)
        return false;
    ev->x = static_cast<int>(x);
    ev->y = static_cast<int>(y);
    // Whatever follows y must be a window index or nothing: "10 20 1" leaves " 1" and picks window
    // 1, "10 20x" leaves "x" and fails.
    return ParseWindowIndex(Trim(std::string(end)), &ev->windowIndex);
}

} // namespace

// Appends at most one event, and only once the whole line has passed, so a bad line leaves out as
// it was. The reason is written only on failure, and error must not be null.
bool Replay::ParseLine(const std::string& rawLine, std::vector<ReplayEvent>* out, std::string* error) {
    std::string line = rawLine;
    // The file is read in binary, so a CRLF line still ends in a carriage return, which Trim does
    // not remove and which would spoil a key name.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#')
        return true;
    char* end = nullptr;
    const unsigned long frame = std::strtoul(trimmed.c_str(), &end, 10);
    if (end == trimmed.c_str() || (*end != ' ' && *end != '\t') || frame > 0xFFFFFFFFul) {
        *error = "expected a frame number";
        return false;
    }
    const std::string afterFrame = Trim(std::string(end));
    const size_t sp = afterFrame.find_first_of(" \t");
    // Without a blank sp is npos and the verb takes everything: "30 close" gives "close" and an
    // empty argument.
    const std::string verb = afterFrame.substr(0, sp);
    // Text keeps its inner and trailing blanks: only the one separator after the verb is dropped.
    const std::string rawRest = sp == std::string::npos ? std::string() : afterFrame.substr(sp + 1);
    // Every verb but text uses this trimmed form, so extra blanks before an argument do not
    // matter.
    const std::string rest = Trim(rawRest);
    ReplayEvent ev;
    ev.frame = static_cast<uint32_t>(frame);
    if (verb == "down" || verb == "up") {
        ev.kind = verb == "down" ? ReplayEvent::Kind::kKeyDown : ReplayEvent::Kind::kKeyUp;
        ev.scancode = SDL_GetScancodeFromName(rest.c_str());
        if (ev.scancode == SDL_SCANCODE_UNKNOWN) {
            *error = "unknown key \"" + rest + "\"";
            return false;
        }
    } else if (verb == "text") {
        ev.kind = ReplayEvent::Kind::kText;
        ev.text = rawRest;
        if (ev.text.empty()) {
            *error = "text without characters";
            return false;
        }
    } else if (verb == "close" || verb == "focus-lost") {
        ev.kind = verb == "close" ? ReplayEvent::Kind::kClose : ReplayEvent::Kind::kFocusLost;
        if (!ParseWindowIndex(rest, &ev.windowIndex)) {
            *error = "window must be 0, 1 or 2";
            return false;
        }
    } else if (verb == "mouse-move") {
        ev.kind = ReplayEvent::Kind::kMouseMove;
        if (!ParseMouseMove(rest, &ev)) {
            *error = "expected mouse-move <x> <y> [window]";
            return false;
        }
    } else if (verb == "mouse-down" || verb == "mouse-up") {
        ev.kind = verb == "mouse-down" ? ReplayEvent::Kind::kMouseDown : ReplayEvent::Kind::kMouseUp;
        if (!ParseButton(rest, &ev.button)) {
            *error = "the button must be left or right";
            return false;
        }
    } else {
        *error = "unknown event \"" + verb + "\"";
        return false;
    }
    out->push_back(ev);
    return true;
}

bool Replay::Load(const char* path) {
    // Cleared before the file is opened, so a failed load leaves an empty replay that counts as
    // finished.
    events_.clear();
    next_ = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path);
        return false;
    }
    std::string line, error;
    // Blank and '#' lines are counted too, so the reported number matches the line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (!ParseLine(line, &events_, &error))
            std::fprintf(stderr, "replay: %s:%d: %s; line skipped\n", path, number, error.c_str());
    }
    // Lines may come in any order; events of one frame keep theirs.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.frame < b.frame; });
    return true;
}

// Appends to out without clearing it. Skipped frames lose nothing: with events at 3, 5 and 9,
// asking for frame 5 gives the first two, and asking again gives none.
void Replay::TakeDue(uint32_t frame, std::vector<ReplayEvent>* out) {
    while (next_ < events_.size() && events_[next_].frame <= frame)
        out->push_back(events_[next_++]);
}

} // namespace plat::window
