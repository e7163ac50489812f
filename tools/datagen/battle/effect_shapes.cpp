// Light and smoke shapes of the battle effects, computed per pixel from distance fields and noise.
#include "tools/datagen/battle/effect_shapes.h"

#include "tools/datagen/art/picture_files.h"

#include <cmath>

namespace battleart {

using art::Canvas;
using art::Clamp01;
using art::Rgba;
using art::Smooth;

namespace {

// Computes each effect picture pixel by pixel from distances, falloff curves and seeded noise, so
// equal arguments give equal pictures. Light shapes sum a core and a glow colour and store them
// through PutLight, while smoke and wind keep an ordinary colour with separate alpha. MagicCircle
// and Wings instead layer canvas strokes and additive paint. ExplosionFrame draws one moment of a
// blast into a square cell; ExplosionSheet fills 64 cells with it in parallel, and FireBall uses a
// single frame.
constexpr float kPi = 3.14159265f;

// Light stored so that both additive drawing (colour x alpha) and the opaque-on-black form show it.
void PutLight(Canvas& c, int x, int y, float r, float g, float b) {
    r = Clamp01(r);
    g = Clamp01(g);
    b = Clamp01(b);
    // The strongest channel becomes alpha and the colour is divided by it, so colour times alpha
    // gives the light back: (0.5, 0.25, 0) is stored as (1, 0.5, 0) with alpha 0.5. Black is
    // handled apart because it would divide by zero.
    const float m = std::max({r, g, b});
    if (m <= 0.0f) {
        c.Set(x, y, {0, 0, 0, 0});
        return;
    }
    c.Set(x, y, {r / m, g / m, b / m, m});
}

// Bell curve that is 1 at d = 0 and about 0.37 at d = width, the same for either sign of d. The
// width must not be zero.
float Gauss(float d, float width) {
    return std::exp(-(d / width) * (d / width));
}

} // namespace

Canvas Ribbon(int width, int height, const RibbonLook& look) {
    Canvas c(width, height);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / float(height);
        // Dims toward the bottom, down to about 1 - tailFade in the last row. It is applied to the
        // glow alone, so the core keeps its strength along the whole length.
        const float along = 1.0f - look.tailFade * v * v;
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / float(width);
            float d = std::fabs(u - 0.5f);
            float wobble = 1.0f;
            if (look.flicker > 0) {
                // v * 8 runs through exactly one noise period of 8, so the flicker joins up when
                // the ribbon repeats lengthwise.
                const float n = art::TiledFbm2(u * 4, v * 8, 8, 3, look.seed);
                // Noise shifts the centre line sideways, by 0.06 of the width for n = 1 at full
                // flicker. The same noise dims the light, from no loss at n = -1 to half at n = 1.
                d = std::fabs(u - 0.5f - n * 0.06f * look.flicker);
                wobble = 1.0f - look.flicker * 0.5f * (0.5f + 0.5f * n);
            }
            // Measured from the unshifted centre, so the glow still reaches zero at the sides when
            // the flicker bends the ribbon.
            const float edge = 1.0f - Smooth(0.40f, 0.5f, std::fabs(u - 0.5f));
            const float core = Gauss(d, look.coreWidth) * wobble;
            const float glow = Gauss(d, look.glowWidth) * edge * along * wobble;
            PutLight(c, x, y, look.core.r * core + look.glow.r * glow, look.core.g * core + look.glow.g * glow,
                     look.core.b * core + look.glow.b * glow);
        }
    }
    return c;
}

Canvas Glow(int size, Rgba core, Rgba glow, float coreRadius, float falloff) {
    Canvas c(size, size);
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance as a fraction of the half size: 1 on the inscribed circle, up to about 1.41
            // in the corners.
            const float r = std::hypot(x + 0.5f - half, y + 0.5f - half) / half;
            const float rim = 1.0f - Smooth(0.8f, 1.0f, r);
            const float k = Gauss(r, coreRadius);
            // Clamping keeps the base of the power from going negative in the corners, and the rim
            // factor brings the glow to zero at the circle.
            const float g = std::pow(Clamp01(1.0f - r), falloff) * rim;
            PutLight(c, x, y, core.r * k + glow.r * g, core.g * k + glow.g * g, core.b * k + glow.b * g);
        }
    return c;
}

