// Ground, facade, nature, water, sky and hangar pictures.
#include "tools/datagen/stages/stage_textures.h"

#include <algorithm>
#include <cmath>

namespace datagen::stages {

namespace {

// base x (1 + amount x (noise - 0.5)) over the whole picture.
Image Noisy(Rgb base, float amount, int cells, int octaves, uint32_t seed, int w = kTex, int h = kTex) {
    Image img(w, h, base);
    img.Grain(cells, octaves, amount, seed);
    return img;
}

// Pixel (x, y) moves to (y, x) in a new picture with width and height swapped, so upright stripes
// come out level. RoadTexture relies on this for its second orientation.
Image Transposed(const Image& in) {
    Image out(in.height(), in.width());
    for (int y = 0; y < in.height(); ++y) {
        for (int x = 0; x < in.width(); ++x)
            out.Set(y, x, in.Get(x, y));
    }
    return out;
}

// Thin dark lines wandering across the picture.
void Cracks(Image* img, int count, float width, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        // The crack index and a slot number pick the random values. Slots 1 to 4 set the start,
        // heading and length, and the bends begin at slot 10, so no bend reuses one of those
        // values.
        float x = Hash(i, 1, seed) * float(img->width()), y = Hash(i, 2, seed) * float(img->height());
        float angle = Hash(i, 3, seed) * 6.2831853f;
        // A hash of 0.5 gives 20 steps of 6 pixels, a path 120 pixels long.
        const int steps = 10 + int(Hash(i, 4, seed) * 20);
        for (int s = 0; s < steps; ++s) {
            // The turn is added to the running heading, so the line wanders instead of jittering
            // around one direction. A hash of 0.75 turns it by 0.3 radians.
            angle += (Hash(i, 10 + s, seed) - 0.5f) * 1.2f;
            // The walk is neither wrapped nor clamped here, so Line can be handed points beyond
            // the picture's edge.
            const float nx = x + std::cos(angle) * 6, ny = y + std::sin(angle) * 6;
            img->Line(x, y, nx, ny, width, Hex(0x141414), 0.7f);
            x = nx;
            y = ny;
        }
    }
}

// Soot rising from the lower part and blotches of burn.
void Soot(Image* img, float damage, uint32_t seed) {
    // Callers may pass zero damage without a check of their own: the picture stays untouched and
    // the noise for each pixel is not computed.
    if (damage <= 0)
        return;
    for (int y = 0; y < img->height(); ++y) {
        for (int x = 0; x < img->width(); ++x) {
            const float n = Fbm(x, y, img->width(), 4, 4, seed);
            // Dividing x by 9 but y by 60 stretches the noise along the height, which turns blobs
            // into upright streaks.
            const float streak = TileNoise(float(x) / 9.0f, float(y) / 60.0f, img->width() / 9 + 1, seed + 7);
            // The clamp comes before the damage factor, so damage caps the darkness. With n 0.6,
            // streak 0.5 and damage 1 this gives 0.33 + 0.2 = 0.53, and the pixel keeps about 60%
            // of its brightness. At full darkness it keeps 25%.
            const float dark = std::clamp((n - 0.45f) * 2.2f + streak * 0.4f, 0.0f, 1.0f) * damage;
            img->Set(x, y, Scale(img->Get(x, y), 1 - 0.75f * dark));
        }
    }
}

void Speckle(Image* img, int count, Rgb colour, float alpha, float radius, uint32_t seed) {
    // Slots 0 and 1 place the dot, 2 scales its radius from half upward and 3 its alpha from half
    // upward. The radius argument is therefore a middle size, not a limit.
    for (int i = 0; i < count; ++i)
        img->FillCircle(Hash(i, 0, seed) * float(img->width()), Hash(i, 1, seed) * float(img->height()),
                        radius * (0.5f + Hash(i, 2, seed)), colour, alpha * (0.5f + 0.5f * Hash(i, 3, seed)));
}

// A window pane: glass shading from a sky reflection at the top to dark below, a lit room now and then.
void Pane(Image* img, int x0, int y0, int x1, int y1, Rgb glass, float lit, bool broken, uint32_t seed, int id) {
    // The rectangle is half open: column x1 and row y1 are not filled. Set replaces what was
    // there, so bars that cross a pane must be drawn after it and a surrounding frame before it.
    for (int y = y0; y < y1; ++y) {
        const float t = float(y - y0) / float(std::max(1, y1 - y0));
        Rgb c = Mix(Scale(glass, 1.35f), Scale(glass, 0.55f), t);
        // The lit value works as a switch, not a strength: anything above 0.5 gives the same warm
        // mix.
        if (lit > 0.5f)
            c = Mix(c, Hex(0xF4D890), 0.55f);
        for (int x = x0; x < x1; ++x)
            img->Set(x, y, c);
    }
    // A diagonal sheen.
    img->Line(float(x0) + 2, float(y1) - 3, float(x1) - 3, float(y0) + 2, 1.5f, Hex(0xFFFFFF), 0.12f);
    // Breakage is painted over the finished glass and sheen, leaving them at 8%, and the shard
    // lines go on last so they stay visible. They run from the left edge to the bottom edge. The
    // id varies them from pane to pane under one seed.
    if (broken) {
        img->FillRect(x0, y0, x1, y1, Hex(0x080808), 0.92f);
        for (int k = 0; k < 3; ++k)
            img->Line(float(x0), float(y0) + Hash(id, k, seed) * float(y1 - y0),
                      float(x0) + Hash(id, k + 5, seed) * float(x1 - x0), float(y1), 1.2f, Scale(glass, 0.8f), 0.6f);
    }
}

} // namespace

