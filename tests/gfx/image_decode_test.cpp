// Picture decoding: every file format to exact pixels, DXT blocks, cube maps, resizing, mip chains, colour key,
// and a table of damaged or oversized pictures refused without a crash.
#include "platform/gfx/dds.h"
#include "platform/gfx/image_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

using namespace plat::gfx;

namespace {

// 4 x 2: red, green, blue, white / half-transparent grey, black, yellow, cyan.
const uint32_t kArgb[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                           0x80808080, 0xFF000000, 0xFFFFFF00, 0xFF00FFFF};

// The words hold alpha in the top byte and blue in the lowest, while the encoders want bytes in
// the order red, green, blue and then alpha. Without alpha the fourth byte is dropped, not written
// as opaque.
std::vector<uint8_t> Rgba(const uint32_t* argb, size_t n, bool alpha) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i) {
        out.insert(out.end(), {uint8_t(argb[i] >> 16), uint8_t(argb[i] >> 8), uint8_t(argb[i])});
        if (alpha)
            out.push_back(uint8_t(argb[i] >> 24));
    }
    return out;
}

// The encoder can deliver its output in several pieces, so each call adds to the vector that was
// passed as context.
void Append(void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A kind that is not png, bmp or tga is written as JPEG at quality 100. Only the PNG writer takes
// a row stride, which is w x comp because the rows are packed.
std::vector<uint8_t> Encode(const char* kind, int w, int h, const uint32_t* argb, bool alpha) {
    const std::vector<uint8_t> rgba = Rgba(argb, size_t(w) * h, alpha);
    const int comp = alpha ? 4 : 3;
    std::vector<uint8_t> out;
    if (!std::strcmp(kind, "png"))
        stbi_write_png_to_func(Append, &out, w, h, comp, rgba.data(), w * comp);
    else if (!std::strcmp(kind, "bmp"))
        stbi_write_bmp_to_func(Append, &out, w, h, comp, rgba.data());
    else if (!std::strcmp(kind, "tga"))
        stbi_write_tga_to_func(Append, &out, w, h, comp, rgba.data());
    else
        stbi_write_jpg_to_func(Append, &out, w, h, comp, rgba.data(), 100);
    return out;
}

// Values are stored lowest byte first, as DDS and BMP files hold them. The vector must already
// reach past the field, since at() throws instead of growing it.
void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
    for (size_t i = 0; i < 4; ++i)
        v->at(at + i) = uint8_t(x >> (8 * i));
}

// A DDS header; pixel format either a four-character code or bit masks (r, g, b, a).
std::vector<uint8_t> DdsHeader(uint32_t w, uint32_t h, uint32_t mips, const char* fourCc, uint32_t bits,
                               const uint32_t masks[4], uint32_t pfFlags, uint32_t caps2 = 0) {
    // Four magic bytes and the 124-byte header make 128, so pixel data starts right after it.
    // Everything not set below stays zero.
    std::vector<uint8_t> v(128, 0);
    std::memcpy(v.data(), "DDS ", 4);
    Put32(&v, 4, 124);
    Put32(&v, 8, 0x1007 | (mips > 1 ? 0x20000 : 0));
    // The format stores height before width: height at byte 12, width at byte 16. The tests that
    // damage a header rely on these offsets.
    Put32(&v, 12, h);
    Put32(&v, 16, w);
    Put32(&v, 28, mips);
    Put32(&v, 76, 32);
    // A four-character code replaces the caller's flags, so for compressed pictures pfFlags is
    // ignored and masks may be null.
    Put32(&v, 80, fourCc ? 0x4 : pfFlags);
    if (fourCc)
        std::memcpy(v.data() + 84, fourCc, 4);
    Put32(&v, 88, bits);
    for (int i = 0; masks && i < 4; ++i)
        Put32(&v, 92 + 4 * i, masks[i]);
    Put32(&v, 108, 0x1000);
    Put32(&v, 112, caps2);
    return v;
}