Canvas Flash(int size, Rgba core, Rgba glow, int rays, uint32_t seed) {
    Canvas c(size, size);
    const float half = size / 2.0f;
    art::Rng rng(seed);
    std::vector<float> angle(static_cast<size_t>(rays)), length(static_cast<size_t>(rays));
    for (int i = 0; i < rays; ++i) {
        // Rays are spread evenly and then shifted by up to 0.3 of a step, so neighbours stay at
        // least 0.4 of a step apart. The generator is drawn for angle and length in turn; changing
        // that order changes the picture for a given seed.
        angle[size_t(i)] = (float(i) + rng.Range(-0.3f, 0.3f)) * 2 * kPi / float(rays);
        length[size_t(i)] = rng.Range(0.55f, 0.95f);
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - half, dy = y + 0.5f - half;
            const float r = std::hypot(dx, dy) / half, a = std::atan2(dy, dx);
            float ray = 0;
            for (int i = 0; i < rays; ++i) {
                // Takes the shorter way round the circle, so a ray near the seam of atan2 lights
                // both sides. An angle of 3.1 against -3.1 gives about -0.08 instead of 6.2.
                float da = std::remainder(a - angle[size_t(i)], 2 * kPi);
                // Angle times radius is the arc length in pixels, which gives a ray a real width
                // instead of a wedge that widens outward.
                const float across = std::fabs(da) * r * half;
                const float fade = Clamp01(1.0f - r / length[size_t(i)]);
                // The strongest ray wins instead of the sum, so crowded rays near the centre do
                // not burn out. The width shrinks outward but stays positive even in the corners,
                // where r is about 1.41. The fade is zero beyond the ray's length, at most 0.95,
                // so rays end before the border without needing the rim factor.
                ray = std::max(ray, Gauss(across, 1.2f + 2.5f * (1 - r)) * fade * fade);
            }
            const float rim = 1.0f - Smooth(0.85f, 1.0f, r);
            const float k = Gauss(r, 0.16f);
            const float g = std::pow(Clamp01(1.0f - r), 2.5f) * rim + ray * 0.9f;
            PutLight(c, x, y, core.r * k + glow.r * g, core.g * k + glow.g * g, core.b * k + glow.b * g);
        }
    return c;
}

Canvas Streak(int width, int height, Rgba core, Rgba glow) {
    Canvas c(width, height);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / float(height);
        // Zero toward both ends and 1 in the middle; the power below 1 keeps more of the length
        // bright, about 0.78 at a quarter of the way.
        const float along = std::pow(std::sin(kPi * v), 0.7f);
        for (int x = 0; x < width; ++x) {
            const float d = std::fabs((x + 0.5f) / float(width) - 0.5f);
            const float edge = 1.0f - Smooth(0.38f, 0.5f, d);
            const float k = Gauss(d, 0.09f) * along, g = Gauss(d, 0.25f) * along * edge;
            PutLight(c, x, y, core.r * k + glow.r * g, core.g * k + glow.g * g, core.b * k + glow.b * g);
        }
    }
    return c;
}

