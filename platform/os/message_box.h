// Message boxes: an SDL box on the main thread when a display exists; otherwise, and from other threads, a line
// on stderr. A box never blocks a headless run.
#pragma once

namespace plat::os {

// Texts in CP932; an empty caption is allowed.
void ShowMessageBox(const char* textCp932, const char* captionCp932);

// Every box is also handed to the sink (tests record them); null removes it.
using MessageBoxSink = void (*)(const char* textCp932, const char* captionCp932);
void SetMessageBoxSink(MessageBoxSink sink);

// True when boxes cannot be shown on a screen: an offscreen or dummy video driver, a replayed run, or no display.
bool IsHeadless();

} // namespace plat::os