// The road is laid out once with its lanes along the height, and the other orientation is that
// picture transposed. Paint goes on the asphalt first, then tyre wear, then cracks and potholes,
// so damage covers the markings. The stripe positions assume a kTex of 256.
Image RoadTexture(bool alongHeight, float damage) {
    Image img = Noisy(Hex(0x3C3E41), 0.35f, 16, 4, 11);
    Speckle(&img, 600, Hex(0x6A6A66), 0.35f, 0.8f, 12);
    // Undamaged paint keeps its full strength and damage 1 leaves 40% of it.
    const float fade = 1 - 0.6f * damage;
    auto stripe = [&](int x0, int x1, Rgb c, bool dashed) {
        for (int y = 0; y < kTex; ++y) {
            // Dashes are 72 rows of paint and 56 of gap. The 128 row period fits twice into 256
            // rows, so the dashes carry on when the picture repeats.
            if (dashed && (y % 128) >= 72)
                continue;
            for (int x = x0; x < x1; ++x) {
                // Noise picks out thin spots in the paint: above 0.25 it covers at 0.9, elsewhere
                // at 0.4, both then multiplied by the fade.
                const float wear = Fbm(x, y, kTex, 32, 2, 13);
                img.Blend(x, y, c, fade * (wear > 0.25f ? 0.9f : 0.4f));
            }
        }
    };
    stripe(8, 12, Hex(0xE8E8E0), false);
    stripe(244, 248, Hex(0xE8E8E0), false);
    stripe(123, 126, Hex(0xE8C030), false);
    stripe(130, 133, Hex(0xE8C030), false);
    stripe(62, 66, Hex(0xE8E8E0), true);
    stripe(190, 194, Hex(0xE8E8E0), true);
    // Tyre-worn lanes.
    for (int y = 0; y < kTex; ++y) {
        // These are the middles of the four lanes between the stripes, to within a pixel or so:
        // 94, for example, lies between the dash ending at 66 and the yellow line starting at 123.
        for (const int lane : {36, 94, 162, 220})
            for (int x = lane - 8; x < lane + 8; ++x)
                img.Blend(x, y, Hex(0x2A2A2C), 0.25f);
    }
    if (damage > 0) {
        // Counts are truncated, so slight damage may add nothing: 0.05 gives no cracks or
        // potholes, while 0.5 gives 7 cracks and 3 potholes.
        Cracks(&img, int(14 * damage), 1.5f, 14);
        for (int i = 0; i < int(6 * damage); ++i)
            img.FillCircle(Hash(i, 1, 15) * kTex, Hash(i, 2, 15) * kTex, 6 + 10 * Hash(i, 3, 15), Hex(0x1A1A18), 0.8f);
    }
    return alongHeight ? img : Transposed(img);
}

