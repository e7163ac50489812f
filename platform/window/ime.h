// The input method of a game window over SDL's text input: composition strings as CP932 with a byte cursor, and
// the candidate window's place. The event pump hands SDL's editing events here.
#pragma once

#include <cstdint>
#include <string>

namespace plat::window {

class Window;
class ImeContext;

namespace vk {
// The key code of a key-down the input method took (its composition may have changed).
constexpr uint8_t kProcessKey = 0xE5;
} // namespace vk

// Starts text input and composition for the window and gives its input-method context; null for a null window.
// One window holds the context at a time; taking it again moves it.
ImeContext* TakeImeContext(Window* window);
// Stops text input and forgets the composition; the context is gone.
void ReleaseImeContext(Window* window, ImeContext* context);

// The context's composition in CP932 and its cursor as a byte offset into it; empty and 0 for a null context and
// while nothing is composed.
void GetComposition(const ImeContext* context, std::string* textCp932, int32_t* cursorBytes);

// Puts the candidate window beside a caret at (x, y) of the context's window, height pixels tall.
void PlaceCandidateWindow(ImeContext* context, int x, int y, int height);

// For the event pump: SDL's composition of a window changed (UTF-8, cursor in characters). True when the
// context holds that window's composition, so the pump announces it as a key-down the input method took.
bool OnCompositionChanged(uint32_t windowId, const char* utf8, int cursorChars);

} // namespace plat::window
