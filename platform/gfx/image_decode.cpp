// Picture decoding through stb_image (and our DDS reader), then colour key, resizing and the mip chain.
#include "platform/gfx/image_decode.h"

#include "platform/gfx/dds.h"

#include <algorithm>
#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#include <stb/stb_image.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

namespace plat::gfx {

namespace {

// Picture bytes become mip chains in a fixed order: the header is read and its size checked, the
// top level of each face is decoded, the colour key is applied, and each face is then resized and
// halved down to its last level. ReadImageInfo does the first step alone and DecodeImage runs them
// all, so both refuse the same headers. DDS files take their own reader, the other formats go
// through stb_image. Failures travel up as false with one reason, which is dropped when the caller
// passes no error string.
bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// TGA has no signature at its start, so it is the answer when no other one matches. This only
// labels a file that stb has already accepted.
ImageFileFormat SniffFormat(const uint8_t* d, size_t size) {
    if (size >= 8 && std::memcmp(d, "\x89PNG", 4) == 0)
        return ImageFileFormat::kPng;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M')
        return ImageFileFormat::kBmp;
    if (size >= 2 && d[0] == 0xFF && d[1] == 0xD8)
        return ImageFileFormat::kJpg;
    return ImageFileFormat::kTga;
}

constexpr int kJpegMaxHuffmanCodes = 256;

// stb_image writes past its Huffman table when one JPEG table lists more than 256 codes, so such a file is
// refused before stb sees it. stb takes a table wherever FF C4 stands (fill bytes before it included) and
// reads zeros past the end; every such place is checked, whichever segment it may sit in.
// What the decoder takes for a JPEG: a start-of-image marker, fill bytes before it allowed.
bool LooksLikeJpeg(const uint8_t* d, size_t size) {
    // At least one FF must come first, and a run of them may precede D8: FF D8 and FF FF D8 both
    // pass.
    if (size < 2 || d[0] != 0xFF)
        return false;
    size_t i = 1;
    while (i < size && d[i] == 0xFF)
        ++i;
    return i < size && d[i] == 0xD8;
}

// Walks each possible table segment as stb would and returns false as soon as one table lists too
// many codes. The search moves on by one byte, not by segment, so markers inside other data are
// looked at too.
bool JpegHuffmanTablesFit(const uint8_t* d, size_t size) {
    auto at = [&](size_t i) -> uint32_t { return i < size ? d[i] : 0u; };
    for (size_t m = 0; m + 1 < size; ++m) {
        if (d[m] != 0xFF || d[m + 1] != 0xC4)
            continue;
        size_t i = m + 2;
        // The segment length counts its own two bytes. A length of 31 leaves 29, which a table
        // with 12 codes uses up exactly: 1 byte of class and number, 16 counts and 12 symbols.
        int32_t left = int32_t(at(i) << 8 | at(i + 1)) - 2;
        i += 2;
        while (left > 0) {
            const uint32_t q = at(i++);
            if ((q >> 4) > 1 || (q & 15) > 3)
                break; // stb stops at this table
            int codes = 0;
            for (int k = 0; k < 16; ++k)
                codes += int(at(i++));
            if (codes > kJpegMaxHuffmanCodes)
                return false;
            i += size_t(codes);
            left -= 17 + codes;
        }
    }
    return true;
}

// Describes the file's own channels for ImageInfo; the decoded pixels are 32-bit whatever this
// returns.
PixelFormat FormatOfChannels(int channels) {
    switch (channels) {
    case 1:
        return PixelFormat::kL8;
    case 2:
        return PixelFormat::kA8L8;
    case 3:
        return PixelFormat::kR8G8B8;
    default:
        return PixelFormat::kA8R8G8B8;
    }
}

// Used for the file's size and again for the requested size. With the default limits, 4096 x 4096
// needs about 85 MiB and passes, while 8192 x 8192 needs about 341 MiB and is refused although
// each side is allowed.
bool CheckSize(uint32_t w, uint32_t h, uint32_t faces, const ImageLimits& limits, std::string* error) {
    if (w == 0 || h == 0)
        return Fail(error, "picture of zero size");
    // Capping the sides first also keeps the 64-bit product below from overflowing with limits of
    // this order.
    if (w > limits.maxSide || h > limits.maxSide)
        return Fail(error, "picture too large: " + std::to_string(w) + " x " + std::to_string(h));
    // A full chain adds a third to the top level.
    const uint64_t bytes = uint64_t(w) * h * 4 * faces * 4 / 3;
    if (bytes > limits.maxBytes)
        return Fail(error, "picture needs too much memory");
    return true;
}

// stb gives R, G, B, A bytes; the game's pixels are 0xAARRGGBB words.
void RgbaToArgb(const uint8_t* rgba, size_t count, std::vector<uint32_t>* out) {
    out->resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + 4 * i;
        (*out)[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
}

// Fills one ImageLevel per face at the file's own size. ReadImageInfo comes first so that the
// limits are applied before stb allocates the pixels.
bool DecodeTopLevels(const uint8_t* d, size_t size, const ImageLimits& limits, ImageInfo* info,
                     std::vector<ImageLevel>* faces, std::string* error) {
    if (!ReadImageInfo(d, size, info, error, limits))
        return false;
    if (info->fileFormat == ImageFileFormat::kDds)
        return DecodeDdsTopLevels(d, size, faces, error);
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb expand each picture to four channels, which RgbaToArgb relies on;
    // channels still receives the file's own count.
    stbi_uc* rgba = stbi_load_from_memory(d, static_cast<int>(size), &w, &h, &channels, 4);
    if (!rgba)
        return Fail(error, "the picture's data is damaged");
    // The level is labelled with the size from the header, so a different decoded size would make
    // width, height and pixel count disagree.
    if (uint32_t(w) != info->width || uint32_t(h) != info->height) {
        stbi_image_free(rgba);
        return Fail(error, "the picture's size changed while decoding");
    }
    faces->assign(1, ImageLevel{info->width, info->height, {}});
    RgbaToArgb(rgba, size_t(w) * h, &(*faces)[0].pixels);
    stbi_image_free(rgba);
    return true;
}

void ApplyColourKey(uint32_t key, ImageLevel* level) {
    if (key == 0)
        return;
    // All 32 bits must match, alpha included: 0xFF000000 removes opaque black, whereas 0x00000000
    // means no key.
    for (uint32_t& p : level->pixels) {
        if (p == key)
            p = 0;
    }
}

ImageLevel Resize(const ImageLevel& src, uint32_t w, uint32_t h) {
    if (src.width == w && src.height == h)
        return src;
    ImageLevel out{w, h, std::vector<uint32_t>(size_t(w) * h)};
    // Bytes B, G, R, A in memory; alpha is channel 3 either way, so colours are weighted by it.
    stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(src.pixels.data()), int(src.width),
                               int(src.height), 0, reinterpret_cast<unsigned char*>(out.pixels.data()), int(w), int(h),
                               0, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
    return out;
}

// Each level is the 2 x 2 average of the one above (edges clamped for odd sizes).
ImageLevel HalfLevel(const ImageLevel& src) {
    // A side of 5 becomes 2, reading columns 0 to 3. The clamp matters once a side is 1: both
    // samples then come from the same row or column, and the other side goes on shrinking.
    const uint32_t w = src.width > 1 ? src.width / 2 : 1, h = src.height > 1 ? src.height / 2 : 1;
    ImageLevel out{w, h, std::vector<uint32_t>(size_t(w) * h)};
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            const uint32_t q[4] = {src.pixels[y0 * src.width + x0], src.pixels[y0 * src.width + x1],
                                   src.pixels[y1 * src.width + x0], src.pixels[y1 * src.width + x1]};
            uint32_t p = 0;
            for (int s = 0; s < 32; s += 8) {
                // Each 8-bit channel is averaged by itself, and adding 2 rounds to nearest: 10,
                // 11, 11, 11 sum to 43 and give 11.
                const uint32_t sum = (q[0] >> s & 0xFF) + (q[1] >> s & 0xFF) + (q[2] >> s & 0xFF) + (q[3] >> s & 0xFF);
                p |= ((sum + 2) / 4) << s;
            }
            out.pixels[y * w + x] = p;
        }
    }
    return out;
}

} // namespace