Image CrossingTexture(float damage) {
    Image img = Noisy(Hex(0x3C3E41), 0.35f, 16, 4, 21);
    Speckle(&img, 600, Hex(0x6A6A66), 0.35f, 0.8f, 22);
    const float fade = 1 - 0.6f * damage;
    // Zebra crossings along each side, stripes running toward the middle.
    for (int i = 0; i < 8; ++i) {
        // Bars are 16 wide with gaps of 13. They start at 16, 45 and so on up to 219, so the last
        // one ends at 235.
        const int a = 16 + i * 29;
        // The same bar is drawn at the top, bottom, left and right, each 40 pixels deep and 4 in
        // from the edge, so one offset serves the four sides.
        img.FillRect(a, 4, a + 16, 44, Hex(0xE8E8E0), 0.85f * fade);
        img.FillRect(a, kTex - 44, a + 16, kTex - 4, Hex(0xE8E8E0), 0.85f * fade);
        img.FillRect(4, a, 44, a + 16, Hex(0xE8E8E0), 0.85f * fade);
        img.FillRect(kTex - 44, a, kTex - 4, a + 16, Hex(0xE8E8E0), 0.85f * fade);
    }
    // The middle is darkened slightly, starting 8 pixels inside the inner ends of the bars.
    img.FillRect(52, 52, kTex - 52, kTex - 52, Hex(0x343638), 0.3f);
    if (damage > 0)
        Cracks(&img, int(12 * damage), 1.5f, 23);
    return img;
}

Image SidewalkTexture(float damage) {
    Image img(kTex, kTex, Hex(0xB4B2AC));
    for (int ty = 0; ty < 4; ++ty) {
        for (int tx = 0; tx < 4; ++tx) {
            const float v = 0.9f + 0.16f * Hash(tx, ty, 31);
            img.FillRect(tx * 64, ty * 64, tx * 64 + 64, ty * 64 + 64, Scale(Hex(0xB8B6B0), v));
            // Joints are drawn only on the top and left of a slab. The next slab, or the next
            // repeat of the picture, closes the other two sides.
            img.FillRect(tx * 64, ty * 64, tx * 64 + 64, ty * 64 + 2, Hex(0x6E6C68), 0.8f);
            img.FillRect(tx * 64, ty * 64, tx * 64 + 2, ty * 64 + 64, Hex(0x6E6C68), 0.8f);
        }
    }
    // Grain comes after the slabs so that it covers the joints too and runs across slab borders.
    img.Grain(32, 3, 0.25f, 32);
    Speckle(&img, 25, Hex(0x555048), 0.25f, 5, 33);
    if (damage > 0) {
        Cracks(&img, int(20 * damage), 1.2f, 34);
        Soot(&img, damage * 0.6f, 35);
    }
    return img;
}

Image ConcreteTexture(Rgb tint, float damage) {
    Image img = Noisy(tint, 0.3f, 8, 5, 41);
    // Seams sit at the start of each 128 pixel panel, so the repeat of the picture supplies the
    // closing seam. Their colour comes from the tint and follows it.
    for (int i = 0; i < kTex; i += 128) {
        img.FillRect(i, 0, i + 2, kTex, Scale(tint, 0.55f), 0.8f);
        img.FillRect(0, i, kTex, i + 2, Scale(tint, 0.55f), 0.8f);
    }
    Speckle(&img, 40, Scale(tint, 0.6f), 0.2f, 6, 42);
    if (damage > 0) {
        Cracks(&img, int(16 * damage), 1.4f, 43);
        Soot(&img, damage, 44);
    }
    return img;
}

Image GrassTexture(Rgb tint, float dryness) {
    Image img(kTex, kTex);
    const Rgb dry = Hex(0x9A8A50);
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            const float n = Fbm(x, y, kTex, 6, 5, 51);
            const float blade = Hash(x, y, 52);
            Rgb c = Mix(Scale(tint, 0.7f), Scale(tint, 1.2f), n);
            // Patches with low noise dry out first. At dryness 0.5, noise 0.4 mixes in 50% of the
            // dry colour and noise 0.9 only 25%. Dryness 0 leaves the tint alone.
            c = Mix(c, dry, std::clamp(dryness * (1.4f - n), 0.0f, 1.0f));
            img.Set(x, y, Scale(c, 0.85f + 0.3f * blade));
        }
    }
    Speckle(&img, 30, Scale(tint, 0.5f), 0.3f, 4, 53);
    return img;
}

Image PlazaTexture() {
    Image img(kTex, kTex);
    for (int ty = 0; ty < 8; ++ty) {
        for (int tx = 0; tx < 8; ++tx) {
            // With an even count of 8 tiles each way, the checkerboard continues unbroken across a
            // repeat.
            const bool dark = ((tx + ty) % 2) != 0;
            const Rgb c = dark ? Hex(0x9C6A50) : Hex(0xC8C0B0);
            img.FillRect(tx * 32, ty * 32, tx * 32 + 32, ty * 32 + 32, Scale(c, 0.92f + 0.12f * Hash(tx, ty, 61)));
            img.FillRect(tx * 32, ty * 32, tx * 32 + 32, ty * 32 + 1, Hex(0x5A5048), 0.7f);
            img.FillRect(tx * 32, ty * 32, tx * 32 + 1, ty * 32 + 32, Hex(0x5A5048), 0.7f);
        }
    }
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k) {
            const float cx = 64 + 128.0f * float(r), cy = 64 + 128.0f * float(k);
            // The discs share a centre and go from largest to smallest, so the later ones leave
            // rings of 10 and 12 pixels showing.
            img.FillCircle(cx, cy, 30, Hex(0xD8D0C0), 0.9f);
            img.FillCircle(cx, cy, 20, Hex(0x8A5E48), 0.9f);
            img.FillCircle(cx, cy, 8, Hex(0xD8D0C0), 0.9f);
        }
    img.Grain(32, 3, 0.2f, 62);
    return img;
}

