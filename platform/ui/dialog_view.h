// The on-screen side of a dialog: its own SDL window with an OpenGL context, drawn with Dear ImGui.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace plat::ui {

// Shows the dialog and runs its message loop until the procedure ends it. False when no window could be made.
bool RunDialogView(Dialog& dialog);

// True while a dialog is open on screen; a dialog opened from it is shown on screen too.
bool IsDialogOnScreen();

// Draws the dialog as it stands into an offscreen window and writes a PNG; false on failure.
bool RenderDialogPng(Dialog& dialog, const std::string& path);

// Scripted pointer input for the on-screen view in place of the mouse, for tests: before each frame the script
// gets the frame number and sets the pointer position in pixels, whether the left button is held and the wheel's
// turn in this frame (positive away from the user). Null: the real mouse.
using PointerScript = void (*)(int frame, float* x, float* y, bool* down, float* wheel, void* context);
void SetPointerScript(PointerScript script, void* context);

} // namespace plat::ui
