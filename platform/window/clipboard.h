// The system clipboard's text, as CP932 for the game.
#pragma once

#include <string>

namespace plat::window {

enum ClipboardResult {
    kClipboardOk = 0,
    kClipboardNoText = -1,
    kClipboardFetchFailed = -2,
};

// The clipboard's whole text converted to CP932 (characters without a CP932 form become '?').
ClipboardResult GetClipboardText(std::string* textCp932);

} // namespace plat::window