Image GravelTexture(Rgb tint) {
    Image img = Noisy(tint, 0.4f, 32, 3, 71);
    // Dark stones are laid over the light ones. RoofTexture uses this result as its base, so a
    // change here alters roofs as well.
    Speckle(&img, 1400, Scale(tint, 1.3f), 0.6f, 1.3f, 72);
    Speckle(&img, 900, Scale(tint, 0.6f), 0.5f, 1.1f, 73);
    return img;
}

Image CurbTexture() {
    Image img = Noisy(Hex(0xA8A6A0), 0.25f, 16, 3, 81);
    for (int x = 0; x < kTex; x += 64)
        img.FillRect(x, 0, x + 2, kTex, Hex(0x606060), 0.7f);
    return img;
}

Image GlassFacade(Rgb glass, float damage, uint32_t seed) {
    // 8 windows across, 8 floors up.
    Image img(kTex, kTex, Hex(0x30363C));
    for (int f = 0; f < 8; ++f) {
        for (int c = 0; c < 8; ++c) {
            // A window cell is 32 pixels square: 2 of margin, a pane 28 wide and 23 high, then a 7
            // pixel spandrel that ends exactly at the next floor.
            const int x0 = c * 32 + 2, y0 = f * 32 + 2;
            const float lit = Hash(c, f, seed);
            // The shifted seed keeps breakage independent of which rooms are lit. At damage 1 the
            // panes with a hash below 0.7 break.
            const bool broken = Hash(c, f, seed + 9) < damage * 0.7f;
            Pane(&img, x0, y0, x0 + 28, y0 + 23, glass, lit > 0.86f ? 1.0f : 0.0f, broken, seed, f * 8 + c);
            img.FillRect(x0 - 2, y0 + 23, x0 + 30, y0 + 30, Hex(0x4A525A)); // spandrel
        }
    }
    // Mullions go over the panes and spandrels. The first and last are centred on the picture's
    // edges, so half of each falls inside and a repeat joins them to full width.
    for (int c = 0; c <= 8; ++c)
        img.FillRect(c * 32 - 1, 0, c * 32 + 1, kTex, Hex(0x8A9098));
    Soot(&img, damage, seed + 3);
    return img;
}

Image OfficeFacade(Rgb concrete, float damage, uint32_t seed) {
    // Ribbon windows: 8 floors of a glass band over a concrete band.
    Image img = Noisy(concrete, 0.18f, 8, 4, seed);
    for (int f = 0; f < 8; ++f) {
        const int y0 = f * 32 + 4;
        for (int c = 0; c < 16; ++c) {
            const bool broken = Hash(c, f, seed + 9) < damage * 0.7f;
            // Panes are 14 wide in 16 pixel steps. The id f * 16 + c is unique within the facade,
            // so broken panes draw their shards from different hash values.
            Pane(&img, c * 16 + 1, y0, c * 16 + 15, y0 + 16, Hex(0x506878), Hash(c, f, seed) > 0.9f ? 1.0f : 0.0f,
                 broken, seed, f * 16 + c);
        }
        // A dark line under the glass and a light one above it, both in shades of the wall colour,
        // make the band look recessed.
        img.FillRect(0, y0 + 16, kTex, y0 + 18, Scale(concrete, 0.6f));
        img.FillRect(0, y0 - 2, kTex, y0, Scale(concrete, 1.15f));
    }
    Soot(&img, damage, seed + 3);
    return img;
}

