// CPU text: glyph outlines from the installed face, optionally thickened, rendered with FreeType's anti-aliasing
// and placed along one baseline.
#include "platform/gfx/text_bitmap.h"

#include "platform/gfx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace plat::gfx {

namespace {

// Code points of UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::vector<uint32_t> CodePoints(const std::string& utf8) {
    std::vector<uint32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte alone gives the length; a stray continuation byte, or 0xF8 and above,
        // gives 0.
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + size_t(len) > n) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so decoding resumes at the very next byte.
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the lead byte: E3 81 82 starts with 3, then takes in
        // 1 and 2, giving U+3042.
        uint32_t cp = len == 1 ? c : c & (0x7Fu >> len);
        for (int k = 1; k < len; ++k)
            cp = cp << 6 | (p[i + size_t(k)] & 0x3Fu);
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

// An own copy of a rendered glyph, needed because the face's single glyph slot is overwritten by
// the next load. left counts pixels right from the pen, top counts rows up from the baseline.
struct GlyphImage {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> pixels;
};

bool LoadGlyph(FT_Face face, uint32_t cp, float embolden, GlyphImage* g) {
    // Embedded bitmaps are refused, since only an outline can be thickened.
    if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // FreeType lengths are in 1/64 pixel: an embolden of 0.5 gives 32.
    const FT_Pos extra = FT_Pos(std::lround(embolden * 64));
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && extra > 0)
        FT_Outline_Embolden(&slot->outline, extra);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = int(bm.width);
    g->rows = int(bm.rows);
    // The thickening widens the advance too, and the sum is rounded to whole pixels: 800 + 64 is
    // 13.5 pixels and becomes 14.
    g->advance = int((slot->advance.x + extra + 32) >> 6);
    g->pixels.resize(size_t(g->width) * size_t(g->rows));
    // Copied by pitch, as FreeType's rows may be longer than the glyph is wide.
    for (int y = 0; y < g->rows; ++y)
        for (int x = 0; x < g->width; ++x)
            g->pixels[size_t(y) * size_t(g->width) + size_t(x)] = bm.buffer[y * bm.pitch + x];
    return true;
}

} // namespace

bool RenderTextBitmap(const std::string& utf8, const TextBitmapStyle& style, TextBitmap* out) {
    // FreeType's library object is not safe for concurrent use: one text at a time.
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    // Created on the first call, under the lock, and kept for the life of the process; a failed
    // start is kept as null and makes later calls return false.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    *out = TextBitmap{};
    const std::string path = FontFileForFace(style.face);
    if (!lib || path.empty())
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0)
        return false;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::clamp(style.pixelSize, 1, 1024)));
    // A margin on all sides for thickened strokes: 0 gives 1 pixel, 1.5 gives 3.
    const int pad = int(std::ceil(style.embolden)) + 1;
    // Rounded up so no part of a row is lost: an ascender of 1345/64 gives 22 rows plus the
    // margin. The descender is negative below the baseline, hence the sign change in the next
    // line.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6) + pad;
    const int descent = int((-face->size->metrics.descender + 63) >> 6) + pad;

    std::vector<GlyphImage> glyphs;
    int pen = pad;
    std::vector<int> origins;
    for (uint32_t cp : CodePoints(utf8)) {
        GlyphImage g;
        // A tab takes the place of one space; a glyph that fails to load is left out and takes no
        // room.
        if (!LoadGlyph(face, cp == '\t' ? ' ' : cp, style.embolden, &g))
            continue;
        // origins and glyphs grow together, so one index serves both.
        origins.push_back(pen);
        pen += g.advance;
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);

    // Empty text still succeeds, with a blank bitmap as wide as the two margins.
    out->width = std::max(pen + pad, 1);
    out->height = ascent + descent;
    out->baseline = ascent;
    out->coverage.assign(size_t(out->width) * size_t(out->height), 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        for (int y = 0; y < g.rows; ++y) {
            // With ascent 22, a glyph whose top is 18 starts in row 4.
            const int ty = ascent - g.top + y;
            if (ty < 0 || ty >= out->height)
                continue;
            for (int x = 0; x < g.width; ++x) {
                const int tx = origins[i] + g.left + x;
                if (tx < 0 || tx >= out->width)
                    continue;
                uint8_t& c = out->coverage[size_t(ty) * size_t(out->width) + size_t(tx)];
                // Where neighbouring glyphs overlap the stronger coverage stays, so an empty edge
                // does not erase the glyph before it.
                c = std::max(c, g.pixels[size_t(y) * size_t(g.width) + size_t(x)]);
            }
        }
    }
    return true;
}

} // namespace plat::gfx
