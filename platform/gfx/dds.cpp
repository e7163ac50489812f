// DDS header parsing and pixel decoding; block-compressed pictures are decompressed on the CPU.
#include "platform/gfx/dds.h"

#include <cstring>

namespace plat::gfx {

namespace {

// Checks DDS files and turns the top level of each face into 32-bit pixels with alpha in the
// highest byte, then red, green and blue. ReadDdsInfo does all the validation: it parses the
// header, repairs or refuses masks, picks a format and makes sure the file holds every stored
// level. DecodeDdsTopLevels runs it first and then relies on its result, stepping over the smaller
// levels with FaceBytes. Compressed pictures go block by block through the DXT decoders; the
// others go through DecodeMasked, which works from the header's channel masks.
constexpr size_t kHeaderBytes = 128; // magic + header
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCc = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kCaps2Cube = 0x200;
constexpr uint32_t kCaps2AllFaces = 0xFC00;
constexpr uint32_t kCaps2Volume = 0x200000;

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t FourCc(const char* s) {
    return U32(reinterpret_cast<const uint8_t*>(s));
}

struct Header {
    uint32_t width, height, mipCount, pfFlags, fourCc, bitCount, masks[4], caps2; // masks: r, g, b, a
};

// Reads fixed offsets counted from the magic, so the caller must have checked that all
// kHeaderBytes are there. Height comes before width in the file.
Header ParseHeader(const uint8_t* d) {
    Header h;
    h.height = U32(d + 12);
    h.width = U32(d + 16);
    const uint32_t flags = U32(d + 8);
    h.mipCount = U32(d + 28);
    if (!(flags & kFlagMipCount) && h.mipCount == 0)
        h.mipCount = 1;
    // A count of 0 means just the top level, so FaceBytes has at least one level to add up.
    h.mipCount = h.mipCount ? h.mipCount : 1;
    h.pfFlags = U32(d + 80);
    h.fourCc = U32(d + 84);
    h.bitCount = U32(d + 88);
    for (int i = 0; i < 4; ++i)
        h.masks[i] = U32(d + 92 + 4 * i);
    h.caps2 = U32(d + 112);
    return h;
}

// Masks that reach past the pixel's bits would take every channel from nothing. Luminance and alpha-only
// pictures fall back to their usual layout (writers are known to leave such masks); colour masks are refused.
bool FitMasks(Header* h, std::string* error) {
    if (h->pfFlags & kPfFourCc)
        return true;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; 16 bits give 0xFFFF.
    const uint32_t bits = h->bitCount >= 32 ? 0xFFFFFFFFu : (1u << h->bitCount) - 1;
    const bool withAlpha = h->pfFlags & (kPfAlphaPixels | kPfAlpha);
    if (h->pfFlags & (kPfLuminance | kPfAlpha) && !(h->pfFlags & kPfRgb)) {
        if (h->pfFlags & kPfLuminance && (h->masks[0] & ~bits || !h->masks[0]))
            h->masks[0] = 0xFF;
        // An 8-bit alpha-only pixel is all alpha; in a 16-bit pixel alpha takes the high byte,
        // above the luminance in the low one.
        if (withAlpha && (h->masks[3] & ~bits || !h->masks[3]))
            h->masks[3] = h->bitCount == 8 ? 0xFF : 0xFF00;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        // The alpha mask counts only when the flags say the picture has alpha; otherwise its
        // contents are ignored.
        if ((i < 3 || withAlpha) && h->masks[i] & ~bits) {
            if (error)
                *error = "DDS colour masks lie outside the pixel's bits";
            return false;
        }
    }
    return true;
}

uint32_t BlockBytes(PixelFormat f) {
    return f == PixelFormat::kDXT1 ? 8 : 16;
}

bool IsCompressed(PixelFormat f) {
    return f == PixelFormat::kDXT1 || f == PixelFormat::kDXT3 || f == PixelFormat::kDXT5;
}

// For uncompressed pictures the result is a label for the caller, since sizes come from the bit
// count and decoding from the masks. A 16-bit pixel with a red mask of 0x7C00 and an alpha mask of
// 0x8000 becomes kA1R5G5B5.
PixelFormat MaskFormat(const Header& h) {
    const uint32_t r = h.masks[0], a = (h.pfFlags & (kPfAlphaPixels | kPfAlpha)) ? h.masks[3] : 0;
    if (h.pfFlags & kPfLuminance)
        return h.bitCount == 8 ? PixelFormat::kL8 : PixelFormat::kA8L8;
    if ((h.pfFlags & kPfAlpha) && h.bitCount == 8)
        return PixelFormat::kA8;
    switch (h.bitCount) {
    case 32:
        if (r == 0xFF)
            return PixelFormat::kA8B8G8R8;
        return a ? PixelFormat::kA8R8G8B8 : PixelFormat::kX8R8G8B8;
    case 24:
        return PixelFormat::kR8G8B8;
    case 16:
        if (r == 0xF800)
            return PixelFormat::kR5G6B5;
        if (r == 0x0F00)
            return PixelFormat::kA4R4G4B4;
        return a ? PixelFormat::kA1R5G5B5 : PixelFormat::kX1R5G5B5;
    default:
        return PixelFormat::kUnknown;
    }
}

bool Fail(std::string* error, const char* reason) {
    if (error)
        *error = reason;
    return false;
}

uint64_t LevelBytes(PixelFormat f, uint32_t bitCount, uint32_t w, uint32_t h) {
    // Compressed levels are stored in whole 4x4 blocks, rounded up: 5x5 pixels in DXT1 take 2 x 2
    // blocks of 8 bytes, 32 in all.
    if (IsCompressed(f))
        return uint64_t((w + 3) / 4) * ((h + 3) / 4) * BlockBytes(f);
    return uint64_t(w) * h * (bitCount / 8);
}

// Bytes one face takes with all its stored levels.
uint64_t FaceBytes(const Header& h, PixelFormat f) {
    uint64_t total = 0;
    // Each side halves down to 1 and stays there. An 8x2 DXT1 face with 4 levels takes 16 + 8 + 8
    // + 8 = 40 bytes.
    uint32_t w = h.width, ht = h.height;
    for (uint32_t l = 0; l < h.mipCount; ++l) {
        total += LevelBytes(f, h.bitCount, w, ht);
        w = w > 1 ? w / 2 : 1;
        ht = ht > 1 ? ht / 2 : 1;
    }
    return total;
}

// A channel taken out by its mask and widened to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // __builtin_ctz is undefined for 0, so a channel without a mask returns early as 0.
    if (!mask)
        return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t max = mask >> shift;
    // Scales by the largest value the mask can hold, so full stays full: with mask 0xF800, pixel
    // 0x8000 holds 16 of 31 and becomes 16 x 255 / 31 = 131.
    return ((pixel & mask) >> shift) * 255u / max;
}

// Rows follow each other without padding, which matches the sizes LevelBytes counts. The source
// must hold w x ht pixels; ReadDdsInfo has checked that.
void DecodeMasked(const uint8_t* src, const Header& h, uint32_t w, uint32_t ht, std::vector<uint32_t>* out) {
    const uint32_t bytes = h.bitCount / 8;
    const bool hasAlpha = (h.pfFlags & (kPfAlphaPixels | kPfAlpha)) && h.masks[3];
    const bool luminance = h.pfFlags & kPfLuminance;
    const bool alphaOnly = (h.pfFlags & kPfAlpha) && !(h.pfFlags & (kPfRgb | kPfLuminance));
    out->resize(size_t(w) * ht);
    for (size_t i = 0; i < out->size(); ++i) {
        uint32_t p = 0;
        // The pixel is put together byte by byte, lowest first, so src needs no alignment and
        // 24-bit pixels work like the rest.
        for (uint32_t b = 0; b < bytes; ++b)
            p |= uint32_t(src[i * bytes + b]) << (8 * b);
        // Pictures without alpha come out opaque. Alpha-only ones keep r, g and b at 0, so they
        // are black with varying opacity.
        const uint32_t a = hasAlpha ? Channel(p, h.masks[3]) : 255;
        uint32_t r = 0, g = 0, bl = 0;
        if (luminance) {
            r = g = bl = Channel(p, h.masks[0]);
        } else if (!alphaOnly) {
            r = Channel(p, h.masks[0]);
            g = Channel(p, h.masks[1]);
            bl = Channel(p, h.masks[2]);
        }
        (*out)[i] = a << 24 | r << 16 | g << 8 | bl;
    }
}

uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // The top bits are repeated in the freed low bits so that the full range is reached: 31
    // becomes 255 and 16 becomes 128 + 4 = 132.
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Blends each colour byte on its own as (a x wa + b x wb) / div, rounding down, and sets alpha to
// opaque. Bytes 255 and 0 with weights 2 and 1 over 3 give 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= (((a >> s & 0xFF) * wa + (b >> s & 0xFF) * wb) / div) << s;
    return out;
}

