// FreeType fonts with a glyph atlas: CP932 characters are converted once, rendered once, packed on shelves
// of 512 x 512 pages, and drawn as sprite quads, clipped to the text rectangle.
#include "platform/gfx/font.h"

#include "platform/gfx/device.h"
#include "platform/os/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace plat::gfx {

namespace {

// Text passes through three steps: Layout splits the bytes into lines by adding up glyph advances,
// Get renders a character on its first use and caches it, and DrawText turns the cached entries
// into quads. Measuring goes through the same cache, so it already fills the atlas with the
// characters it meets. Create fixes the face and its pixel size once, because cached glyphs hold
// metrics and bitmaps for that size only. Pages are added as they fill and live as long as the
// font; nothing is evicted.
constexpr int kPageSize = 512;
// Bounds the requested height in both directions, so a glyph of ordinary proportions fits well
// inside one page.
constexpr int kMaxHeight = 256;

// One FreeType library serves every font. The static is initialised on the first call, and a
// failed start is remembered as null rather than tried again.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

// The game names Windows faces; these are the installed faces drawn in their place.
struct FaceAlias {
    const char* utf8;
    const char* family;
};
const FaceAlias kAliases[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ　Ｐゴシック", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ　ゴシック", "IPAGothic"},
};

// Length of the CP932 character at i (1 or 2) and its code (the one or two bytes); 0 at the end.
int Decode(const unsigned char* s, int n, int i, uint32_t* code) {
    // The caller's n is a hard limit: a lead byte that is the last byte before n comes back as a
    // single-byte code, so a text cut in mid-character never reads beyond its range. The bytes 82
    // A0 give code 0x82A0 and length 2.
    if (i >= n)
        return 0;
    if (os::IsCp932LeadByte(s[i]) && i + 1 < n) {
        *code = static_cast<uint32_t>(s[i]) << 8 | s[i + 1];
        return 2;
    }
    *code = s[i];
    return 1;
}

// Decodes just the first UTF-8 sequence; the bytes E3 81 82 give 0x3000 | 0x40 | 0x02 = 0x3042.
// Empty or truncated input yields U+FFFD, the replacement character.
uint32_t FirstCodePoint(const std::string& utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    if (n == 0)
        return 0xFFFD;
    if (p[0] < 0x80)
        return p[0];
    if ((p[0] & 0xE0) == 0xC0 && n >= 2)
        return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    if ((p[0] & 0xF0) == 0xE0 && n >= 3)
        return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    if ((p[0] & 0xF8) == 0xF0 && n >= 4)
        return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    return 0xFFFD;
}

// A null page means there is nothing to draw, as for a space, but the advance still moves the pen.
// The page pointer is borrowed from Impl::pages, where the textures keep their address when the
// vector grows. left and top are FreeType's bearings from the pen position and the baseline, with
// top counted upwards.
struct Glyph {
    GpuTexture* page = nullptr;
    int width = 0, height = 0, left = 0, top = 0, advance = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// A half-open byte range [start, end) of the text, with its width in pixels.
struct Line {
    int start = 0, end = 0, width = 0;
};

} // namespace

std::string FontFileForFace(const std::string& faceCp932) {
    static const bool ready = FcInit() == FcTrue;
    if (!ready)
        return {};
    const std::string utf8 = os::Cp932ToUtf8(faceCp932);
    // family points into utf8 or into the alias table, so utf8 must outlive the pattern calls
    // below.
    const char* family = utf8.c_str();
    for (const FaceAlias& a : kAliases)
        if (utf8 == a.utf8)
            family = a.family;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // Asking for Japanese makes fontconfig prefer a face with that coverage when the family itself
    // is not installed.
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string path;
    FcChar8* file = nullptr;
    // The file name belongs to the match pattern, so it is copied into path before the pattern is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return path;
}

struct Font::Impl {
    Device* device = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;
    int lineHeight = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::vector<std::unique_ptr<GpuTexture>> pages;
    // The pen is the next free spot on the current shelf of the last page; shelfHeight is the
    // tallest glyph on that shelf, gap included.
    int penX = 0, penY = 0, shelfHeight = 0;

