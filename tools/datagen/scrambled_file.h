// Writes data files in the scrambled layout the client reads them in.
#pragma once

#include "client/engine/files/scramble.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace datagen {

// Scrambles a copy of the bytes with the key (by default the client's data-file key) and writes it when changed.
bool WriteScrambledFile(const std::string& path, const void* data, size_t size, uint32_t key = kDataFileKey);
bool WriteScrambledFile(const std::string& path, const std::string& text, uint32_t key = kDataFileKey);

} // namespace datagen
