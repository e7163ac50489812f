// Headless runs can record each frame's key state (env ROBOT_KEY_TRACE names the file), so a test outside the
// process sees what its replayed keys did.
#pragma once

#include <cstdint>

namespace plat::window {

// Appends one line for a finished key state: the codes whose down bit is set, ascending, separated by blanks
// (an empty line when none is). Does nothing unless ROBOT_KEY_TRACE names a file that can be written.
void TraceKeyState(const uint8_t* keys);

} // namespace plat::window
