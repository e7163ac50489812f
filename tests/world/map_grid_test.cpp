// The map grid from the stage record, and buildings destroyed by damage.
#include "world_fixture.h"

namespace worldtest {
namespace {

// Fixture with a small stage written by hand. Three cells, (4, 3), (5, 3) and (7, 7), share row 1.
// The meshes and rows must be in place before BuildMapGrid, which takes its pointers and heights
// from them.
class MapGrid : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        StageRecord& s = scene->stage;
        ASSERT_TRUE(LoadBoxes(&s.pieceMeshes[2], {{0, -1, 0, 30, 0, 30}}));
        ASSERT_TRUE(LoadBoxes(&s.pieceHitMeshes[2], {{0, -1, 0, 30, 0, 30}}));
        // Kind 5 has a destroyed mesh, kind 6 has none.
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStanding][5], {{0, 0, 0, 4, 10, 4}}));
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][5], {{0, 0, 0, 4, 10, 4}}));
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingDestroyed][5], {{0, 0, 0, 4, 1, 4}}));
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingDestroyedHit][5], {{0, 0, 0, 4, 1, 4}}));
        // A box is its lowest corner followed by its highest, so this one is 3 - 0.5 = 2.5 units
        // high. Its hit mesh below starts at 0 and is 3 high, which lets a test tell which of the
        // two is measured.
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStanding][6], {{0, 0.5f, 0, 2, 3, 2}}));
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][6], {{0, 0, 0, 2, 3, 2}}));
        MapSettingRow& row = s.rows[1];
        row.pieces[0] = 2;
        row.pieces[3] = 250; // outside the mesh table: no piece
        row.waterHeight = -3;
        // Kind, hit points, whether the slot is used, then the offset from the cell's origin. Slot
        // 4 is filled before slot 2, yet the buildings must come out in slot order.
        row.placements[4] = {5, 10, 1, 5, 0, 7};
        row.placements[2] = {6, 1, 1, 20, 0, 20};
        row.placements[9] = {5, 10, 0, 1, 1, 1}; // not used
        // Indexed by z first and then x, so this is Cell(4, 3).
        s.cellRows[3][4] = 1;
        s.cellRows[3][5] = 1;
        s.cellRows[7][7] = 1;
        s.cellHeights[7][7] = 2.0f;
        BuildMapGrid(*scene);
    }
    // Cells lie in one flat array, with a whole run of x for each z.
    MapCell& Cell(int x, int z) { return scene->cells[z * kMapCells + x]; }
    BuildingNode* Nth(MapCell& cell, int n) { return cell.buildings.Nth(uint32_t(n)); }
};

TEST_F(MapGrid, CellsTakeTheirOriginsWaterAndPiecesFromTheirRow) {
    const MapCell& a = Cell(4, 3);
    // Cells are 30 units apart, so x 4 and z 3 give 120 and 90. The height comes from cellHeights,
    // which was left at 0 here and is 2 for Cell(7, 7).
    EXPECT_EQ(a.origin.x, 120);
    EXPECT_EQ(a.origin.y, 0);
    EXPECT_EQ(a.origin.z, 90);
    EXPECT_EQ(a.waterHeight, -3);
    EXPECT_EQ(a.drawMeshes[0], &scene->stage.pieceMeshes[2]);
    EXPECT_EQ(a.hitMeshes[0], &scene->stage.pieceHitMeshes[2]);
    // Slot 1 was never filled and slot 3 holds 250; both end as null pointers, so users of a cell
    // must expect null in any slot.
    EXPECT_EQ(a.drawMeshes[1], nullptr);
    EXPECT_EQ(a.hitMeshes[3], nullptr);
    EXPECT_EQ(Cell(7, 7).origin.y, 2.0f);
    const MapCell& empty = Cell(99, 99);
    EXPECT_EQ(empty.origin.x, 2970);
    EXPECT_EQ(empty.origin.z, 2970);
    EXPECT_EQ(empty.waterHeight, kNoWater);
    EXPECT_EQ(empty.hitMeshes[0], nullptr);
}

