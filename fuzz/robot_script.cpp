// Feeds arbitrary bytes to the robot script compiler, as settings or as an event text, and to the animation file
// reader: every statement must read inside its text and write inside its record, whatever the bytes.
#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] % 3, index = data[1] % 3;
    data += 2;
    size -= 2;
    RobotType type;
    // Files the scripts name are looked for where none can be.
    type.folderPath = "/nonexistent-robot-folder";
    if (mode == 2) {
        type.LoadAnimationBytes(data, size, "fuzz");
    } else {
        const std::string text(reinterpret_cast<const char*>(data), size);
        type.events[0] = new ScriptEvent[2];
        type.eventCount[0] = 2;
        type.CompileScript(text.c_str(), mode == 0 ? -1 : 0, mode == 0 ? -1 : index);
    }
    type.Release();
    return 0;
}
