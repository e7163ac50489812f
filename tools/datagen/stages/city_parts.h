// The pieces and buildings of the three city stages: streets on the west and south edge of every 30-unit cell,
// raised blocks with sidewalks, lots of concrete, grass or paving, towers, offices, flats, shops and trees, in a
// clean or a ruined style; and the water cells (river bed, quay walls, bridges) of the city by the water.
#pragma once

#include "tools/datagen/stages/stage_builder.h"

#include <functional>
#include <map>

namespace datagen::stages {

struct CityStyle {
    float damage = 0; // 0 a clean city, 1 a burnt-out one
    bool brokenTops = false;
    Rgb grass = Hex(0x4F7F3A);
    float dryness = 0;
    Rgb leaves = Hex(0x3E7A30);
    uint32_t seed = 1;
};

enum CityLot { kLotConcrete, kLotPark, kLotPlaza, kLotCrater };

struct CityKit {
    // Palette materials.
    int roadNS = 0, roadEW = 0, crossing = 0, sidewalk = 0, lot = 0, grass = 0, plaza = 0, gravel = 0, curb = 0;
    int bed = 0, quay = 0, crater = 0, concreteSide = 0;
    // Pieces.
    int roads = 0;
    int block[4] = {};
    // Building kinds.
    int tower = 0, glassTower = 0, skyscraper = 0, office = 0, officeTall = 0, flats = 0, flatsTall = 0, shop = 0,
        garage = 0, tree = 0, heap = 0, warehouse = 0, crane = 0, container = 0;
};

CityKit BuildCityKit(StageBuilder* b, const CityStyle& style);

// Ground pieces and buildings of one cell of a block: template t (0-7) mirrored as asked.
struct CityBlock {
    CityLot lot = kLotConcrete;
    std::vector<Placement> placements;
};
CityBlock CityTemplate(const CityKit& kit, int t, bool mirrorX, bool mirrorZ);

// Fills every cell for which `dry` is true with city blocks: a park and plaza centre, towers around it, mixed
// streets further out and flats at the edge. Cells sharing a template share their row.
void FillCity(StageBuilder* b, const CityKit& kit, const CityStyle& style, const std::function<bool(int, int)>& dry);

// A water cell: the bed at -2.5 with quay walls where its neighbours are dry, and a bridge carrying the street
// across (along x on the south strip, or along z on the west strip) when asked. Returns the piece.
int WaterPiece(StageBuilder* b, const CityKit& kit, bool bankWest, bool bankEast, bool bankSouth, bool bankNorth,
               int bridge);

} // namespace datagen::stages