Image BrickFacade(Rgb brick, float damage, uint32_t seed) {
    Image img(kTex, kTex, Hex(0xA09A90));
    for (int row = 0; row < kTex / 8; ++row) {
        const int off = (row % 2) * 8;
        // Odd rows are shifted by half a brick, so counting from -1 is needed to fill the left
        // edge: there the brick starts at x = -8 and its right half shows. The gaps left between
        // bricks show the mortar colour.
        for (int b = -1; b < kTex / 16 + 1; ++b) {
            const int x0 = b * 16 + off;
            const float v = 0.82f + 0.3f * Hash(b, row, seed);
            img.FillRect(x0 + 1, row * 8 + 1, x0 + 16, row * 8 + 8, Scale(brick, v));
        }
    }
    // 4 windows across, 4 floors up, each with a white frame and a little balcony ledge.
    for (int f = 0; f < 4; ++f) {
        for (int c = 0; c < 4; ++c) {
            const int x0 = c * 64 + 16, y0 = f * 64 + 12;
            // The frame is a full rectangle 3 pixels larger than the pane. Drawing the pane over
            // it leaves only the border.
            img.FillRect(x0 - 3, y0 - 3, x0 + 35, y0 + 39, Hex(0xE4E0D8));
            const bool broken = Hash(c, f, seed + 9) < damage * 0.7f;
            Pane(&img, x0, y0, x0 + 32, y0 + 36, Hex(0x3C4C5C), Hash(c, f, seed) > 0.8f ? 1.0f : 0.0f, broken, seed,
                 f * 4 + c);
            // The centre bar has to follow Pane, which would otherwise overwrite it.
            img.FillRect(x0 + 15, y0, x0 + 17, y0 + 36, Hex(0xE4E0D8));
            img.FillRect(x0 - 6, y0 + 40, x0 + 38, y0 + 46, Hex(0x8C8880));
        }
    }
    img.Grain(16, 3, 0.15f, seed + 1);
    Soot(&img, damage, seed + 3);
    return img;
}

Image ShopFront(Rgb sign, uint32_t seed) {
    Image img = Noisy(Hex(0xD8D0C0), 0.12f, 8, 3, seed);
    // Sign band with blocky lettering, display windows, a dark base.
    img.FillRect(0, 20, kTex, 84, sign);
    for (int i = 0; i < 7; ++i) {
        const int x0 = 20 + i * 32;
        // Letters are centred on row 52, the middle of the sign band from 20 to 84. A hash of 0.5
        // gives a height of 29.
        const int h = 20 + int(Hash(i, 0, seed) * 18);
        img.FillRect(x0, 52 - h / 2, x0 + 20, 52 + h / 2, Hex(0xFFF8E8), 0.9f);
    }
    img.FillRect(0, 84, kTex, 92, Hex(0x404448));
    // Shops are lit from a hash above 0.4, far more often than the windows of the other facades,
    // and their panes are not broken.
    for (int w = 0; w < 4; ++w)
        Pane(&img, w * 64 + 6, 96, w * 64 + 58, 220, Hex(0x607890), Hash(w, 1, seed) > 0.4f ? 1.0f : 0.0f, false, seed,
             w);
    img.FillRect(0, 226, kTex, kTex, Hex(0x38383A));
    return img;
}

Image WarehouseWall(Rgb paint, float damage) {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            // The brightness swings between 0.55 and 1.05 over 16 pixels. Sixteen ribs fit into
            // 256, so the wall repeats without a jump.
            const float rib = 0.8f + 0.25f * std::sin(float(x) * 6.2831853f / 16.0f);
            img.Set(x, y, Scale(paint, rib));
        }
    }
    img.Grain(8, 4, 0.2f, 91);
    for (int i = 0; i < 12; ++i) {
        const float x = Hash(i, 0, 92) * kTex;
        img.Line(x, Hash(i, 1, 92) * 100, x + 2, 150 + Hash(i, 2, 92) * 100, 3, Hex(0x7A4A28), 0.35f);
    }
    img.FillRect(0, 0, kTex, 6, Scale(paint, 0.5f));
    Soot(&img, damage, 93);
    return img;
}

Image RoofTexture(Rgb tint, float damage) {
    Image img = GravelTexture(tint);
    for (int i = 0; i < 6; ++i) {
        // Corners scaled to 200 keep the 24 pixel boxes clear of the right and bottom edges: a
        // corner at 199 ends at 223. The seed is fixed, so roofs of different tints share one
        // layout.
        const int x = int(Hash(i, 0, 101) * 200), y = int(Hash(i, 1, 101) * 200);
        img.FillRect(x, y, x + 24, y + 24, Hex(0x8C9094));
        img.FillRect(x + 2, y + 2, x + 22, y + 22, Hex(0x6C7074));
    }
    img.FillRect(0, 0, kTex, 3, Scale(tint, 0.5f));
    img.FillRect(0, 0, 3, kTex, Scale(tint, 0.5f));
    Soot(&img, damage, 102);
    return img;
}