    ~Impl() {
        if (face)
            FT_Done_Face(face);
    }
    const Glyph& Get(uint32_t code);
    bool Place(int w, int h, int* x, int* y);
    int Advance(uint32_t code) { return Get(code).advance; }
    int Width(const unsigned char* s, int start, int end);
    std::vector<Line> Layout(const unsigned char* s, int n, uint32_t format, int maxWidth);
};

// Finds room for a w x h bitmap, with one spare pixel to the right and below so that neighbours do
// not touch. On an empty page a 20 x 20 glyph goes to (0, 0) and the next to (21, 0); when the row
// is full, the following shelf starts at y = 21. Returns false if the bitmap cannot fit a page or
// no texture can be made.
bool Font::Impl::Place(int w, int h, int* x, int* y) {
    if (w + 1 > kPageSize || h + 1 > kPageSize)
        return false;
    if (pages.empty() || penX + w + 1 > kPageSize) {
        penX = 0;
        penY += shelfHeight;
        shelfHeight = 0;
    }
    // Only the last page is ever filled. Once a glyph is too tall for the space left there, a new
    // page begins and the remainder of the old one stays unused.
    if (pages.empty() || penY + h + 1 > kPageSize) {
        auto page = device->CreateTexture(kPageSize, kPageSize, 1, TextureFormat::kA8R8G8B8);
        if (!page)
            return false;
        // Transparent white, not transparent black, so a sample that mixes a glyph's edge with the
        // background keeps the white colour and only loses alpha.
        std::vector<uint32_t> clear(static_cast<size_t>(kPageSize) * kPageSize, 0x00FFFFFF);
        page->Upload(0, 0, clear.data(), clear.size() * 4);
        pages.push_back(std::move(page));
        penX = penY = shelfHeight = 0;
    }
    *x = penX;
    *y = penY;
    penX += w + 1;
    shelfHeight = std::max(shelfHeight, h + 1);
    return true;
}

