// SDL text input and composition behind one input-method context.
#include "platform/window/ime.h"

#include "platform/os/text.h"
#include "platform/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace plat::window {

class ImeContext {
public:
    Window* window = nullptr;
    std::string compositionCp932;
    int32_t cursorBytes = 0;
    SDL_Rect candidate = {-1, -1, 0, 0};
};

namespace {

ImeContext& Context() {
    static ImeContext context;
    return context;
}

ImeContext* g_held = nullptr;

// Byte length of the first n characters of a UTF-8 text (all of it when it has fewer).
size_t Utf8PrefixBytes(const char* utf8, int n) {
    size_t i = 0;
    for (int c = 0; utf8[i] && c < n; ++c) {
        ++i;
        while ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

} // namespace

ImeContext* TakeImeContext(Window* window) {
    if (!window)
        return nullptr;
    // Long compositions come whole instead of cut to the size of a plain editing event.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_StartTextInput();
    ImeContext& c = Context();
    c = ImeContext{};
    c.window = window;
    g_held = &c;
    return g_held;
}

void ReleaseImeContext(Window* window, ImeContext* context) {
    if (!context || context != g_held || context->window != window)
        return;
    SDL_StopTextInput();
    *context = ImeContext{};
    g_held = nullptr;
}

void GetComposition(const ImeContext* context, std::string* textCp932, int32_t* cursorBytes) {
    const bool live = context && context == g_held;
    if (textCp932)
        *textCp932 = live ? context->compositionCp932 : std::string();
    if (cursorBytes)
        *cursorBytes = live ? context->cursorBytes : 0;
}

void PlaceCandidateWindow(ImeContext* context, int x, int y, int height) {
    if (!context || context != g_held)
        return;
    const SDL_Rect r = {x, y, 1, std::max(height, 1)};
    // Drawing code places it every frame; the input method hears only of moves.
    if (r.x == context->candidate.x && r.y == context->candidate.y && r.h == context->candidate.h)
        return;
    context->candidate = r;
    SDL_SetTextInputRect(&r);
}

bool OnCompositionChanged(uint32_t windowId, const char* utf8, int cursorChars) {
    ImeContext* c = g_held;
    if (!c || !utf8)
        return false;
    if (windowId && WindowById(windowId) != c->window)
        return false;
    const std::string text(utf8);
    const size_t cursor = Utf8PrefixBytes(utf8, std::max(cursorChars, 0));
    c->compositionCp932 = os::Utf8ToCp932(text);
    c->cursorBytes = static_cast<int32_t>(os::Utf8ToCp932(text.substr(0, cursor)).size());
    return true;
}

} // namespace plat::window
