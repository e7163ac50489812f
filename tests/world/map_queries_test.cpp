// Map queries on small mesh fixtures: the sphere against cell meshes, buildings and the whole-map mesh, the cell
// rule at the grid's edges, the ray that sees only its start cell, the blade quad, and the box test.
#include "world_fixture.h"

#include "platform/math/matrix.h"

#include <cfloat>

namespace worldtest {
namespace {

using plat::math::Vec3;

class MapQueries : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        StageRecord& s = scene->stage;
        // Piece 0: the ground slab, top at y 0. Piece 1: walls standing outside the cell's own square.
        ASSERT_TRUE(LoadBoxes(&s.pieceHitMeshes[0], {{0, -1, 0, 30, 0, 30}}));
        ASSERT_TRUE(LoadBoxes(&s.pieceHitMeshes[1], {{-40, 0, 0, -0.5f, 10, 30}, {29.5f, 0, 0, 31, 10, 30}}));
        // Piece 2: a wall 10 units into the next cell.
        ASSERT_TRUE(LoadBoxes(&s.pieceHitMeshes[2], {{38, 0, 0, 40, 10, 30}}));
        // Kind 0: a slab with a thin fin on it; kind 1: a plain tower.
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][0],
                              {{-5, -1, -5, 5, 0, 5}, {-1, 0, -0.05f, 1, 0.5f, 0.05f}}));
        ASSERT_TRUE(LoadBoxes(&s.buildingMeshes[kBuildingStandingHit][1], {{0, 0, 0, 4, 8, 4}}));
        s.rows[0].pieces[0] = 0;
        s.rows[1].pieces[0] = 1;
        s.rows[2].pieces[0] = 0;
        s.rows[2].placements[0] = {1, 100, 1, 10, 0, 10};
        s.rows[3].pieces[0] = 2;
        s.rows[4].pieces[0] = -1;
        s.rows[4].placements[0] = {0, 100, 1, 15, 0, 15};
        s.cellRows[50][0] = 1;
        s.cellRows[50][99] = 1;
        s.cellRows[20][20] = 2;
        s.cellRows[40][40] = 3;
        s.cellRows[60][60] = 4;
        BuildMapGrid(*scene);
    }
    int32_t Sphere(float x, float y, float z, float r, Vec3* push = nullptr, BuildingNode** touched = nullptr) {
        Vec3 p;
        return scene->CollideSphere(x, y, z, r, touched, push ? push : &p);
    }
    MapCell& Cell(int x, int z) { return scene->cells[z * kMapCells + x]; }
};

TEST_F(MapQueries, SphereIsPushedOutOfTheGroundItSinksInto) {
    Vec3 push;
    EXPECT_EQ(Sphere(15, 0.5f, 15, 1, &push), 1);
    EXPECT_NEAR(push.x, 0, 1e-6f);
    EXPECT_NEAR(push.y, 0.5f, 1e-6f);
    EXPECT_NEAR(push.z, 0, 1e-6f);
    EXPECT_EQ(Sphere(15, 1.0f, 15, 1, &push), 0);
    EXPECT_EQ(push.y, 0);
    // Both out-pointers may be null.
    EXPECT_EQ(scene->CollideSphere(15, 0.5f, 15, 1, nullptr, nullptr), 1);
}

// Which cells take part: the centre's cell by truncation toward zero, only when the sphere reaches into that
// cell's square (strictly); off the grid only the whole-map mesh.
TEST_F(MapQueries, SphereSeesItsCellOnlyOnTheGridAndWhenItReachesIntoTheSquare) {
    struct Case {
        float x, r;
        int32_t pushed;
    };
    // Column 0 of row 50 holds walls at local x -40 to -0.5 and 29.5 to 31.
    for (const Case c :
         {Case{-10, 10.0f, 0}, Case{-10, 10.5f, 1}, Case{-29.9f, 30.5f, 1}, Case{-30, 30.5f, 0}, Case{-31, 31.5f, 0}})
        EXPECT_EQ(Sphere(c.x, 5, 1515, c.r), c.pushed) << c.x << " r " << c.r;
    // Column 99: its wall at local 29.5 to 31 is world 2999.5 to 3001.
    EXPECT_EQ(Sphere(2999.9f, 5, 1515, 1), 1);
    EXPECT_EQ(Sphere(3000.0f, 5, 1515, 1), 0);
}

