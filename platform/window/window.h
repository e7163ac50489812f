// Top-level windows of the game (the main window and the two stereo windows) over SDL2.
// A window is created hidden with an OpenGL-capable surface, so the device can draw into it. Windows have no
// maximise button of their own here: the client area keeps the size the game gave it.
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
    // The window icon from a BMP file (32-bit with alpha, or 24-bit); false when it cannot be read.
    bool SetIconFromFile(const char* path);
    unsigned Style() const { return style_; }

    // For the platform layer only (the graphics device draws into it).
    SDL_Window* Native() const { return window_; }

private:
    Window(SDL_Window* window, unsigned style) : window_(window), style_(style) {}
    SDL_Window* window_;
    unsigned style_;
};

// Live windows in creation order (the first is the main window); null when index is out of range.
Window* WindowByIndex(int index);
Window* WindowById(unsigned id);

} // namespace plat::window
