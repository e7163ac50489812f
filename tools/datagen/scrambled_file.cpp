// Scrambling writer shared by every part of the sample data that the client reads scrambled.
#include "tools/datagen/scrambled_file.h"

#include "tools/datagen/data_writer.h"

#include <cstring>
#include <vector>

namespace datagen {

bool WriteScrambledFile(const std::string& path, const void* data, size_t size, uint32_t key) {
    std::vector<uint8_t> bytes(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);
    ScrambleBytes(bytes.data(), bytes.size(), key);
    return WriteFileIfChanged(path, bytes.data(), bytes.size());
}

bool WriteScrambledFile(const std::string& path, const std::string& text, uint32_t key) {
    return WriteScrambledFile(path, text.data(), text.size(), key);
}

} // namespace datagen
