// Painting, noise and text of the picture generator.
#include "tools/datagen/art/canvas.h"

#include "platform/gfx/text_bitmap.h"

#include <atomic>

namespace art {

// Takes straight alpha from the top byte, so 0x80FF0000 is red at alpha 128/255, about 0.5, and a
// value with an empty top byte is fully transparent.
Rgba Hex(uint32_t argb) {
    return {float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
            float(argb >> 24) / 255.0f};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float a) {
    c.a = a;
    return c;
}

Rgba Scale(Rgba c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

float SdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

// Shrinks the box by the radius, measures to that inner box, then takes the radius off again,
// which rounds the corners. For a box 0 to 10 with radius 2, the point (12, 5) has qx = 7 - 3 = 4
// and qy = -3, so the result is 4 - 2 = 2. Inside the shape the result is negative.
float SdRoundBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // The clamp holds the nearest point between the two ends. A segment of no length keeps t at 0
    // and becomes the distance to a point, with no division by zero.
    const float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
    return std::hypot(px - dx * t, py - dy * t);
}

// The distance comes from the nearest edge and the sign from counting the edges crossed to the
// right of the point, odd meaning inside. The last corner joins back to the first, so the list
// need not repeat it.
float SdPolygon(float x, float y, const std::vector<float>& xy) {
    const size_t n = xy.size() / 2;
    float d = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        d = std::min(d, SdSegment(x, y, xi, yi, xj, yj));
        // The first test is true only when the edge's ends lie on different sides of y, so level
        // edges drop out before the division by yj - yi.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -d : d;
}

// Pixels are held premultiplied: colour is stored already multiplied by alpha. Everything that
// touches px_ directly must keep to that, while callers of Set, Get, Over and Add deal in straight
// colour.
Canvas::Canvas(int width, int height, Rgba fill) : w_(width), h_(height) {
    const Rgba p{fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a};
    px_.assign(size_t(width) * size_t(height), p);
}

Rgba Canvas::Get(int x, int y) const {
    const Rgba p = px_[size_t(y) * size_t(w_) + size_t(x)];
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would fail.
    if (p.a <= 0)
        return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// Replaces the pixel, alpha included, instead of blending. Coordinates off the canvas are ignored,
// which Get does not do: its caller must stay in range.
void Canvas::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    px_[size_t(y) * size_t(w_) + size_t(x)] = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

// Source-over blending, with k as a further coverage factor on the colour's alpha. Half-covered
// opaque white on opaque black gives 0.5 + 0 * 0.5 = 0.5 per channel, and alpha stays 1.
void Canvas::Over(int x, int y, Rgba c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    const float a = Clamp01(c.a * k);
    if (a <= 0)
        return;
    Rgba& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    p.r = c.r * a + p.r * (1 - a);
    p.g = c.g * a + p.g * (1 - a);
    p.b = c.b * a + p.b * (1 - a);
    p.a = a + p.a * (1 - a);
}

// Adds light without dimming what is below. Colour sums may pass 1 and are kept that way until
// Byte clamps them on output; only alpha is capped here.
void Canvas::Add(int x, int y, Rgba c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    const float a = std::max(0.0f, c.a * k);
    if (a <= 0)
        return;
    Rgba& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    p.r += c.r * a;
    p.g += c.g * a;
    p.b += c.b * a;
    p.a = std::min(1.0f, p.a + a);
}

// The right and bottom bounds are exclusive. A box wholly off the canvas comes out with its start
// at or past its end, so a loop over it does nothing.
void Canvas::Clip(int* x0, int* y0, int* x1, int* y1) const {
    *x0 = std::max(*x0, 0);
    *y0 = std::max(*y0, 0);
    *x1 = std::min(*x1, w_);
    *y1 = std::min(*y1, h_);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
    FillRoundRect(x0, y0, x1, y1, 0, c);
}

// The bounds are widened by a pixel or so to leave room for the soft edge: 3.4 to 8.6 gives 2 and
// 10.
void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    Paint(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2,
          [&](float x, float y) { return WithAlpha(c, c.a * Coverage(SdRoundBox(x, y, x0, y0, x1, y1, radius))); });
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width, Rgba c) {
    Paint(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2, [&](float x, float y) {
        // Folds the distance around a line half a width inside the edge, so the stroke lies wholly
        // within the box. With width 4, distances 0 and -4 both give 0, and -2, the middle, gives
        // -2.
        const float d = std::fabs(SdRoundBox(x, y, x0, y0, x1, y1, radius) + width / 2) - width / 2;
        return WithAlpha(c, c.a * Coverage(d));
    });
}

void Canvas::FillCircle(float cx, float cy, float r, Rgba c) {
    Paint(int(cx - r) - 1, int(cy - r) - 1, int(cx + r) + 2, int(cy + r) + 2,
          [&](float x, float y) { return WithAlpha(c, c.a * Coverage(SdCircle(x, y, cx, cy, r))); });
}

// Unlike the box stroke, this one straddles its radius, half the width on either side.
void Canvas::StrokeCircle(float cx, float cy, float r, float width, Rgba c) {
    const float o = r + width;
    Paint(int(cx - o) - 1, int(cy - o) - 1, int(cx + o) + 2, int(cy + o) + 2, [&](float x, float y) {
        return WithAlpha(c, c.a * Coverage(std::fabs(SdCircle(x, y, cx, cy, r)) - width / 2));
    });
}

void Canvas::Line(float ax, float ay, float bx, float by, float width, Rgba c) {
    const float o = width / 2 + 1;
    Paint(int(std::min(ax, bx) - o), int(std::min(ay, by) - o), int(std::max(ax, bx) + o) + 1,
          int(std::max(ay, by) + o) + 1,
          [&](float x, float y) { return WithAlpha(c, c.a * Coverage(SdSegment(x, y, ax, ay, bx, by) - width / 2)); });
}

void Canvas::FillPolygon(const std::vector<float>& xy, Rgba c) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        x0 = std::min(x0, xy[i]);
        x1 = std::max(x1, xy[i]);
        y0 = std::min(y0, xy[i + 1]);
        y1 = std::max(y1, xy[i + 1]);
    }
    Paint(int(x0) - 1, int(y0) - 1, int(x1) + 2, int(y1) + 2,
          [&](float x, float y) { return WithAlpha(c, c.a * Coverage(SdPolygon(x, y, xy))); });
}