// Halves in the same way as HalfLevel, so the counted chain ends exactly at 1 x 1. For 8 x 2 the
// levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1, which makes 4.
uint32_t FullMipCount(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

// *info is written only on success. The work goes into a local copy, so a refused file leaves the
// caller's record as it was.
bool ReadImageInfo(const void* data, size_t size, ImageInfo* info, std::string* error, const ImageLimits& limits) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    if (!d || size == 0)
        return Fail(error, "empty picture file");
    ImageInfo out;
    if (IsDds(d, size)) {
        if (!ReadDdsInfo(d, size, &out, error))
            return false;
    } else {
        // stb takes the length as an int, so a larger size would not survive the casts here and in
        // DecodeTopLevels.
        if (size > size_t(INT_MAX))
            return Fail(error, "picture file too large");
        if (LooksLikeJpeg(d, size) && !JpegHuffmanTablesFit(d, size))
            return Fail(error, "the picture's data is damaged (a JPEG Huffman table of more than 256 codes)");
        int w = 0, h = 0, channels = 0;
        if (!stbi_info_from_memory(d, static_cast<int>(size), &w, &h, &channels))
            return Fail(error, "not a picture this program can read");
        out.width = uint32_t(w);
        out.height = uint32_t(h);
        out.depth = 1;
        out.mipLevels = 1;
        out.format = FormatOfChannels(channels);
        out.fileFormat = SniffFormat(d, size);
    }
    const uint32_t faces = out.resourceType == ResourceType::kCubeTexture ? 6 : 1;
    if (!CheckSize(out.width, out.height, faces, limits, error))
        return false;
    *info = out;
    return true;
}

