// The one implementation of the scrambled-file layout.
#include "client/engine/files/scramble.h"

void ScrambleBytes(uint8_t* data, size_t size, uint32_t key) {
    if (!data || size <= 4)
        return;
    const uint8_t keyBytes[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                                 static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
    // A word starting below size - 4 always ends inside the file.
    for (size_t word = 0; word < size - 4; word += 4) {
        for (size_t k = 0; k < 4; ++k)
            data[word + k] ^= keyBytes[k];
    }
}
