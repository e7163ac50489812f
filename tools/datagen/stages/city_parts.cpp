// City pieces, buildings, block templates and the water cells.
#include "tools/datagen/stages/city_parts.h"

#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

#include <algorithm>
#include <cmath>

namespace datagen::stages {

namespace {

// Builds the meshes, textures and cell layouts of the city stages. BuildCityKit registers the
// palette textures first, then the ground pieces that name them by index, then the building kinds,
// and returns all the indices in a CityKit. CityTemplate turns a template number into a lot type
// and building placements that use those indices. FillCity chooses a template for each dry cell
// from its distance to the centre and a seeded hash, and makes one row per template and mirroring.
// WaterPiece builds river cells from the same palette. The indices belong to the StageBuilder
// passed in, so a kit goes with that builder.
constexpr float kRoad = 4.0f;          // street width on the west and south edge of a cell
constexpr float kKerb = 0.08f;         // height of the raised block
constexpr float kWalk = 1.2f;          // sidewalk width
// In a 30-unit cell the lot runs from 5.2 to 28.8, so its middle is 17. CityTemplate mirrors about
// that value and its placements are written for it, so a new kRoad would shift the lot away from
// them.
constexpr float kLot0 = kRoad + kWalk; // the lot inside the sidewalk
constexpr float kLot1 = kCell - kWalk;
// Quay walls and bridge piers start at this depth too, so they still reach the bed if it changes.
constexpr float kBed = -2.5f;

// Collision builders get a list holding just this material, which is why their boxes use index 0
// for every face.
const XMaterial kPlain{1, 1, 1, 1, 0, {0, 0, 0}, {0, 0, 0}, ""};

// One block of a Tower: width along x, depth along z, and height. Tiers are listed from the ground
// up, each centred on the origin and standing on the one before.
struct Tier {
    float w, d, h;
};

// Keeps a wall texture together with the two sizes that Tower hands to Box for it.
struct Facade {
    XMaterial material;
    float uSize, vSize;
};

// The two strips start at kRoad and leave the corner to the crossing, so no floors overlap. The
// east and north sides of the block get their streets from the neighbouring cells. The plan
// rectangles may overlap in the corner because they share a colour.
int RoadsPiece(StageBuilder* b, const CityKit& k) {
    MeshBuilder m = b->NewPiece();
    m.Floor(0, kRoad, kRoad, kCell, 0, kRoad, k.roadNS);
    m.Floor(kRoad, 0, kCell, kRoad, 0, kRoad, k.roadEW);
    m.Floor(0, 0, kRoad, kRoad, 0, kRoad, k.crossing);
    const Rgb asphalt = Hex(0x45474A);
    return b->AddPiece("roads", m.Finish(), GroundHit(0),
                       {{0, 0, kCell, kRoad, asphalt}, {0, 0, kRoad, kCell, asphalt}});
}

// The raised block with its sidewalk ring, kerbs and lot.
int BlockPiece(StageBuilder* b, const CityKit& k, CityLot lot, const char* name) {
    // NewPiece copies the palette as it stands now, so the materials named in k must be registered
    // before this call.
    MeshBuilder m = b->NewPiece();
    const float y = kKerb;
    // The south and north strips take the full width and the other two fit between them, so each
    // corner is covered once.
    m.Floor(kRoad, kRoad, kCell, kLot0, y, 2, k.sidewalk);
    m.Floor(kRoad, kLot1, kCell, kCell, y, 2, k.sidewalk);
    m.Floor(kRoad, kLot0, kLot0, kLot1, y, 2, k.sidewalk);
    m.Floor(kLot1, kLot0, kCell, kLot1, y, 2, k.sidewalk);
    // The walls go round the block in one direction, each starting where the last one ended. Every
    // side therefore pairs its direction with its outward normal in the same way; change the two
    // together.
    m.Wall(kRoad, kCell, kRoad, kRoad, 0, y, {-1, 0, 0}, 1, 1, k.curb);
    m.Wall(kRoad, kRoad, kCell, kRoad, 0, y, {0, 0, -1}, 1, 1, k.curb);
    m.Wall(kCell, kRoad, kCell, kCell, 0, y, {1, 0, 0}, 1, 1, k.curb);
    m.Wall(kCell, kCell, kRoad, kCell, 0, y, {0, 0, 1}, 1, 1, k.curb);
    // Later plan rectangles paint over earlier ones in SelectPicture. The whole block comes first
    // in the sidewalk colour, and the lot pushed below covers all but a ring of it.
    std::vector<PlanRect> plan = {{kRoad, kRoad, kCell, kCell, Hex(0xA8A6A0)}};
    // The park paths are 2 wide and centred on the lot's middle, 17.
    const float mid0 = 16, mid1 = 18;
    switch (lot) {
    case kLotConcrete:
        m.Floor(kLot0, kLot0, kLot1, kLot1, y, 8, k.lot);
        plan.push_back({kLot0, kLot0, kLot1, kLot1, Hex(0x8E8C88)});
        break;
    case kLotPlaza:
        m.Floor(kLot0, kLot0, kLot1, kLot1, y, 4, k.plaza);
        plan.push_back({kLot0, kLot0, kLot1, kLot1, Hex(0xB4907C)});
        break;
    case kLotPark:
        // Lawn in four quarters around a cross of gravel paths.
        m.Floor(kLot0, kLot0, mid0, mid0, y, 6, k.grass);
        m.Floor(mid1, kLot0, kLot1, mid0, y, 6, k.grass);
        m.Floor(kLot0, mid1, mid0, kLot1, y, 6, k.grass);
        m.Floor(mid1, mid1, kLot1, kLot1, y, 6, k.grass);
        // This path runs the full depth, while the other is laid as two arms that stop at 16 and
        // 18. The crossing square is thus drawn once, not twice at the same height.
        m.Floor(mid0, kLot0, mid1, kLot1, y, 3, k.gravel);
        m.Floor(kLot0, mid0, mid0, mid1, y, 3, k.gravel);
        m.Floor(mid1, mid0, kLot1, mid1, y, 3, k.gravel);
        plan.push_back({kLot0, kLot0, kLot1, kLot1, Hex(0x4C7A3A)});
        plan.push_back({mid0, kLot0, mid1, kLot1, Hex(0xA09478)});
        plan.push_back({kLot0, mid0, kLot1, mid1, Hex(0xA09478)});
        break;
    case kLotCrater:
        // Four strips frame a square from 9 to 25, which gets the crater texture at the same
        // height as the rest. The pit is a picture on flat ground, with no hollow in the mesh.
        m.Floor(kLot0, kLot0, kLot1, 9, y, 8, k.lot);
        m.Floor(kLot0, 25, kLot1, kLot1, y, 8, k.lot);
        m.Floor(kLot0, 9, 9, 25, y, 8, k.lot);
        m.Floor(25, 9, kLot1, 25, y, 8, k.lot);
        m.Floor(9, 9, 25, 25, y, 16, k.crater);
        plan.push_back({kLot0, kLot0, kLot1, kLot1, Hex(0x7E7A74)});
        plan.push_back({11, 11, 23, 23, Hex(0x3A342C)});
        break;
    }
    // The blocks stand on the street piece's collision quad: no collision mesh of their own.
    return b->AddPiece(name, m.Finish(), std::nullopt, plan);
}

// The image is stored under the file name, so each look needs its own. A second call with a used
// name would get the first image back, whatever its colour and seed.
Facade GlassLook(StageBuilder* b, const char* file, Rgb glass, const CityStyle& s, uint32_t seed) {
    return {b->Textured(
                file, [=] { return GlassFacade(glass, s.damage, seed); }, 0.6f, 24),
            3.2f, 3.2f};
}

// Standing, collision and destroyed meshes of a building of stacked tiers.
BuildingMeshes Tower(StageBuilder* b, const std::vector<Tier>& tiers, const Facade& f, const CityStyle& s,
                     uint32_t seed, Rgb planRoof, bool antenna, bool crown = true) {
    const float damage = s.damage;
    // These four names are the same for every tower, and Textured draws an image only for a name
    // it has not met. All towers of a stage share the results; a building that needs another roof
    // needs another file name.
    const XMaterial roof = b->Textured("roof.png", [=] { return RoofTexture(Hex(0x8C8A86), damage); });
    const XMaterial base = b->Textured("base.png", [=] { return ConcreteTexture(Hex(0x5E5A56), damage); });
    const XMaterial metal = b->Textured(
        "metal.png", [] { return MetalTexture(Hex(0x9AA0A6)); }, 0.5f, 20);
    const XMaterial rubble = b->Textured("rubble.png", [=] { return RubbleTexture(damage); });
    // The order fixes the indices used below: 0 facade, 1 roof, 2 base, 3 metal, 4 rubble.
    MeshBuilder a({f.material, roof, base, metal, rubble});
    MeshBuilder hit({kPlain});
    const Tier& ground = tiers.front();
    // The plinth stands out 0.06 on each side, so its faces do not lie in the planes of the walls.
    // It has no collision of its own.
    a.Box({-ground.w / 2 - 0.06f, 0, -ground.d / 2 - 0.06f}, {ground.w / 2 + 0.06f, 0.3f, ground.d / 2 + 0.06f},
          {2, 2, 2, 2, 4});
    float y = 0;
    float total = 0;
    for (size_t i = 0; i < tiers.size(); ++i) {
        const Tier& t = tiers[i];
        // Added before the loop can break off, so total is the full height even when the top is
        // shattered; the heap size below depends on it.
        total += t.h;
        const bool last = i + 1 == tiers.size();
        // The collision box covers the whole tier, whether or not its drawn top is broken.
        hit.Box({-t.w / 2, y, -t.d / 2}, {t.w / 2, y + t.h, t.d / 2}, {0, 0, 1, 1, 1});
        // Only the last tier can shatter, and only above 2.5. The shop at 1.25 and the garage at
        // exactly 2.5 stay whole, while the warehouse at 3 breaks.
        if (last && s.brokenTops && t.h > 2.5f) {
            // A shattered top: the lower part whole, then columns of uneven height with some gone.
            const float whole = t.h * 0.45f;
            a.Box({-t.w / 2, y, -t.d / 2}, {t.w / 2, y + whole, t.d / 2}, {0, 4, f.uSize, f.vSize, 4});
            for (int gx = 0; gx < 3; ++gx) {
                for (int gz = 0; gz < 3; ++gz) {
                    if (Hash(gx, gz, seed) < 0.3f)
                        continue;
                    // A column adds 0.05 to 0.55 of the tier height to the 0.45 kept whole, so for
                    // hashes from 0 to 1 it stays within the tier's collision box. With a tier of
                    // 14 the whole part is 6.3; a hash of 0.5 adds 4.2 and the column ends at
                    // 10.5.
                    const float h = t.h * (0.05f + 0.5f * Hash(gx, gz, seed + 1));
                    const float x0 = -t.w / 2 + t.w * float(gx) / 3, z0 = -t.d / 2 + t.d * float(gz) / 3;
                    a.Box({x0, y + whole, z0}, {x0 + t.w / 3, y + whole + h, z0 + t.d / 3},
                          {0, 4, f.uSize, f.vSize, 3});
                }
            }
            y += t.h;
            // The roof box and antenna would stand at the tier's full height, where a shattered
            // top has no roof to carry them.
            crown = false;
            antenna = false;
            break;
        }
        a.Box({-t.w / 2, y, -t.d / 2}, {t.w / 2, y + t.h, t.d / 2}, {0, 1, f.uSize, f.vSize, 4});
        y += t.h;
    }
    const Tier& top = tiers.back();
    if (crown) {
        // The roof box spans 44% of the top tier and the antenna starts on its lid. Neither counts
        // towards total or the collision mesh.
        a.Box({-top.w * 0.22f, y, -top.d * 0.22f}, {top.w * 0.22f, y + 0.5f, top.d * 0.22f}, {3, 3, 1, 1, 1});
        if (antenna)
            a.Cylinder({0, y + 0.5f, 0}, 0.06f, 3.0f, 6, 3, 3, 1, 1);
    }
    BuildingMeshes out = Building(a, hit, ground.w / 2, ground.d / 2, total, planRoof);
    // The destroyed form: a heap of rubble and a few stubs of wall.
    MeshBuilder c({rubble, f.material});
    // The heap is 18% of the height within limits: 14 gives 2.52, the shop's 1.25 is raised to
    // 0.6, and the skyscraper's 27 is cut to 3.
    const float heap = std::clamp(total * 0.18f, 0.6f, 3.0f);
    RubbleHeap(&c, ground.w * 1.15f, ground.d * 1.15f, heap, 0, seed);
    for (int k = 0; k < 3; ++k) {
        const float sx = Hash(k, 1, seed) < 0.5f ? -1.0f : 1.0f, sz = Hash(k, 2, seed) < 0.5f ? -1.0f : 1.0f;
        // Each stub stands 0.3 inside the front or back edge and 40% to 100% of the way out to the
        // side. Signs, offsets and heights come from the hash, so they follow the building's seed.
        const float cx = sx * (ground.w / 2 - 0.4f) * (0.4f + 0.6f * Hash(k, 3, seed));
        const float cz = sz * (ground.d / 2 - 0.3f);
        const float h = heap * (0.6f + 1.2f * Hash(k, 4, seed));
        c.Box({cx - 0.6f, 0, cz - 0.12f}, {cx + 0.6f, h, cz + 0.12f}, {1, 0, f.uSize, f.vSize, 2});
    }
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    // The ruin collides as a flat box over the original footprint, at 60% of the heap's height:
    // about 1.5 for a tower of 14. The drawn heap spreads 15% wider.
    d.Box({-ground.w / 2, 0, -ground.d / 2}, {ground.w / 2, heap * 0.6f, ground.d / 2}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    return out;
}

// A tree has no destroyed mesh. Above damage 0.5 the crown shrinks to 0.55 of its size and the
// footprint on the select picture follows, 0.9 * 0.55 = 0.495. The collision box and the height
// stay as they are.
BuildingMeshes Tree(StageBuilder* b, const CityStyle& s, uint32_t seed) {
    const Rgb leaves = s.leaves;
    const XMaterial bark = b->Textured("bark.png", [] { return BarkTexture(); });
    const XMaterial crown = b->Textured(
        "leaves.png", [=] { return LeavesTexture(leaves); }, 0.05f, 4);
    MeshBuilder a({bark, crown});
    a.Cylinder({0, 0, 0}, 0.12f, 1.4f, 6, 0, 0, 0.8f, 1.4f);
    const float size = s.damage > 0.5f ? 0.55f : 1.0f;
    a.Blob({0, 2.0f, 0}, 0.95f * size, 0.85f * size, 0.95f * size, 1, seed);
    MeshBuilder hit({kPlain});
    hit.Box({-0.8f, 0, -0.8f}, {0.8f, 2.8f, 0.8f}, {0, 0, 1, 1, 1});
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    out.halfWidth = out.halfDepth = 0.9f * size;
    out.height = 2.8f;
    out.roof = Scale(leaves, 0.9f);
    return out;
}

// The collision box is 8 by 7 and 1.2 high, smaller than the drawn 9 by 8 by 2.2, so the rim and
// the peak of the heap lie outside it.
BuildingMeshes Heap(StageBuilder* b, const CityStyle& s, uint32_t seed) {
    const float damage = s.damage;
    const XMaterial rubble = b->Textured("rubble.png", [=] { return RubbleTexture(damage); });
    MeshBuilder a({rubble});
    RubbleHeap(&a, 9, 8, 2.2f, 0, seed);
    MeshBuilder hit({kPlain});
    hit.Box({-4, 0, -3.5f}, {4, 1.2f, 3.5f}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 4.5f, 4, 2.2f, Hex(0x6E6860));
    return out;
}

// A gantry crane on four legs with its boom reaching out along +x.
BuildingMeshes Crane(StageBuilder* b) {
    const XMaterial paint = b->Textured(
        "crane.png", [] { return MetalTexture(Hex(0xD88A20)); }, 0.3f, 12);
    const XMaterial stripes = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({paint, stripes});
    MeshBuilder hit({kPlain});
    for (const float x : {-3.5f, 3.5f}) {
        for (const float z : {-1.5f, 1.5f}) {
            a.Box({x - 0.25f, 0, z - 0.25f}, {x + 0.25f, 12, z + 0.25f}, {0, 0, 1, 4, 1});
            // The legs collide one by one, which leaves the space between them open below the beam
            // at 11.
            hit.Box({x - 0.25f, 0, z - 0.25f}, {x + 0.25f, 12, z + 0.25f}, {0, 0, 1, 1, 1});
        }
    }
    a.Box({-4, 11, -2}, {4, 12.6f, 2}, {1, 0, 2, 1.6f, 2});
    a.Box({4, 11.6f, -0.6f}, {16, 12.4f, 0.6f}, {0, 0, 2, 1, 1});
    a.Box({-1.5f, 12.6f, -1.2f}, {1.5f, 14, 1.2f}, {0, 0, 2, 2, 2});
    // A single box covers portal, cabin and boom, from 11 to 14 and out to x = 16.
    hit.Box({-4, 11, -2}, {16, 14, 2}, {0, 0, 1, 1, 1});
    // The half width of 4 leaves out the boom, so the select picture shows only the portal's
    // footprint.
    BuildingMeshes out = Building(a, hit, 4, 2, 14, Hex(0xD88A20));
    MeshBuilder c({paint});
    c.Box({-4, 0, -2}, {4, 1.2f, 2}, {0, 0, 2, 1, 2});
    c.Box({4, 0, -0.6f}, {14, 0.8f, 0.6f}, {0, 0, 2, 1, 1});
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    d.Box({-4, 0, -2}, {4, 1.2f, 2}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    return out;
}

// Three rows of shipping containers in different paints.
BuildingMeshes Containers(StageBuilder* b) {
    const Rgb paints[4] = {Hex(0xA8322A), Hex(0x2A5A9A), Hex(0x3A7A3A), Hex(0xC8A030)};
    std::vector<XMaterial> mats;
    for (int i = 0; i < 4; ++i) {
        const Rgb p = paints[i];
        mats.push_back(b->Textured(
            "container" + std::to_string(i) + ".png", [=] { return ContainerTexture(p, 240u + uint32_t(i)); }, 0.2f,
            10));
    }
    MeshBuilder a(mats);
    for (int row = 0; row < 3; ++row) {
        // The rows are 2, 3 and 2 containers high.
        for (int level = 0; level < 2 + row % 2; ++level) {
            // Gives paints 0 and 1 in the first row, 3, 0 and 1 in the second, 2 and 3 in the
            // third, so containers stacked on each other differ.
            const int m = (row * 3 + level) % 4;
            const float z = -1.5f + float(row) * 1.0f;
            a.Box({-3, float(level) * 0.55f, z}, {3, float(level + 1) * 0.55f, z + 0.95f}, {m, m, 3, 0.55f, 3});
        }
    }
    MeshBuilder hit({kPlain});
    // The height is that of the tallest row, 3 * 0.55 = 1.65, and applies to the lower rows as
    // well.
    hit.Box({-3, 0, -1.5f}, {3, 1.65f, 1.5f}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 3, 1.5f, 1.6f, Hex(0x9A4A3A));
    MeshBuilder c({mats[0], mats[1]});
    c.Box({-3, 0, -1.5f}, {3, 0.4f, 1.5f}, {0, 1, 3, 0.55f, 3});
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    d.Box({-3, 0, -1.5f}, {3, 0.4f, 1.5f}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    return out;
}

// x and z count from the cell's low corner, not from its middle; y is ground level.
Placement At(int kind, int hp, float x, float z) {
    return Placement{kind, hp, x, 0, z};
}

} // namespace

CityKit BuildCityKit(StageBuilder* b, const CityStyle& s) {
    CityKit k;
    const float dmg = s.damage;
    const Rgb grass = s.grass;
    const float dry = s.dryness;
    // The palette has to be complete before the first piece is made, because NewPiece copies it. A
    // material added after the pieces would be absent from their material lists.
    k.roadNS = b->AddPaletteMaterial(b->Textured("road_ns.png", [=] { return RoadTexture(true, dmg); }));
    k.roadEW = b->AddPaletteMaterial(b->Textured("road_ew.png", [=] { return RoadTexture(false, dmg); }));
    k.crossing = b->AddPaletteMaterial(b->Textured("crossing.png", [=] { return CrossingTexture(dmg); }));
    k.sidewalk = b->AddPaletteMaterial(b->Textured("sidewalk.png", [=] { return SidewalkTexture(dmg); }));
    k.lot = b->AddPaletteMaterial(b->Textured("lot.png", [=] { return ConcreteTexture(Hex(0x9C9A94), dmg); }));
    k.grass = b->AddPaletteMaterial(b->Textured("grass.png", [=] { return GrassTexture(grass, dry); }));
    k.plaza = b->AddPaletteMaterial(b->Textured("plaza.png", [] { return PlazaTexture(); }));
    k.gravel = b->AddPaletteMaterial(b->Textured("gravel.png", [] { return GravelTexture(Hex(0xA89C80)); }));
    k.curb = b->AddPaletteMaterial(b->Textured("curb.png", [] { return CurbTexture(); }));
    k.bed = b->AddPaletteMaterial(b->Textured("riverbed.png", [] { return RiverBedTexture(); }));
    k.quay = b->AddPaletteMaterial(b->Textured("quay.png", [] { return QuayTexture(); }));
    k.crater = b->AddPaletteMaterial(b->Textured("crater.png", [] { return CraterTexture(); }));
    k.concreteSide = b->AddPaletteMaterial(b->Textured("bridge.png", [] { return ConcreteTexture(Hex(0xA4A098), 0); }));

    k.roads = RoadsPiece(b, k);
    k.block[kLotConcrete] = BlockPiece(b, k, kLotConcrete, "block_lot");
    k.block[kLotPark] = BlockPiece(b, k, kLotPark, "block_park");
    k.block[kLotPlaza] = BlockPiece(b, k, kLotPlaza, "block_plaza");
    k.block[kLotCrater] = BlockPiece(b, k, kLotCrater, "block_crater");

    // Textures and buildings take their own offsets from the style's seed, so a new seed varies
    // all of them at once. FillCity uses the offsets 100, 200 and 300.
    const uint32_t seed = s.seed;
    const Facade blueGlass = GlassLook(b, "glass_blue.png", Hex(0x5A86B0), s, seed + 1);
    const Facade greenGlass = GlassLook(b, "glass_green.png", Hex(0x4E9088), s, seed + 2);
    const Facade darkGlass = GlassLook(b, "glass_dark.png", Hex(0x3A4A62), s, seed + 3);
    const Facade office{b->Textured("office.png", [=] { return OfficeFacade(Hex(0xB8B4AA), dmg, seed + 4); }), 3.2f,
                        3.2f};
    const Facade officeBeige{
        b->Textured("office_beige.png", [=] { return OfficeFacade(Hex(0xC8B48E), dmg, seed + 5); }), 3.2f, 3.2f};
    const Facade brick{b->Textured("brick.png", [=] { return BrickFacade(Hex(0x8E4A34), dmg, seed + 6); }), 2.4f, 2.4f};
    const Facade brickLight{b->Textured("brick_light.png", [=] { return BrickFacade(Hex(0xB88A62), dmg, seed + 7); }),
                            2.4f, 2.4f};
    // The second size goes with the building's height: the shop is 1.25 high, the garage 2 * 1.25
    // = 2.5 and the warehouse 3. Change both together.
    const Facade shop{b->Textured("shop.png", [=] { return ShopFront(Hex(0xB8302A), seed + 8); }), 5, 1.25f};
    const Facade garage{b->Textured("garage.png", [=] { return OfficeFacade(Hex(0x8C8A84), dmg, seed + 9); }), 3.2f,
                        1.25f};
    const Facade shed{b->Textured("warehouse.png", [=] { return WarehouseWall(Hex(0x7A8A92), dmg); }), 4, 3};

    k.tower = b->AddKind("tower", Tower(b, {{8, 8, 14}}, blueGlass, s, seed + 11, Hex(0x8A96A4), false));
    k.glassTower = b->AddKind("glasstower", Tower(b, {{7, 7, 18}}, greenGlass, s, seed + 12, Hex(0x7E9A96), true));
    k.skyscraper = b->AddKind("skyscraper", Tower(b, {{10, 10, 12}, {7.5f, 7.5f, 9}, {5, 5, 6}}, darkGlass, s,
                                                  seed + 13, Hex(0x6E7888), true));
    k.office = b->AddKind("office", Tower(b, {{10, 7, 8}}, office, s, seed + 14, Hex(0x9C9A96), false));
    k.officeTall = b->AddKind("office2", Tower(b, {{9, 9, 11}}, officeBeige, s, seed + 15, Hex(0xA89C8A), false));
    k.flats = b->AddKind("flats", Tower(b, {{12, 5, 5}}, brick, s, seed + 16, Hex(0x8A6A5C), false));
    k.flatsTall = b->AddKind("flats2", Tower(b, {{7, 7, 9}}, brickLight, s, seed + 17, Hex(0x9A8474), false));
    k.shop = b->AddKind("shop", Tower(b, {{5, 4, 1.25f}}, shop, s, seed + 18, Hex(0x7C7470), false, false));
    k.garage = b->AddKind("garage", Tower(b, {{12, 10, 2.5f}}, garage, s, seed + 19, Hex(0x7A7A78), false, false));
    k.tree = b->AddKind("tree", Tree(b, s, seed + 20));
    k.heap = b->AddKind("heap", Heap(b, s, seed + 21));
    k.warehouse = b->AddKind("warehouse", Tower(b, {{12, 8, 3}}, shed, s, seed + 22, Hex(0x6A7A84), false, false));
    k.crane = b->AddKind("crane", Crane(b));
    k.container = b->AddKind("containers", Containers(b));
    return k;
}

// Numbers 0 to 9 have their own case and any other number gives the low houses; FillCity asks for
// those with 10. The lot stays concrete unless a case sets it.
CityBlock CityTemplate(const CityKit& k, int t, bool mirrorX, bool mirrorZ) {
    CityBlock block;
    std::vector<Placement>& p = block.placements;
    switch (t) {
    case 0: // a glass tower, an office and shops
        p = {At(k.tower, 2000, 10, 10), At(k.office, 1200, 22.5f, 10.5f), At(k.shop, 300, 9, 23),
             At(k.shop, 300, 15, 23),   At(k.tree, 60, 24, 24),           At(k.tree, 60, 26.5f, 19.5f)};
        break;
    case 1: // a skyscraper among trees
        p = {At(k.skyscraper, 3000, 17, 17), At(k.tree, 60, 8, 8), At(k.tree, 60, 26, 8), At(k.tree, 60, 8, 26),
             At(k.tree, 60, 26, 26)};
        break;
    case 2: // offices and a row of flats
        p = {At(k.office, 1200, 10.5f, 10.5f), At(k.officeTall, 1500, 23, 11), At(k.flats, 900, 17, 24)};
        break;
    case 3: // flats and gardens
        p = {At(k.flats, 900, 12, 9), At(k.flats, 900, 12, 16), At(k.flatsTall, 1100, 24, 13),
             At(k.tree, 60, 10, 24),  At(k.tree, 60, 16, 25),   At(k.tree, 60, 24, 24)};
        break;
    case 4: // a car park and shops
        p = {At(k.garage, 800, 12, 12), At(k.shop, 300, 24, 8), At(k.shop, 300, 24, 14),
             At(k.shop, 300, 24, 20),   At(k.tree, 60, 10, 24), At(k.tree, 60, 18, 24)};
        break;
    case 5: // a park
        block.lot = kLotPark;
        p = {At(k.tree, 60, 9, 9),  At(k.tree, 60, 12, 22), At(k.tree, 60, 22, 12), At(k.tree, 60, 25, 25),
             At(k.tree, 60, 9, 26), At(k.tree, 60, 24, 8),  At(k.tree, 60, 21, 21), At(k.tree, 60, 13, 13)};
        break;
    case 6: // glass towers
        p = {At(k.glassTower, 2200, 10, 10), At(k.tower, 2000, 23.5f, 11), At(k.glassTower, 2200, 17, 24)};
        break;
    case 7: // a paved square
        block.lot = kLotPlaza;
        p = {At(k.tree, 60, 10, 10), At(k.tree, 60, 24, 10), At(k.tree, 60, 10, 24), At(k.tree, 60, 24, 24)};
        break;
    case 8: // rubble where buildings stood
        // Heaps have no destroyed mesh and get far more hit points than the flats beside them.
        p = {At(k.heap, 999999999, 12, 12), At(k.heap, 999999999, 23, 22), At(k.flats, 600, 23, 9)};
        break;
    case 9: // a crater
        block.lot = kLotCrater;
        p = {At(k.heap, 999999999, 24, 9)};
        break;
    default: // low houses
        p = {At(k.shop, 300, 9, 9), At(k.shop, 300, 16, 9), At(k.shop, 300, 9, 16), At(k.flats, 900, 20, 24),
             At(k.tree, 60, 24, 14)};
        break;
    }
    // Mirrored about the lot's middle (17).
    for (Placement& q : p) {
        // Maps 10 to 24 and leaves 17 in place. Only positions are mirrored; the meshes are not
        // turned.
        if (mirrorX)
            q.x = 34 - q.x;
        if (mirrorZ)
            q.z = 34 - q.z;
    }
    return block;
}

// Cells for which dry is false are not touched. They keep the row they had, which is row 0 in a
// new builder, so the caller has to set them.
void FillCity(StageBuilder* b, const CityKit& k, const CityStyle& s, const std::function<bool(int, int)>& dry) {
    // Maps a template and mirroring to its row. It lives for one call, so a second call would add
    // rows of its own.
    std::map<int, int> rows;
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            if (!dry(x, z))
                continue;
            // The larger of the two axis distances, which makes the zones square. Below 2 lie
            // cells 48 to 51, below 5 cells 45 to 54, below 14 cells 36 to 63 and below 24 cells
            // 26 to 73.
            const float d = std::max(std::fabs(float(x) - 49.5f), std::fabs(float(z) - 49.5f));
            const float r = Hash(x, z, s.seed + 100);
            int t = 0;
            if (d < 2) {
                t = 7;
            } else if (d < 5) {
                t = r < 0.75f ? 5 : 7;
            } else if (d < 14) {
                // Eight entries, where a repeated number is a higher chance: 0, 1 and 6 fill two
                // slots each. A hash of 0.4 gives int(3.2) = 3, so template 0. The hash has to
                // stay below 1 to remain inside the table.
                const int downtown[] = {0, 1, 6, 0, 1, 6, 2, 5};
                t = downtown[int(r * 8)];
            } else if (d < 24) {
                const int mixed[] = {2, 3, 4, 0, 2, 3, 5, 10};
                t = mixed[int(r * 8)];
            } else {
                const int outer[] = {3, 10, 4, 3, 10, 5, 2, 3};
                t = outer[int(r * 8)];
            }
            if (s.damage > 0.5f) {
                // The heaviest fighting was at the centre: more rubble and craters there.
                const float ruin = Hash(x, z, s.seed + 200) * (d < 5 ? 0.5f : 1.0f);
                // Halving the hash near the centre doubles the reach of both limits. Rubble takes
                // hashes below 0.18 outside but below 0.36 at the centre, and craters end at 0.3
                // and 0.6.
                if (ruin < 0.18f)
                    t = 8;
                else if (ruin < 0.3f)
                    t = 9;
            }
            // A value from 0 to 3: bit 0 mirrors x and bit 1 mirrors z.
            const int mirror = int(Hash(x, z, s.seed + 300) * 4);
            // Four keys per template, so template 10 with mirror 3 is 43. With 11 templates there
            // are at most 44 rows, however many cells are filled.
            const int key = t * 4 + mirror;
            auto it = rows.find(key);
            if (it == rows.end()) {
                const CityBlock block = CityTemplate(k, t, (mirror & 1) != 0, (mirror & 2) != 0);
                Row row;
                row.pieces = {k.roads, k.block[block.lot]};
                row.placements = block.placements;
                it = rows.emplace(key, b->AddRow(row)).first;
            }
            b->SetCell(x, z, it->second);
        }
    }
}

int WaterPiece(StageBuilder* b, const CityKit& k, bool bankWest, bool bankEast, bool bankSouth, bool bankNorth,
               int bridge) {
    MeshBuilder m = b->NewPiece();
    m.Floor(0, 0, kCell, kCell, kBed, 6, k.bed);
    std::vector<PlanRect> plan = {{0, 0, kCell, kCell, Hex(0x2C5E7E)}};
    constexpr float kPromenade = 3;
    const float y = kKerb;
    // Where a west or east promenade exists it owns the corners, and the south and north ones are
    // cut back to it. With both banks they run from 3 to 27 instead of 0 to 30.
    const float s0 = bankWest ? kPromenade : 0, s1 = bankEast ? kCell - kPromenade : kCell;
    if (bankWest) {
        m.Floor(0, 0, kPromenade, kCell, y, 2, k.sidewalk);
        // The normal points towards the water, since the wall is seen from the river.
        m.Wall(kPromenade, 0, kPromenade, kCell, kBed, y, {1, 0, 0}, 4, 2.6f, k.quay);
        plan.push_back({0, 0, kPromenade, kCell, Hex(0xA8A6A0)});
    }
    if (bankEast) {
        m.Floor(kCell - kPromenade, 0, kCell, kCell, y, 2, k.sidewalk);
        m.Wall(kCell - kPromenade, kCell, kCell - kPromenade, 0, kBed, y, {-1, 0, 0}, 4, 2.6f, k.quay);
        plan.push_back({kCell - kPromenade, 0, kCell, kCell, Hex(0xA8A6A0)});
    }
    if (bankSouth) {
        m.Floor(s0, 0, s1, kPromenade, y, 2, k.sidewalk);
        m.Wall(s1, kPromenade, s0, kPromenade, kBed, y, {0, 0, 1}, 4, 2.6f, k.quay);
        plan.push_back({0, 0, kCell, kPromenade, Hex(0xA8A6A0)});
    }
    if (bankNorth) {
        m.Floor(s0, kCell - kPromenade, s1, kCell, y, 2, k.sidewalk);
        m.Wall(s0, kCell - kPromenade, s1, kCell - kPromenade, kBed, y, {0, 0, -1}, 4, 2.6f, k.quay);
        plan.push_back({0, kCell - kPromenade, kCell, kCell, Hex(0xA8A6A0)});
    }
    const BoxSkin deck{k.concreteSide, k.concreteSide, 4, 1, 4};
    if (bridge == 1) { // along x on the south strip
        // The deck ends at -0.01, just under the road surface at 0, so the two do not flicker in
        // the same plane.
        m.Box({0, -0.4f, 0}, {kCell, -0.01f, kRoad}, deck);
        m.Floor(0, 0, kCell, kRoad, 0, kRoad, k.roadEW);
        m.Box({0, 0, 0}, {kCell, 0.35f, 0.15f}, deck);
        m.Box({0, 0, kRoad - 0.15f}, {kCell, 0.35f, kRoad}, deck);
        // The pier stands under the middle of the cell, 13 to 17, and fills the height from the
        // bed to the underside of the deck.
        m.Box({13, kBed, 0.6f}, {17, -0.4f, kRoad - 0.6f}, deck);
        plan.push_back({0, 0, kCell, kRoad, Hex(0x56585C)});
    } else if (bridge == 2) { // along z on the west strip
        m.Box({0, -0.4f, 0}, {kRoad, -0.01f, kCell}, deck);
        m.Floor(0, 0, kRoad, kCell, 0, kRoad, k.roadNS);
        m.Box({0, 0, 0}, {0.15f, 0.35f, kCell}, deck);
        m.Box({kRoad - 0.15f, 0, 0}, {kRoad, 0.35f, kCell}, deck);
        m.Box({0.6f, kBed, 13}, {kRoad - 0.6f, -0.4f, 17}, deck);
        plan.push_back({0, 0, kRoad, kCell, Hex(0x56585C)});
    }
    const XMesh mesh = m.Finish();
    // The name spells out the arguments, so different banks or bridges give different mesh files.
    // West and south banks without a bridge give water_1010_0.
    const std::string name = "water_" + std::to_string(int(bankWest)) + std::to_string(int(bankEast)) +
                             std::to_string(int(bankSouth)) + std::to_string(int(bankNorth)) + "_" +
                             std::to_string(bridge);
    // The drawn mesh also serves as collision, so bed, quays, parapets and piers are all solid.
    // Each call adds a piece, so keep the index to use it in several rows.
    return b->AddPiece(name, mesh, mesh, plan);
}

} // namespace datagen::stages
