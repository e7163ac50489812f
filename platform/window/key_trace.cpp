// The key-state trace of headless runs: one line per frame, flushed at once so a killed run keeps its lines.
#include "platform/window/key_trace.h"

#include "platform/window/event_pump.h"

#include <cstdio>
#include <cstdlib>

namespace plat::window {

namespace {

constexpr uint8_t kDownBit = 0x80;

FILE* TraceFile() {
    static FILE* file = [] {
        const char* path = std::getenv("ROBOT_KEY_TRACE");
        return (path && path[0]) ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

} // namespace

void TraceKeyState(const uint8_t* keys) {
    FILE* f = TraceFile();
    if (!f)
        return;
    const char* separator = "";
    for (int code = 0; code < kKeyStateSize; ++code) {
        if (keys[code] & kDownBit) {
            std::fprintf(f, "%s%d", separator, code);
            separator = " ";
        }
    }
    std::fputc('\n', f);
    std::fflush(f);
}

} // namespace plat::window