Canvas Flame(int width, int height, uint32_t seed) {
    Canvas c(width, height);
    for (int y = 0; y < height; ++y) {
        const float up = 1.0f - (y + 0.5f) / float(height); // 0 at the nozzle (bottom), 1 at the tip
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / float(width);
            const float n = art::Fbm2(u * 3, up * 5, 3, seed);
            // Half the flame's width: about 0.47 at the nozzle, narrowing to 0.03 at the tip. The
            // constant part keeps the division below away from zero.
            const float half = 0.44f * std::pow(1.0f - up, 0.6f) + 0.03f;
            const float d = std::fabs(u - 0.5f + n * 0.04f) / half;
            // Rounded across, fading along. Noise moves the point where the flame dies: with n = 1
            // it ends at up = 0.91, with n = -1 it still glows faintly at the tip.
            const float body = Clamp01(1.0f - d * d) * std::pow(Clamp01(1.0f - up * (0.9f + 0.2f * n)), 1.3f);
            const float edge = 1.0f - Smooth(0.42f, 0.5f, std::fabs(u - 0.5f));
            // Blue-white at the nozzle, yellow, then orange toward the tip.
            const Rgba hot{0.75f, 0.9f, 1.0f, 1}, mid{1.0f, 0.85f, 0.35f, 1}, cool{1.0f, 0.35f, 0.08f, 1};
            // Both branches meet at the yellow for up = 0.25, so there is no visible step; orange
            // is reached at 0.75.
            const Rgba col =
                up < 0.25f ? art::Mix(hot, mid, up / 0.25f) : art::Mix(mid, cool, Clamp01((up - 0.25f) / 0.5f));
            // The gain pushes the middle beyond 1, where PutLight clips channel by channel and so
            // whitens the brightest part.
            const float k = body * edge * 1.3f;
            PutLight(c, x, y, col.r * k, col.g * k, col.b * k);
        }
    }
    return c;
}

Canvas Puff(int size, Rgba light, Rgba dark, float density, uint32_t seed) {
    Canvas c(size, size);
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f - half) / half, dy = (y + 0.5f - half) / half;
            const float r = std::hypot(dx, dy);
            const float n = art::Fbm2(dx * 2.5f + 3, dy * 2.5f + 7, 5, seed);
            // The edges are given in falling order, which turns the step round: 1 up to 0.35, 0.5
            // at 0.65 and 0 from 0.95. Noise added to the radius makes the outline ragged.
            const float body = Smooth(0.95f, 0.35f, r + 0.35f * n);
            // Forces alpha to zero at the inscribed circle even where the noise pushes the body
            // outward.
            const float rim = 1.0f - Smooth(0.9f, 1.0f, r);
            // Lit from the upper left, darker where the noise folds in.
            const float shade = Clamp01(0.55f + 0.45f * n - 0.25f * (dx + dy));
            const Rgba col = art::Mix(dark, light, shade);
            // Stored as plain colour and alpha instead of through PutLight, because dark smoke has
            // to cover what lies behind it rather than add light.
            c.Set(x, y, art::WithAlpha(col, Clamp01(body * rim * density * (0.75f + 0.25f * n))));
        }
    return c;
}

Canvas SmokeRibbon(int width, int height, Rgba light, Rgba dark, uint32_t seed) {
    Canvas c(width, height);
    for (int y = 0; y < height; ++y) {
        const float v = (y + 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            const float u = (x + 0.5f) / float(width);
            // v * 16 covers four noise periods of 4, so the top and bottom rows join when the
            // ribbon repeats. Anything but a multiple of the period would show a seam.
            const float n = art::TiledFbm2(u * 4, v * 16, 4, 4, seed);
            const float d = std::fabs(u - 0.5f + 0.08f * n);
            const float edge = 1.0f - Smooth(0.38f, 0.5f, std::fabs(u - 0.5f));
            const float body = Gauss(d, 0.26f) * edge * (0.7f + 0.3f * n);
            c.Set(x, y, art::WithAlpha(art::Mix(dark, light, Clamp01(0.6f + 0.5f * n)), Clamp01(body)));
        }
    }
    return c;
}

Canvas SwordTrail(int size, Rgba core, Rgba glow) {
    Canvas c(size, size);
    for (int y = 0; y < size; ++y) {
        const float v = (y + 0.5f) / float(size);
        // Row position stands for age: about 1 at the top, 0.33 halfway and near 0 at the bottom.
        const float age = std::pow(1.0f - v, 1.6f);
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / float(size);
            // The glow rises over the left 45 percent and is cut off in the last 4 percent, while
            // the bright edge below peaks at the right border.
            const float blade = Smooth(0.0f, 0.45f, u) * (1.0f - Smooth(0.96f, 1.0f, u));
            const float edge = Gauss(1.0f - u, 0.12f);
            const float k = edge * age, g = blade * age * 0.7f;
            PutLight(c, x, y, core.r * k + glow.r * g, core.g * k + glow.g * g, core.b * k + glow.b * g);
        }
    }
    return c;
}