TEST_F(MapGrid, CellsSharingARowEachGetTheirOwnBuildingsInPlacementOrder) {
    MapCell& a = Cell(4, 3);
    MapCell& b = Cell(5, 3);
    ASSERT_EQ(a.buildings.Count(), 2);
    ASSERT_EQ(b.buildings.Count(), 2);
    BuildingNode* first = Nth(a, 0);
    EXPECT_EQ(first->placement, &scene->stage.rows[1].placements[2]);
    BuildingNode* tower = Nth(a, 1);
    // The cell's origin plus the placement's offset: 120 + 5 and 90 + 7. The same placement seen
    // from Cell(5, 3) gives 150 + 5 = 155.
    EXPECT_EQ(tower->position.x, 125);
    EXPECT_EQ(tower->position.z, 97);
    EXPECT_EQ(tower->hitPoints, 10);
    EXPECT_EQ(tower->state, kBuildingUp);
    EXPECT_EQ(tower->cell, &a);
    EXPECT_EQ(tower->drawMesh, &scene->stage.buildingMeshes[kBuildingStanding][5]);
    EXPECT_EQ(tower->hitMesh, &scene->stage.buildingMeshes[kBuildingStandingHit][5]);
    EXPECT_NE(Nth(b, 1), tower);
    EXPECT_EQ(Nth(b, 1)->position.x, 155);
    EXPECT_EQ(Nth(Cell(7, 7), 1)->position.y, 2.0f);
    // Building again starts from fresh buildings.
    BuildMapGrid(*scene);
    // Still 2, not 4: a rebuild clears the cell's list before filling it.
    EXPECT_EQ(Cell(4, 3).buildings.Count(), 2);
}

TEST_F(MapGrid, DamageBelowOneHitPointWrecksTheBuildingAndRaisesItsDestroyedForm) {
    MapCell& a = Cell(4, 3);
    BuildingNode* tower = Nth(a, 1);
    BuildingNode::TakeDamage(*scene, tower, 9);
    EXPECT_EQ(tower->hitPoints, 1);
    EXPECT_EQ(tower->state, kBuildingUp);
    EXPECT_EQ(scene->wrecks.Count(), 0);
    // 1 - 5 would be -4, but hit points stop at 0. The wreck and the rubble appear in this same
    // call.
    BuildingNode::TakeDamage(*scene, tower, 5);
    EXPECT_EQ(tower->hitPoints, 0);
    EXPECT_EQ(tower->state, kBuildingSinking);
    EXPECT_EQ(tower->sinkCount, 500); // a 10-unit mesh sinks for 10 x 50 frames
    ASSERT_EQ(scene->wrecks.Count(), 1);
    EXPECT_EQ(scene->wrecks.First()->building, tower);
    // The sinking tower stays in the cell's list and the rubble is added at the end, so the
    // earlier indices still hold.
    ASSERT_EQ(a.buildings.Count(), 3);
    BuildingNode* rubble = Nth(a, 2);
    EXPECT_EQ(rubble->state, kBuildingUp);
    // So high that ordinary damage never wrecks the rubble in its turn.
    EXPECT_EQ(rubble->hitPoints, 999999999);
    EXPECT_EQ(rubble->position.x, tower->position.x);
    EXPECT_EQ(rubble->position.z, tower->position.z);
    EXPECT_EQ(rubble->drawMesh, &scene->stage.buildingMeshes[kBuildingDestroyed][5]);
    EXPECT_EQ(rubble->hitMesh, &scene->stage.buildingMeshes[kBuildingDestroyedHit][5]);
    // A building already down takes no more damage.
    BuildingNode::TakeDamage(*scene, tower, 100);
    EXPECT_EQ(scene->wrecks.Count(), 1);
    EXPECT_EQ(a.buildings.Count(), 3);
}

TEST_F(MapGrid, AKindWithoutADestroyedMeshLeavesNoNewBuilding) {
    MapCell& a = Cell(4, 3);
    BuildingNode* small = Nth(a, 0);
    // Damage equal to the hit points is enough; the building needn't go below zero.
    BuildingNode::TakeDamage(*scene, small, 1);
    EXPECT_EQ(small->state, kBuildingSinking);
    // 2.5 x 50 = 125. The hit mesh is 3 high and would give 150, so the height comes from the
    // drawn mesh.
    EXPECT_EQ(small->sinkCount, 125); // 2.5 units high
    EXPECT_EQ(a.buildings.Count(), 2);
    // The newest wreck comes first.
    BuildingNode::TakeDamage(*scene, Nth(a, 1), 10);
    EXPECT_EQ(scene->wrecks.First()->building, Nth(a, 1));
}

TEST_F(MapGrid, ReleaseDrainsTheWaterAndEmptiesTheCells) {
    // Makes a wreck first; otherwise the empty wreck list checked below would prove nothing.
    BuildingNode::TakeDamage(*scene, Nth(Cell(4, 3), 1), 10);
    // Called without destroying the scene, so its cells and lists can still be read afterwards.
    scene->Release();
    EXPECT_EQ(Cell(4, 3).waterHeight, kNoWater);
    EXPECT_EQ(Cell(4, 3).buildings.Count(), 0);
    EXPECT_EQ(scene->wrecks.Count(), 0);
    EXPECT_FALSE(scene->stage.pieceMeshes[2].mesh);
}

} // namespace
} // namespace worldtest
