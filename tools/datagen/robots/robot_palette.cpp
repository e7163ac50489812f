// Palette materials, colour sets and the slot pictures of the robots.
#include "tools/datagen/robots/robot_palette.h"

#include <algorithm>
#include <cmath>

namespace robots {

namespace {

// Team colours of the results lists, as fractions.
const Colour kTeam[kColourSetCount] = {
    {0.2f, 0.35f, 1.0f}, {1.0f, 0.15f, 0.12f}, {0.15f, 0.9f, 0.2f},   {1.0f, 0.9f, 0.2f}, {0.1f, 0.9f, 0.95f},
    {0.95f, 0.2f, 0.9f}, {0.12f, 0.7f, 0.22f}, {0.95f, 0.95f, 0.95f}, {0.5f, 0.1f, 1.0f}, {0.5f, 1.0f, 0.5f}};

// Blends each channel in a straight line, from a at t = 0 to b at t = 1. t is not clamped, so
// callers keep it in that range.
Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Styles without a case of their own, kFist among them, share the last colour.
Colour BladeColour(const RobotDesign& d) {
    switch (d.melee.style) {
    case SwordStyle::kAxe:
        return {1.0f, 0.5f, 0.15f};
    case SwordStyle::kClaw:
        return {0.3f, 0.9f, 1.0f};
    case SwordStyle::kDagger:
        return {0.7f, 0.3f, 1.0f};
    default:
        return {1.0f, 0.35f, 0.75f};
    }
}

// ColourSets and PaletteMesh both start from this set, which keeps the mesh's material colours
// equal to set 0.
ColourSetDef BaseSet(const RobotDesign& d) {
    ColourSetDef s;
    s.slot[kMain] = d.main;
    s.slot[kSecond] = d.second;
    s.slot[kTrim] = d.trim;
    s.slot[kFrame] = d.frame;
    s.slot[kMetal] = d.metal;
    s.slot[kEye] = d.eye;
    s.slot[kNozzle] = {0.4f, 0.3f, 0.25f};
    s.slot[kBlade] = BladeColour(d);
    // Two fifths of the way to dark grey: a trim channel of 1.0 becomes 1.0 - 0.7 * 0.4 = 0.72.
    s.slot[kDetail] = Mix(d.trim, {0.3f, 0.3f, 0.3f}, 0.4f);
    s.slot[kVisor] = d.visor;
    s.technique = d.shader;
    s.reflection = d.reflection;
    return s;
}

uint32_t Grey(int v, int alpha = 255) {
    // Without the clamp, a value above 255 would spill into the bits of the next channel.
    v = std::clamp(v, 0, 255);
    return (uint32_t(alpha) << 24) | (uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v);
}

// A small hash for repeatable noise.
int Noise(unsigned seed, int x, int y) {
    // The casts keep the arithmetic unsigned, where overflow wraps by definition; in signed
    // arithmetic it would be undefined.
    unsigned h = seed * 374761393u + unsigned(x) * 668265263u + unsigned(y) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 0xFF);
}

} // namespace

std::vector<ColourSetDef> ColourSets(const RobotDesign& d) {
    std::vector<ColourSetDef> sets;
    const ColourSetDef base = BaseSet(d);
    sets.push_back(base);
    for (int t = 1; t < kColourSetCount; ++t) {
        // Working on a copy carries the design's metal, nozzle, blade, detail and visor colours
        // into every set; frame and eye change in set 3 alone.
        ColourSetDef s = base;
        if (t == 3) {
            s.slot[kMain] = {0.93f, 0.93f, 0.96f};
            s.slot[kSecond] = {0.85f, 0.68f, 0.22f};
            s.slot[kTrim] = {0.95f, 0.8f, 0.3f};
            s.slot[kFrame] = {0.2f, 0.22f, 0.35f};
            s.slot[kEye] = {0.3f, 0.8f, 1.0f};
        } else {
            // For t = 1, {1.0, 0.15, 0.12} is softened to about {0.98, 0.30, 0.28}. The second
            // colour below keeps 65% of the design's own.
            s.slot[kMain] = Mix(kTeam[t], {0.92f, 0.92f, 0.92f}, 0.2f);
            s.slot[kSecond] = Mix(d.second, kTeam[t], 0.35f);
            s.slot[kTrim] = Mix(kTeam[t], {0.1f, 0.1f, 0.1f}, 0.45f);
        }
        // The copied shader and reflection belong to set 0, so they are cleared before sets 7 and
        // 8 get theirs.
        s.technique = 0;
        s.reflection = 0;
        if (t == 8 || t == 7) {
            // Two of the sets are lacquered and reflect their surroundings.
            s.technique = 1;
            s.reflection = t == 8 ? 0.6f : 0.35f;
        }
        sets.push_back(s);
    }
    return sets;
}

