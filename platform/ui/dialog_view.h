// The on-screen side of a dialog: its own SDL window with an OpenGL context, drawn with Dear ImGui.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace plat::ui {

// Shows the dialog and runs its message loop until the procedure ends it. False when no window could be made.
bool RunDialogView(Dialog& dialog);

// Draws the dialog as it stands into an offscreen window and writes a PNG; false on failure.
bool RenderDialogPng(Dialog& dialog, const std::string& path);

} // namespace plat::ui