const uint32_t kArgbMasks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// Pixels are written lowest byte first, which matches kArgbMasks read as a little-endian word.
// Faces follow one another, and the single mip level keeps each face one block of w x h pixels.
std::vector<uint8_t> DdsArgb(uint32_t w, uint32_t h, const uint32_t* pixels, uint32_t caps2 = 0, int faces = 1) {
    std::vector<uint8_t> v = DdsHeader(w, h, 1, nullptr, 32, kArgbMasks, 0x41, caps2);
    for (int f = 0; f < faces; ++f) {
        for (uint32_t i = 0; i < w * h; ++i) {
            const uint32_t p = pixels[i] + uint32_t(f); // faces differ in their blue channel
            v.insert(v.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
        }
    }
    return v;
}

// A mip count of 0 asks for the full chain down to 1 x 1, and a width or height of 0 keeps the
// size of the file. Tests that only look at the pixels pass 1.
DecodeOptions Options(uint32_t mipLevels, uint32_t width = 0, uint32_t height = 0, uint32_t colourKey = 0) {
    DecodeOptions o;
    o.mipLevels = mipLevels;
    o.width = width;
    o.height = height;
    o.colourKey = colourKey;
    return o;
}

DecodeOptions MemoryCap(size_t bytes) {
    DecodeOptions o;
    o.limits.maxBytes = bytes;
    return o;
}

// A failure is recorded with the decoder's message and the image is returned anyway, because a
// fatal assertion cannot be used in a function that returns a value.
DecodedImage Decode(const std::vector<uint8_t>& bytes, DecodeOptions options = {}) {
    DecodedImage img;
    std::string error;
    EXPECT_TRUE(DecodeImage(bytes.data(), bytes.size(), options, &img, &error)) << error;
    return img;
}

} // namespace

TEST(ImageDecode, LosslessFormatsGiveExactPixels) {
    const struct {
        const char* kind;
        bool alpha;
        ImageFileFormat format;
        PixelFormat pixels;
    } cases[] = {
        {"png", true, ImageFileFormat::kPng, PixelFormat::kA8R8G8B8},
        {"png", false, ImageFileFormat::kPng, PixelFormat::kR8G8B8},
        {"bmp", false, ImageFileFormat::kBmp, PixelFormat::kR8G8B8},
        {"tga", true, ImageFileFormat::kTga, PixelFormat::kA8R8G8B8},
    };
    for (const auto& c : cases) {
        const DecodedImage img = Decode(Encode(c.kind, 4, 2, kArgb, c.alpha), Options(1));
        EXPECT_EQ(img.info.width, 4u) << c.kind;
        EXPECT_EQ(img.info.height, 2u);
        EXPECT_EQ(img.info.fileFormat, c.format) << c.kind;
        EXPECT_EQ(img.info.format, c.pixels) << c.kind;
        ASSERT_EQ(img.levels.size(), 1u);
        for (int i = 0; i < 8; ++i) {
            // A file written without alpha must come back opaque, so the half-transparent grey
            // 0x80808080 is expected as 0xFF808080.
            const uint32_t want = c.alpha ? kArgb[i] : (kArgb[i] | 0xFF000000);
            EXPECT_EQ(img.levels[0].pixels[i], want) << c.kind << " pixel " << i;
        }
    }
}

TEST(ImageDecode, JpegDecodesCloseToItsSource) {
    // The picture is one flat colour, which leaves only small rounding errors from the colour
    // conversion. Pixel 27 is row 3, column 3, inside the single 8 x 8 block.
    uint32_t grey[64];
    for (uint32_t& p : grey)
        p = 0xFF406080;
    const DecodedImage img = Decode(Encode("jpg", 8, 8, grey, false));
    EXPECT_EQ(img.info.fileFormat, ImageFileFormat::kJpg);
    const uint32_t p = img.levels[0].pixels[27];
    EXPECT_NEAR(int(p >> 16 & 0xFF), 0x40, 4);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x60, 4);
    EXPECT_NEAR(int(p & 0xFF), 0x80, 4);
    EXPECT_EQ(p >> 24, 0xFFu);
}

// An extra Huffman table (AC table 3, which no component uses) of 255 eight-bit codes and the rest nine-bit
// codes, put in front of the JPEG's own segments.
std::vector<uint8_t> WithExtraHuffmanTable(const std::vector<uint8_t>& jpeg, int codes) {
    // The segment length counts its own two bytes, the table id, 16 counts and the symbols. For
    // 256 codes that is 275, stored high byte first as 01 13.
    std::vector<uint8_t> dht = {0xFF, 0xC4, uint8_t((2 + 17 + codes) >> 8), uint8_t(2 + 17 + codes), 0x13};
    // 255 codes of eight bits leave one prefix free, which has room for two codes of nine bits.
    // Both 256 and 257 codes therefore fit the code space, and only the total separates the
    // accepted table from the refused one.
    for (int length = 1; length <= 16; ++length)
        dht.push_back(length == 8 ? 255 : length == 9 ? uint8_t(codes - 255) : 0);
    for (int k = 0; k < codes; ++k)
        dht.push_back(uint8_t(k));
    std::vector<uint8_t> out = jpeg;
    // A JPEG starts with a two-byte marker that has to stay first, so the table goes in directly
    // behind it.
    out.insert(out.begin() + 2, dht.begin(), dht.end());
    return out;
}

