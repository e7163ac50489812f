// The 100 x 100 cells of a battle's map and the buildings standing in them.
#pragma once

#include "client/engine/app/task_list.h"
#include "client/world/stage_record.h"
#include "platform/math/types.h"

#include <cstdint>

class BattleScene;
class MapCell;

constexpr int32_t kDestroyedBuildingHitPoints = 999999999;

enum BuildingState : int32_t { kBuildingGone = 0, kBuildingUp = 1, kBuildingSinking = 2 };

class BuildingNode : public ListNode<BuildingNode> {
public:
    // A standing building loses hit points; below 1 it is destroyed: it starts sinking, and where its kind has
    // a destroyed mesh a new standing building of that mesh takes its place.
    static void TakeDamage(BattleScene& scene, BuildingNode* building, int32_t damage);

    plat::math::Vec3 position;
    Mesh* drawMesh = nullptr;
    Mesh* hitMesh = nullptr;
    int32_t hitPoints = 0;
    int32_t state = kBuildingGone;
    int32_t sinkCount = 0;
    MapCell* cell = nullptr;
    BuildingPlacement* placement = nullptr;
};

// A reference to a building (sinking wrecks, map objects around the camera).
class WreckEntry : public ListNode<WreckEntry> {
public:
    BuildingNode* building = nullptr;
};

class MapCell {
public:
    MapCell() { buildings.Reset(); }
    MapCell(const MapCell&) = delete;
    MapCell& operator=(const MapCell&) = delete;

    Mesh* drawMeshes[kCellPieces] = {};
    Mesh* hitMeshes[kCellPieces] = {};
    TaskList<BuildingNode> buildings;
    plat::math::Vec3 origin;
    float waterHeight = kNoWater;
};

// Fills the scene's cells from its stage record: origins, water, piece meshes, and a fresh building for every
// used placement of the cell's template. Wreck and near-object references are dropped with the old buildings.
void BuildMapGrid(BattleScene& scene);

// Cell of a point by truncation toward zero (so -29 is still in column 0); false off the grid.
bool MapCellOf(float x, float z, int* column, int* row);

// Inclusive box overlap on all three axes.
int32_t BoxesOverlap(const plat::math::Vec3& minA, const plat::math::Vec3& maxA, const plat::math::Vec3& minB,
                     const plat::math::Vec3& maxB);
