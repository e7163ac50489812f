// SDL2 windows with an OpenGL 4.5 core surface.
#include "platform/window/window.h"

#include "platform/os/paths.h"
#include "platform/os/text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace plat::window {

namespace {
// SDL has no window decorations to measure on its offscreen and most X11 setups before mapping, so the outer
// size is the client size plus whatever border the window manager reports.
void Borders(SDL_Window* w, int* left, int* right, int* top, int* bottom) {
    *left = *right = *top = *bottom = 0;
    if (SDL_GetWindowBordersSize(w, top, left, bottom, right) != 0)
        *left = *right = *top = *bottom = 0;
}

// Never destroyed: a window may outlive every other static (the application object holds its windows).
std::vector<Window*>& LiveWindows() {
    static auto* windows = new std::vector<Window*>();
    return *windows;
}

bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // Closing is the game's decision (a close request per window); signals are handled by the event pump.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
} // namespace

std::unique_ptr<Window> Window::Create(const char* titleCp932, int x, int y, int width, int height, unsigned style) {
    if (!EnsureVideo())
        return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!(style & kStyleCaption))
        flags |= SDL_WINDOW_BORDERLESS;
    const std::string title = os::Cp932ToUtf8(titleCp932);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1, flags);
    if (!w)
        return nullptr;
    std::unique_ptr<Window> window(new Window(w, style));
    LiveWindows().push_back(window.get());
    return window;
}

Window::~Window() {
    auto& live = LiveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    SDL_DestroyWindow(window_);
}

Window* WindowByIndex(int index) {
    const auto& live = LiveWindows();
    return index >= 0 && index < static_cast<int>(live.size()) ? live[index] : nullptr;
}

Window* WindowById(unsigned id) {
    for (Window* w : LiveWindows()) {
        if (w->Id() == id)
            return w;
    }
    return nullptr;
}

bool Window::SetIconFromFile(const char* path) {
    SDL_Surface* icon = SDL_LoadBMP(os::HostPath(path ? path : "").c_str());
    if (!icon)
        return false;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

void Window::SetTitle(const char* titleCp932) {
    SDL_SetWindowTitle(window_, os::Cp932ToUtf8(titleCp932).c_str());
}

void Window::GetClientSize(int* width, int* height) const {
    SDL_GetWindowSize(window_, width, height);
}

void Window::GetOuterSize(int* width, int* height) const {
    int l, r, t, b;
    Borders(window_, &l, &r, &t, &b);
    int w, h;
    SDL_GetWindowSize(window_, &w, &h);
    *width = w + l + r;
    *height = h + t + b;
}

void Window::GetPosition(int* x, int* y) const {
    SDL_GetWindowPosition(window_, x, y);
}

void Window::SetClientSize(int width, int height) {
    // SDL cannot make an empty client area; one pixel is the nearest it allows.
    SDL_SetWindowSize(window_, width > 0 ? width : 1, height > 0 ? height : 1);
}

void Window::Show() {
    SDL_ShowWindow(window_);
}

unsigned Window::Id() const {
    return SDL_GetWindowID(window_);
}

} // namespace plat::window