TEST_F(MapQueries, WholeMapMeshPushesWithTwoUnitsMoreEvenOffTheGrid) {
    // A wall from world x -100 to -50, in the frame of the map's centre.
    ASSERT_TRUE(LoadBoxes(&scene->stage.hitMesh, {{-1600, 0, -2000, -1550, 50, 2000}}));
    Vec3 push;
    EXPECT_EQ(Sphere(-48, 5, 15, 1, &push), 1);
    EXPECT_NEAR(push.x, 1, 1e-4f);
    EXPECT_EQ(Sphere(-47, 5, 15, 1, &push), 0);
    EXPECT_EQ(Sphere(-46.9f, 5, 15, 1, &push), 0);
}

TEST_F(MapQueries, BuildingPushedByBothPassesIsListedTwice) {
    BuildingNode* touched[6] = {};
    Vec3 push;
    // The slab's top pushes the sphere up (face pass); then the fin's top edge pushes it aside (edge pass).
    EXPECT_EQ(Sphere(1815, 0.9f, 1815.3f, 1, &push, touched), 1);
    BuildingNode* b = Cell(60, 60).buildings.First();
    EXPECT_EQ(touched[0], b);
    EXPECT_EQ(touched[1], b);
    EXPECT_EQ(touched[2], nullptr);
    EXPECT_GT(push.y, 0.1f);
    EXPECT_GT(push.z, 0.0f);
}

