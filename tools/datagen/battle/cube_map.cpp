// "Texture/CubeMap.dds": the environment that reflecting robots mirror, a sky with sun and clouds over a dim
// ground, as a plain (not scrambled) cube map.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"

#include <cmath>

namespace battleart {

namespace {

using art::Rgba;

// Renders a procedural sky and ground into six square faces and writes them as one cube map.
// WriteCubeMap turns each texel centre into a direction with FaceDirection, asks Environment for
// the colour seen that way, and passes the finished faces to the DDS encoder. Since the colour
// depends on the direction alone, neighbouring faces agree along their shared edges. The face
// numbers must keep the order in which the encoder stores them.
constexpr int kEdge = 128;

// Direction through texel (s, t) of a face, both -1..1 with t growing downward.
void FaceDirection(int face, float s, float t, float* x, float* y, float* z) {
    switch (face) {
    case 0:
        *x = 1, *y = -t, *z = -s;
        break;
    case 1:
        *x = -1, *y = -t, *z = s;
        break;
    case 2:
        *x = s, *y = 1, *z = t;
        break;
    case 3:
        *x = s, *y = -1, *z = -t;
        break;
    case 4:
        *x = s, *y = -t, *z = 1;
        break;
    default:
        *x = -s, *y = -t, *z = -1;
        break;
    }
    // Unit length makes y the sine of the elevation, which the sky and ground blends below rely
    // on.
    const float l = std::sqrt(*x * *x + *y * *y + *z * *z);
    *x /= l, *y /= l, *z /= l;
}

Rgba Environment(float x, float y, float z) {
    const Rgba zenith{0.16f, 0.3f, 0.62f, 1}, horizon{0.78f, 0.86f, 0.95f, 1};
    const Rgba groundNear{0.32f, 0.3f, 0.27f, 1}, groundFar{0.55f, 0.55f, 0.52f, 1};
    // Returning here for directions below the horizon also keeps y non-negative for the fractional
    // power in the sky gradient.
    if (y < 0) {
        const float n = art::Fbm3(x * 6, y * 6, z * 6, 4, 71);
        return art::Scale(art::Mix(groundFar, groundNear, art::Smooth(0.0f, 0.4f, -y)), 0.85f + 0.15f * n);
    }
    Rgba c = art::Mix(horizon, zenith, std::pow(y, 0.6f));
    // The second factor fades clouds out near the horizon: none up to y = 0.02, full strength from
    // 0.2.
    const float clouds = art::Smooth(0.1f, 0.5f, art::Fbm3(x * 3, y * 6, z * 3, 5, 72)) * art::Smooth(0.02f, 0.2f, y);
    c = art::Mix(c, Rgba{0.97f, 0.97f, 1, 1}, clouds * 0.8f);
    const float sx = 0.35f, sy = 0.6f, sz = 0.72f; // the sun, high in front
    const float sunDot = (x * sx + y * sy + z * sz) / std::sqrt(sx * sx + sy * sy + sz * sz);
    // The steep power makes the small disc and the mild one the wide halo. At a cosine of 0.99 the
    // first term is about 0.27 and the second about 0.31. Clamping removes directions facing away
    // from the sun, where an even power would otherwise light up a second one.
    const float sun = std::pow(art::Clamp01(sunDot), 200.0f) * 2 + std::pow(art::Clamp01(sunDot), 12.0f) * 0.35f;
    return {art::Clamp01(c.r + sun), art::Clamp01(c.g + sun * 0.95f), art::Clamp01(c.b + sun * 0.8f), 1};
}

bool WriteCubeMap(const std::string& gameDir) {
    std::array<art::Canvas, 6> faces{art::Canvas(kEdge, kEdge), art::Canvas(kEdge, kEdge), art::Canvas(kEdge, kEdge),
                                     art::Canvas(kEdge, kEdge), art::Canvas(kEdge, kEdge), art::Canvas(kEdge, kEdge)};
    for (int f = 0; f < 6; ++f)
        for (int py = 0; py < kEdge; ++py)
            for (int px = 0; px < kEdge; ++px) {
                float x, y, z;
                // Sampling at texel centres maps 0 to 127 onto about -0.996 to 0.996, so no sample
                // lies exactly on a face edge.
                FaceDirection(f, 2 * (px + 0.5f) / kEdge - 1, 2 * (py + 0.5f) / kEdge - 1, &x, &y, &z);
                faces[size_t(f)].Set(px, py, Environment(x, y, z));
            }
    const std::vector<uint8_t> dds = art::CubeDds(faces);
    return datagen::WriteFileIfChanged(gameDir + "/Texture/CubeMap.dds", dds.data(), dds.size());
}

// A static object receives the part's name and a pointer to the writer when the program starts.
const art::ArtPart reg("battle_cube_map", WriteCubeMap);

} // namespace

} // namespace battleart