void Canvas::VerticalGradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom) {
    // The divisor is at least 1, so a band of no height does not divide by zero. Colours are mixed
    // before they are premultiplied.
    Paint(int(x0), int(y0), int(std::ceil(x1)), int(std::ceil(y1)),
          [&](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / std::max(1.0f, y1 - y0))); });
}

void Canvas::Blit(const Canvas& src, int x, int y) {
    // Over clips each pixel, so the source may hang over any side or start at a negative position.
    for (int sy = 0; sy < src.h_; ++sy)
        for (int sx = 0; sx < src.w_; ++sx)
            Over(x + sx, y + sy, src.Get(sx, sy));
}

// Bilinear sampling of at most four source pixels for each output pixel, whatever the ratio. The
// blend runs on premultiplied values, so the colour of transparent neighbours does not bleed into
// edges.
Canvas Canvas::Resized(int width, int height) const {
    Canvas out(width, height);
    for (int y = 0; y < height; ++y) {
        // Matches pixel centres, not corners. Halving 4 rows to 2 puts row 0 at 0.5 * 2 - 0.5 =
        // 0.5, an even mix of rows 0 and 1. The clamp repeats the border row beyond the ends.
        const float fy = std::clamp((y + 0.5f) * float(h_) / float(height) - 0.5f, 0.0f, float(h_ - 1));
        const int y0 = int(fy), y1 = std::min(y0 + 1, h_ - 1);
        const float ty = fy - float(y0);
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * float(w_) / float(width) - 0.5f, 0.0f, float(w_ - 1));
            const int x0 = int(fx), x1 = std::min(x0 + 1, w_ - 1);
            const float tx = fx - float(x0);
            auto at = [&](int px, int py) { return px_[size_t(py) * size_t(w_) + size_t(px)]; };
            const Rgba top = Mix(at(x0, y0), at(x1, y0), tx), bottom = Mix(at(x0, y1), at(x1, y1), tx);
            out.px_[size_t(y) * size_t(width) + size_t(x)] = Mix(top, bottom, ty);
        }
    }
    return out;
}

namespace {
uint32_t Byte(float v) {
    return uint32_t(std::lround(Clamp01(v) * 255.0f));
}
} // namespace

// Returns straight alpha, dividing the colour back out. White at alpha 0.5 becomes 0x80FFFFFF.
std::vector<uint32_t> Canvas::Argb(uint32_t colourKey) const {
    std::vector<uint32_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgba& p = px_[i];
        const uint32_t a = Byte(p.a);
        // Tests the rounded byte, so alpha too faint to show also becomes the key, and the
        // division below never meets zero.
        if (a == 0) {
            out[i] = colourKey;
            continue;
        }
        out[i] = a << 24 | Byte(p.r / p.a) << 16 | Byte(p.g / p.a) << 8 | Byte(p.b / p.a);
    }
    return out;
}