// Other formats may hold the bytes of a Huffman table marker anywhere in their data.
TEST(ImageDecode, PngHoldingTheBytesOfAJpegTableMarkerDecodes) {
    uint32_t pixels[64];
    // The multiplier gives varied colours, and even 63 times it stays below the alpha byte, so
    // every pixel is opaque.
    for (int i = 0; i < 64; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
    std::vector<uint8_t> png = Encode("png", 8, 8, pixels, true);
    // A private ancillary chunk that carries FF C4 followed by a table claiming 392 codes.
    const std::vector<uint8_t> chunk = {0, 0, 0, 6, 'p', 'r', 'V', 't', 0xFF, 0xC4, 0x10, 0xFF, 0x00, 0xFF, 0, 0, 0, 0};
    // The PNG signature takes 8 bytes and the header chunk 25, so byte 33 is the first place
    // another chunk may stand. The chunk has a length of 6, its name, six data bytes and a zero
    // checksum field.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(png.data(), png.size(), {}, &img, &error)) << error;
    // The decoder has to skip the chunk, so the pixels must equal those of the same picture
    // without it.
    EXPECT_EQ(img.levels[0].pixels, Decode(Encode("png", 8, 8, pixels, true)).levels[0].pixels);
}

TEST(ImageDecode, JpegHuffmanTableOfMoreThan256CodesIsRefused) {
    uint32_t grey[64];
    for (uint32_t& p : grey)
        p = 0xFF406080;
    const std::vector<uint8_t> jpeg = Encode("jpg", 8, 8, grey, false);
    // A table of exactly 256 codes is the largest allowed, and since no component refers to it the
    // pixels must not change.
    const DecodedImage fits = Decode(WithExtraHuffmanTable(jpeg, 256));
    ASSERT_FALSE(fits.levels.empty());
    EXPECT_EQ(fits.levels[0].pixels, Decode(jpeg).levels[0].pixels);
    // Found by fuzzing: fill bytes before the markers, then a table claiming 392 codes.
    const std::vector<uint8_t> fuzzed = {0xFF, 0xFF, 0xD8, 0xFF, 0xFF, 0xC4, 0x10, 0xFF, 0x00, 0xFF, 0x89};
    for (const std::vector<uint8_t>& bytes : {WithExtraHuffmanTable(jpeg, 257), fuzzed}) {
        DecodedImage img;
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes.data(), bytes.size(), {}, &img, &error));
        EXPECT_NE(error.find("Huffman table"), std::string::npos) << error;
        // Reading only the description must refuse the same bytes, and the error pointer may be
        // null.
        ImageInfo info;
        EXPECT_FALSE(ReadImageInfo(bytes.data(), bytes.size(), &info, nullptr));
    }
}

TEST(ImageDecode, UncompressedDdsFormatsExpandTheirMasks) {
    const DecodedImage argb = Decode(DdsArgb(4, 2, kArgb), Options(1));
    EXPECT_EQ(argb.info.format, PixelFormat::kA8R8G8B8);
    EXPECT_EQ(argb.info.fileFormat, ImageFileFormat::kDds);
    EXPECT_EQ(std::vector<uint32_t>(kArgb, kArgb + 8), argb.levels[0].pixels);

    const uint32_t m565[4] = {0xF800, 0x07E0, 0x001F, 0};
    std::vector<uint8_t> dds565 = DdsHeader(2, 1, 1, nullptr, 16, m565, 0x40);
    // Each 16-bit pixel is stored low byte first, so 00 F8 is 0xF800, all five red bits set. Full
    // 5-bit values must widen to 255, and without an alpha mask the pixel is opaque.
    dds565.insert(dds565.end(), {0x00, 0xF8, 0x1F, 0x00}); // red, blue
    const DecodedImage img565 = Decode(dds565, Options(1));
    EXPECT_EQ(img565.info.format, PixelFormat::kR5G6B5);
    EXPECT_EQ(img565.levels[0].pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF}));

    const uint32_t mL[4] = {0xFF, 0, 0, 0};
    std::vector<uint8_t> ddsL = DdsHeader(2, 1, 1, nullptr, 8, mL, 0x20000);
    // One byte per pixel is repeated in red, green and blue: 0x10 becomes 0xFF101010.
    ddsL.insert(ddsL.end(), {0x10, 0xF0});
    const DecodedImage imgL = Decode(ddsL, Options(1));
    EXPECT_EQ(imgL.info.format, PixelFormat::kL8);
    EXPECT_EQ(imgL.levels[0].pixels, (std::vector<uint32_t>{0xFF101010, 0xFFF0F0F0}));
}