// The returned reference stays valid while further glyphs are added, because unordered_map does
// not move its elements when it grows. Failures are cached too: a character that cannot be loaded
// becomes an empty glyph with zero advance and is not tried again.
const Glyph& Font::Impl::Get(uint32_t code) {
    auto it = glyphs.find(code);
    if (it != glyphs.end())
        return it->second;
    Glyph g;
    std::string bytes;
    // Undoes the packing of Decode, giving the converter the original one or two bytes, high byte
    // first.
    if (code > 0xFF)
        bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    const uint32_t cp = code == '\t' ? ' ' : FirstCodePoint(os::Cp932ToUtf8(bytes));
    if (FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest whole pixel, so 480 (7.5
        // pixels) becomes 8.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        int x = 0, y = 0;
        // If no place is found the glyph keeps its metrics but no page, so the text keeps its
        // spacing with a gap there.
        if (g.width > 0 && g.height > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY && Place(g.width, g.height, &x, &y)) {
            std::vector<uint32_t> px(static_cast<size_t>(g.width) * g.height);
            // FreeType's rows are pitch bytes apart, which may exceed the width, while px is
            // tightly packed. The coverage goes into alpha over white.
            for (int r = 0; r < g.height; ++r)
                for (int c = 0; c < g.width; ++c)
                    px[static_cast<size_t>(r) * g.width + c] =
                        static_cast<uint32_t>(bm.buffer[r * bm.pitch + c]) << 24 | 0xFFFFFF;
            // Place always works on the last page, so that is the one holding x and y.
            GpuTexture* page = pages.back().get();
            page->UploadRegion(0, x, y, g.width, g.height, px.data());
            g.page = page;
            g.u0 = static_cast<float>(x) / kPageSize;
            g.v0 = static_cast<float>(y) / kPageSize;
            g.u1 = static_cast<float>(x + g.width) / kPageSize;
            g.v1 = static_cast<float>(y + g.height) / kPageSize;
        }
    }
    return glyphs[code] = g;
}

int Font::Impl::Width(const unsigned char* s, int start, int end) {
    int w = 0;
    uint32_t code = 0;
    for (int i = start, len; (len = Decode(s, end, i, &code)) > 0; i += len)
        if (code != '\n' && code != '\r')
            w += Advance(code);
    return w;
}

// Splits the text at line feeds and, with kTextWordBreak, wherever a line would exceed maxWidth.
// There is always at least one line, so an empty text is one line high, and a final line feed adds
// an empty line. With kTextSingleLine, line feeds take no width and wrapping is off.
std::vector<Line> Font::Impl::Layout(const unsigned char* s, int n, uint32_t format, int maxWidth) {
    std::vector<Line> lines;
    const bool single = (format & kTextSingleLine) != 0;
    const bool wrap = (format & kTextWordBreak) && !single;
    Line cur;
    // Offset just after the last place where the current line may be broken; -1 when there is
    // none.
    int breakAt = -1;
    int i = 0;
    uint32_t code = 0;
    for (int len; (len = Decode(s, n, i, &code)) > 0;) {
        if (code == '\n' && !single) {
            cur.end = i;
            lines.push_back(cur);
            i += len;
            cur = Line{i, i, 0};
            breakAt = -1;
            continue;
        }
        const int adv = (code == '\r' || code == '\n') ? 0 : Advance(code);
        // The test i > cur.start puts at least one character on each line; without it a character
        // wider than maxWidth would loop forever.
        if (wrap && cur.width + adv > maxWidth && i > cur.start) {
            // With 10-pixel characters and maxWidth 30, "ab cd" overflows at c: breakAt is 3, the
            // space is trimmed so the line is "ab" with width 20, and scanning resumes at c. A
            // word with no break point is cut at i.
            const int at = breakAt > cur.start ? breakAt : i;
            int end = at;
            while (end > cur.start && s[end - 1] == ' ')
                --end;
            lines.push_back(Line{cur.start, end, Width(s, cur.start, end)});
            // Scanning goes back to the break, so characters already counted past it are measured
            // again for the new line.
            i = at;
            while (i < n && s[i] == ' ')
                ++i;
            cur = Line{i, i, 0};
            breakAt = -1;
            continue;
        }
        cur.width += adv;
        i += len;
        cur.end = i;
        // A line may break after a space or after any double-byte character, since Japanese text
        // has no spaces between words.
        if (code == ' ' || len == 2)
            breakAt = i;
    }
    lines.push_back(cur);
    return lines;
}

std::unique_ptr<Font> Font::Create(Device& device, const FontDesc& desc) {
    FT_Library lib = Library();
    if (!lib)
        return nullptr;
    const std::string path = FontFileForFace(desc.faceCp932);
    if (path.empty())
        return nullptr;
    std::unique_ptr<Font> f(new Font());
    f->desc_ = desc;
    f->impl_ = std::make_unique<Impl>();
    Impl& im = *f->impl_;
    im.device = &device;
    if (FT_New_Face(lib, path.c_str(), 0, &im.face) != 0) {
        // Keeps ~Impl from releasing a face that was never opened.
        im.face = nullptr;
        return nullptr;
    }
    FT_Select_Charmap(im.face, FT_ENCODING_UNICODE);
    // A positive height is the cell (ascent + descent); a negative one the character height without leading.
    const int height = std::clamp(desc.height == 0 ? 12 : desc.height, -kMaxHeight, kMaxHeight);
    const double upem = im.face->units_per_EM > 0 ? im.face->units_per_EM : 1000;
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // both parts add up to the cell.
    double asc = im.face->ascender, desc_ = -im.face->descender;
    // The Windows metrics of the OS/2 table, when present, replace the general ones, as the cell
    // height is defined by them on Windows. Version 0xFFFF marks a missing table.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(im.face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        asc = os2->usWinAscent;
        desc_ = os2->usWinDescent;
    }
    const double cell = std::max(asc + desc_, 1.0);
    // With 1000 units per em, ascent 880 and descent 320, the cell is 1200 units: height 24 gives
    // 20 pixels per em, an ascent of 18 and a line height of 24. Height -20 leads to the same
    // sizes.
    const double ppem = height > 0 ? height * upem / cell : -height;
    // At 72 dpi a point is a pixel, so the size in 1/64 points is the pixel size times 64.
    FT_Set_Char_Size(im.face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    im.ascent = static_cast<int>(std::lround(asc * ppem / upem));
    im.lineHeight = height > 0 ? height : static_cast<int>(std::lround(cell * ppem / upem));
    return f;
}

Font::~Font() = default;

int Font::LineHeight() const {
    return impl_->lineHeight;
}

void Font::Measure(const char* textCp932, int n, int* width, int* height) {
    int w = 0, lines = 0;
    if (textCp932) {
        const int len = static_cast<int>(std::strlen(textCp932));
        // The count is capped at the terminating NUL, so the text must have one even when n is
        // given.
        n = n < 0 ? len : std::min(n, len);
        for (const Line& l : impl_->Layout(reinterpret_cast<const unsigned char*>(textCp932), n, 0, 0)) {
            w = std::max(w, l.width);
            ++lines;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = lines * impl_->lineHeight;
}

int Font::DrawText(Sprite* sprite, const char* textCp932, int count, Rect* rect, uint32_t format, uint32_t argb) {
    if (!textCp932 || !rect)
        return 0;
    const int len = static_cast<int>(std::strlen(textCp932));
    const int n = count < 0 ? len : std::min(count, len);
    const auto* s = reinterpret_cast<const unsigned char*>(textCp932);
    Impl& im = *impl_;
    const int rectW = rect->right - rect->left, rectH = rect->bottom - rect->top;
    // The rectangle's width on entry is the wrapping width, also for kTextCalcRect, which then
    // replaces it with the width used.
    const std::vector<Line> lines = im.Layout(s, n, format, rectW);
    const int total = static_cast<int>(lines.size()) * im.lineHeight;
    if (format & kTextCalcRect) {
        int w = 0;
        for (const Line& l : lines)
            w = std::max(w, l.width);
        rect->right = rect->left + w;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical centring wins over bottom alignment when both are set. Text taller than the
    // rectangle gets a negative offset and sticks out equally at both ends before clipping.
    if (format & kTextVCenter)
        y = rect->top + (rectH - total) / 2;
    else if (format & kTextBottom)
        y = rect->bottom - total;

    std::unique_ptr<Sprite> own;
    // A sprite that has not begun counts as none. The caller's open pass is left open, while the
    // local one is ended below.
    if (!sprite || !sprite->IsBegun()) {
        own = std::make_unique<Sprite>(*im.device);
        if (!own->Begin(Sprite::kAlphaBlend))
            return total;
        sprite = own.get();
    }
    const bool clip = !(format & kTextNoClip);
    const float cl = static_cast<float>(rect->left), ct = static_cast<float>(rect->top);
    const float cr = static_cast<float>(rect->right), cb = static_cast<float>(rect->bottom);
    for (const Line& l : lines) {
        int x = rect->left;
        if (format & kTextCenter)
            x = rect->left + (rectW - l.width) / 2;
        else if (format & kTextRight)
            x = rect->right - l.width;
        const int baseline = y + im.ascent;
        uint32_t code = 0;
        for (int i = l.start, clen; (clen = Decode(s, l.end, i, &code)) > 0; i += clen) {
            const Glyph& g = im.Get(code);
            if (g.page) {
                float x0 = static_cast<float>(x + g.left), y0 = static_cast<float>(baseline - g.top);
                float x1 = x0 + g.width, y1 = y0 + g.height;
                float u0 = g.u0, v0 = g.v0, u1 = g.u1, v1 = g.v1;
                if (clip) {
                    // Cut the quad and its texture coordinates to the rectangle.
                    const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
                    // For a 10-pixel glyph at x0 = 8 and an edge at 10, du is 1/512, so u0 moves
                    // by 2/512 and the remaining texels keep their scale.
                    if (x0 < cl) {
                        u0 += (cl - x0) * du;
                        x0 = cl;
                    }
                    if (y0 < ct) {
                        v0 += (ct - y0) * dv;
                        y0 = ct;
                    }
                    if (x1 > cr) {
                        u1 -= (x1 - cr) * du;
                        x1 = cr;
                    }
                    if (y1 > cb) {
                        v1 -= (y1 - cb) * dv;
                        y1 = cb;
                    }
                }
                // A quad wholly outside the rectangle ends up with its edges crossed or equal and
                // is dropped here.
                if (x1 > x0 && y1 > y0)
                    sprite->AddQuad(g.page, x0, y0, x1, y1, u0, v0, u1, v1, argb);
            }
            if (code != '\r' && code != '\n')
                x += g.advance;
        }
        y += im.lineHeight;
    }
    if (own)
        own->End();
    return total;
}

} // namespace plat::gfx
