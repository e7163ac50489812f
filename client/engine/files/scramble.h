// The scrambled-file layout shared by every data file reader and by the tools that write the data.
#pragma once

#include <cstddef>
#include <cstdint>

// Every scrambled data file of the client is read with this key; the data tools write with it too.
constexpr uint32_t kDataFileKey = 0x6B52F3A9u;

// XORs every little-endian 32-bit word that starts below size - 4 with the key, so the last one to four bytes
// stay plain and files of four bytes or less are untouched. Scrambling and unscrambling are the same call.
void ScrambleBytes(uint8_t* data, size_t size, uint32_t key);
