// Feeds arbitrary texts to the pilot script interpreter: no statement may read outside the text or write
// outside the set's slots and tables, whatever the bytes.
#include "client/frontend/pilot_script.h"
#include "platform/os/message_box.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// The files the statements name are looked for where none exist.
constexpr const char* kFolder = "/nonexistent/pilot/fuzz";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto set = std::make_unique<PlayerResourceSet>();
    set->Reset();
    ScriptReader reader;
    reader.OpenBytes(data, size, 0);
    const char* const begin = reader.text.get();
    const int32_t result = RunPilotScriptText(set.get(), kFolder, &reader);
    if (result != kPilotScriptDone && result != kPilotScriptStopped)
        std::abort();
    if (reader.cursor < begin || reader.cursor > begin + size)
        std::abort();
    size_t entries = 0;
    for (const auto& table : set->animations)
        entries += table.size();
    // Every entry comes from a "#" of its own in the text.
    if (entries > size)
        std::abort();
    return 0;
}