// Premultiplied colour is already the result of laying the pixel over black, so no division or
// blend is needed. White at alpha 0.5 becomes 0xFF808080.
std::vector<uint32_t> Canvas::OpaqueOnBlack() const {
    std::vector<uint32_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); ++i)
        out[i] = 0xFF000000u | Byte(px_[i].r) << 16 | Byte(px_[i].g) << 8 | Byte(px_[i].b);
    return out;
}

// ---- noise ----

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t h = 0x811C9DC5u;
    // Each value is folded into the running state before the next, so the order of the arguments
    // matters. Unsigned arithmetic wraps, which keeps results the same from run to run.
    for (uint32_t v : {a, b, c, d}) {
        h ^= v;
        h *= 0x01000193u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
    }
    return h;
}

namespace {
// One multiply-xorshift round over the mixed coordinates: cheap, and plenty for a value lattice.
float Lattice(int x, int y, int z, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ uint32_t(z) * 0xCB1AB31Fu ^ seed * 0x9E3779B9u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    // The top 24 bits fit a float exactly. Dividing by 2^23 and taking 1 gives a range from -1 up
    // to, but not including, 1.
    return float(h >> 8) / float(1u << 23) - 1.0f;
}
// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without a crease. The
// midpoint stays put: Fade(0.5) = 0.125 * 4 = 0.5.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
} // namespace

// Blends the eight lattice corners around the point, first along x, then y, then z. The same point
// and seed give the same value.
float ValueNoise3(float x, float y, float z, uint32_t seed) {
    // Floor, not a cast, keeps cells even across zero: -0.25 falls in cell -1 with fraction 0.75,
    // where a cast would give cell 0 and a negative fraction.
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const float tx = Fade(x - fx), ty = Fade(y - fy), tz = Fade(z - fz);
    float plane[2];
    for (int k = 0; k < 2; ++k) {
        const float a = Lerp(Lattice(ix, iy, iz + k, seed), Lattice(ix + 1, iy, iz + k, seed), tx);
        const float b = Lerp(Lattice(ix, iy + 1, iz + k, seed), Lattice(ix + 1, iy + 1, iz + k, seed), tx);
        plane[k] = Lerp(a, b, ty);
    }
    return Lerp(plane[0], plane[1], tz);
}

float ValueNoise2(float x, float y, uint32_t seed) {
    return ValueNoise3(x, y, 0.5f, seed);
}

