// Feeds arbitrary texts to the script reader: no read may leave the text, whatever the bytes and the calls.
#include "client/engine/files/script_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    // The first byte picks the calls, the next four the key; the rest is the stored file.
    uint32_t plan = data[0] * 0x9E3779B1u;
    uint32_t key = 0;
    std::memcpy(&key, data + 1, 4);
    data += 5;
    size -= 5;

    ScriptReader reader;
    reader.OpenBytes(data, size, key & 1 ? key : 0);
    // Values a compiler could have stored, including ones no integer can hold.
    reader.variables[0] = std::numeric_limits<float>::quiet_NaN();
    reader.variables[1] = std::numeric_limits<float>::infinity();
    reader.variables[2] = -1e30f;
    reader.variables[99] = 2147483520.0f;

    const char* const begin = reader.text.get();
    const char* const end = begin + size;
    char buffer[kScriptStringBytes];
    // Every call either moves forward or stands at the end, so this many calls reach the end of any text.
    for (size_t step = 0; step < 2 * size + 8; ++step) {
        switch (plan % 5) {
        case 0:
            reader.ReadInt();
            break;
        case 1:
            reader.ReadFloat();
            break;
        case 2:
            if (std::strlen(reader.ReadString(buffer)) >= kScriptStringBytes)
                std::abort();
            break;
        case 3:
            reader.NextLine();
            break;
        default:
            reader.SkipBlanks();
            break;
        }
        plan = plan * 48828125u + 1u;
        if (reader.cursor < begin || reader.cursor > end)
            std::abort();
        // A caller steps over '=' and ')' itself.
        if (*reader.cursor == '=' || *reader.cursor == ')')
            ++reader.cursor;
    }
    return 0;
}