TEST_F(MapQueries, TouchedBuildingsStopAtFive) {
    MapCell& cell = Cell(60, 60);
    BuildingNode* first = cell.buildings.First();
    // Six slabs a fifth of a unit apart: each face pass pushes the sphere one step higher.
    for (int i = 1; i < 6; ++i) {
        BuildingNode* n = cell.buildings.CreateOf<BuildingNode>(1);
        n->position = {first->position.x + 3, first->position.y + 0.2f * float(i), first->position.z + 3};
        n->hitMesh = first->hitMesh;
        n->state = i == 5 ? kBuildingSinking : kBuildingUp;
    }
    BuildingNode* touched[8] = {};
    EXPECT_EQ(Sphere(1818, 0.9f, 1818, 1, nullptr, touched), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(touched[i], nullptr) << i;
    EXPECT_EQ(touched[5], nullptr);
}

TEST_F(MapQueries, GoneBuildingsAreNotCollided) {
    BuildingNode* tower = Cell(20, 20).buildings.First();
    EXPECT_EQ(Sphere(612, 4, 610.5f, 1), 1);
    tower->state = kBuildingGone;
    Vec3 push;
    EXPECT_EQ(Sphere(612, 4, 610.5f, 1, &push), 0);
}

TEST_F(MapQueries, RayFindsTheNearestSurfaceAndTheBuildingItHit) {
    float d = 0;
    BuildingNode* hit = nullptr;
    // Straight down onto the ground of cell (20, 20), beside the tower.
    EXPECT_EQ(scene->RayQuery({605, 5, 605}, {605, -5, 605}, &d, &hit), 1);
    EXPECT_NEAR(d, 5, 1e-5f);
    EXPECT_EQ(hit, nullptr);
    // Down onto the tower's roof: the building is the nearest.
    EXPECT_EQ(scene->RayQuery({612, 20, 612}, {612, -1, 612}, &d, &hit), 1);
    EXPECT_NEAR(d, 12, 1e-5f);
    EXPECT_EQ(hit, Cell(20, 20).buildings.First());
    // A segment whose box misses every mesh box finds nothing, even pointing at the ground.
    EXPECT_EQ(scene->RayQuery({605, 10, 605}, {605, 5, 605}, &d, &hit), 0);
    EXPECT_EQ(d, FLT_MAX);
    Cell(20, 20).buildings.First()->state = kBuildingGone;
    EXPECT_EQ(scene->RayQuery({612, 20, 612}, {612, -1, 612}, &d, &hit), 1);
    EXPECT_NEAR(d, 20, 1e-5f);
    EXPECT_EQ(hit, nullptr);
}

TEST_F(MapQueries, RayStartingOffTheGridFindsNothingEvenEndingInside) {
    float d = 0;
    BuildingNode* hit = Cell(20, 20).buildings.First();
    EXPECT_EQ(scene->RayQuery({-30.5f, 5, 15}, {10, -5, 15}, &d, &hit), 0);
    EXPECT_EQ(d, FLT_MAX);
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(scene->RayQuery({0.5f, 5, 15}, {10, -5, 15}, &d, &hit), 1);
}

TEST_F(MapQueries, RayFromOneCellIntoTheNextSeesOnlyItsStartCell) {
    float d = 0;
    // Cell (40, 40) holds a wall at local x 38: world x 1238, inside cell 41's square.
    EXPECT_EQ(scene->RayQuery({1225, 5, 1215}, {1245, 5, 1215}, &d, nullptr), 1);
    EXPECT_NEAR(d, 13, 1e-4f);
    // Starting in cell 41 (which has no meshes), the same wall is not seen.
    EXPECT_EQ(scene->RayQuery({1231, 5, 1215}, {1245, 5, 1215}, &d, nullptr), 0);
    // Nor from cell 39, passing right through it.
    EXPECT_EQ(scene->RayQuery({1195, 5, 1215}, {1245, 5, 1215}, &d, nullptr), 0);
}

TEST_F(MapQueries, RayOfNoLengthHitsNothing) {
    float d = 0;
    EXPECT_EQ(scene->RayQuery({605, 0, 605}, {605, 0, 605}, &d, nullptr), 0);
    EXPECT_EQ(d, FLT_MAX);
}

class BladeQuad : public MapQueries {
protected:
    void SetUp() override {
        MapQueries::SetUp();
        ASSERT_TRUE(LoadBoxes(&mesh, {{-1, -1, -1, 1, 1, 1}}));
    }
    Mesh mesh;
};

TEST_F(BladeQuad, QuadCuttingTheMeshReportsAWorldPoint) {
    const plat::math::Matrix world = plat::math::MatrixTranslation(100, 0, 0);
    // A wide blade sweep through the box's middle: the box's edges pierce it.
    const Vec3 quad[4] = {{95, -3, 0.2f}, {95, 3, 0.2f}, {105, -3, 0.2f}, {105, 3, 0.2f}};
    Vec3 hit;
    ASSERT_EQ(scene->QuadHitsMesh(quad, mesh, world, &hit), 1);
    EXPECT_NEAR(hit.z, 0.2f, 1e-4f);
    EXPECT_GE(hit.x, 99 - 1e-4f);
    EXPECT_LE(hit.x, 101 + 1e-4f);
}

TEST_F(BladeQuad, SmallQuadInsideAFaceIsFoundByItsOwnEdges) {
    // A narrow quad crossing the front face (z -1) away from its edges and its diagonal.
    const Vec3 quad[4] = {{0.3f, -0.7f, -1.5f}, {0.7f, -0.7f, -1.5f}, {0.3f, -0.3f, -0.5f}, {0.7f, -0.3f, -0.5f}};
    Vec3 hit;
    ASSERT_EQ(scene->QuadHitsMesh(quad, mesh, plat::math::Matrix{}, &hit), 1);
    EXPECT_NEAR(hit.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.y, -0.5f, 1e-4f);
    EXPECT_NEAR(hit.z, -1, 1e-4f);
}

TEST_F(BladeQuad, QuadsThatMissReturnZero) {
    Vec3 hit{7, 7, 7};
    // Outside the mesh's box altogether.
    const Vec3 far[4] = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {6, 6, 5}};
    EXPECT_EQ(scene->QuadHitsMesh(far, mesh, plat::math::Matrix{}, &hit), 0);
    // Inside the box without touching a face.
    const Vec3 inside[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    EXPECT_EQ(scene->QuadHitsMesh(inside, mesh, plat::math::Matrix{}, &hit), 0);
    // A quad of no size hits nothing.
    const Vec3 dot[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    EXPECT_EQ(scene->QuadHitsMesh(dot, mesh, plat::math::Matrix{}, &hit), 0);
    EXPECT_EQ(hit.x, 7);
    plat::math::Matrix flat = plat::math::MatrixScaling(1, 0, 1);
    const Vec3 cut[4] = {{-3, -3, 0.2f}, {-3, 3, 0.2f}, {3, -3, 0.2f}, {3, 3, 0.2f}};
    EXPECT_EQ(scene->QuadHitsMesh(cut, mesh, flat, &hit), 0);
}

TEST(BoxesOverlapTest, BoxesThatTouchOverlapAndAGapDoesNot) {
    struct Case {
        Vec3 minB, maxB;
        int32_t overlap;
    };
    const Vec3 minA{0, 0, 0}, maxA{1, 1, 1};
    for (const Case c :
         {Case{{1, 0, 0}, {2, 1, 1}, 1}, Case{{1.0001f, 0, 0}, {2, 1, 1}, 0}, Case{{0, -1, 0}, {1, 0, 1}, 1},
          Case{{0, -1, 0}, {1, -0.0001f, 1}, 0}, Case{{0, 0, 1}, {1, 1, 2}, 1}, Case{{0, 0, 1.0001f}, {1, 1, 2}, 0},
          Case{{0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}, 1}, Case{{-5, -5, -5}, {5, 5, 5}, 1}})
        EXPECT_EQ(BoxesOverlap(minA, maxA, c.minB, c.maxB), c.overlap)
            << c.minB.x << "," << c.minB.y << "," << c.minB.z;
}

} // namespace
} // namespace worldtest