// The colour half of a block; with fourColour false (DXT1 with c0 <= c1) index 3 is transparent black.
void DecodeColours(const uint8_t* block, bool alwaysFourColour, uint32_t out[16]) {
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    uint32_t palette[4] = {Expand565(c0), Expand565(c1), 0, 0};
    // The order of the two raw 16-bit colours is itself the mode switch, so they are compared
    // before expansion. DXT3 and DXT5 ignore it because their alpha is stored separately.
    if (alwaysFourColour || c0 > c1) {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0;
    }
    // Two bits per pixel, row by row from the lowest bits: pixel 5, the second of the second row,
    // uses bits 10 and 11.
    const uint32_t bits = U32(block + 4);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(bits >> (2 * i)) & 3];
}

void SetAlpha(uint32_t* pixel, uint32_t alpha) {
    *pixel = (*pixel & 0x00FFFFFFu) | alpha << 24;
}

void DecodeCompressed(const uint8_t* src, PixelFormat f, uint32_t w, uint32_t h, std::vector<uint32_t>* out) {
    out->assign(size_t(w) * h, 0);
    const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    uint32_t block[16];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx, src += BlockBytes(f)) {
            if (f == PixelFormat::kDXT1)
                DecodeDxt1Block(src, block);
            else if (f == PixelFormat::kDXT3)
                DecodeDxt3Block(src, block);
            else
                DecodeDxt5Block(src, block);
            // Blocks on the right and bottom edges can reach past the picture, and those pixels
            // are dropped. At a width of 5 the second block of a row supplies only its first
            // column.
            for (uint32_t y = 0; y < 4 && by * 4 + y < h; ++y) {
                for (uint32_t x = 0; x < 4 && bx * 4 + x < w; ++x)
                    (*out)[size_t(by * 4 + y) * w + bx * 4 + x] = block[y * 4 + x];
            }
        }
    }
}

} // namespace