TEST(ImageDecode, LuminanceDdsWithMasksPastItsBitsReadsItsBytesAsGrey) {
    // Writers are known to leave a luminance picture's masks where a 32-bit picture keeps them.
    const struct {
        const char* name;
        uint32_t bits, flags, masks[4];
        std::vector<uint8_t> pixels;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"8-bit, mask in the third byte", 8, 0x20000, {0xFF0000, 0, 0, 0}, {0x10, 0xF0}, {0xFF101010, 0xFFF0F0F0}},
        {"8-bit, mask in the top byte", 8, 0x20000, {0xFF000000, 0, 0, 0}, {0x00, 0x80}, {0xFF000000, 0xFF808080}},
        {"8-bit, no mask", 8, 0x20000, {0, 0, 0, 0}, {0x7F, 0xFF}, {0xFF7F7F7F, 0xFFFFFFFF}},
        {"8-bit, mask within", 8, 0x20000, {0x0F, 0, 0, 0}, {0x1F, 0xF0}, {0xFFFFFFFF, 0xFF000000}},
        {"luminance and alpha",
         16,
         0x20001,
         {0xFF0000, 0, 0, 0xFF000000},
         {0x40, 0x80, 0xC0, 0xFF},
         {0x80404040, 0xFFC0C0C0}},
        {"alpha only", 8, 0x2, {0, 0, 0, 0xFF00}, {0x40, 0xC0}, {0x40000000, 0xC0000000}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> dds = DdsHeader(2, 1, 1, nullptr, c.bits, c.masks, c.flags);
        dds.insert(dds.end(), c.pixels.begin(), c.pixels.end());
        DecodedImage img;
        std::string error;
        ASSERT_TRUE(DecodeImage(dds.data(), dds.size(), Options(1), &img, &error)) << c.name << ": " << error;
        EXPECT_EQ(img.levels[0].pixels, c.expected) << c.name;
    }
    // A colour picture's masks past its bits cannot be guessed: refused with a reason, not drawn black.
    const uint32_t wide565[4] = {0xF8000000, 0x07E0, 0x001F, 0};
    std::vector<uint8_t> dds565 = DdsHeader(2, 1, 1, nullptr, 16, wide565, 0x40);
    // Four bytes are the full data for two 16-bit pixels, so the refusal can only come from the
    // masks and not from a short file.
    dds565.resize(dds565.size() + 4);
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(dds565.data(), dds565.size(), Options(1), &img, &error));
    EXPECT_NE(error.find("masks lie outside"), std::string::npos) << error;
}

