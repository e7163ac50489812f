// Message boxes through SDL, or stderr when no one could click them.
#include "platform/os/message_box.h"

#include "platform/os/text.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace plat::os {

namespace {
// Static initialisation runs on the main thread, before any thread of ours starts.
const std::thread::id g_mainThread = std::this_thread::get_id();
// Atomic because one thread may swap the sink while another is inside ShowMessageBox.
std::atomic<MessageBoxSink> g_sink{nullptr};

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}
} // namespace

bool IsHeadless() {
    if (EnvIs("SDL_VIDEODRIVER", "offscreen") || EnvIs("SDL_VIDEODRIVER", "dummy"))
        return true;
    // Only the presence of these variables counts, so even ROBOT_REPLAY=0 makes the run headless.
    if (std::getenv("ROBOT_REPLAY") || std::getenv("ROBOT_DIALOG_ANSWERS"))
        return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

void ShowMessageBox(const char* textCp932, const char* captionCp932) {
    const char* text = textCp932 ? textCp932 : "";
    const char* caption = captionCp932 ? captionCp932 : "";
    // The pointer is loaded once, so the test and the call use the same sink even if it is
    // replaced meanwhile. The sink gets the CP932 bytes before conversion, whether or not a box
    // appears afterwards.
    if (MessageBoxSink sink = g_sink.load())
        sink(text, caption);
    const std::string textUtf8 = Cp932ToUtf8(text);
    const std::string captionUtf8 = Cp932ToUtf8(caption);
    // A failed SDL call does not return here: it falls through to the stderr line, so the text is
    // still reported.
    if (std::this_thread::get_id() == g_mainThread && !IsHeadless()) {
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, captionUtf8.c_str(), textUtf8.c_str(), nullptr) == 0)
            return;
    }
    std::fprintf(stderr, "[%s] %s\n", captionUtf8.c_str(), textUtf8.c_str());
    std::fflush(stderr);
}

void SetMessageBoxSink(MessageBoxSink sink) {
    g_sink.store(sink);
}

} // namespace plat::os
