// The generated pictures load through the engine's texture loader with the formats and colour key their
// loaders use, at the sizes their drawing code addresses; the glyph sheets hold each glyph inside the cell the
// code reads; the explosion sheets play from fire to nothing without bleeding into their neighbours.
#include "art_files.h"
#include "art_support.h"

#include "client/engine/assets/texture.h"
#include "client/engine/files/scramble.h"

#include <gtest/gtest.h>

#include <cmath>

namespace battleart_test {

namespace {

constexpr uint32_t kNoFilter = 1;

Picture Decoded(const char* name, uint32_t colourKey = 0, bool opaque = false) {
    plat::gfx::DecodedImage image;
    std::string error;
    EXPECT_TRUE(DecodeGameFile(std::string("Texture/") + name, true, colourKey, opaque, &image, &error))
        << name << ": " << error;
    return image.levels.empty() ? Picture{} : FromLevel(image.levels[0]);
}

// Ink: texels that show (alpha above a few steps) inside a box.
struct Ink {
    int count = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    double cx = 0;
};
Ink InkIn(const Picture& p, int x0, int y0, int x1, int y1, int threshold = 24) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Alpha(p.At(x, y)) > threshold) {
                ++ink.count;
                ink.cx += x;
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
    if (ink.count)
        ink.cx /= ink.count;
    return ink;
}

TEST(BattleArt, EveryPictureLoadsAtTheSizeItsCodeAddresses) {
    for (const ArtFile& f : kArtFiles) {
        SCOPED_TRACE(std::string(f.name) + " (" + f.loadedBy + ")");
        Texture t;
        const std::string path = GameDir() + "/Texture/" + f.name;
        ASSERT_EQ(t.LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0, f.format, kPoolManaged,
                                      kNoFilter, kNoFilter, f.colourKey, nullptr, kDataFileKey),
                  1);
        const uint32_t w = t.info.width, h = t.info.height;
        switch (f.check) {
        case Check::kExact:
            EXPECT_EQ(w, f.width);
            EXPECT_EQ(h, f.height);
            break;
        case Check::kAtLeast:
            EXPECT_GE(w, f.width);
            EXPECT_GE(h, f.height);
            break;
        case Check::kSheet:
            EXPECT_EQ(w, h);
            EXPECT_EQ(w % 8, 0u);
            EXPECT_GE(w, f.width);
            break;
        }
    }
}

TEST(BattleArt, PicturesAreFoundByTheOtherLetterCasesTheirLoadersUse) {
    // The end rules name "failed.png", the room scene the folder "texture".
    for (const char* name : {"Texture/failed.png", "texture/netRoom.png"}) {
        Texture t;
        const std::string path = GameDir() + "/" + name;
        ASSERT_EQ(t.LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0,
                                      plat::gfx::PixelFormat::kUnknown, kPoolManaged, kNoFilter, kNoFilter, 0, nullptr,
                                      kDataFileKey),
                  1)
            << name;
        EXPECT_GT(t.info.width, 0u);
    }
}

TEST(BattleArt, ColourKeyedPicturesAreTransparentOnlyThroughTheKey) {
    for (const ArtFile& f : kArtFiles) {
        if (f.colourKey == 0)
            continue;
        SCOPED_TRACE(f.name);
        const Picture raw = Decoded(f.name), keyed = Decoded(f.name, f.colourKey);
        ASSERT_GT(raw.width, 0);
        // The corner is the key colour itself, opaque, and the key turns it into nothing.
        EXPECT_EQ(raw.At(0, 0), f.colourKey);
        EXPECT_EQ(Alpha(keyed.At(0, 0)), 0);
        // The picture itself survives the key.
        EXPECT_GT(InkIn(keyed, 0, 0, keyed.width, keyed.height, 200).count, 50);
    }
}

TEST(BattleArt, AdditivePicturesAreBrightInTheMiddleAndBlackAtTheEdges) {
    // Drawn added onto the scene with no alpha: light left on a border shows the quad's edge. Ribbons and
    // streaks run along v, so only their long sides need to be dark.
    const struct {
        const char* name;
        bool allRound;
    } pictures[] = {{"Beam.bmp", false},   {"BlueBall.png", true}, {"Beam2.bmp", false},   {"laser2.bmp", false},
                    {"burner.png", false}, {"burner2.png", true},  {"beamHit.png", true},  {"beam2.png", false},
                    {"Beam3.bmp", false},  {"beam3.png", false},   {"beam3Hit.png", true}, {"summon.png", true}};
    for (const auto& t : pictures) {
        SCOPED_TRACE(t.name);
        const Picture p = Decoded(t.name, 0, true);
        ASSERT_GT(p.width, 0);
        auto level = [&](int x, int y) { return std::max({Red(p.At(x, y)), Green(p.At(x, y)), Blue(p.At(x, y))}); };
        int border = 0;
        for (int y = 0; y < p.height; ++y)
            border = std::max({border, level(0, y), level(p.width - 1, y)});
        if (t.allRound)
            for (int x = 0; x < p.width; ++x)
                border = std::max({border, level(x, 0), level(x, p.height - 1)});
        EXPECT_LT(border, 16);
        int middle = 0;
        for (int y = p.height / 4; y < p.height * 3 / 4; ++y)
            middle = std::max(middle, level(p.width / 2, y));
        EXPECT_GT(middle, 200);
    }
}