TEST(ImageDecode, DxtBlocksDecodeToTheirPalettes) {
    // Colours red (0xF800) and blue (0x001F); indices 0, 1, 2, 3 along the first row, then all 0.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    uint32_t px[16];
    DecodeDxt1Block(dxt1, px);
    EXPECT_EQ(px[0], 0xFFFF0000u);
    EXPECT_EQ(px[1], 0xFF0000FFu);
    // Index 2 is two thirds of the first colour and one third of the second: red 170 = 0xAA and
    // blue 85 = 0x55. Index 3 is the reverse.
    EXPECT_EQ(px[2], 0xFFAA0055u);
    EXPECT_EQ(px[3], 0xFF5500AAu);
    EXPECT_EQ(px[15], 0xFFFF0000u);
    // c0 <= c1: three colours and transparent black.
    const uint8_t dxt1a[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    DecodeDxt1Block(dxt1a, px);
    // In this mode index 2 is the plain average, 255 / 2 rounded down to 0x7F, and index 3 is zero
    // in every channel, alpha included.
    EXPECT_EQ(px[2], 0xFF7F007Fu);
    EXPECT_EQ(px[3], 0u);

    // Alpha takes four bits per pixel, low half of each byte first, so 0F 80 gives F, 0, 0, 8.
    // Each digit is doubled when widened, which makes 8 into 0x88.
    uint8_t dxt3[16] = {0x0F, 0x80};
    std::memcpy(dxt3 + 8, dxt1, 8);
    DecodeDxt3Block(dxt3, px);
    EXPECT_EQ(px[0] >> 24, 0xFFu);
    EXPECT_EQ(px[1] >> 24, 0u);
    EXPECT_EQ(px[3] >> 24, 0x88u);

    // Alpha 255 and 0 with indices 0, 1, 2 (6/7 of 255), 7 (1/7 of 255).
    uint8_t dxt5[16] = {255, 0, 0x88, 0x0E, 0, 0, 0, 0};
    // The index bytes 88 0E read as 0x0E88, and its groups of three bits from the bottom are 0, 1,
    // 2 and 7. The alphas 218.6 and 36.4 are cut to 218 and 36.
    std::memcpy(dxt5 + 8, dxt1, 8);
    DecodeDxt5Block(dxt5, px);
    EXPECT_EQ(px[0] >> 24, 255u);
    EXPECT_EQ(px[1] >> 24, 0u);
    EXPECT_EQ(px[2] >> 24, 218u);
    EXPECT_EQ(px[3] >> 24, 36u);

    std::vector<uint8_t> file = DdsHeader(4, 4, 1, "DXT5", 0, nullptr, 0);
    file.insert(file.end(), dxt5, dxt5 + 16);
    const DecodedImage img = Decode(file, Options(1));
    EXPECT_EQ(img.info.format, PixelFormat::kDXT5);
    // The third pixel of the same block in a file joins both halves: alpha 218 = 0xDA and colour
    // AA0055.
    EXPECT_EQ(img.levels[0].pixels[2], 0xDAAA0055u);
}

TEST(ImageDecode, CubeMapsKeepSixFaces) {
    // The six bits of 0xFC00 stand for the six faces, and 0x200 marks the picture as a cube map.
    // Default options build the chain, so 4 x 2, 2 x 1 and 1 x 1 make three levels per face.
    const DecodedImage img = Decode(DdsArgb(4, 2, kArgb, 0x200 | 0xFC00, 6));
    EXPECT_EQ(img.info.resourceType, ResourceType::kCubeTexture);
    ASSERT_EQ(img.faceCount, 6u);
    EXPECT_EQ(img.levelCount, 3u);
    // Pixel 5 is opaque black, so adding the face number changes blue alone: face 3 must show
    // 0xFF000003. This catches faces that are swapped or read from the wrong offset.
    for (uint32_t f = 0; f < 6; ++f)
        EXPECT_EQ(img.Level(f, 0).pixels[5], kArgb[5] + f) << "face " << f;
}

TEST(ImageDecode, ResizingBuildsAFullMipChain) {
    std::vector<uint32_t> big(256 * 256, 0xFF204060);
    const DecodedImage img = Decode(Encode("png", 256, 256, big.data(), true), Options(0, 128, 128));
    EXPECT_EQ(img.info.width, 256u); // the description is the file's
    // The chain starts at the requested size, and 128 down to 1 by halving gives eight levels.
    ASSERT_EQ(img.levelCount, 8u);
    EXPECT_EQ(img.Level(0, 0).width, 128u);
    EXPECT_EQ(img.Level(0, 0).height, 128u);
    EXPECT_EQ(img.Level(0, 7).width, 1u);
    // A flat colour must survive the resize and seven halvings unchanged, so rounding may not
    // drift from level to level.
    EXPECT_EQ(img.Level(0, 7).pixels[0], 0xFF204060u);

    // 4 x 2 halves to 2 x 1 by averaging 2 x 2 squares.
    const DecodedImage small = Decode(DdsArgb(4, 2, kArgb));
    ASSERT_EQ(small.levelCount, 3u);
    EXPECT_EQ(small.Level(0, 1).width, 2u);
    // The first pixel averages source indices 0, 1, 4 and 5. Red, for example, is (255 + 0 + 128 +
    // 0) / 4 = 95.75, which rounds up to 0x60.
    EXPECT_EQ(small.Level(0, 1).height, 1u);
    // red, green, grey (alpha 0x80), black, each channel rounded: a 0xDF, r 0x60, g 0x60, b 0x20
    EXPECT_EQ(small.Level(0, 1).pixels[0], 0xDF606020u);
}

TEST(ImageDecode, ColourKeyTurnsMatchingPixelsTransparent) {
    // The key equals the second pixel including its alpha. A match is cleared to zero in all four
    // channels, and the red neighbour keeps its value.
    const DecodedImage img = Decode(DdsArgb(4, 2, kArgb), Options(1, 0, 0, 0xFF00FF00));
    EXPECT_EQ(img.levels[0].pixels[1], 0u);
    EXPECT_EQ(img.levels[0].pixels[0], kArgb[0]);
}

TEST(ImageDecode, DamagedAndOversizedPicturesAreRefused) {
    std::vector<uint8_t> png = Encode("png", 4, 2, kArgb, true);
    std::vector<uint8_t> hugePng = png;
    // Put32 writes the low byte first, so the constant is reversed to leave 00 01 86 A0 in the
    // file, which is 100000 in PNG byte order.
    Put32(&hugePng, 16, 0xA0860100); // IHDR width 100000 (big-endian)
    std::vector<uint8_t> bmp = Encode("bmp", 4, 2, kArgb, false);
    std::vector<uint8_t> hugeBmp = bmp;
    // BMP keeps width at byte 18 and height at byte 22, lowest byte first, so no reversal is
    // needed here.
    Put32(&hugeBmp, 18, 60000);
    Put32(&hugeBmp, 22, 60000);
    const std::vector<uint8_t> dds = DdsArgb(4, 2, kArgb);
    std::vector<uint8_t> dxt = DdsHeader(8, 8, 1, "DXT1", 0, nullptr, 0);
    // An 8 x 8 picture has four blocks of 8 bytes, so 31 bytes are one too few.
    dxt.resize(dxt.size() + 31); // needs 32
    std::vector<uint8_t> zero = dds;
    Put32(&zero, 16, 0);
    std::vector<uint8_t> volume = dds;
    Put32(&volume, 112, 0x200000);
    // The pixels of six faces are present but the flags name only two, so the refusal has to come
    // from the flags and not from missing data.
    std::vector<uint8_t> halfCube = DdsArgb(4, 2, kArgb, 0x200 | 0x0C00, 6);
    std::vector<uint8_t> badFourCc = DdsHeader(4, 4, 1, "ATI2", 0, nullptr, 0);
    // The padding gives more than enough data for 4 x 4, so the unknown code is the only ground
    // for refusal.
    badFourCc.resize(200);
    std::vector<uint8_t> manyMips = dds;
    // A 4 x 2 picture has at most three levels, so a count of 40 cannot be true.
    Put32(&manyMips, 28, 40);
    // Each side is 2 to the power 30, and their product would wrap to zero in 32 bits. The size
    // has to be refused from the header alone, before any data length is worked out from it.
    std::vector<uint8_t> wideDds = DdsHeader(0x40000000, 0x40000000, 1, "DXT1", 0, nullptr, 0);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
        DecodeOptions options;
    } cases[] = {
        {"empty", {}, "empty", {}},
        {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a picture", {}},
        {"png cut short", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "damaged", {}},
        {"png of absurd width", hugePng, "too large", {}},
        {"bmp of absurd size", hugeBmp, "too large", {}},
        {"dds header cut", std::vector<uint8_t>(dds.begin(), dds.begin() + 60), "header is cut off", {}},
        {"dds pixels cut", std::vector<uint8_t>(dds.begin(), dds.end() - 1), "pixel data is cut off", {}},
        {"dxt pixels cut", dxt, "pixel data is cut off", {}},
        {"dds zero size", zero, "zero size", {}},
        {"dds volume", volume, "volume", {}},
        {"dds half cube", halfCube, "six faces", {}},
        {"dds unknown compression", badFourCc, "unsupported DDS compression", {}},
        {"dds mip count", manyMips, "mip count", {}},
        {"dds absurd size", wideDds, "too large", {}},
        {"memory cap", dds, "too much memory", MemoryCap(16)},
        {"target too large", dds, "too large", Options(0, 100000)},
    };
    for (const auto& c : cases) {
        DecodedImage img;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), c.options, &img, &error)) << c.name;
        // The reason is compared as well as the failure, so a picture refused by some other check
        // does not pass. The 4 x 2 picture under the memory cap, for instance, needs 32 bytes
        // against 16 allowed.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // A refused picture must leave no partly decoded levels behind.
        EXPECT_TRUE(img.levels.empty()) << c.name;
    }
}
