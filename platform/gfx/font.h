// Screen fonts: a face found through fontconfig, rendered by FreeType into a glyph atlas, sized by cell height
// (ascent plus descent) as the game's fonts are, drawing CP932 text through the sprite.
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat::gfx {

class Device;
class Sprite;

// Text layout flags; the numbers are those the game keeps in its label records.
enum TextFormat : uint32_t {
    kTextTop = 0x0,
    kTextLeft = 0x0,
    kTextCenter = 0x1,
    kTextRight = 0x2,
    kTextVCenter = 0x4,
    kTextBottom = 0x8,
    kTextWordBreak = 0x10,
    kTextSingleLine = 0x20,
    kTextNoClip = 0x100,
    kTextCalcRect = 0x400,
};

// The description a font is made from, kept to make it again after a device reset.
struct FontDesc {
    std::string faceCp932;
    int height = 12;
};

// The installed font file that stands in for a face name (CP932); empty when fontconfig finds nothing.
std::string FontFileForFace(const std::string& faceCp932);

class Font {
public:
    // Null when no font file can be found or opened.
    static std::unique_ptr<Font> Create(Device& device, const FontDesc& desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDesc& Desc() const { return desc_; }
    // Pixels from one line's top to the next.
    int LineHeight() const;

    // Draws the first count bytes of the text (count -1: up to the NUL) into the rectangle through the sprite
    // (an own sprite pass when null); with kTextCalcRect the rectangle gets the text's extent and nothing is
    // drawn. Returns the height of the text in pixels.
    int DrawText(Sprite* sprite, const char* textCp932, int count, Rect* rect, uint32_t format, uint32_t argb);
    // Width and height in pixels of the first n bytes (n -1: the whole text), lines broken only at line feeds.
    void Measure(const char* textCp932, int n, int* width, int* height);

    struct Impl;

private:
    Font() = default;
    FontDesc desc_;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat::gfx
