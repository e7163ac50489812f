// The map grid built from the stage record, and buildings taking damage.
#include "client/world/map_cell.h"

#include "client/world/battle_scene.h"

namespace {
// Builds the battle map from the stage record, one cell per grid square, and takes buildings from
// standing to sinking when their hit points run out. BuildMapGrid fills each cell and hands its
// used placements to PlaceBuilding, which links every node back to its cell and placement.
// TakeDamage later follows those links to put a destroyed version on the same spot. MapCellOf and
// BoxesOverlap are plain tests that need no scene.
constexpr float kInverseCellSize = 0.033333335f;
// Past this a float no longer converts to a 32-bit integer.
constexpr float kIntLimit = 2147483648.0f;

// The placement's coordinates are offsets from the cell origin, so one row can serve several
// cells. The node keeps pointers to both the cell and the placement, which therefore have to
// outlive it.
void PlaceBuilding(MapCell& cell, BuildingPlacement& placement, Mesh* drawMesh, Mesh* hitMesh, int32_t hitPoints) {
    BuildingNode* node = cell.buildings.CreateOf<BuildingNode>(1);
    node->position = {cell.origin.x + placement.x, cell.origin.y + placement.y, cell.origin.z + placement.z};
    node->drawMesh = drawMesh;
    node->hitMesh = hitMesh;
    node->hitPoints = hitPoints;
    node->state = kBuildingUp;
    node->cell = &cell;
    node->placement = &placement;
}

} // namespace

bool MapCellOf(float x, float z, int* column, int* row) {
    const float fx = x * kInverseCellSize, fz = z * kInverseCellSize;
    // Written as a negated range test so that NaN fails as well. It has to come before the
    // conversion, because converting a float outside the integer range is undefined.
    if (!(fx > -kIntLimit && fx < kIntLimit && fz > -kIntLimit && fz < kIntLimit))
        return false;
    // The outputs are written only on success. For example, x = 95 scales to about 3.17 and gives
    // column 3.
    const int ix = int(fx), iz = int(fz);
    if (ix < 0 || ix >= kMapCells || iz < 0 || iz >= kMapCells)
        return false;
    *column = ix;
    *row = iz;
    return true;
}

int32_t BoxesOverlap(const plat::math::Vec3& minA, const plat::math::Vec3& maxA, const plat::math::Vec3& minB,
                     const plat::math::Vec3& maxB) {
    return maxA.x >= minB.x && minA.x <= maxB.x && maxA.y >= minB.y && minA.y <= maxB.y && maxA.z >= minB.z &&
           minA.z <= maxB.z;
}

void BuildMapGrid(BattleScene& scene) {
    StageRecord& stage = scene.stage;
    // The old buildings go: nothing may keep pointing at them.
    scene.wrecks.Reset();
    scene.nearMapObjects.Reset();
    for (int z = 0; z < kMapCells; ++z) {
        for (int x = 0; x < kMapCells; ++x) {
            int32_t rowIndex = stage.cellRows[z][x];
            if (rowIndex < 0 || rowIndex >= kMapRows)
                rowIndex = 0;
            MapSettingRow& row = stage.rows[rowIndex];
            MapCell& cell = scene.cells[z * kMapCells + x];
            cell.origin = {kCellSize * float(x), stage.cellHeights[z][x], kCellSize * float(z)};
            cell.waterHeight = row.waterHeight;
            for (int i = 0; i < kCellPieces; ++i) {
                const int32_t piece = row.pieces[i];
                // An index outside the mesh slots leaves both pointers null, and the collision
                // queries skip null meshes.
                const bool set = piece >= 0 && piece < kMapMeshSlots;
                cell.drawMeshes[i] = set ? &stage.pieceMeshes[piece] : nullptr;
                cell.hitMeshes[i] = set ? &stage.pieceHitMeshes[piece] : nullptr;
            }
            cell.buildings.Reset();
            for (BuildingPlacement& placement : row.placements) {
                if (!placement.used || placement.kind < 0 || placement.kind >= kMapMeshSlots)
                    continue;
                PlaceBuilding(cell, placement, &stage.buildingMeshes[kBuildingStanding][placement.kind],
                              &stage.buildingMeshes[kBuildingStandingHit][placement.kind], placement.hitPoints);
            }
        }
    }
}

void BuildingNode::TakeDamage(BattleScene& scene, BuildingNode* building, int32_t damage) {
    if (!building || building->state != kBuildingUp)
        return;
    // The subtraction is done in 64 bits and then clamped, because a negative damage could
    // overflow: 10 minus INT32_MIN does not fit in 32 bits.
    const int64_t left = int64_t(building->hitPoints) - int64_t(damage);
    building->hitPoints = left < INT32_MIN ? INT32_MIN : left > INT32_MAX ? INT32_MAX : int32_t(left);
    if (building->hitPoints >= 1)
        return;
    building->hitPoints = 0;
    // Leaving the standing state makes the check at the top ignore further damage, so a building
    // enters the wreck list once per destruction.
    building->state = kBuildingSinking;
    scene.wrecks.CreateBeforeOf<WreckEntry>(1)->building = building;
    const Mesh* drawn = building->drawMesh;
    // The count grows with the height of the drawn mesh: a box from 0 to 4 gives 200.
    building->sinkCount = drawn ? int32_t((drawn->boxMax.y - drawn->boxMin.y) * 50.0f) : 0;
    BuildingPlacement* placement = building->placement;
    MapCell* cell = building->cell;
    if (!placement || !cell || placement->kind < 0 || placement->kind >= kMapMeshSlots)
        return;
    Mesh* destroyed = &scene.stage.buildingMeshes[kBuildingDestroyed][placement->kind];
    if (!destroyed->mesh)
        return;
    // The replacement is a second node in the same cell, built from the same placement, while the
    // old node stays in the list as it sinks.
    PlaceBuilding(*cell, *placement, destroyed, &scene.stage.buildingMeshes[kBuildingDestroyedHit][placement->kind],
                  kDestroyedBuildingHitPoints);
}