// Sums octaves of halving strength and rising frequency, each with its own seed. Dividing by the
// total strength, 0.875 for three octaves, keeps the result in the range of one octave. At least
// one octave is needed, or the division is 0 / 0.
float Fbm3(float x, float y, float z, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise3(x, y, z, seed + uint32_t(i) * 7919u);
        norm += amp;
        // Each octave turned against the last, so the lattice's grid never lines up into visible steps.
        const float nx = 0.6f * x - 0.8f * z, ny = 0.36f * x + 0.8f * y + 0.48f * z,
                    nz = 0.48f * x - 0.6f * y + 0.64f * z;
        // The new coordinates are assigned only after all three are worked out, since each draws
        // on the old ones.
        x = nx * 2.03f;
        y = ny * 2.03f;
        z = nz * 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

float Fbm2(float x, float y, int octaves, uint32_t seed) {
    return Fbm3(x, y, 0.37f, octaves, seed);
}

// Repeats every period units in x and y, so opposite edges of a tile meet. The period counts whole
// lattice cells of the first octave and must be above zero.
float TiledFbm2(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int p = period;
    for (int i = 0; i < octaves; ++i) {
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = int(fx), iy = int(fy);
        const float tx = Fade(x - fx), ty = Fade(y - fy);
        auto at = [&](int a, int b) {
            // The second remainder brings negative cells into range: with p = 4, cell -1 gives -1,
            // then 3. Cell 4 wraps to 0, which joins the last cell to the first.
            return Lattice(((a % p) + p) % p, ((b % p) + p) % p, 0, seed + uint32_t(i) * 7919u);
        };
        const float v = Lerp(Lerp(at(ix, iy), at(ix + 1, iy), tx), Lerp(at(ix, iy + 1), at(ix + 1, iy + 1), tx), ty);
        sum += amp * v;
        norm += amp;
        // Coordinates and period double together, so finer octaves repeat over the same tile.
        // Turning the octaves as Fbm3 does, or scaling by 2.03, would break the seam.
        x *= 2;
        y *= 2;
        p *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---- text ----

namespace {
// Atomic because art parts may draw text from several threads at once. It is set on failure and
// not cleared here.
std::atomic<bool> textFailed{false};

// Passes on face, size and weight only; outline and shadow are painted later by DrawText from the
// bitmap.
bool Render(const std::string& utf8, const TextStyle& style, plat::gfx::TextBitmap* bm) {
    plat::gfx::TextBitmapStyle s;
    s.face = style.face;
    s.pixelSize = style.size;
    s.embolden = style.bold;
    if (!plat::gfx::RenderTextBitmap(utf8, s, bm)) {
        textFailed = true;
        return false;
    }
    return true;
}

// Coverage grown by a disc of the radius: the outline under the text.
std::vector<float> Dilate(const plat::gfx::TextBitmap& bm, float radius, int pad) {
    const int w = bm.width + 2 * pad, h = bm.height + 2 * pad, r = int(std::ceil(radius));
    std::vector<float> src(size_t(w) * size_t(h), 0), out(src.size(), 0);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            src[size_t(y + pad) * size_t(w) + size_t(x + pad)] = float(bm.At(x, y)) / 255.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float m = 0;
            for (int dy = -r; dy <= r; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x + dx;
                    if (sx < 0 || sx >= w)
                        continue;
                    // Gives the disc a soft rim. With radius 1.5, a neighbour one pixel away
                    // counts in full, a diagonal one as 2 - 1.41 = 0.59, and one two pixels away
                    // as 0.
                    const float fall = Clamp01(radius + 0.5f - std::hypot(float(dx), float(dy)));
                    // Takes the strongest neighbour, not the sum, so overlapping discs do not
                    // exceed full coverage.
                    m = std::max(m, src[size_t(sy) * size_t(w) + size_t(sx)] * fall);
                }
            }
            out[size_t(y) * size_t(w) + size_t(x)] = m;
        }
    return out;
}
} // namespace

// Includes the outline on both sides but not the shadow. Returns -1 when rendering fails.
int TextWidth(const std::string& utf8, const TextStyle& style) {
    plat::gfx::TextBitmap bm;
    if (!Render(utf8, style, &bm))
        return -1;
    return bm.width + 2 * int(std::ceil(style.outline));
}

TextStyle FitText(const std::string& utf8, TextStyle style, int maxWidth) {
    // Renders the text again at each size tried. It stops at size 6 even if the text is still too
    // wide, and a failed render's -1 ends the search for any maxWidth of zero or more.
    while (style.size > 6 && TextWidth(utf8, style) > maxWidth)
        --style.size;
    return style;
}

int DrawText(Canvas& c, const std::string& utf8, float x, float y, const TextStyle& style, Align align) {
    plat::gfx::TextBitmap bm;
    if (!Render(utf8, style, &bm))
        return -1;
    const int pad = int(std::ceil(style.outline)) + 1;
    // Pad holds one spare pixel per side for the soft rim; taking 2 off makes this equal to
    // TextWidth, so alignment and measuring agree.
    const int width = bm.width + 2 * pad - 2;
    float left = x;
    if (align == Align::kCenter)
        left = x - float(width) / 2;
    else if (align == Align::kRight)
        left = x - float(width);
    const int ox = int(std::lround(left)) - pad + 1, oy = int(std::lround(y)) - pad + 1;
    const int w = bm.width + 2 * pad, h = bm.height + 2 * pad;
    // Reads as zero in the margin, so the loops below can walk the whole padded grid without
    // checks of their own.
    auto glyph = [&](int gx, int gy) {
        const int bx = gx - pad, by = gy - pad;
        if (bx < 0 || by < 0 || bx >= bm.width || by >= bm.height)
            return 0.0f;
        return float(bm.At(bx, by)) / 255.0f;
    };
    // The order is shadow, outline, glyphs, since each Over covers what came before. The shadow is
    // cast by the glyphs alone, moved equally in x and y.
    if (style.shadow > 0) {
        const int s = int(std::lround(style.shadow));
        for (int gy = 0; gy < h; ++gy)
            for (int gx = 0; gx < w; ++gx)
                c.Over(ox + gx + s, oy + gy + s, style.shadowColour, glyph(gx, gy));
    }
    if (style.outline > 0) {
        const std::vector<float> ring = Dilate(bm, style.outline, pad);
        for (int gy = 0; gy < h; ++gy)
            for (int gx = 0; gx < w; ++gx)
                c.Over(ox + gx, oy + gy, style.outlineColour, ring[size_t(gy) * size_t(w) + size_t(gx)]);
    }
    for (int gy = 0; gy < h; ++gy)
        for (int gx = 0; gx < w; ++gx)
            c.Over(ox + gx, oy + gy, style.colour, glyph(gx, gy));
    return width;
}

// Covers measuring as well as drawing, on any thread. Ask once the drawing threads are done, as a
// later failure can still turn it true.
bool TextFailed() {
    return textFailed;
}

} // namespace art
