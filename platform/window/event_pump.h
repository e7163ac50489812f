// The window-message side of the game: SDL events (and replayed input) become Windows-style messages that the
// main loop takes one at a time and hands to the one window procedure. Also keeps the key state by Windows key
// code and turns SIGINT and SIGTERM into a close of the main window.
#pragma once

#include <cstdint>

union SDL_Event;

namespace plat::window {

class Window;

constexpr uint32_t kMsgSetFocus = 0x0007;
constexpr uint32_t kMsgKillFocus = 0x0008;
constexpr uint32_t kMsgClose = 0x0010;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgChar = 0x0102;
constexpr uint32_t kMsgSysKeyDown = 0x0104;
constexpr uint32_t kMsgSysKeyUp = 0x0105;
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgLButtonDown = 0x0201;
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgRButtonDown = 0x0204;
constexpr uint32_t kMsgRButtonUp = 0x0205;

// Characters the pump types for keys that SDL gives no text for.
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharEnter = 13;
constexpr uint8_t kCharPaste = 22; // Ctrl+V
constexpr uint8_t kCharEscape = 27;

constexpr int kKeyStateSize = 256;

struct Message {
    Window* window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The procedure every game window's messages go to.
void SetWindowProc(WindowProc proc);

// True when a message waits (taken from SDL, a signal or the replay); nothing is removed. When none waits, the
// caller runs a frame: the replay counts these empty answers as its frames.
bool PeekMessage();
// Removes the oldest waiting message into out; false when none waits.
bool GetMessage(Message* out);
// Hands the message to the window procedure; its result.
intptr_t DispatchMessage(const Message& message);
// What a window does with a message its procedure leaves alone: nothing here (closing is the game's choice).
intptr_t DefaultWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The key state by Windows key code: bit 7 while down, bit 0 toggled by every press. Left and right Shift, Ctrl
// and Alt have their own codes, and the shared code is down while either is. Every key is released when a game
// window loses the focus.
void GetKeyboardState(uint8_t out[kKeyStateSize]);

// The mouse cursor in client-area pixels of the game window it last moved over (0, 0 before any move). The mouse
// buttons are in the key state too, as on Windows: left under key code 1, right under 2.
void GetCursorPosition(int* x, int* y);

// SIGINT and SIGTERM from now on close the main window (at once, or as soon as it exists).
void InstallCloseSignals();
// Close signals received so far; a dialog on screen compares it with the count at its opening to see one arrive.
int CloseSignalCount();

// Handles an event as if SDL had delivered it (the replay and tests feed events through here).
void FeedEvent(const SDL_Event& event);
// Forgets waiting messages, the key state, a pending close and the replay (which is read anew from the
// environment); for tests.
void ResetEventPump();

} // namespace plat::window