// Folder and name are joined without a separator, so gameFolder has to end in one. slot is not
// range-checked, and the names must stay in slot order.
std::string PicturePath(const std::string& gameFolder, int slot) {
    static const char* const kNames[kSlotCount] = {"armour_a.png", "armour_b.png", "trim.png",   "frame.png",
                                                   "metal.png",    "sensor.png",   "nozzle.png", "beam.png",
                                                   "vent.png",     "glass.png"};
    return gameFolder + kNames[slot];
}

datagen::XMesh PaletteMesh(const RobotDesign& d, const std::string& pictureFolder) {
    datagen::XMesh mesh;
    mesh.frameName = "Palette";
    const ColourSetDef set = BaseSet(d);
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        const float x = float(s) * 0.01f;
        // Taken before the three vertices are added, so it is the index of the first of them: 9
        // for slot 3.
        const uint32_t base = uint32_t(mesh.vertices.size());
        mesh.vertices.push_back({x, 0, 0, 0, 0, -1, 0, 0});
        mesh.vertices.push_back({x, 0.005f, 0, 0, 0, -1, 0, 1});
        mesh.vertices.push_back({x + 0.005f, 0, 0, 0, 0, -1, 1, 0});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2});
        mesh.faceMaterials.push_back(s);
        const Colour& c = set.slot[s];
        const bool glows = s == kEye || s == kBlade;
        // The test s <= kTrim goes by enum order: reordering the slots would change which ones get
        // the 0.35 shine.
        const float spec = (s == kMetal || s == kVisor) ? 0.7f : (s <= kTrim ? 0.35f : 0.15f);
        datagen::XMaterial m{c.r,
                             c.g,
                             c.b,
                             1,
                             s == kVisor ? 40.0f : 20.0f,
                             {spec, spec, spec},
                             {0, 0, 0},
                             PicturePath(pictureFolder, int(s))};
        if (glows)
            m.emissive[0] = c.r * 0.7f, m.emissive[1] = c.g * 0.7f, m.emissive[2] = c.b * 0.7f;
        mesh.materials.push_back(m);
    }
    return mesh;
}

std::vector<uint32_t> SlotPicture(int slot, unsigned seed) {
    const int n = kSlotPictureSize;
    std::vector<uint32_t> px(size_t(n) * n);
    // The seams vary with the seed but stay clear of the border: seamX is 16 to 47 and seamY 20 to
    // 43. Seed 100 gives 20 and 34.
    const int seamX = 16 + int(seed % 32), seamY = 20 + int((seed / 7) % 24);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int edge = std::min(std::min(x, y), std::min(n - 1 - x, n - 1 - y));
            // Grain runs from -4 to 4. Adding the slot to the seed gives each slot a different
            // pattern.
            const int grain = Noise(seed + unsigned(slot), x, y) % 9 - 4;
            int v = 235 + grain;
            const float cx = (float(x) - n / 2.0f) / (n / 2.0f), cy = (float(y) - n / 2.0f) / (n / 2.0f);
            const float r = std::sqrt(cx * cx + cy * cy);
            switch (slot) {
            case kMain:
            case kSecond:
            case kTrim:
                // The border tests come first, so the seams stop at the edge lines. kMain has two
                // seams, kSecond one and kTrim none.
                if (edge < 2)
                    v = 140;
                else if (edge < 3)
                    v = 250;
                else if ((slot == kMain && (x == seamX || y == seamY)) || (slot == kSecond && x == n - seamX))
                    v = 175;
                if ((x == 6 || x == n - 7) && (y == 6 || y == n - 7))
                    v = 120;
                break;
            case kFrame:
                v = (y % 8 < 2) ? 120 : 190 + grain;
                break;
            case kMetal:
                // Holding y at 0 gives a whole column the same offset, which makes vertical
                // streaks; the grain then breaks them up.
                v = 205 + Noise(seed, x, 0) % 24 - 12 + grain;
                break;
            case kEye:
            case kBlade:
                v = int(255 - 60 * std::min(1.0f, r));
                break;
            case kNozzle:
                // r * 8 changes its whole part every 4 pixels from the centre, and odd rings are
                // 25 darker. The cap on r holds the corners, where r reaches 1.41, at the rim's
                // brightness.
                v = int(70 + 170 * std::min(1.0f, r)) - ((int(r * 8) % 2) ? 25 : 0);
                break;
            case kDetail:
                v = edge < 2 ? 130 : ((y / 5) % 2 ? 235 : 95);
                break;
            case kVisor:
                v = std::abs(x - y) < 6 ? 255 : 185 + grain;
                break;
            default:
                break;
            }
            px[size_t(y) * n + size_t(x)] = Grey(v);
        }
    }
    return px;
}

} // namespace robots
