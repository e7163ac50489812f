// Defaults of an event record before its text is compiled.
#include "client/robots/script/script_event.h"

#include <cstring>

ScriptEvent::ScriptEvent() {
    std::memset(this, 0, sizeof *this);
    sndDown = -1;
    sndUp = -1;
    for (int i = 0; i < kEventProcSlots; ++i) {
        procDown[i] = -1;
        procUp[i] = -1;
    }
    vfMulti = 1.0f;
    gvEnable = 1;
    voiceKind = kVoiceNone;
    goScriptIndex = -1;
}
