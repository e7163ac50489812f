// "map/City_tac": the open country of the tactical battles, the whole map wide: meadows and rolling hills, groves,
// rock outcrops and a lake, dirt roads, and two fortified bases facing each other across the middle.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

#include <cmath>
#include <map>

namespace datagen::stages {
namespace {

// Builds a wide country map in one pass over the grid, after its materials, ground pieces and
// object kinds have been added. Each cell takes the first class that fits: lake, base, road, then
// open country chosen by hash. An integer key stands for the content of a cell, and cells with
// equal keys share one row. The key ranges of the classes are kept apart, below 100 for open
// country and from 1000, 2000 and 3000 for the rest. Fixed seeds make the scatter repeat from run
// to run. The untextured material here serves the hit boxes.
const XMaterial kPlain{1, 1, 1, 1, 0, {0, 0, 0}, {0, 0, 0}, ""};
// The bank walls in LakePiece use a vSize of 2.2 to match this depth, so their texture fits
// exactly once; change the two together.
constexpr float kLakeBed = -2.2f;

// Indices returned by AddPaletteMaterial, which the piece functions pass on as material numbers.
// The members have no defaults, so they must be filled before the first piece is built.
struct Palette {
    int grass, meadow, dirt, rock, pad, markings, mud, bank;
};

// Cells of the two bases: an apron of concrete around each side's start.
bool Base0(int x, int z) {
    return x >= 42 && x <= 47 && z >= 59 && z <= 63;
}
// This is Base0 turned by half a circle: cell (x, z) there corresponds to (93 - x, 99 - z) here,
// so 42 to 47 becomes 46 to 51. Moving one base means moving the other, as well as the edge, lane
// and start cells listed in WriteTactical.
bool Base1(int x, int z) {
    return x >= 46 && x <= 51 && z >= 36 && z <= 40;
}
// An ellipse around (62.5, 52.5), tested at whole cell coordinates. It reaches 3 cells in x and
// about 2.45 in z, which selects columns 60 to 65 and rows 51 to 54. Row 50 gives 6.25 / 6, just
// over 1, so the road along it stays dry.
bool Lake(int x, int z) {
    const float dx = float(x) - 62.5f, dz = float(z) - 52.5f;
    return dx * dx / 9.0f + dz * dz / 6.0f <= 1.0f;
}
// The strict limits end the road at the aprons, which occupy rows 40 and 59 of this column.
bool RoadZ(int x, int z) {
    return x == 47 && z > 40 && z < 59;
}
bool RoadX(int x, int z) {
    return z == 50 && x >= 20 && x <= 80 && !Lake(x, z);
}

// One flat square at height 0, measured from the cell's corner; the plan rectangle covers the same
// area in a single colour.
int Field(StageBuilder* b, int material, const char* name, Rgb plan) {
    MeshBuilder m = b->NewPiece();
    m.Floor(0, 0, kCell, kCell, 0, 8, material);
    return b->AddPiece(name, m.Finish(), GroundHit(0), {{0, 0, kCell, kCell, plan}});
}

// A dirt road through the middle of the cell, along x (dir 0), along z (1) or both (2).
int RoadPiece(StageBuilder* b, const Palette& p, int dir) {
    MeshBuilder m = b->NewPiece();
    std::vector<PlanRect> plan = {{0, 0, kCell, kCell, Hex(0x5E8A44)}};
    // The dirt strip runs from 12 to 18. With a texture size of 6 its edges fall on u or v of
    // whole numbers, so exactly one repeat lies across the road.
    const float a = 12, c = 18;
    if (dir == 0) {
        m.Floor(0, 0, kCell, a, 0, 8, p.grass);
        m.Floor(0, c, kCell, kCell, 0, 8, p.grass);
        m.Floor(0, a, kCell, c, 0, 6, p.dirt);
        plan.push_back({0, a, kCell, c, Hex(0x8A7452)});
    } else if (dir == 1) {
        m.Floor(0, 0, a, kCell, 0, 8, p.grass);
        m.Floor(c, 0, kCell, kCell, 0, 8, p.grass);
        m.Floor(a, 0, c, kCell, 0, 6, p.dirt);
        plan.push_back({a, 0, c, kCell, Hex(0x8A7452)});
    } else {
        // The crossing is cut into pieces that touch but do not overlap: four grass corners, one
        // full strip along z and two halves along x. Two floors at the same height would flicker
        // against each other. The plan rectangles may overlap, since both have the same colour.
        m.Floor(0, 0, a, a, 0, 8, p.grass);
        m.Floor(c, 0, kCell, a, 0, 8, p.grass);
        m.Floor(0, c, a, kCell, 0, 8, p.grass);
        m.Floor(c, c, kCell, kCell, 0, 8, p.grass);
        m.Floor(a, 0, c, kCell, 0, 6, p.dirt);
        m.Floor(0, a, a, c, 0, 6, p.dirt);
        m.Floor(c, a, kCell, c, 0, 6, p.dirt);
        plan.push_back({a, 0, c, kCell, Hex(0x8A7452)});
        plan.push_back({0, a, kCell, c, Hex(0x8A7452)});
    }
    // Indexed by dir, which must therefore be 0, 1 or 2.
    static const char* names[] = {"road_x", "road_z", "road_cross"};
    return b->AddPiece(names[dir], m.Finish(), GroundHit(0), plan);
}

// A low hill: a 6 x 6 height field rising from the cell's edges.
int HillPiece(StageBuilder* b, const Palette& p, int n, float height) {
    MeshBuilder m = b->NewPiece();
    constexpr int kN = 6;
    // Each hill number has its own seed and so its own bumps, and the number also goes into the
    // piece name below.
    const uint32_t seed = 500u + uint32_t(n);
    // The outer points stay at 0 so that a hill joins any flat neighbour without a step. At the
    // centre the falloff is 1 and the hash factor lies between 0.75 and 1.25, so a hill of height
    // 8 peaks somewhere from 6 to 10.
    auto h = [&](int i, int j) {
        if (i == 0 || j == 0 || i == kN || j == kN)
            return 0.0f;
        const float fx = float(i) / kN - 0.5f, fz = float(j) / kN - 0.5f;
        return height * std::max(0.0f, 1 - 3.0f * (fx * fx + fz * fz)) * (0.75f + 0.5f * Hash(i, j, seed));
    };
    auto at = [&](int i, int j) { return V3{kCell * float(i) / kN, h(i, j), kCell * float(j) / kN}; };
    for (int i = 0; i < kN; ++i) {
        for (int j = 0; j < kN; ++j) {
            const V3 a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            // This is the same mapping as Floor with size 8, so the grass runs on from the
            // neighbouring flat cells.
            const UV ua{a.x / 8, -a.z / 8}, uc{c.x / 8, -c.z / 8}, ud{d.x / 8, -d.z / 8}, ue{e.x / 8, -e.z / 8};
            // The meadow material starts where the two opposite corners average more than 0.6 of
            // the height; for a height of 5 their sum has to exceed 6. Both triangles of a square
            // use the same choice.
            const int mat = (a.y + d.y) > height * 1.2f ? p.meadow : p.grass;
            // Tri keeps this facing as the normal, so it has to be the slope's own and not simply
            // straight up.
            V3 n1 = Normalised(Cross(d - a, c - a));
            m.Tri(a, c, d, n1.y < 0 ? n1 * -1 : n1, ua, uc, ud, mat);
            V3 n2 = Normalised(Cross(e - a, d - a));
            m.Tri(a, d, e, n2.y < 0 ? n2 * -1 : n2, ua, ud, ue, mat);
        }
    }
    // The visible mesh is handed over a second time where flat pieces pass GroundHit(0), so the
    // hit surface follows the slope.
    const XMesh mesh = m.Finish();
    return b->AddPiece("hill" + std::to_string(n), mesh, mesh,
                       {{0, 0, kCell, kCell, Hex(0x5E8A44)}, {7, 7, 23, 23, Hex(0x6E9A50)}});
}

int PadPiece(StageBuilder* b, const Palette& p, bool marked) {
    MeshBuilder m = b->NewPiece();
    // The marked strip runs along x, so marked cells side by side in a row form one continuous
    // lane across the apron.
    if (marked) {
        m.Floor(0, 0, kCell, 12, 0, 8, p.pad);
        m.Floor(0, 18, kCell, kCell, 0, 8, p.pad);
        m.Floor(0, 12, kCell, 18, 0, 6, p.markings);
    } else {
        m.Floor(0, 0, kCell, kCell, 0, 8, p.pad);
    }
    return b->AddPiece(marked ? "pad_marked" : "pad", m.Finish(), GroundHit(0), {{0, 0, kCell, kCell, Hex(0x9A9890)}});
}

// Lake cells: a muddy bed and earth banks where the neighbour is dry.
int LakePiece(StageBuilder* b, const Palette& p, bool w, bool e, bool s, bool n) {
    MeshBuilder m = b->NewPiece();
    // The bed covers the whole cell, while a bank is added only on the sides whose flag says the
    // neighbour is dry. Between two lake cells there is no wall, which leaves the water open.
    m.Floor(0, 0, kCell, kCell, kLakeBed, 6, p.mud);
    // Each bank faces into the cell, as it is seen from the lake: the western one stands at x = 0
    // and looks towards positive x.
    if (w)
        m.Wall(0, 0, 0, kCell, kLakeBed, 0, {1, 0, 0}, 6, 2.2f, p.bank);
    if (e)
        m.Wall(kCell, kCell, kCell, 0, kLakeBed, 0, {-1, 0, 0}, 6, 2.2f, p.bank);
    if (s)
        m.Wall(kCell, 0, 0, 0, kLakeBed, 0, {0, 0, 1}, 6, 2.2f, p.bank);
    if (n)
        m.Wall(0, kCell, kCell, kCell, kLakeBed, 0, {0, 0, -1}, 6, 2.2f, p.bank);
    const XMesh mesh = m.Finish();
    // The four flags form the name, so each bank combination gets its own: dry to the west and
    // south gives lake_1010.
    const std::string name =
        "lake_" + std::to_string(int(w)) + std::to_string(int(e)) + std::to_string(int(s)) + std::to_string(int(n));
    return b->AddPiece(name, mesh, mesh, {{0, 0, kCell, kCell, Hex(0x2E6080)}});
}

// A rock outcrop of leaning, uneven blocks.
BuildingMeshes Rocks(StageBuilder* b, uint32_t seed, float size) {
    const XMaterial rock = b->Textured(
        "rock.png", [] { return RockTexture(Hex(0x8A8276)); }, 0.05f, 4);
    MeshBuilder a({rock});
    MeshBuilder hit({kPlain});
    for (int i = 0; i < 5; ++i) {
        // The first hash argument is the block and the second picks the property, so width, depth,
        // height and offsets vary independently. For size 6 a block is 2.1 to 4.5 wide and 1.8 to
        // 7.2 high.
        const float w = size * (0.35f + 0.4f * Hash(i, 0, seed)), d = size * (0.35f + 0.4f * Hash(i, 1, seed));
        const float h = size * (0.3f + 0.9f * Hash(i, 2, seed));
        const float x = size * (Hash(i, 3, seed) - 0.5f) * 0.8f, z = size * (Hash(i, 4, seed) - 0.5f) * 0.8f;
        a.Box({x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}, {0, 0, 4, 4, 4});
        // The hit mesh repeats the visible box corner for corner, with only the material and
        // texture scale differing.
        hit.Box({x - w / 2, 0, z - d / 2}, {x + w / 2, h, z + d / 2}, {0, 0, 1, 1, 1});
    }
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    out.halfWidth = out.halfDepth = size * 0.7f;
    // The tallest possible block reaches 0.3 + 0.9 = 1.2 times the size, which is the height given
    // here.
    out.height = size * 1.2f;
    out.roof = Hex(0x8A8276);
    return out;
}

BuildingMeshes Tree(StageBuilder* b, uint32_t seed, Rgb tint) {
    const XMaterial bark = b->Textured("bark.png", [] { return BarkTexture(); });
    // The tint is captured by value, so the callable carries its own copy and does not depend on
    // this function's parameter.
    const XMaterial leaves = b->Textured(
        "leaves.png", [=] { return LeavesTexture(tint); }, 0.05f, 4);
    MeshBuilder a({bark, leaves});
    a.Cylinder({0, 0, 0}, 0.15f, 1.8f, 6, 0, 0, 0.8f, 1.8f);
    // The lower crown spans heights 1.0 to 3.8 and so swallows the trunk's top at 1.8. The upper
    // one starts at 2.8, inside the lower, which leaves no gap between them.
    a.Blob({0, 2.4f, 0}, 1.1f, 1.4f, 1.1f, 1, seed);
    a.Blob({0, 3.6f, 0}, 0.7f, 0.8f, 0.7f, 1, seed + 1);
    MeshBuilder hit({kPlain});
    // One box stands in for trunk and crown, which keeps the hit mesh at a few triangles for an
    // object placed many times.
    hit.Box({-1, 0, -1}, {1, 4.2f, 1}, {0, 0, 1, 1, 1});
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    out.halfWidth = out.halfDepth = 1.1f;
    out.height = 4.2f;
    out.roof = Scale(tint, 0.8f);
    return out;
}

// Base buildings: a hangar with a curved roof, a bunker and a radar mast.
BuildingMeshes BaseHangar(StageBuilder* b) {
    const XMaterial wall = b->Textured("hangar_wall.png", [] { return WarehouseWall(Hex(0x6E7E6A), 0); });
    const XMaterial roof = b->Textured(
        "hangar_roof.png", [] { return MetalTexture(Hex(0x58665A)); }, 0.3f, 12);
    const XMaterial door = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({wall, roof, door});
    a.Box({-8, 0, -6}, {8, 4, 6}, {0, 1, 4, 4, 4});
    // A vaulted roof of eight strips.
    for (int i = 0; i < 8; ++i) {
        // The angle runs from 0 to half a turn, so the strips climb from the front wall's top at z
        // = -6 to the ridge and come down at z = 6. The ridge is 4 + 2.5 = 6.5 high, the height
        // used for the hit box and the building.
        const float a0 = 3.14159265f * float(i) / 8, a1 = 3.14159265f * float(i + 1) / 8;
        const V3 p0{-8, 4 + 2.5f * std::sin(a0), -6 * std::cos(a0)}, p1{-8, 4 + 2.5f * std::sin(a1), -6 * std::cos(a1)};
        const V3 q0{8, p0.y, p0.z}, q1{8, p1.y, p1.z};
        // The roof is half an ellipse, so its normal is not the plain radial direction: each
        // component is divided by its own half-axis, 2.5 in y and 6 in z.
        const V3 up = Normalised({0, std::sin((a0 + a1) / 2) / 2.5f, -std::cos((a0 + a1) / 2) / 6});
        a.Quad(p0, q0, q1, p1, up, {0, 0}, {4, 0}, {4, 1}, {0, 1}, 1);
        a.Tri({-8, 4, p0.z}, p0, p1, {-1, 0, 0}, {0, 1}, {0, 0}, {1, 0}, 0);
        a.Tri({8, 4, p0.z}, q0, q1, {1, 0, 0}, {0, 1}, {0, 0}, {1, 0}, 0);
    }
    // The door stands 0.01 in front of the wall at z = -6; in the same plane the two would
    // flicker.
    a.Wall(-6, -6.01f, 6, -6.01f, 0, 3.6f, {0, 0, -1}, 12, 3.6f, 2);
    MeshBuilder hit({kPlain});
    hit.Box({-8, 0, -6}, {8, 6.5f, 6}, {0, 0, 1, 1, 1});
    BuildingMeshes out = Building(a, hit, 8, 6, 6.5f, Hex(0x58665A));
    const XMaterial scrap = b->Textured("scrap.png", [] { return RubbleTexture(0.7f); });
    MeshBuilder c({scrap});
    // The heap has the hangar's footprint of 16 by 12. Its hit shape below is a plain box 1.3
    // high, lower than the heap's possible peak of 2.2.
    RubbleHeap(&c, 16, 12, 2.2f, 0, 91);
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    d.Box({-8, 0, -6}, {8, 1.3f, 6}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    return out;
}

BuildingMeshes Bunker(StageBuilder* b) {
    const XMaterial concrete = b->Textured("bunker.png", [] { return ConcreteTexture(Hex(0x8A887E), 0.2f); });
    const XMaterial dark = b->Textured("slit.png", [] { return MetalTexture(Hex(0x1A1C1E)); });
    MeshBuilder a({concrete, dark});
    // The vSize of each part equals its height, so the texture fits once from foot to top. The two
    // blocks together reach 1.6 + 0.5 = 2.1, the height of the single hit box.
    a.Box({-3, 0, -3}, {3, 1.6f, 3}, {0, 0, 3, 1.6f, 3});
    a.Box({-2.2f, 1.6f, -2.2f}, {2.2f, 2.1f, 2.2f}, {0, 0, 3, 0.5f, 3});
    // The slit is a separate dark wall, again set 0.01 in front of the face it lies on.
    a.Wall(-2, -3.01f, 2, -3.01f, 0.9f, 1.3f, {0, 0, -1}, 4, 0.4f, 1);
    MeshBuilder hit({kPlain});
    hit.Box({-3, 0, -3}, {3, 2.1f, 3}, {0, 0, 1, 1, 1});
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    const XMaterial scrap = b->Textured("scrap.png", [] { return RubbleTexture(0.7f); });
    MeshBuilder c({scrap});
    RubbleHeap(&c, 6.5f, 6.5f, 1.0f, 0, 92);
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    d.Box({-3, 0, -3}, {3, 0.6f, 3}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    out.halfWidth = out.halfDepth = 3;
    out.height = 2.1f;
    out.roof = Hex(0x8A887E);
    return out;
}

BuildingMeshes Radar(StageBuilder* b) {
    const XMaterial steel = b->Textured(
        "mast.png", [] { return MetalTexture(Hex(0xB0B4B8)); }, 0.5f, 20);
    const XMaterial stripe = b->Textured("hazard.png", [] { return HazardTexture(); });
    MeshBuilder a({steel, stripe});
    // Four legs stand at the corners of a square 2 units wide and reach height 10, where the
    // platform begins.
    for (const float x : {-1.0f, 1.0f})
        for (const float z : {-1.0f, 1.0f})
            a.Box({x - 0.15f, 0, z - 0.15f}, {x + 0.15f, 10, z + 0.15f}, {0, 0, 1, 4, 1});
    // Levels 1 to 4 put striped frames at heights 2.2, 4.4, 6.6 and 8.8. Their underside is closed
    // because they hang in the air and can be seen from below.
    for (int level = 1; level < 5; ++level)
        a.Box({-1.2f, float(level) * 2.2f, -1.2f}, {1.2f, float(level) * 2.2f + 0.2f, 1.2f}, {1, 0, 2, 0.2f, 2, true});
    a.Box({-1.4f, 10, -1.4f}, {1.4f, 10.6f, 1.4f}, {0, 0, 2, 0.6f, 2, true});
    a.Box({-2.6f, 10.6f, -0.2f}, {2.6f, 12.4f, 0.2f}, {0, 0, 2, 2, 2});
    MeshBuilder hit({kPlain});
    hit.Box({-1.4f, 0, -1.4f}, {1.4f, 12.4f, 1.4f}, {0, 0, 1, 1, 1});
    BuildingMeshes out;
    out.standing = a.Finish();
    out.standingHit = hit.Finish();
    MeshBuilder c({steel});
    c.Box({-1.2f, 0, -1.2f}, {1.2f, 0.6f, 1.2f}, {0, 0, 2, 1, 2});
    // The fallen mast lies along z from the stump's edge out to 9. The hit shape below covers only
    // the stump.
    c.Box({-0.2f, 0, 1.2f}, {0.2f, 0.4f, 9}, {0, 0, 2, 1, 2});
    out.destroyed = c.Finish();
    MeshBuilder d({kPlain});
    d.Box({-1.2f, 0, -1.2f}, {1.2f, 0.6f, 1.2f}, {0, 0, 1, 1, 1});
    out.destroyedHit = d.Finish();
    out.halfWidth = out.halfDepth = 1.4f;
    out.height = 12.4f;
    out.roof = Hex(0xB0B4B8);
    return out;
}

bool WriteTactical(const std::string& gameDir) {
    StageBuilder b("map/City_tac");
    b.SetTitle("Tactical map: open country the whole map wide, with two bases facing each other");
    // All materials are added before the first piece function runs, because each piece stores
    // these indices in its faces.
    Palette p;
    p.grass = b.AddPaletteMaterial(b.Textured("grass.png", [] { return GrassTexture(Hex(0x5A8C40), 0.15f); }));
    p.meadow = b.AddPaletteMaterial(b.Textured("meadow.png", [] { return GrassTexture(Hex(0x6C9A44), 0.25f); }));
    p.dirt = b.AddPaletteMaterial(b.Textured("dirt.png", [] { return DirtTexture(Hex(0x8A7452), 401); }));
    p.rock = b.AddPaletteMaterial(b.Textured("rock.png", [] { return RockTexture(Hex(0x8A8276)); }));
    p.pad = b.AddPaletteMaterial(b.Textured("pad.png", [] { return ConcreteTexture(Hex(0xA4A298), 0.1f); }));
    p.markings = b.AddPaletteMaterial(b.Textured("pad_lane.png", [] { return HangarMarkings(); }));
    p.mud = b.AddPaletteMaterial(b.Textured("mud.png", [] { return RiverBedTexture(); }));
    p.bank = b.AddPaletteMaterial(b.Textured("bank.png", [] { return DirtTexture(Hex(0x6A5A40), 402); }));

    const int field = Field(&b, p.grass, "field", Hex(0x5A8A42));
    const int meadow = Field(&b, p.meadow, "meadow", Hex(0x7A9A4C));
    const int roadX = RoadPiece(&b, p, 0), roadZ = RoadPiece(&b, p, 1), cross = RoadPiece(&b, p, 2);
    const int hills[3] = {HillPiece(&b, p, 0, 5), HillPiece(&b, p, 1, 8), HillPiece(&b, p, 2, 3.5f)};
    const int pad = PadPiece(&b, p, false), padMarked = PadPiece(&b, p, true);

    const int rocksSmall = b.AddKind("rocks", Rocks(&b, 601, 6));
    const int rocksBig = b.AddKind("rocks_big", Rocks(&b, 602, 11));
    const int pine = b.AddKind("tree", Tree(&b, 603, Hex(0x35682C)));
    const int hangar = b.AddKind("hangar", BaseHangar(&b));
    const int bunker = b.AddKind("bunker", Bunker(&b));
    const int radar = b.AddKind("radar", Radar(&b));

    std::map<int, int> rows;
    // Looks up the row for a key and calls make only when the key is new. The key must therefore
    // cover everything make reads, or a cell would silently get the content of an earlier one. The
    // callbacks run inside this call, so their references to the loop's variables are still valid.
    auto row = [&](int key, const std::function<Row()>& make) {
        auto it = rows.find(key);
        if (it == rows.end())
            it = rows.emplace(key, b.AddRow(make())).first;
        return it->second;
    };
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            if (Lake(x, z)) {
                const bool w = !Lake(x - 1, z), e = !Lake(x + 1, z), s = !Lake(x, z - 1), n = !Lake(x, z + 1);
                // The four dry-neighbour bits give keys 1000 to 1015. Cell (60, 52) is dry to the
                // west and south, so its key is 1000 + 1 + 4 = 1005. The piece is built inside the
                // callback, once for each bank shape that occurs.
                const int key = 1000 + (int(w) | int(e) << 1 | int(s) << 2 | int(n) << 3);
                b.SetCell(x, z, row(key, [&] {
                              Row r;
                              r.pieces = {LakePiece(&b, p, w, e, s, n)};
                              r.water = -0.6f;
                              return r;
                          }));
                continue;
            }
            if (Base0(x, z) || Base1(x, z)) {
                // The apron: lanes through the middle rows, buildings round the edge, the start cells open.
                const bool edgeX = x == 42 || x == 51 || x == 47 || x == 46;
                const bool marked = z == 61 || z == 38;
                const int variant = (x + z) % 3;
                // Start cells win over buildings: neither they nor the marked lane receive
                // placements, so they stay open.
                const bool start = (x == 45 && z >= 60) || (x == 48 && z <= 39) || (x == 47 && (z == 62 || z == 38));
                // The low bit holds the lane and the rest is 0 to 2 for an edge variant, 3 for a
                // start cell and 4 for the inside, giving 2000 to 2009. Cell (42, 59) is on the
                // edge with 101 % 3 = 2, so its key is 2004 and it gets the radar with a bunker.
                const int key = 2000 + int(marked) + 2 * (start ? 3 : (edgeX ? variant : 4));
                b.SetCell(x, z, row(key, [&] {
                              Row r;
                              r.pieces = {marked ? padMarked : pad};
                              if (!start && !marked) {
                                  if (edgeX && variant == 0)
                                      r.placements = {{hangar, 2500, 15, 0, 15}};
                                  else if (edgeX && variant == 1)
                                      r.placements = {{bunker, 1200, 8, 0, 8}, {bunker, 1200, 22, 0, 22}};
                                  else if (edgeX)
                                      r.placements = {{radar, 900, 15, 0, 15}, {bunker, 1200, 6, 0, 24}};
                              }
                              return r;
                          }));
                continue;
            }
            if (RoadZ(x, z) || RoadX(x, z)) {
                // The case with both roads is tested first, as either single test would also
                // accept it. It occurs only at (47, 50).
                const int piece = RoadZ(x, z) && RoadX(x, z) ? cross : RoadZ(x, z) ? roadZ : roadX;
                b.SetCell(x, z, row(3000 + piece, [&] {
                              Row r;
                              r.pieces = {piece};
                              return r;
                          }));
                continue;
            }
            // Open country: mostly meadow and field, hills, groves and outcrops scattered by a hash.
            const float r = Hash(x, z, 7000);
            // The noise has only five lattice cells across the map in its first octave, so
            // neighbouring cells get similar values. Groves and meadows therefore form connected
            // areas, whereas the roll above scatters single cells.
            const float patch = Fbm(x, z, kCells, 5, 3, 7001);
            int key = 0;
            // Woods and rocks flank the approach to each base.
            const bool wood = (x >= 41 && x <= 43 && z >= 53 && z <= 58) || (x >= 52 && x <= 54 && z >= 41 && z <= 46);
            const bool outcrop = (x == 46 && z == 56) || (x == 49 && z == 43);
            // The fixed woods and outcrops come before the random choices, so the cover near the
            // bases does not depend on the hash. Key 22 is the densest grove.
            if (wood)
                key = 22;
            else if (outcrop)
                key = 31;
            else if (r < 0.06f)
                key = 10 + int(Hash(x, z, 7002) * 3); // a hill
            else if (patch > 0.62f)
                key = 20 + int(Hash(x, z, 7003) * 3); // a grove
            else if (r < 0.1f)
                key = 30 + int(Hash(x, z, 7004) * 2); // rocks
            else
                key = patch < 0.4f ? 1 : 0;
            b.SetCell(x, z, row(key, [&] {
                          Row out;
                          if (key >= 10 && key < 20) {
                              out.pieces = {hills[key - 10]};
                          } else if (key >= 20 && key < 30) {
                              out.pieces = {field};
                              // Keys 20, 21 and 22 plant 7, 10 and 13 trees. Positions hash the
                              // key and not the cell, because all cells with that key share the
                              // row; they range from 3 to just under 27.
                              for (int t = 0; t < 7 + (key - 20) * 3; ++t)
                                  out.placements.push_back(
                                      {pine, 80, 3 + 24 * Hash(t, key, 7005), 0, 3 + 24 * Hash(t, key, 7006)});
                          } else if (key >= 30) {
                              out.pieces = {meadow};
                              // Key 30 places the big outcrop in the middle; key 31 places the
                              // small one there and adds a second towards a corner.
                              out.placements = {{key == 30 ? rocksBig : rocksSmall, 999999999, 15, 0, 15}};
                              if (key == 31)
                                  out.placements.push_back({rocksSmall, 999999999, 24, 0, 7});
                          } else {
                              out.pieces = {key == 1 ? meadow : field};
                          }
                          return out;
                      }));
        }
    }
    b.SetSky(SkyDome(b.Textured("sky.png",
                                [] { return SkyTexture(Hex(0x2E6AC0), Hex(0xBCD4EC), Hex(0xFFFFFF), 0.35f, 19); })),
             188, 208, 230);
    b.SetLight(255, 246, 226);
    b.SetWater(WaterSurface(b.Textured(
        "water.png", [] { return WaterTexture(Hex(0x20506A), Hex(0x70A8C0)); }, 0.8f, 40)));
    b.SetHitMesh(
        BoundaryMesh(b.Textured("barrier.png", [] { return BarrierTexture(Hex(0xFFD040)); }), 30, 2970, 150, -12));
    b.SetMusic({"battle1.ogg", "battle2.ogg", "battle2.ogg", "battle1.ogg", "battle2.ogg"});
    b.SetPictureView(1420, 1500, 1600);
    // Comes last, when all pieces, kinds, rows and cells have been added, and its result becomes
    // the writer's own.
    return b.Write(gameDir);
}

const DataWriter reg("stage_tactical", WriteTactical);

} // namespace
} // namespace datagen::stages
