// Reader of DDS pictures: DXT1, DXT3, DXT5 and uncompressed bit-mask formats, plain or cube maps.
#pragma once

#include "platform/gfx/image_decode.h"

namespace plat::gfx {

bool IsDds(const void* data, size_t size);
// Header only: size, format, levels and whether it is a cube map; checks that the file holds all it announces.
bool ReadDdsInfo(const uint8_t* data, size_t size, ImageInfo* info, std::string* error);
// Level 0 of every face (one, or six for a cube map) as 0xAARRGGBB pixels.
bool DecodeDdsTopLevels(const uint8_t* data, size_t size, std::vector<ImageLevel>* faces, std::string* error);

// One 4 x 4 block to 16 pixels, rows top-down.
void DecodeDxt1Block(const uint8_t* block, uint32_t out[16]);
void DecodeDxt3Block(const uint8_t* block, uint32_t out[16]);
void DecodeDxt5Block(const uint8_t* block, uint32_t out[16]);

} // namespace plat::gfx
