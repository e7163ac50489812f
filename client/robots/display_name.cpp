// Name appends that always leave a terminated name of whole characters.
#include "client/robots/display_name.h"

#include "platform/os/text.h"

#include <cstring>

namespace {

// Bytes of the longest run of whole characters from the start of text (length bytes) that fits in maxBytes; a
// lead byte with no byte after it is not a whole character.
size_t WholeCharacters(const char* text, size_t length, size_t maxBytes) {
    size_t n = 0;
    while (n < length) {
        const size_t width = plat::os::IsCp932LeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
        if (n + width > length || n + width > maxBytes)
            break;
        n += width;
    }
    return n;
}

} // namespace

void AppendToName(char* name, size_t size, const char* suffix) {
    if (!name || size == 0 || !suffix)
        return;
    const size_t kept = WholeCharacters(name, strnlen(name, size), size - 1);
    const size_t added = WholeCharacters(suffix, std::strlen(suffix), size - 1 - kept);
    std::memcpy(name + kept, suffix, added);
    name[kept + added] = '\0';
}

void SetName(char* name, size_t size, const char* text, size_t textBytes) {
    if (!name || size == 0)
        return;
    std::memset(name, 0, size);
    if (text)
        std::memcpy(name, text, WholeCharacters(text, strnlen(text, textBytes), size - 1));
}