Image LeavesTexture(Rgb tint) {
    // The darker base shows between the leaf discs and reads as shade inside the foliage.
    Image img = Noisy(Scale(tint, 0.6f), 0.4f, 8, 3, 111);
    for (int i = 0; i < 500; ++i) {
        const float x = Hash(i, 0, 112) * kTex, y = Hash(i, 1, 112) * kTex;
        const float v = 0.6f + 0.7f * Hash(i, 2, 112);
        img.FillCircle(x, y, 4 + 6 * Hash(i, 3, 112), Scale(tint, v), 0.8f);
    }
    return img;
}

Image BarkTexture() {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            // Noise cells are 6 wide but 40 high, which gives long upright ridges.
            const float n = TileNoise(float(x) / 6.0f, float(y) / 40.0f, kTex / 6 + 1, 121);
            img.Set(x, y, Scale(Hex(0x5A4030), 0.6f + 0.6f * n));
        }
    return img;
}

Image RubbleTexture(float scorch) {
    Image img = Noisy(Hex(0x7A746C), 0.3f, 8, 4, 131);
    for (int i = 0; i < 260; ++i) {
        const float x = Hash(i, 0, 132) * kTex, y = Hash(i, 1, 132) * kTex;
        const float v = 0.55f + 0.6f * Hash(i, 2, 132);
        const Rgb c = Hash(i, 3, 132) < 0.25f ? Hex(0x8A5A44) : Hex(0x9A968E);
        const float r = 3 + 9 * Hash(i, 4, 132);
        // The shadow is the same disc shifted by 1.5 pixels and drawn first, so only a thin
        // crescent remains beside the stone.
        img.FillCircle(x + 1.5f, y + 1.5f, r, Hex(0x202020), 0.5f);
        img.FillCircle(x, y, r, Scale(c, v), 0.95f);
    }
    for (int i = 0; i < 10; ++i)
        img.Line(Hash(i, 0, 133) * kTex, Hash(i, 1, 133) * kTex, Hash(i, 2, 133) * kTex, Hash(i, 3, 133) * kTex, 1.5f,
                 Hex(0x5A3A2A), 0.8f);
    Soot(&img, scorch, 134);
    return img;
}

Image WaterTexture(Rgb deep, Rgb light) {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            // Coordinates become angles over one full turn, and the waves below use whole
            // multiples of them, so the wave pattern meets itself at opposite edges.
            const float fx = float(x) * 6.2831853f / kTex, fy = float(y) * 6.2831853f / kTex;
            float w = std::sin(fx * 3 + std::sin(fy * 2) * 1.5f) + std::sin(fy * 5 + fx * 2) * 0.6f +
                      std::sin((fx - fy) * 4) * 0.4f;
            // The three waves sum to between -2 and 2, which this maps to 0 to 1. A wave of 0
            // becomes 0.5, and with noise 0.5 the mix is 0.35 + 0.25 - 0.2 = 0.4.
            w = w / 4 + 0.5f;
            const float n = Fbm(x, y, kTex, 8, 3, 141);
            img.Set(x, y, Mix(deep, light, std::clamp(w * 0.7f + n * 0.5f - 0.2f, 0.0f, 1.0f)));
        }
    }
    // Both ends of a glint reuse slots 0 and 1, so it stays level and starts at one point. Slot 2
    // adds to its base length of 6.
    for (int i = 0; i < 120; ++i)
        img.Line(Hash(i, 0, 142) * kTex, Hash(i, 1, 142) * kTex, Hash(i, 0, 142) * kTex + 6 + Hash(i, 2, 142) * 10,
                 Hash(i, 1, 142) * kTex, 1, Hex(0xF0F8FF), 0.35f);
    return img;
}

Image RiverBedTexture() {
    Image img = Noisy(Hex(0x4A4636), 0.5f, 8, 5, 151);
    Speckle(&img, 300, Hex(0x6A6650), 0.5f, 2.5f, 152);
    return img;
}

Image QuayTexture() {
    Image img(kTex, kTex);
    for (int row = 0; row < 8; ++row) {
        const int off = (row % 2) * 24;
        for (int b = -1; b < 6; ++b) {
            const int x0 = b * 48 + off;
            const float v = 0.8f + 0.3f * Hash(b, row, 161);
            img.FillRect(x0 + 2, row * 32 + 2, x0 + 48, row * 32 + 32, Scale(Hex(0x8A857A), v));
        }
    }
    img.Grain(16, 4, 0.3f, 162);
    // The waterline stain at the bottom.
    for (int y = 160; y < kTex; ++y)
        img.FillRect(0, y, kTex, y + 1, Hex(0x2E3A30), float(y - 160) / 140.0f);
    return img;
}

