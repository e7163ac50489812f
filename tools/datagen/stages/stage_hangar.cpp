// "map/In": the inside of a great hangar: steel floor plates with painted lanes, a ceiling of trusses and lamps held
// up by pillars, walls all round, and bays with gantries, parked shuttles, containers, crates and fuel tanks.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

#include <map>

namespace datagen::stages {
namespace {

// Lays out a walled hall in the middle of the map and writes it as a stage. WriteHangar fills the
// palette first, since the floor, ceiling, pillar and wall pieces are built from it, then
// registers those pieces and the building kinds, which bring their own materials. A pass over the
// map picks floor, pillar, walls and placements for the cells inside and turns each distinct
// combination into one shared row. Write comes last because it outputs what the builder has
// collected.
constexpr int kFirst = 36, kLast = 63; // the hangar's cells in x and z
constexpr float kCeiling = 40;
constexpr float kBand = 1.8f; // the painted band at the foot of the walls
const XMaterial kPlain{1, 1, 1, 1, 0, {0, 0, 0}, {0, 0, 0}, ""};

// Both ends count, so the hall is 28 by 28 cells, or 840 units a side.
bool Inside(int x, int z) {
    return x >= kFirst && x <= kLast && z >= kFirst && z <= kLast;
}

// Numbers from AddPaletteMaterial, meant for builders made by NewPiece; the building kinds number
// their own local lists from 0.
struct Palette {
    int floor, lane, wall, ceiling, metal, hazard;
};

// Indices from AddPiece. The wall array runs west, east, south, north, matching WallPiece's side
// and the wall bits in WriteHangar.
struct Pieces {
    int floor, laneX, laneZ, ceiling, pillar, wall[4];
};

// A lane of 0 gives plain floor, 1 a strip along x, 2 a strip along z; it also indexes names, so
// no other value may be passed. The lane variants split the cell at 12 and 18 so that no two
// surfaces overlap in one plane.
int FloorPiece(StageBuilder* b, const Palette& p, int lane) {
    MeshBuilder m = b->NewPiece();
    std::vector<PlanRect> plan = {{0, 0, kCell, kCell, Hex(0x6E7274)}};
    if (lane == 0) {
        m.Floor(0, 0, kCell, kCell, 0, 8, p.floor);
    } else if (lane == 1) { // a lane along x
        m.Floor(0, 0, kCell, 12, 0, 8, p.floor);
        m.Floor(0, 18, kCell, kCell, 0, 8, p.floor);
        m.Floor(0, 12, kCell, 18, 0, 6, p.lane);
        plan.push_back({0, 12, kCell, 18, Hex(0xB89A40)});
    } else { // a lane along z
        m.Floor(0, 0, 12, kCell, 0, 8, p.floor);
        m.Floor(18, 0, kCell, kCell, 0, 8, p.floor);
        m.Floor(12, 0, 18, kCell, 0, 6, p.lane);
        plan.push_back({12, 0, 18, kCell, Hex(0xB89A40)});
    }
    static const char* names[] = {"floor", "floor_lane_x", "floor_lane_z"};
    return b->AddPiece(names[lane], m.Finish(), GroundHit(0), plan);
}

int CeilingPiece(StageBuilder* b, const Palette& p) {
    MeshBuilder m = b->NewPiece();
    m.Floor(0, 0, kCell, kCell, kCeiling, 10, p.ceiling, true);
    // A deep girder across the cell.
    m.Box({0, kCeiling - 2.5f, 14}, {kCell, kCeiling, 16}, {p.metal, p.metal, 4, 2.5f, 4, true});
    MeshBuilder hit({kPlain});
    // Collision is one flat quad at 37.5, level with the girder's underside, so the recesses
    // beside the girder are closed off too.
    hit.Floor(0, 0, kCell, kCell, kCeiling - 2.5f, kCell, 0, true);
    return b->AddPiece("ceiling", m.Finish(), hit.Finish(), {});
}

// Stands in the cell's low x, low z corner, away from the placements. The drawn geometry is also
// the collision mesh, so Finish runs twice and must leave the builder intact.
int PillarPiece(StageBuilder* b, const Palette& p) {
    MeshBuilder m = b->NewPiece();
    m.Box({0.2f, 0, 0.2f}, {2.6f, 1.6f, 2.6f}, {p.hazard, p.metal, 2.4f, 1.6f, 2});
    m.Box({0.4f, 1.6f, 0.4f}, {2.4f, kCeiling, 2.4f}, {p.metal, p.metal, 2, 8, 2});
    return b->AddPiece("pillar", m.Finish(), m.Finish(), {{0.2f, 0.2f, 2.6f, 2.6f, Hex(0x40464C)}});
}

// A wall on one side of the hangar, its face turned inward.
int WallPiece(StageBuilder* b, const Palette& p, int side) {
    MeshBuilder m = b->NewPiece();
    const float t = 1.0f;
    std::vector<PlanRect> plan;
    // Each wall is two quads, 0 to 1.8 in the hazard material and 1.8 to 40 in the wall material,
    // set 1 unit in from the cell edge.
    switch (side) {
    case 0: // west
        m.Wall(t, 0, t, kCell, 0, kBand, {1, 0, 0}, 4, kBand, p.hazard);
        m.Wall(t, 0, t, kCell, kBand, kCeiling, {1, 0, 0}, 8, 10, p.wall);
        plan = {{0, 0, t, kCell, Hex(0x505860)}};
        break;
    case 1: // east
        m.Wall(kCell - t, kCell, kCell - t, 0, 0, kBand, {-1, 0, 0}, 4, kBand, p.hazard);
        m.Wall(kCell - t, kCell, kCell - t, 0, kBand, kCeiling, {-1, 0, 0}, 8, 10, p.wall);
        plan = {{kCell - t, 0, kCell, kCell, Hex(0x505860)}};
        break;
    case 2: // south
        m.Wall(kCell, t, 0, t, 0, kBand, {0, 0, 1}, 4, kBand, p.hazard);
        m.Wall(kCell, t, 0, t, kBand, kCeiling, {0, 0, 1}, 8, 10, p.wall);
        plan = {{0, 0, kCell, t, Hex(0x505860)}};
        break;
    default: // north
        m.Wall(0, kCell - t, kCell, kCell - t, 0, kBand, {0, 0, -1}, 4, kBand, p.hazard);
        m.Wall(0, kCell - t, kCell, kCell - t, kBand, kCeiling, {0, 0, -1}, 8, 10, p.wall);
        plan = {{0, kCell - t, kCell, kCell, Hex(0x505860)}};
        break;
    }
    static const char* names[] = {"wall_w", "wall_e", "wall_s", "wall_n"};
    return b->AddPiece(names[side], m.Finish(), m.Finish(), plan);
}

// Takes a building by value, adds its destroyed forms and returns it, so it runs after the
// standing meshes are set. Here w and d are full sizes, unlike the half sizes in BuildingMeshes.
// The collision box reaches 60% of h: 0.96 for the shuttle's 1.6.
BuildingMeshes Wreck(StageBuilder* b, float w, float d, float h, BuildingMeshes out) {
    // The stage keeps its pictures by file name, so every request for one name has to describe the
    // same picture.
    const XMaterial scrap = b->Textured("scrap.png", [] { return RubbleTexture(0.6f); });
    MeshBuilder c({scrap});
    RubbleHeap(&c, w, d, h, 0, 77);
    MeshBuilder hit({kPlain});
    hit.Box({-w / 2, 0, -d / 2}, {w / 2, h * 0.6f, d / 2}, {0, 0, 1, 1, 1});
    out.destroyed = c.Finish();
    out.destroyedHit = hit.Finish();
    return out;
}

// A shuttle parked nose to the north: fuselage, cockpit, wings, tail fin and two engines.
BuildingMeshes Shuttle(StageBuilder* b) {
    const XMaterial hull = b->Textured(
        "hull.png", [] { return MetalTexture(Hex(0xDADCE0)); }, 0.6f, 30);
    const XMaterial dark = b->Textured(
        "hull_dark.png", [] { return MetalTexture(Hex(0x2C3440)); }, 0.8f, 40);
    const XMaterial stripe = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({hull, dark, stripe});
    a.Box({-1.5f, 0.8f, -6}, {1.5f, 3.2f, 5}, {0, 0, 3, 2.4f, 3});
    // The nose: a wedge sloping from the roof to the chin.
    a.Quad({-1.5f, 3.2f, 5}, {1.5f, 3.2f, 5}, {1.0f, 1.6f, 7.5f}, {-1.0f, 1.6f, 7.5f}, {0, 0.85f, 0.5f}, {0, 0}, {1, 0},
           {1, 1}, {0, 1}, 1);
    a.Quad({-1.5f, 0.8f, 5}, {1.5f, 0.8f, 5}, {1.0f, 1.6f, 7.5f}, {-1.0f, 1.6f, 7.5f}, {0, -0.9f, 0.4f}, {0, 0}, {1, 0},
           {1, 1}, {0, 1}, 0);
    // The two nose quads meet in a single edge at y 1.6, z 7.5, so each side closes with a
    // triangle.
    a.Tri({1.5f, 3.2f, 5}, {1.5f, 0.8f, 5}, {1.0f, 1.6f, 7.5f}, {1, 0, 0.3f}, {0, 0}, {0, 1}, {1, 0.5f}, 0);
    a.Tri({-1.5f, 3.2f, 5}, {-1.5f, 0.8f, 5}, {-1.0f, 1.6f, 7.5f}, {-1, 0, 0.3f}, {0, 0}, {0, 1}, {1, 0.5f}, 0);
    a.Box({-7, 1.2f, -4}, {7, 1.6f, 1}, {0, 0, 4, 0.4f, 4, true});
    a.Box({-7.2f, 1.1f, -4.2f}, {-6.8f, 1.7f, 1.2f}, {2, 2, 1, 0.6f, 1});
    a.Box({6.8f, 1.1f, -4.2f}, {7.2f, 1.7f, 1.2f}, {2, 2, 1, 0.6f, 1});
    a.Box({-0.2f, 3.2f, -6}, {0.2f, 6.0f, -3.5f}, {0, 0, 2, 2.8f, 1});
    a.Cylinder({-0.9f, 0.0f, -6.6f}, 0.7f, 0.8f, 10, 1, 1, 2, 1);
    a.Cylinder({0.9f, 0.0f, -6.6f}, 0.7f, 0.8f, 10, 1, 1, 2, 1);
    for (const float x : {-1.2f, 1.2f})
        a.Box({x - 0.15f, 0, -1}, {x + 0.15f, 0.8f, -0.6f}, {1, 1, 1, 1, 1});
    a.Box({-0.15f, 0, 5}, {0.15f, 0.8f, 5.4f}, {1, 1, 1, 1, 1});
    MeshBuilder hit({kPlain});
    // This box covers fuselage, nose, engines and the space under the belly; the next covers the
    // wings. The fin above 3.2 is outside both, though the height of 6 given to Building includes
    // it.
    hit.Box({-1.5f, 0, -7}, {1.5f, 3.2f, 7.5f}, {0, 0, 1, 1, 1});
    hit.Box({-7, 1.1f, -4}, {7, 1.7f, 1}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 7, 7, 6, Hex(0xD0D4D8));
    return Wreck(b, 6, 12, 1.6f, out);
}

// A maintenance gantry: four legs, a frame on top and a walkway.
BuildingMeshes Gantry(StageBuilder* b) {
    const XMaterial paint = b->Textured(
        "gantry.png", [] { return MetalTexture(Hex(0x3C6EA8)); }, 0.4f, 16);
    const XMaterial stripe = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({paint, stripe});
    MeshBuilder hit({kPlain});
    for (const float x : {-4.5f, 4.5f})
        for (const float z : {-3.5f, 3.5f}) {
            a.Box({x - 0.35f, 0, z - 0.35f}, {x + 0.35f, 9, z + 0.35f}, {0, 0, 1, 3, 1});
            a.Box({x - 0.45f, 0, z - 0.45f}, {x + 0.45f, 1, z + 0.45f}, {1, 1, 1, 1, 1});
            // Each leg has its own collision box, which keeps the space between them open below
            // the deck at y 9.
            hit.Box({x - 0.35f, 0, z - 0.35f}, {x + 0.35f, 9, z + 0.35f}, {0, 0, 1, 1, 1});
        }
    a.Box({-4.9f, 9, -3.9f}, {4.9f, 9.8f, 3.9f}, {0, 0, 3, 0.8f, 3, true});
    a.Box({-4.5f, 4.6f, -3.9f}, {4.5f, 4.9f, -3.1f}, {1, 1, 2, 0.3f, 2, true});
    a.Box({-1, 7, -0.6f}, {1, 9, 0.6f}, {0, 0, 2, 2, 2});
    hit.Box({-4.9f, 9, -3.9f}, {4.9f, 9.8f, 3.9f}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 4.9f, 3.9f, 9.8f, Hex(0x3C6EA8));
    return Wreck(b, 9, 7, 1.5f, out);
}

// Three crates stand in an L with a fourth resting across them. This kind does not go through
// Wreck, so destroyed and destroyedHit stay empty.
BuildingMeshes Crates(StageBuilder* b) {
    const XMaterial crate = b->Textured(
        "crate.png", [] { return ContainerTexture(Hex(0x7A6A48), 301); }, 0.1f, 6);
    const XMaterial stripe = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({crate, stripe});
    const float s = 1.3f;
    a.Box({-s, 0, -s}, {0, s, 0}, {0, 0, s, s, s});
    // The 0.05 offset keeps the touching faces of neighbouring crates from coinciding.
    a.Box({0.05f, 0, -s}, {s + 0.05f, s, 0}, {0, 0, s, s, s});
    a.Box({-s, 0, 0.05f}, {0, s, s + 0.05f}, {0, 0, s, s, s});
    a.Box({-s * 0.5f, s, -s * 0.8f}, {s * 0.5f, 2 * s, s * 0.2f}, {1, 0, s, s, s});
    MeshBuilder hit({kPlain});
    // One box covers the whole square up to s = 1.3: it fills the empty corner and stops below the
    // top crate, while height counts both layers, 2.6.
    hit.Box({-s, 0, -s}, {s, s, s}, {0, 0, 1, 1, 1});
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    out.halfWidth = out.halfDepth = s;
    out.height = 2 * s;
    out.roof = Hex(0x7A6A48);
    return out;
}

BuildingMeshes Tanks(StageBuilder* b) {
    const XMaterial paint = b->Textured(
        "tank.png", [] { return MetalTexture(Hex(0x5E7A58)); }, 0.4f, 20);
    const XMaterial stripe = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({paint, stripe});
    a.Cylinder({-2, 0, 0}, 1.6f, 4.5f, 14, 0, 0, 3, 4.5f);
    a.Cylinder({2, 0, 0}, 1.6f, 4.5f, 14, 0, 0, 3, 4.5f);
    a.Box({-2.2f, 0, -0.3f}, {2.2f, 0.8f, 0.3f}, {1, 1, 1, 0.8f, 1});
    MeshBuilder hit({kPlain});
    // A single box spans both tanks: centres at -2 and 2 with radius 1.6 give -3.6 to 3.6, closing
    // the 0.8 gap between them.
    hit.Box({-3.6f, 0, -1.6f}, {3.6f, 4.5f, 1.6f}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 3.6f, 1.6f, 4.5f, Hex(0x5E7A58));
    return Wreck(b, 7, 3.4f, 1.2f, out);
}

BuildingMeshes Booth(StageBuilder* b) {
    const XMaterial walls = b->Textured("booth.png", [] { return OfficeFacade(Hex(0x8C949C), 0, 311); });
    const XMaterial roof = b->Textured("booth_roof.png", [] { return MetalTexture(Hex(0x4A5056)); });
    MeshBuilder a({walls, roof});
    a.Box({-3, 0, -2}, {3, 3, 2}, {0, 1, 3.2f, 1.5f, 3});
    MeshBuilder hit({kPlain});
    hit.Box({-3, 0, -2}, {3, 3, 2}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 3, 2, 3, Hex(0x4A5056));
    // The heap is a little wider than the 6 by 4 booth, and its collision box is 0.6 high.
    return Wreck(b, 6.5f, 4.5f, 1.0f, out);
}

bool WriteHangar(const std::string& gameDir) {
    StageBuilder b("map/In");
    b.SetTitle("Hangar: a steel hall of bays, parked shuttles, containers and fuel tanks under a roof of trusses");
    // NewPiece matches the palette, so all six materials have to be added before the first
    // FloorPiece call.
    Palette p;
    p.floor = b.AddPaletteMaterial(b.Textured(
        "floor.png", [] { return HangarFloor(); }, 0.3f, 16));
    p.lane = b.AddPaletteMaterial(b.Textured(
        "lane.png", [] { return HangarMarkings(); }, 0.3f, 16));
    p.wall = b.AddPaletteMaterial(b.Textured(
        "wall.png", [] { return HangarWall(); }, 0.3f, 12, 0.15f));
    p.ceiling = b.AddPaletteMaterial(b.Textured(
        "ceiling.png", [] { return HangarCeiling(); }, 0, 1, 0.75f));
    p.metal = b.AddPaletteMaterial(b.Textured(
        "girder.png", [] { return MetalTexture(Hex(0x6A727A)); }, 0.4f, 16, 0.2f));
    p.hazard = b.AddPaletteMaterial(b.Textured("hazard.png", [] { return HazardTexture(); }));
    Pieces pc;
    pc.floor = FloorPiece(&b, p, 0);
    pc.laneX = FloorPiece(&b, p, 1);
    pc.laneZ = FloorPiece(&b, p, 2);
    pc.ceiling = CeilingPiece(&b, p);
    pc.pillar = PillarPiece(&b, p);
    for (int side = 0; side < 4; ++side)
        pc.wall[side] = WallPiece(&b, p, side);

    const int shuttle = b.AddKind("shuttle", Shuttle(&b));
    const int gantry = b.AddKind("gantry", Gantry(&b));
    const int crates = b.AddKind("crates", Crates(&b));
    const int tanks = b.AddKind("tanks", Tanks(&b));
    const int booth = b.AddKind("booth", Booth(&b));

    // No pieces, no placements and the dry water level; all cells outside the hall share this row.
    const int outside = b.AddRow(Row{});
    std::map<int, int> rows;
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            if (!Inside(x, z)) {
                b.SetCell(x, z, outside);
                continue;
            }
            // Lanes repeat every six cells, at 38, 44, 50, 56 and 62 on both axes. A crossing such
            // as (38, 38) gets plain floor.
            const bool laneX = z % 6 == 2, laneZ = x % 6 == 2;
            const int ground = laneX && laneZ ? pc.floor : laneX ? pc.laneX : laneZ ? pc.laneZ : pc.floor;
            // Pillars stand at multiples of three, 36 to 63, so 90 units apart, and also in the
            // centre that is kept free of buildings.
            const bool pillar = x % 3 == 0 && z % 3 == 0 && !laneX && !laneZ;
            const bool centre = x >= 45 && x <= 54 && z >= 45 && z <= 55;
            int use = 5; // open floor
            if (!centre && !laneX && !laneZ) {
                const float r = Hash(x, z, 4000);
                // The thresholds are cumulative: r = 0.5 fails 0.22 and 0.4 but is under 0.58,
                // giving 2. From 0.78 up the cell stays open.
                use = r < 0.22f ? 0 : r < 0.4f ? 1 : r < 0.58f ? 2 : r < 0.7f ? 3 : r < 0.78f ? 4 : 5;
            }
            // One bit per side, numbered as WallPiece's side. Shifts bind tighter than |, so
            // corner cell (36, 36) gives 1 | 4 = 5, west and south.
            const int walls = int(x == kFirst) | int(x == kLast) << 1 | int(z == kFirst) << 2 | int(z == kLast) << 3;
            // Packs the choices into separate bits: ground in 0 to 7, pillar in 8, use in 9 to 11,
            // walls from 12. Ground 0 with a pillar, use 5 and walls 5 gives 256 + 2560 + 20480 =
            // 23296. Ground must stay below 256 and use below 8, or different cells could share a
            // row.
            const int key = ground | int(pillar) << 8 | use << 9 | walls << 12;
            auto it = rows.find(key);
            if (it == rows.end()) {
                Row row;
                row.pieces = {ground, pc.ceiling};
                if (pillar)
                    row.pieces.push_back(pc.pillar);
                for (int side = 0; side < 4; ++side)
                    if (walls & (1 << side))
                        row.pieces.push_back(pc.wall[side]);
                // Positions count from the cell's corner, as many cells can share the row. The
                // shuttle at 16 with half size 7 covers 9 to 23, clear of the pillar ending at
                // 2.6.
                switch (use) {
                case 0:
                    row.placements = {{shuttle, 1500, 16, 0, 16}};
                    break;
                case 1:
                    row.placements = {{gantry, 2000, 16, 0, 15}, {crates, 200, 6, 0, 25}, {crates, 200, 25, 0, 6}};
                    break;
                case 2:
                    row.placements = {{crates, 200, 7, 0, 7},
                                      {crates, 200, 11, 0, 7},
                                      {crates, 200, 7, 0, 11},
                                      {crates, 200, 22, 0, 22},
                                      {tanks, 800, 20, 0, 9}};
                    break;
                case 3:
                    row.placements = {{tanks, 800, 10, 0, 12}, {tanks, 800, 20, 0, 21}};
                    break;
                case 4:
                    row.placements = {{booth, 600, 15, 0, 10}, {crates, 200, 23, 0, 22}};
                    break;
                default:
                    break;
                }
                it = rows.emplace(key, b.AddRow(row)).first;
            }
            b.SetCell(x, z, it->second);
        }
    }
    b.SetSky(SkyDome(b.Textured("sky.png",
                                [] { return SkyTexture(Hex(0x0C0E12), Hex(0x2A3038), Hex(0x1A1E24), 0.2f, 17); })),
             34, 38, 46);
    b.SetLight(226, 232, 255);
    b.SetWater(WaterSurface(b.Textured(
        "water.png", [] { return WaterTexture(Hex(0x1C2A34), Hex(0x4A6070)); }, 0.8f, 40)));
    // The last cell is inclusive, so the far edge is one cell on: 36 * 30 = 1080 and 64 * 30 =
    // 1920. The wall pieces' faces stand one unit inside these limits.
    const float lo = kFirst * kCell, hi = (kLast + 1) * kCell;
    b.SetHitMesh(
        BoundaryMesh(b.Textured("barrier.png", [] { return BarrierTexture(Hex(0x183020)); }), lo, hi, kCeiling, -12));
    b.SetMusic({"battle1.ogg", "battle1.ogg", "battle2.ogg", "battle2.ogg", "battle1.ogg"});
    // A view of 900 units leaves a margin of 30 on each side of the 840 unit hall.
    b.SetPictureView(1500, 1500, 900);
    return b.Write(gameDir);
}

const DataWriter reg("stage_hangar", WriteHangar);

} // namespace
} // namespace datagen::stages
