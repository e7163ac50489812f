// The one implementation of the scrambled-file layout.
#include "client/engine/files/scramble.h"

#include <bit>
#include <cstring>

void ScrambleBytes(uint8_t* data, size_t size, uint32_t key) {
    static_assert(std::endian::native == std::endian::little, "words are XORed as the host holds them");
    if (!data || size <= 4)
        return;
    // Words starting below size - 4 are scrambled; each always ends inside the file. Two at a time while both do.
    const size_t limit = size - 4;
    const uint64_t pair = uint64_t(key) | uint64_t(key) << 32;
    size_t word = 0;
    for (; word + 4 < limit; word += 8) {
        uint64_t v;
        std::memcpy(&v, data + word, 8);
        v ^= pair;
        std::memcpy(data + word, &v, 8);
    }
    if (word < limit) {
        uint32_t v;
        std::memcpy(&v, data + word, 4);
        v ^= key;
        std::memcpy(data + word, &v, 4);
    }
}