Image SkyTexture(Rgb zenith, Rgb horizon, Rgb cloud, float cloudCover, uint32_t seed) {
    constexpr int kW = 512, kH = 256;
    constexpr float kHorizon = 192;
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y) {
        const float t = std::clamp(float(y) / kHorizon, 0.0f, 1.0f);
        // The power holds the zenith colour longer: halfway down to the horizon only about 29% of
        // the horizon colour is mixed in. From row 192 down, t stays at 1 and the sky is plain
        // horizon colour.
        const Rgb base = Mix(zenith, horizon, std::pow(t, 1.8f));
        for (int x = 0; x < kW; ++x) {
            Rgb c = base;
            if (y < kHorizon) {
                // Clouds flatten toward the horizon and thin out at the zenith.
                const float squash = 1.0f + 5.0f * t * t;
                const float n = Fbm(x, int(float(y) * squash), kW, 6, 5, seed);
                // The sine is 0 at the zenith and at the horizon and peaks at row 96, so clouds
                // fade in and out without a hard edge.
                const float band = std::sin(t * 3.14159265f);
                // Cover sets the noise level where clouds begin. At 0.5 they start at noise 0.5
                // and are full from about 0.83, before the band thins them.
                const float amount = std::clamp((n - (1 - cloudCover)) * 3.0f, 0.0f, 1.0f) * band;
                const Rgb lit = Mix(cloud, Hex(0xFFFFFF), 0.3f * (1 - t));
                c = Mix(c, Mix(lit, Scale(cloud, 0.75f), n * 0.6f), amount);
            }
            img.Set(x, y, c);
        }
    }
    return img;
}

Image BarrierTexture(Rgb glow) {
    Image img(kTex, kTex, Hex(0x000000));
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            const int gx = x % 64, gy = y % 64;
            // This is the distance to the nearest grid line, including the one at the next cell:
            // gx = 60 gives 4.
            const float dx = float(std::min(gx, 64 - gx)), dy = float(std::min(gy, 64 - gy));
            // The glow is 1 on a line, about 0.72 one pixel away and 0.26 at two. Taking the
            // larger value instead of the sum keeps crossings as bright as the lines.
            const float line = std::max(std::exp(-dx * dx / 3.0f), std::exp(-dy * dy / 3.0f));
            const float scan = (y % 8 < 2) ? 0.12f : 0.0f;
            // The limit matters where a scan row meets a grid line: 0.9 + 0.12 would exceed 1.
            img.Set(x, y, Scale(glow, std::min(1.0f, line * 0.9f + scan)));
        }
    }
    return img;
}

Image HangarFloor() {
    Image img = Noisy(Hex(0x767A7C), 0.22f, 8, 4, 171);
    for (int i = 0; i < kTex; i += 128) {
        img.FillRect(i, 0, i + 3, kTex, Hex(0x3A3C3E));
        img.FillRect(0, i, kTex, i + 3, Hex(0x3A3C3E));
    }
    for (int px = 0; px < 2; ++px)
        for (int py = 0; py < 2; ++py)
            for (const int ox : {10, 118})
                for (const int oy : {10, 118})
                    img.FillCircle(float(px * 128 + ox), float(py * 128 + oy), 3, Hex(0xA0A4A8));
    Speckle(&img, 6, Hex(0x2A2620), 0.18f, 9, 172);
    return img;
}

Image HangarMarkings() {
    Image img = HangarFloor();
    img.FillRect(0, 0, kTex, 16, Hex(0xE8B820), 0.9f);
    // Starting left of the picture lets slanted stripes enter through its left edge. Without them
    // that corner of the band would stay bare.
    for (int x = -kTex; x < kTex * 2; x += 48)
        img.Line(float(x), 40, float(x) + 60, 100, 16, Hex(0xE8B820), 0.85f);
    img.FillRect(0, kTex - 16, kTex, kTex, Hex(0xE8E8E8), 0.85f);
    return img;
}

Image HangarWall() {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float rib = (x % 32 < 4) ? 0.7f : 1.0f;
            img.Set(x, y, Scale(Hex(0x5C6670), rib));
        }
    img.Grain(8, 4, 0.18f, 181);
    // Beams and trim follow the grain, so they keep flat, even colours against the mottled panels.
    for (int x = 0; x < kTex; x += 128)
        img.FillRect(x, 0, x + 8, kTex, Hex(0x343A40));
    img.FillRect(0, 0, kTex, 4, Hex(0x3A4046));
    img.FillRect(0, 120, kTex, 126, Hex(0xC8D0D8), 0.5f);
    for (int i = 0; i < 4; ++i)
        img.FillRect(20 + i * 64, 140, 44 + i * 64, 150, Hex(0xE8E8E0), 0.6f);
    return img;
}

