// The compressed X file body ("tzip" and "bzip"): a four-byte total size, then chunks of deflate data, each
// chunk able to refer back into the one before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::xfile {

// Chunks never unpack to more than this; their back references reach no further either.
constexpr size_t kCompressedChunkMax = 32768;

// data points past the 16-byte header. False with a reason when the chunks are damaged or unpack to more
// than the total size announces.
bool InflateXBody(const uint8_t* data, size_t size, std::vector<uint8_t>* body, std::string* error);

} // namespace plat::xfile