// *out is emptied first and filled only after the last check, so a failure leaves it without
// levels. Its info keeps the file's own size, while the levels have the requested one.
bool DecodeImage(const void* data, size_t size, const DecodeOptions& options, DecodedImage* out, std::string* error) {
    *out = DecodedImage{};
    const uint8_t* d = static_cast<const uint8_t*>(data);
    ImageInfo info;
    std::vector<ImageLevel> faces;
    if (!DecodeTopLevels(d, size, options.limits, &info, &faces, error))
        return false;
    const uint32_t w = options.width ? options.width : info.width;
    const uint32_t h = options.height ? options.height : info.height;
    // The requested size may be larger than the file's, so it has to pass the limits as well.
    if (!CheckSize(w, h, uint32_t(faces.size()), options.limits, error))
        return false;
    const uint32_t full = FullMipCount(w, h);
    const uint32_t levels = options.mipLevels == 0 || options.mipLevels > full ? full : options.mipLevels;
    out->info = info;
    out->faceCount = uint32_t(faces.size());
    out->levelCount = levels;
    for (ImageLevel& face : faces) {
        // The key must be applied before resizing, because filtering would blend the key colour
        // into its neighbours and an exact match would miss those pixels.
        ApplyColourKey(options.colourKey, &face);
        out->levels.push_back(Resize(face, w, h));
        // Each level is made from the one just stored. Together with the outer loop over faces
        // this gives the face-major order that DecodedImage::Level indexes.
        for (uint32_t l = 1; l < levels; ++l)
            out->levels.push_back(HalfLevel(out->levels.back()));
    }
    return true;
}

} // namespace plat::gfx