Image HangarCeiling() {
    Image img(kTex, kTex, Hex(0x1E2226));
    img.Grain(8, 3, 0.2f, 191);
    // A lattice of trusses and a row of lamps down the middle.
    for (int k = 0; k <= kTex; k += 64) {
        img.Line(float(k), 0, float(k), kTex, 6, Hex(0x50565C));
        img.Line(0, float(k), kTex, float(k), 6, Hex(0x50565C));
    }
    for (int k = 0; k < kTex; k += 64) {
        img.Line(float(k), 0, float(k) + 64, 64, 3, Hex(0x464C52));
        img.Line(float(k) + 64, 0, float(k), 64, 3, Hex(0x464C52));
    }
    // The lamp and its housing are drawn last to cover the trusses behind them. One lamp is drawn
    // per picture, so a row comes from repeating it.
    img.FillRect(104, 100, 152, 156, Hex(0xFFF6DA));
    img.FillRect(98, 94, 158, 100, Hex(0x808080));
    return img;
}

Image ContainerTexture(Rgb paint, uint32_t seed) {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float rib = (x % 12 < 6) ? 1.0f : 0.78f;
            img.Set(x, y, Scale(paint, rib));
        }
    img.Grain(8, 4, 0.2f, seed);
    img.FillRect(0, 0, kTex, 8, Scale(paint, 0.5f));
    img.FillRect(0, kTex - 8, kTex, kTex, Scale(paint, 0.5f));
    img.FillRect(30, 40, 110, 60, Hex(0xF0F0F0), 0.85f);
    img.FillRect(30, 66, 80, 78, Hex(0xF0F0F0), 0.85f);
    for (int i = 0; i < 6; ++i) {
        const float x = Hash(i, 0, seed) * kTex;
        img.Line(x, 10, x + 3, 60 + Hash(i, 1, seed) * 150, 4, Hex(0x6A3A20), 0.3f);
    }
    return img;
}

Image MetalTexture(Rgb tint) {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x)
            img.Set(x, y, Scale(tint, 0.85f + 0.2f * Hash(x / 64, y, 201)));
    img.Grain(8, 3, 0.15f, 202);
    return img;
}

Image HazardTexture() {
    Image img(kTex, kTex, Hex(0x181818));
    // Stripes rise at 45 degrees over the full height, so they must start one picture width to the
    // left to fill the upper left corner. The step of 64 divides 256, which keeps them continuous
    // across repeats.
    for (int x = -kTex; x < kTex * 2; x += 64)
        img.Line(float(x), float(kTex), float(x) + kTex, 0, 22, Hex(0xE8B820));
    img.Grain(8, 3, 0.15f, 211);
    return img;
}

Image DirtTexture(Rgb tint, uint32_t seed) {
    Image img = Noisy(tint, 0.45f, 6, 5, seed);
    Speckle(&img, 350, Scale(tint, 1.35f), 0.5f, 1.5f, seed + 1);
    Speckle(&img, 250, Scale(tint, 0.6f), 0.5f, 1.2f, seed + 2);
    return img;
}

Image RockTexture(Rgb tint) {
    Image img(kTex, kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float n = Fbm(x, y, kTex, 4, 5, 221);
            // Layers repeat every 32 rows. The noise shifts the row by n * 60, so they bend
            // instead of running straight: noise 0.5 moves a layer by 30 rows.
            const float strata = 0.5f + 0.5f * std::sin((float(y) + n * 60) * 6.2831853f / 32.0f);
            img.Set(x, y, Scale(tint, 0.65f + 0.35f * strata * 0.6f + 0.4f * n));
        }
    Cracks(&img, 10, 1.4f, 222);
    return img;
}

Image CraterTexture() {
    Image img = DirtTexture(Hex(0x5A5040), 231);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float d = std::hypot(float(x) - 128, float(y) - 128) / 128.0f;
            // Burn is full within a tenth of the radius and gone beyond 1.1 radii, so the corners
            // keep plain dirt. Squaring it softens the rim: at distance 0.6 burn is 0.5 and the
            // pixel keeps 80%, while the centre keeps 20%.
            const float burn = std::clamp(1.1f - d, 0.0f, 1.0f);
            img.Set(x, y, Scale(img.Get(x, y), 1 - 0.8f * burn * burn));
        }
    return img;
}

} // namespace datagen::stages
