// The two glyph sheets that the battle addresses cell by cell: "digifont.png", one row of 46 x 64 cells
// (digits 0-9 at x = 46 d, the minus sign at x = 460), and "Font.png", the name-entry symbols in 8 x 4 cells
// of 64 x 64 (A-Z, then . - ! ? ☆ and a blank). Glyphs are white with a dark outline so that any colour tints
// them and they read over any background.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/ui_style.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cstdio>

namespace hudart {

namespace {

using art::Canvas;
using art::Rgba;

constexpr int kDigitCellWidth = 46;
constexpr int kDigitCellHeight = 64;
constexpr int kSymbolCell = 64;

// The ink box of a text drawn at (w, h / 2) of a scratch canvas three cells wide and high; false without ink.
struct Ink {
    int x0, y0, x1, y1;
};
bool InkBox(const Canvas& scratch, Ink* ink) {
    *ink = {scratch.Width(), scratch.Height(), -1, -1};
    for (int y = 0; y < scratch.Height(); ++y)
        for (int x = 0; x < scratch.Width(); ++x)
            if (scratch.Get(x, y).a > 0.02f) {
                ink->x0 = std::min(ink->x0, x), ink->x1 = std::max(ink->x1, x);
                ink->y0 = std::min(ink->y0, y), ink->y1 = std::max(ink->y1, y);
            }
    return ink->x1 >= 0;
}

// Draws the glyph centred across the cell, with the line placed so that the reference glyph (a capital or a
// digit) would stand centred in the cell's height: every glyph keeps its place on the baseline.
bool CellGlyph(Canvas& c, const std::string& utf8, const std::string& reference, int cellX, int cellY, int cellW,
               int cellH, const art::TextStyle& style) {
    Canvas ref(cellW * 3, cellH * 3), scratch(cellW * 3, cellH * 3);
    if (art::DrawText(ref, reference, float(cellW), float(cellH) / 2, style) < 0 ||
        art::DrawText(scratch, utf8, float(cellW), float(cellH) / 2, style) < 0)
        return false;
    Ink line, ink;
    if (!InkBox(ref, &line) || !InkBox(scratch, &ink))
        return true; // a blank
    const int dx = cellX + (cellW - (ink.x1 - ink.x0 + 1)) / 2 - ink.x0;
    const int dy = cellY + (cellH - (line.y1 - line.y0 + 1)) / 2 - line.y0;
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x)
            c.Over(x + dx, y + dy, scratch.Get(x, y));
    return true;
}

art::TextStyle GlyphStyle(int size) {
    art::TextStyle s;
    s.size = size;
    s.bold = 1.6f;
    s.outline = 2.2f;
    s.outlineColour = Rgba{0, 0, 0, 0.9f};
    s.face = "IPAGothic";
    return s;
}

bool WriteDigitFont(const std::string& gameDir) {
    Canvas c(512, kDigitCellHeight);
    // The digits must stay inside the 36 texels that a spacing of -10 leaves between neighbours.
    const art::TextStyle style = GlyphStyle(56);
    for (int d = 0; d <= 9; ++d) {
        const char text[2] = {char('0' + d), 0};
        if (!CellGlyph(c, text, "0", kDigitCellWidth * d, 0, kDigitCellWidth, kDigitCellHeight, style))
            return false;
    }
    const float mx = kDigitCellWidth * 10;
    c.FillRoundRect(mx + 7, 27, mx + 39, 37, 2, Rgba{0, 0, 0, 0.9f});
    c.FillRoundRect(mx + 9, 29, mx + 37, 35, 1, art::ui::kWhite);
    return art::WritePicture(gameDir + "/Texture/digifont.png", c, art::FileKind::kPng, true);
}

bool WriteSymbolFont(const std::string& gameDir) {
    static const char* const kSymbols[32] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",
                                             "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
                                             "W", "X", "Y", "Z", ".", "-", "!", "?", "☆", " "};
    Canvas c(8 * kSymbolCell, 4 * kSymbolCell);
    const art::TextStyle style = GlyphStyle(54);
    for (int s = 0; s < 32; ++s)
        if (!CellGlyph(c, kSymbols[s], "A", (s % 8) * kSymbolCell, (s / 8) * kSymbolCell, kSymbolCell, kSymbolCell,
                       style))
            return false;
    return art::WritePicture(gameDir + "/Texture/Font.png", c, art::FileKind::kPng, true);
}

bool WriteGlyphSheets(const std::string& gameDir) {
    return art::RunAll({[&] { return WriteDigitFont(gameDir); }, [&] { return WriteSymbolFont(gameDir); }});
}

const art::ArtPart reg("hud_glyph_sheets", WriteGlyphSheets);

} // namespace

} // namespace hudart
