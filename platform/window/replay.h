// Headless input: a file (named by ROBOT_REPLAY) of key presses and releases, typed text and window closes,
// each due before a numbered frame. The event pump feeds them in as if SDL had delivered them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::window {

struct ReplayEvent {
    enum class Kind { kKeyDown, kKeyUp, kText, kClose, kFocusLost, kMouseMove, kMouseDown, kMouseUp };
    uint32_t frame = 0;
    Kind kind = Kind::kKeyDown;
    int scancode = 0;    // keys
    std::string text;    // UTF-8 text
    int windowIndex = 0; // 0 main, 1 left, 2 right
    int x = 0, y = 0;    // mouse moves: client-area pixels
    int button = 1;      // mouse buttons: 1 left, 3 right (SDL's numbers)
};

class Replay {
public:
    // Reads the file; bad lines are reported on stderr and skipped. false when the file cannot be read.
    bool Load(const char* path);
    // Parses one line (no line end); false with a reason for a bad line. Blank and '#' lines give no event.
    static bool ParseLine(const std::string& line, std::vector<ReplayEvent>* out, std::string* error);
    // Every not yet taken event due at or before the frame, in file order.
    void TakeDue(uint32_t frame, std::vector<ReplayEvent>* out);
    bool Finished() const { return next_ >= events_.size(); }

private:
    std::vector<ReplayEvent> events_;
    size_t next_ = 0;
};

} // namespace plat::window