Canvas WindRing(int size) {
    Canvas c(size, size);
    const float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - half, dy = y + 0.5f - half;
            const float r = std::hypot(dx, dy) / half, a = std::atan2(dy, dx);
            // A full turn spans 16 noise units, equal to the period, so the streaks meet without a
            // seam where atan2 jumps from pi to -pi.
            const float streaks = 0.65f + 0.35f * art::TiledFbm2(a / (2 * kPi) * 16, r * 3, 16, 3, 41);
            // A sharp main ring at 0.78 of the radius with a weaker, broader one inside it at 0.6;
            // both share the same streaks.
            const float ring = Gauss(r - 0.78f, 0.09f) * streaks + 0.35f * Gauss(r - 0.6f, 0.2f) * streaks;
            const float rim = 1.0f - Smooth(0.92f, 1.0f, r);
            c.Set(x, y,
                  art::WithAlpha(art::Mix(Rgba{0.75f, 0.88f, 1, 1}, Rgba{1, 1, 1, 1}, Gauss(r - 0.8f, 0.05f)),
                                 Clamp01(ring * rim)));
        }
    return c;
}

Canvas MagicCircle(int size, Rgba colour, Rgba accent, int points, uint32_t seed) {
    Canvas c(size, size);
    // Measurements below are for a 256-pixel picture and scaled by s, so the ring of radius 118
    // becomes 236 at size 512.
    const float h = size / 2.0f, s = size / 256.0f;
    // The wide faint stroke goes down first so that the narrow full-strength one stays crisp on
    // top; the rings are built the same way.
    auto glowLine = [&](float ax, float ay, float bx, float by, Rgba col) {
        c.Line(ax, ay, bx, by, 7 * s, art::WithAlpha(col, 0.25f));
        c.Line(ax, ay, bx, by, 2.2f * s, col);
    };
    auto glowRing = [&](float r, Rgba col, float width) {
        c.StrokeCircle(h, h, r, width * 4, art::WithAlpha(col, 0.22f));
        c.StrokeCircle(h, h, r, width, col);
    };
    glowRing(118 * s, colour, 2.5f * s);
    glowRing(104 * s, colour, 1.6f * s);
    glowRing(58 * s, accent, 1.8f * s);
    // The star through every second point.
    for (int i = 0; i < points; ++i) {
        // The quarter turn back puts the first point at the top, as y grows downward. Indices past
        // the end wrap by themselves through the angle: with 5 points, i = 4 leads to 6, the same
        // place as point 1. An even count gives two separate figures, such as two triangles for 6.
        const float a0 = 2 * kPi * float(i) / float(points) - kPi / 2;
        const float a1 = 2 * kPi * float(i + 2) / float(points) - kPi / 2;
        glowLine(h + 104 * s * std::cos(a0), h + 104 * s * std::sin(a0), h + 104 * s * std::cos(a1),
                 h + 104 * s * std::sin(a1), colour);
    }
    // Marks between the two outer rings.
    art::Rng rng(seed);
    for (int i = 0; i < 24; ++i) {
        // The marks stand 15 degrees apart on radius 111, midway between the rings at 104 and 118.
        const float a = 2 * kPi * float(i) / 24.0f;
        const float cx = h + 111 * s * std::cos(a), cy = h + 111 * s * std::sin(a);
        // Perpendicular to the radius, so each mark lies along the ring. Its random half-length is
        // the one thing the seed changes in this picture.
        const float t = a + kPi / 2;
        const float l = rng.Range(2.0f, 4.5f) * s;
        glowLine(cx - std::cos(t) * l, cy - std::sin(t) * l, cx + std::cos(t) * l, cy + std::sin(t) * l, accent);
        if (i % 2 == 0)
            c.FillCircle(cx + std::cos(a) * 0.1f, cy, 1.6f * s, accent);
    }
    c.FillCircle(h, h, 10 * s, art::WithAlpha(accent, 0.8f));
    c.FillCircle(h, h, 30 * s, art::WithAlpha(accent, 0.15f));
    return c;
}