void DecodeDxt1Block(const uint8_t* block, uint32_t out[16]) {
    DecodeColours(block, false, out);
}

void DecodeDxt3Block(const uint8_t* block, uint32_t out[16]) {
    DecodeColours(block + 8, true, out);
    for (int i = 0; i < 16; ++i) {
        // Four bits of alpha per pixel, the low half of each byte first. Multiplying by 17 spreads
        // 0..15 over 0..255, so 8 becomes 136.
        const uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 0xF;
        SetAlpha(&out[i], a * 17);
    }
}

void DecodeDxt5Block(const uint8_t* block, uint32_t out[16]) {
    DecodeColours(block + 8, true, out);
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alpha[8] = {a0, a1};
    // The order of the two end values picks the table. With 255 and 0 there are six steps in
    // between, the first being 6 x 255 / 7 = 218. With 0 and 255 there are four, starting at 51,
    // and the last two entries are fixed at 0 and 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i)
            alpha[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            alpha[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // Sixteen 3-bit indices make 48 bits, so the six bytes are gathered in a 64-bit value before
    // they are split; an index can straddle two bytes.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        SetAlpha(&out[i], alpha[(bits >> (3 * i)) & 7]);
}

bool IsDds(const void* data, size_t size) {
    return size >= 4 && std::memcmp(data, "DDS ", 4) == 0;
}

// Nothing is written to info until every check has passed, so a failed call leaves it as it was.
bool ReadDdsInfo(const uint8_t* data, size_t size, ImageInfo* info, std::string* error) {
    if (!IsDds(data, size))
        return Fail(error, "not a DDS file");
    if (size < kHeaderBytes)
        return Fail(error, "short DDS file: the header is cut off");
    if (U32(data + 4) != 124 || U32(data + 76) != 32)
        return Fail(error, "DDS header has the wrong size");
    Header h = ParseHeader(data);
    if (h.width == 0 || h.height == 0)
        return Fail(error, "DDS picture of zero size");
    if (h.caps2 & kCaps2Volume)
        return Fail(error, "volume DDS pictures are not supported");
    const bool cube = h.caps2 & kCaps2Cube;
    // The decoder expects six faces one after another, so a cube with some of them absent is
    // refused.
    if (cube && (h.caps2 & kCaps2AllFaces) != kCaps2AllFaces)
        return Fail(error, "DDS cube map without all six faces");
    // Bounds the loop in FaceBytes, which runs once per level.
    if (h.mipCount > 32)
        return Fail(error, "DDS picture with an impossible mip count");
    PixelFormat f = PixelFormat::kUnknown;
    if (h.pfFlags & kPfFourCc) {
        if (h.fourCc == FourCc("DXT1"))
            f = PixelFormat::kDXT1;
        else if (h.fourCc == FourCc("DXT3") || h.fourCc == FourCc("DXT2"))
            f = PixelFormat::kDXT3;
        else if (h.fourCc == FourCc("DXT5") || h.fourCc == FourCc("DXT4"))
            f = PixelFormat::kDXT5;
        else
            return Fail(error, "unsupported DDS compression");
    } else {
        // Whole bytes per pixel are required, because LevelBytes and DecodeMasked both divide the
        // bit count by 8.
        if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
            return Fail(error, "unsupported DDS bit count");
        if (!(h.pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)))
            return Fail(error, "unsupported DDS pixel format");
        // Before MaskFormat, since this may replace the masks it reads.
        if (!FitMasks(&h, error))
            return false;
        f = MaskFormat(h);
    }
    // Comes before the size sum: at this limit a 32-bit level takes 2^34 bytes, so even 32 such
    // levels on six faces stay far below the 64-bit range.
    if (h.width > 65536 || h.height > 65536)
        return Fail(error, "DDS picture too large");
    const uint64_t need = FaceBytes(h, f) * (cube ? 6 : 1);
    // The header check above keeps the subtraction from wrapping. Smaller levels count as well,
    // although only the top one is decoded.
    if (need > size - kHeaderBytes)
        return Fail(error, "short DDS file: the pixel data is cut off");
    info->width = h.width;
    info->height = h.height;
    info->depth = 1;
    info->mipLevels = h.mipCount;
    info->format = f;
    info->resourceType = cube ? ResourceType::kCubeTexture : ResourceType::kTexture;
    info->fileFormat = ImageFileFormat::kDds;
    return true;
}

bool DecodeDdsTopLevels(const uint8_t* data, size_t size, std::vector<ImageLevel>* faces, std::string* error) {
    ImageInfo info;
    if (!ReadDdsInfo(data, size, &info, error))
        return false;
    Header h = ParseHeader(data);
    // ReadDdsInfo repaired the masks only in its own copy of the header, so this one needs the
    // same treatment. It has passed once already, so the result is not looked at.
    FitMasks(&h, nullptr);
    const uint32_t faceCount = info.resourceType == ResourceType::kCubeTexture ? 6 : 1;
    const uint64_t faceBytes = FaceBytes(h, info.format);
    faces->assign(faceCount, ImageLevel{});
    for (uint32_t f = 0; f < faceCount; ++f) {
        // Each face is stored with all its levels before the next begins. A 4x4 DXT1 cube with 3
        // levels has 24 bytes per face, so face 2 starts at 128 + 48 = 176.
        const uint8_t* src = data + kHeaderBytes + f * faceBytes;
        ImageLevel& level = (*faces)[f];
        level.width = h.width;
        level.height = h.height;
        if (IsCompressed(info.format))
            DecodeCompressed(src, info.format, h.width, h.height, &level.pixels);
        else
            DecodeMasked(src, h, h.width, h.height, &level.pixels);
    }
    return true;
}

} // namespace plat::gfx
