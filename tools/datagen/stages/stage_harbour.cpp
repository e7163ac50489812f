// "map/City2": a city on the water: a river with quays and bridges east of the centre, a canal joining it from the
// west, and a harbour of cranes, warehouses and containers beyond the river.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/stages/city_parts.h"
#include "tools/datagen/stages/stage_common.h"
#include "tools/datagen/stages/stage_textures.h"

#include <map>

namespace datagen::stages {
namespace {

// Lays out a city stage on a grid of cells and sorts each cell into water, dock or ordinary city.
// Small predicates on the cell coordinates decide the class, and the kit's city filling, the dock
// branch and the water branch each take the cells that the others leave. Dock and water cells
// share rows through two maps, so a row is built when its variant or key first turns up and is
// reused afterwards. The kit must exist before a row can refer to its pieces, and Write comes
// last.
constexpr float kWaterLevel = -0.5f;

bool River(int x, int) {
    return x >= 56 && x <= 58;
}
bool Canal(int x, int z) {
    return (z == 41 || z == 42) && x < 56;
}
bool Basin(int x, int z) {
    return x >= 66 && z >= 38 && z <= 62;
}
// Cells off the grid count as wet, so water on the map's border gets no quay towards the outside:
// for the canal at x = 0 the west neighbour is -1, which makes w false.
bool Wet(int x, int z) {
    if (x < 0 || z < 0 || x >= kCells || z >= kCells)
        return true;
    return River(x, z) || Canal(x, z) || Basin(x, z);
}
bool Harbour(int x, int z) {
    return x >= 59 && x <= 65 && z >= 30 && z <= 70;
}

// The docks: a concrete apron on the street grid with warehouses, cranes by the water and stacked containers.
int DockRow(StageBuilder* b, const CityKit& k, int variant, std::map<int, int>* rows) {
    // The caller's map remembers the row of each variant, so at most three dock rows are added
    // however many cells use them.
    auto it = rows->find(variant);
    if (it != rows->end())
        return it->second;
    Row row;
    row.pieces = {k.roads, k.block[kLotConcrete]};
    switch (variant) {
    case 0:
        row.placements = {{k.warehouse, 900, 12, 0, 11},
                          {k.warehouse, 900, 12, 0, 22},
                          {k.container, 300, 25, 0, 10},
                          {k.container, 300, 25, 0, 16},
                          {k.container, 300, 25, 0, 23}};
        break;
    case 1:
        row.placements = {{k.container, 300, 10, 0, 9},  {k.container, 300, 18, 0, 9},  {k.container, 300, 10, 0, 15},
                          {k.container, 300, 18, 0, 15}, {k.container, 300, 10, 0, 21}, {k.container, 300, 24, 0, 24},
                          {k.warehouse, 900, 22, 0, 17}};
        break;
    default: // a crane on the quay, its boom over the basin to the east
        row.placements = {{k.crane, 1500, 24, 0, 15}, {k.container, 300, 11, 0, 10}, {k.container, 300, 11, 0, 22}};
        break;
    }
    const int index = b->AddRow(row);
    rows->emplace(variant, index);
    return index;
}

bool WriteHarbour(const std::string& gameDir) {
    StageBuilder b("map/City2");
    b.SetTitle("City on the water: a river with quays and bridges, a canal and a harbour");
    CityStyle style;
    style.seed = 2000;
    style.grass = Hex(0x4A8040);
    const CityKit kit = BuildCityKit(&b, style);
    FillCity(&b, kit, style, [](int x, int z) { return !Wet(x, z) && !Harbour(x, z); });

    std::map<int, int> waterRows, dockRows;
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            if (Harbour(x, z) && !Wet(x, z)) {
                // Dock cells with water to the east get the crane, which means column 65 in rows
                // 38 to 62. The others alternate between two layouts by row.
                const int variant = Wet(x + 1, z) ? 2 : (z % 2);
                b.SetCell(x, z, DockRow(&b, kit, variant, &dockRows));
                continue;
            }
            if (!Wet(x, z))
                continue;
            int bridge = 0;
            if (River(x, z) && z % 4 == 0)
                bridge = 1;
            else if (Canal(x, z) && x % 4 == 0)
                bridge = 2;
            const bool w = !Wet(x - 1, z), e = !Wet(x + 1, z), s = !Wet(x, z - 1), n = !Wet(x, z + 1);
            // The key packs all that WaterPiece is given: four dry-neighbour bits, then the bridge
            // direction. Cell (56, 0) has dry land only to the west and a bridge of 1, so its key
            // is 1 + 16 = 17.
            const int key = int(w) | int(e) << 1 | int(s) << 2 | int(n) << 3 | bridge << 4;
            auto it = waterRows.find(key);
            if (it == waterRows.end()) {
                Row row;
                row.pieces = {WaterPiece(&b, kit, w, e, s, n, bridge)};
                row.water = kWaterLevel;
                it = waterRows.emplace(key, b.AddRow(row)).first;
            }
            b.SetCell(x, z, it->second);
        }
    }
    b.SetSky(SkyDome(b.Textured("sky.png",
                                [] { return SkyTexture(Hex(0x4A82C4), Hex(0xD2E2EC), Hex(0xFFFFFF), 0.55f, 9); })),
             206, 222, 234);
    b.SetLight(250, 250, 255);
    b.SetWater(WaterSurface(b.Textured(
        "water.png", [] { return WaterTexture(Hex(0x1A4A6A), Hex(0x78AACA)); }, 0.9f, 48)));
    b.SetHitMesh(
        BoundaryMesh(b.Textured("barrier.png", [] { return BarrierTexture(Hex(0x40E0C0)); }), 900, 2100, 120, -12));
    b.SetMusic({"battle2.ogg", "battle1.ogg", "battle2.ogg", "battle1.ogg", "battle2.ogg"});
    b.SetPictureView(1620, 1440, 900);
    return b.Write(gameDir);
}

// Constructing this object registers the writer, so nothing in this file calls WriteHarbour by
// name.
const DataWriter reg("stage_harbour", WriteHarbour);

} // namespace
} // namespace datagen::stages
