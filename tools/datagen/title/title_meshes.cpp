// The title's meshes ("X" folder, scrambled with their pictures): the earth, its cloud shell and the galaxy
// sphere around everything (drawn from inside at a scale of 9000, so its radius stays below the far plane of
// 10000). Continents, clouds and stars are drawn per texel from noise on the sphere, so nothing has a seam.
#include "tools/datagen/art/picture_files.h"
#include "tools/datagen/art/art_parts.h"
#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"
#include "tools/datagen/x_writer.h"

#include <cmath>

namespace titleart {

namespace {

using art::Canvas;
using art::Rgba;
using art::Smooth;

constexpr float kPi = 3.14159265f;
constexpr float kEarthRadius = 0.8f;
constexpr float kCloudRadius = 0.81f;
constexpr float kGalaxyRadius = 1.0f;

// A UV sphere; inward turns the faces (and normals) to be seen from inside.
datagen::XMesh Sphere(float radius, int slices, int stacks, bool inward, const datagen::XMaterial& material) {
    datagen::XMesh m;
    m.materials.push_back(material);
    for (int i = 0; i <= stacks; ++i) {
        const float phi = kPi * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float th = 2 * kPi * float(j) / float(slices);
            const float nx = std::sin(phi) * std::cos(th), ny = std::cos(phi), nz = std::sin(phi) * std::sin(th);
            const float s = inward ? -1.0f : 1.0f;
            m.vertices.push_back({radius * nx, radius * ny, radius * nz, s * nx, s * ny, s * nz,
                                  float(j) / float(slices), float(i) / float(stacks)});
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const uint32_t a = uint32_t(i * (slices + 1) + j), b = a + uint32_t(slices + 1);
            // Clockwise seen from outside (the other way round from inside); the rows at the poles have
            // one triangle per quad, the other would have no area.
            if (i > 0) {
                m.triangles.insert(m.triangles.end(), {a, inward ? b : a + 1, inward ? a + 1 : b});
                m.faceMaterials.push_back(0);
            }
            if (i < stacks - 1) {
                m.triangles.insert(m.triangles.end(), {b, inward ? b + 1 : a + 1, inward ? a + 1 : b + 1});
                m.faceMaterials.push_back(0);
            }
        }
    return m;
}

// Direction on the sphere for a texel of an equirectangular picture (the sphere's u and v).
void TexelDirection(int x, int y, int w, int h, float* dx, float* dy, float* dz) {
    const float th = 2 * kPi * (x + 0.5f) / float(w), phi = kPi * (y + 0.5f) / float(h);
    *dx = std::sin(phi) * std::cos(th);
    *dy = std::cos(phi);
    *dz = std::sin(phi) * std::sin(th);
}

// Jobs that paint the picture band by band of rows.
template <class F> void AddBands(std::vector<std::function<bool()>>* jobs, Canvas& c, F f) {
    constexpr int kBands = 8;
    for (int b = 0; b < kBands; ++b)
        jobs->push_back([&c, f, b] {
            for (int y = c.Height() * b / kBands; y < c.Height() * (b + 1) / kBands; ++y)
                for (int x = 0; x < c.Width(); ++x)
                    c.Set(x, y, f(x, y));
            return true;
        });
}

Rgba EarthTexel(float x, float y, float z) {
    // Warped noise gives coastlines with bays and peninsulas; a third of the surface is land.
    const float wx = art::Fbm3(x * 2, y * 2, z * 2, 3, 501), wz = art::Fbm3(x * 2 + 5, y * 2, z * 2, 3, 502);
    const float height = art::Fbm3(x * 1.6f + wx * 0.6f, y * 1.6f, z * 1.6f + wz * 0.6f, 6, 503);
    const float lat = std::fabs(y); // 0 equator, 1 pole
    const float sea = 0.06f;
    const float depth = Smooth(sea, sea - 0.35f, height);
    Rgba water = art::Mix(Rgba{0.1f, 0.38f, 0.58f, 1}, Rgba{0.02f, 0.08f, 0.28f, 1}, depth);
    water = art::Mix(water, Rgba{0.9f, 0.94f, 0.98f, 1}, Smooth(0.93f, 0.97f, lat)); // sea ice
    const float coast = Smooth(sea - 0.004f, sea + 0.004f, height); // a soft shore line, no stair steps
    if (coast <= 0)
        return water;
    const float land = Smooth(sea, sea + 0.35f, height);
    const float moist = art::Fbm3(x * 3, y * 3, z * 3, 4, 504);
    const Rgba forest{0.13f, 0.33f, 0.1f, 1}, plain{0.38f, 0.48f, 0.2f, 1}, desert{0.76f, 0.64f, 0.42f, 1},
        mountain{0.42f, 0.35f, 0.28f, 1}, tundra{0.5f, 0.52f, 0.45f, 1}, ice{0.94f, 0.96f, 0.98f, 1};
    // Deserts in the dry belts around 25 degrees, forests near the equator and in the wet north.
    const float dryBelt = std::exp(-std::pow((lat - 0.4f) / 0.14f, 2.0f));
    Rgba c = art::Mix(forest, plain, art::Clamp01(0.5f + moist));
    c = art::Mix(c, desert, art::Clamp01(dryBelt * 1.4f - moist * 1.2f));
    c = art::Mix(c, mountain, Smooth(0.6f, 0.95f, land));
    c = art::Mix(c, tundra, Smooth(0.72f, 0.82f, lat));
    return art::Mix(water, art::Mix(c, ice, Smooth(0.82f, 0.9f, lat + 0.1f * land)), coast);
}

Rgba CloudTexel(float x, float y, float z) {
    // Warped noise gives swirls; wisps ride on top, and the bands of the trade winds and the storm belts
    // thicken the cover along some latitudes.
    const float wx = art::Fbm3(x * 2.5f, y * 2.5f, z * 2.5f, 3, 601),
                wz = art::Fbm3(x * 2.5f + 9, y * 2.5f, z * 2.5f, 3, 603);
    const float n = art::Fbm3(x * 3.5f + wx * 1.2f, y * 4.5f, z * 3.5f + wz * 1.2f, 6, 602);
    const float band = 0.1f * std::cos(y * 10);
    const float cover = Smooth(-0.08f, 0.3f, n + band);
    return {1, 1, 1, cover * 0.9f};
}

Rgba GalaxyTexel(float x, float y, float z) {
    // The galactic plane tilted against the equator, with dust lanes and a bright core on one side.
    const float tilt = 0.45f;
    const float py = y * std::cos(tilt) - z * std::sin(tilt);
    const float band = std::exp(-py * py / 0.02f);
    const float core = std::exp(-((x - 0.9f) * (x - 0.9f) + py * py * 4) / 0.08f);
    const float cloud = art::Clamp01(0.5f + 0.8f * art::Fbm3(x * 4, y * 4, z * 4, 5, 701));
    const float dust = Smooth(0.1f, 0.4f, art::Fbm3(x * 9, y * 9, z * 9, 4, 702)) * band;
    const float glow = (band * cloud * 0.55f + core * 0.9f) * (1.0f - 0.7f * dust);
    const float nebula = Smooth(0.25f, 0.6f, art::Fbm3(x * 2, y * 2, z * 2, 4, 703)) * 0.35f;
    Rgba c{0.01f + nebula * 0.25f, 0.012f + nebula * 0.05f, 0.03f + nebula * 0.3f, 1};
    c.r += glow * 0.85f;
    c.g += glow * 0.8f;
    c.b += glow * 0.95f;
    return {art::Clamp01(c.r), art::Clamp01(c.g), art::Clamp01(c.b), 1};
}

// Stars on top of the galaxy: more of them in the band; a few large ones with a hint of colour.
void Stars(Canvas& c) {
    art::Rng rng(777);
    const int w = c.Width(), h = c.Height();
    for (int i = 0; i < 9000; ++i) {
        // Uniform on the sphere: v from the cosine of the latitude.
        const float u = rng.Next(), v = std::acos(1 - 2 * rng.Next()) / kPi;
        const float b = std::pow(rng.Next(), 4.0f);
        const float hue = rng.Next();
        const Rgba col = hue < 0.2f ? Rgba{1, 0.8f, 0.6f, 1} : hue > 0.85f ? Rgba{0.7f, 0.8f, 1, 1} : Rgba{1, 1, 1, 1};
        // Near the poles a texel spans less of the sky: stretch the star along x there.
        const float stretch = 1.0f / std::max(0.15f, std::sin(v * kPi));
        const float r = 0.6f + 1.6f * b;
        const float cx = u * float(w), cy = v * float(h);
        c.PaintAdd(int(cx - r * stretch) - 2, int(cy - r) - 2, int(cx + r * stretch) + 3, int(cy + r) + 3,
                   [&](float px, float py) {
                       const float d = std::hypot((px - cx) / stretch, py - cy);
                       return art::WithAlpha(col, std::exp(-d * d / (r * r)) * (0.5f + 0.5f * b));
                   });
    }
}

template <Rgba (*F)(float, float, float)> void AddSphereTexture(std::vector<std::function<bool()>>* jobs, Canvas& c) {
    AddBands(jobs, c, [&c](int x, int y) {
        float dx, dy, dz;
        TexelDirection(x, y, c.Width(), c.Height(), &dx, &dy, &dz);
        return F(dx, dy, dz);
    });
}

datagen::XMaterial Material(const char* texture, float specular, float power, float emissive) {
    return datagen::XMaterial{1,      1, 1, 1, power, {specular, specular, specular}, {emissive, emissive, emissive},
                              texture};
}

bool WriteMesh(const std::string& path, const datagen::XMesh& m) {
    const std::vector<uint8_t> bytes = datagen::XBinary(m);
    return datagen::WriteScrambledFile(path, bytes.data(), bytes.size());
}

bool WriteTitleMeshes(const std::string& gameDir) {
    const std::string dir = gameDir + "/X/";
    Canvas earth(2048, 1024), clouds(2048, 1024), galaxy(2048, 1024);
    std::vector<std::function<bool()>> paint;
    AddSphereTexture<EarthTexel>(&paint, earth);
    AddSphereTexture<CloudTexel>(&paint, clouds);
    AddSphereTexture<GalaxyTexel>(&paint, galaxy);
    if (!art::RunAll(paint))
        return false;
    Stars(galaxy);
    return art::RunAll({
        [&] { return art::WritePicture(dir + "earth.jpg", earth, art::FileKind::kJpg, true); },
        [&] { return art::WritePicture(dir + "earth_c.dds", clouds, art::FileKind::kDxt5, true); },
        [&] { return art::WritePicture(dir + "galaxy.jpg", galaxy, art::FileKind::kJpg, true); },
        [&] {
            return WriteMesh(dir + "earth.x",
                             Sphere(kEarthRadius, 64, 32, false, Material("X/earth.jpg", 0.35f, 24, 0)));
        },
        [&] {
            return WriteMesh(dir + "earth_c.x",
                             Sphere(kCloudRadius, 64, 32, false, Material("X/earth_c.dds", 0, 1, 0)));
        },
        [&] {
            return WriteMesh(dir + "galaxy.x", Sphere(kGalaxyRadius, 48, 24, true, Material("X/galaxy.jpg", 0, 1, 1)));
        },
    });
}

const art::ArtPart reg("title_meshes", WriteTitleMeshes);

} // namespace

} // namespace titleart
