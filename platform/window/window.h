// Top-level windows of the game (the main window and the two stereo windows) over SDL2.
// A window is created hidden with an OpenGL-capable surface, so the device can draw into it.
#pragma once

#include <memory>

struct SDL_Window;

namespace plat::window {

enum WindowStyle : unsigned {
    kStyleCaption = 1u << 0,
    kStyleSystemMenu = 1u << 1,
    kStyleMinimiseBox = 1u << 2,
    kStyleMaximiseBox = 1u << 3,
};

class Window {
public:
    // Title in CP932. Returns null when the video system or the window cannot be created.
    static std::unique_ptr<Window> Create(const char* titleCp932, int x, int y, int width, int height, unsigned style);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void SetTitle(const char* titleCp932);
    void GetClientSize(int* width, int* height) const;
    void GetOuterSize(int* width, int* height) const;
    void GetPosition(int* x, int* y) const;
    // Moves the window, keeping its top-left corner, so that its client area is width x height.
    void SetClientSize(int width, int height);
    void Show();
    unsigned Id() const;

    // For the platform layer only (the graphics device draws into it).
    SDL_Window* Native() const { return window_; }

private:
    explicit Window(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
};

} // namespace plat::window