Canvas Wings(int width, int height) {
    Canvas c(width, height);
    const float cx = width / 2.0f, cy = height * 0.55f;
    // The same nine feathers are drawn for each side with the horizontal offsets negated, which
    // keeps the wings symmetric.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 9; ++i) {
            const float t = float(i) / 8.0f;
            const float a = (0.12f + 0.55f * t) * kPi; // from nearly level to steeply down-out
            const float len = width * (0.46f - 0.2f * t);
            // The sine changes sign at t = 0.5, so feather tips fan from above the root to below
            // it while len shrinks from 0.46 to 0.26 of the width.
            const float ex = cx + side * std::cos(a - 0.35f) * len, ey = cy - std::sin(0.5f - t) * len * 0.9f;
            // Adding light brightens the places where feathers overlap. The whole canvas is
            // visited because the soft falloff has no hard outer limit.
            c.PaintAdd(0, 0, width, height, [&](float x, float y) {
                const float d = art::SdSegment(x, y, cx + side * 6.0f, cy, ex, ey);
                const float along = Clamp01(std::hypot(x - cx, y - cy) / len);
                // A feather widens from 2 pixels at the root to 9 at its length while its
                // brightness falls from 1 to 0.4.
                const float feather = Gauss(d, 2.0f + 7.0f * along) * (1.0f - along * 0.6f);
                return Rgba{0.55f + 0.45f * (1 - t), 0.85f, 1.0f, feather * 0.55f};
            });
        }
    }
    return c;
}