TEST(BattleArt, DigitFontHoldsEachGlyphInsideItsCell) {
    // Cells are 46 wide; the HUD draws them 36 apart (spacing -10), so a glyph must keep to the middle 36.
    const Picture font = Decoded("digifont.png");
    ASSERT_GE(font.width, 11 * 46);
    ASSERT_GE(font.height, 64);
    double lastCentre = -100;
    for (int cell = 0; cell <= 10; ++cell) {
        SCOPED_TRACE(cell);
        const int left = 46 * cell;
        const Ink ink = InkIn(font, left, 0, left + 46, 64);
        ASSERT_GT(ink.count, 60);
        EXPECT_GE(ink.x0, left + 5);
        EXPECT_LT(ink.x1, left + 41);
        EXPECT_NEAR(ink.cx, left + 23, 6);
        EXPECT_GT(ink.cx - lastCentre, 40);
        lastCentre = ink.cx;
        if (cell < 10)
            EXPECT_GT(ink.y1 - ink.y0, 30) << "a digit stands tall";
        else
            EXPECT_LT(ink.y1 - ink.y0, 14) << "the minus sign is a flat bar";
    }
    // The digits differ from one another.
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int differ = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 46; ++x)
                    differ += std::abs(Alpha(font.At(46 * a + x, y)) - Alpha(font.At(46 * b + x, y))) > 128;
            EXPECT_GT(differ, 40) << a << " and " << b;
        }
    EXPECT_EQ(InkIn(font, 11 * 46, 0, font.width, font.height).count, 0) << "nothing past the minus sign";
}

TEST(BattleArt, NameEntryFontHasThirtyOneSymbolsAndABlank) {
    const Picture font = Decoded("Font.png");
    ASSERT_GE(font.width, 512);
    ASSERT_GE(font.height, 256);
    for (int s = 0; s < 32; ++s) {
        SCOPED_TRACE(s);
        const int x = (s % 8) * 64, y = (s / 8) * 64;
        const Ink ink = InkIn(font, x, y, x + 64, y + 64);
        if (s == 31) {
            EXPECT_EQ(ink.count, 0);
            continue;
        }
        ASSERT_GT(ink.count, 20);
        // Clear of the cell's border, so a neighbour never shows.
        EXPECT_GT(ink.x0, x + 1);
        EXPECT_LT(ink.x1, x + 62);
        EXPECT_GT(ink.y0, y + 1);
        EXPECT_LT(ink.y1, y + 62);
    }
}

TEST(BattleArt, ExplosionSheetsBurnOutOverTheirSixtyFourFrames) {
    for (const char* name : {"explode1.png", "explode2.png"}) {
        SCOPED_TRACE(name);
        const Picture sheet = Decoded(name);
        ASSERT_GT(sheet.width, 0);
        const int cell = sheet.width / 8;
        std::vector<int> area(64), light(64);
        for (int f = 0; f < 64; ++f) {
            const int x = (f % 8) * cell, y = (f / 8) * cell;
            // Nothing on the cell's border: a frame never shows a slice of its neighbour.
            EXPECT_EQ(InkIn(sheet, x, y, x + cell, y + 1, 2).count + InkIn(sheet, x, y, x + 1, y + cell, 2).count, 0)
                << "frame " << f;
            const Ink ink = InkIn(sheet, x, y, x + cell, y + cell);
            area[size_t(f)] = ink.count;
            for (int py = y; py < y + cell; ++py)
                for (int px = x; px < x + cell; ++px) {
                    const uint32_t c = sheet.At(px, py);
                    light[size_t(f)] += Alpha(c) * (Red(c) + Green(c)) / 512;
                }
        }
        EXPECT_GT(area[0], 0) << "the first frame shows the flash";
        EXPECT_GT(area[24], area[0] * 3) << "the ball swells";
        EXPECT_LT(light[63], light[8] / 10) << "and fades to nothing";
        const Ink last = InkIn(sheet, 7 * cell, 7 * cell, 8 * cell, 8 * cell, 40);
        EXPECT_EQ(last.count, 0);
    }
}

TEST(BattleArt, HudPicturesLeaveTheirLayoutFree) {
    // The HP panel at (8, 638) must let the two gauge columns (x 30-102, down to y 722) show through.
    const Picture hp = Decoded("hp.png");
    EXPECT_EQ(InkIn(hp, 22, 0, 95, 84, 8).count, 0);
    // Its reload-bar strip and body are there.
    EXPECT_GT(InkIn(hp, 24, 99, 74, 103).count, 100);
    EXPECT_GT(InkIn(hp, 146, 12, 300, 76).count, 1000);
    // The radar's blip is a solid white 5 x 5 square at (201, 0).
    const Picture radar = Decoded("l.png");
    for (int y = 0; y < 5; ++y)
        for (int x = 201; x < 206; ++x)
            EXPECT_EQ(radar.At(x, y), 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(Alpha(radar.At(206, 2)), 0);
    // The boost and energy columns fill their 28 x 600 rectangle.
    for (const char* name : {"gauge1.png", "gauge3.png"}) {
        const Picture g = Decoded(name);
        EXPECT_EQ(InkIn(g, 0, 0, 28, 600, 200).count, 28 * 600) << name;
    }
}

} // namespace

} // namespace battleart_test