namespace {

// One frame of the explosion at time t (0-1) into a cell of the canvas: a ball of billows that swells fast,
// cools from white through yellow and orange to red, and (with smoke) turns into a grey cloud that thins out.
void ExplosionFrame(Canvas& c, int ox, int oy, int cell, float t, bool smoke, uint32_t seed) {
    // Growth is fastest at the start: at t = 0.2 more than half of it is done. The radius goes
    // from 0.135 to 0.45 of the cell, so the undisturbed ball stays inside its cell.
    const float grow = 1.0f - std::pow(1.0f - t, 3.5f);
    const float radius = cell * 0.45f * (0.3f + 0.7f * grow);
    const float heat0 = std::pow(1.0f - t, 1.3f);
    // Smoke starts to fade at 0.6, bare fire already at 0.3; both reach zero at t = 1, so the last
    // frame is empty.
    const float fade = smoke ? 1.0f - Smooth(0.6f, 1.0f, t) : 1.0f - Smooth(0.3f, 1.0f, t);
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) {
            const float dx = (x + 0.5f - cell / 2.0f) / radius, dy = (y + 0.5f - cell / 2.0f) / radius;
            const float r = std::hypot(dx, dy);
            // Offsets are already divided by the radius, so the billows grow with the ball. Time
            // moves through the third noise axis, which makes them change smoothly from frame to
            // frame instead of flickering.
            const float shape = art::Fbm3(dx * 1.1f, dy * 1.1f, 3.0f + t * 1.2f, 3, seed);
            const float detail = art::Fbm3(dx * 3.2f, dy * 3.2f - t, t * 2.0f, 3, seed + 17);
            // Noise pushes the surface in and out: large lobes from shape, small ones from detail.
            // Alpha and heat both use this distance, so the colours follow the ragged outline.
            const float d = r - 0.28f * shape - 0.08f * detail;
            const float body = Smooth(0.98f, 0.78f, d);
            // Uses the larger of the two axis distances, so alpha falls to zero along the square
            // cell border and nothing bleeds into the neighbouring frame when the sheet is
            // filtered.
            const float border =
                1.0f -
                Smooth(0.44f, 0.5f,
                       std::max(std::fabs(x + 0.5f - cell / 2.0f), std::fabs(y + 0.5f - cell / 2.0f)) / float(cell));
            // The centre is hotter than the rim and all of it cools with heat0. At t = 0 without
            // noise, d = 0 gives 1.35, clamped to white, while d = 0.9 gives about 0.5, which is
            // orange.
            const float heat = Clamp01(heat0 * (1.35f - 0.95f * d) + 0.3f * detail * heat0);
            // Fire colour from the heat: dark red, orange, yellow, white.
            Rgba fire;
            // Adjoining bands share their end colours at 0.75 and 0.42, so the fire changes
            // without visible steps.
            if (heat > 0.75f)
                fire = art::Mix(Rgba{1, 0.9f, 0.5f, 1}, Rgba{1, 1, 0.92f, 1}, (heat - 0.75f) / 0.25f);
            else if (heat > 0.42f)
                fire = art::Mix(Rgba{1, 0.45f, 0.1f, 1}, Rgba{1, 0.9f, 0.5f, 1}, (heat - 0.42f) / 0.33f);
            else
                fire = art::Mix(Rgba{0.3f, 0.05f, 0.02f, 1}, Rgba{1, 0.45f, 0.1f, 1}, heat / 0.42f);
            // Billows lit from the upper left.
            const float shade = Clamp01(0.62f + 0.5f * detail - 0.22f * (dx + dy));
            // The factor reaches 1.1, which can lift a channel above 1; the clamp after the smoke
            // mix brings it back.
            fire = art::Scale(fire, 0.75f + 0.35f * shade);
            const Rgba smokeCol = art::Mix(Rgba{0.1f, 0.095f, 0.09f, 1}, Rgba{0.5f, 0.48f, 0.46f, 1}, shade);
            // No smoke before t = 0.25, and none where heat is 0.8 or more, so glowing patches
            // show through the cloud as it forms.
            const float smokeMix = smoke ? Smooth(0.25f, 0.7f, t) * Clamp01(1.2f - heat * 1.5f) : 0.0f;
            Rgba col = art::Mix(fire, smokeCol, smokeMix);
            col.r = Clamp01(col.r), col.g = Clamp01(col.g), col.b = Clamp01(col.b);
            float alpha = body * border * fade;
            // Without smoke to take over, cooling fire turns transparent instead: alpha keeps 0.3
            // of its value at heat 0 and all of it from about 0.47.
            if (!smoke)
                alpha *= Clamp01(0.3f + heat * 1.5f);
            col.a = Clamp01(alpha);
            c.Set(ox + x, oy + y, col);
        }
}

} // namespace

Canvas ExplosionSheet(int size, bool smoke, uint32_t seed) {
    Canvas c(size, size);
    // The sheet is 8 by 8 frames. A size that is not a multiple of 8 leaves an unpainted strip at
    // the right and bottom.
    const int cell = size / 8;
    // One row of frames a job: each frame writes only its own cell.
    std::vector<std::function<bool()>> rows;
    for (int row = 0; row < 8; ++row)
        rows.push_back([&, row] {
            // Frames run left to right, then down: frame 10 is column 2 of row 1. Dividing by 63
            // makes the first frame t = 0 and the last t = 1.
            for (int f = row * 8; f < row * 8 + 8; ++f)
                ExplosionFrame(c, (f % 8) * cell, (f / 8) * cell, cell, float(f) / 63.0f, smoke, seed);
            return true;
        });
    // The jobs hold references to the canvas and the arguments, which is valid because this call
    // returns after the last worker has ended.
    art::RunAll(rows);
    return c;
}

Canvas FireBall(int size, uint32_t seed) {
    Canvas c(size, size);
    // One frame fills the whole picture. At t = 0.3 the ball has swollen to about 0.36 of the
    // size, and the fade of the smokeless form is just about to begin.
    ExplosionFrame(c, 0, 0, size, 0.3f, false, seed);
    return c;
}

} // namespace battleart
