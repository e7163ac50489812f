// Moving things against the stage: a sphere pushed out of the map, the nearest surface along a ray, and a
// blade's swept quad against a mesh. Only the cell under the query point is examined.
#include "client/world/battle_scene.h"

#include "platform/math/geometry.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <cfloat>

using plat::math::Matrix;
using plat::math::Vec3;

namespace {

// Answers collision questions against the stage using the collision meshes of cells, buildings and
// the whole map. Points are moved into each mesh's own frame before testing: cell pieces and
// buildings need only a translation, while the swept quad goes through an inverse matrix.
// CollideSphere accumulates pushes from one mesh to the next, RayQuery keeps the smallest
// distance, and QuadHitsMesh stops at the first triangle that is cut. The first two depend on the
// cells having been filled by BuildMapGrid.
constexpr int kTouchedBuildings = 5;
// The whole-map mesh pushes a little earlier than the cells do.
constexpr float kStageMeshMargin = 2.0f;

// Face pass, then (when it left candidates) the edge pass, in the frame whose origin is given; the centre moves
// by each push. Returns how many of the two passes pushed.
int PushOutOfMesh(const Mesh& mesh, const Vec3& origin, float radius, Vec3* centre, TriangleQueue* queue) {
    // The mesh frame differs from the world only by its origin, so a push found here can be added
    // to the world centre without rotating it.
    Vec3 local = *centre - origin;
    float length = 0;
    Vec3 direction;
    int pushes = 0;
    if (mesh.PushOutSphere(&local, radius, &length, &direction, queue)) {
        *centre += direction * length;
        ++pushes;
    }
    if (queue->count > 0 && mesh.PushOutSphereEdges(&local, radius, &length, &direction, queue)) {
        *centre += direction * length;
        ++pushes;
    }
    return pushes;
}

// A segment from its first point along its normalised direction against a triangle: a hit counts from 0 to
// the segment's length. A segment of no length hits nothing.
bool SegmentHitsTriangle(const Vec3& from, const Vec3& to, const Vec3& a, const Vec3& b, const Vec3& c, Vec3* hit) {
    const Vec3 edge = to - from;
    const float length = plat::math::Length(edge);
    // This form rejects NaN as well as zero, and it guards the division below.
    if (!(length > 0))
        return false;
    const Vec3 direction = edge / length;
    float t = 0;
    // The direction has length one, so t is a distance in the same units as length: on a segment 4
    // long, a hit at t = 5 lies past the end and does not count.
    if (!plat::math::IntersectTriangle(a, b, c, from, direction, nullptr, nullptr, &t) || t < 0 || t > length)
        return false;
    *hit = from + direction * t;
    return true;
}

// Tests both ways round, since a triangle edge may pierce the quad or a quad edge may pierce the
// triangle. The first hit found is returned, which need not be the nearest.
bool TriangleCutsQuad(const CollisionTriangle& tri, const Vec3 (&q)[4], Vec3* hit) {
    const Vec3* edges[3][2] = {{&tri.p0, &tri.p1}, {&tri.p0, &tri.p2}, {&tri.p1, &tri.p2}};
    for (const auto& e : edges) {
        if (SegmentHitsTriangle(*e[0], *e[1], q[0], q[1], q[2], hit) ||
            SegmentHitsTriangle(*e[0], *e[1], q[1], q[2], q[3], hit))
            return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (SegmentHitsTriangle(q[i], q[(i + 1) % 4], tri.p0, tri.p1, tri.p2, hit))
            return true;
    }
    return false;
}

} // namespace

// The sphere is resolved in turn against the cell's pieces, its buildings and the whole-map mesh,
// each starting from the centre the last one left. The cell is chosen once from the starting
// point, even if a push carries the centre over a border. The result is 1 if anything pushed, and
// push receives the total displacement.
int32_t BattleScene::CollideSphere(float x, float y, float z, float radius, BuildingNode** touched, Vec3* push) {
    const Vec3 start{x, y, z};
    Vec3 centre = start;
    int32_t pushed = 0;
    int touchedCount = 0;
    TriangleQueue queue;
    int column = 0, row = 0;
    if (MapCellOf(x, z, &column, &row)) {
        MapCell& cell = cells[row * kMapCells + column];
        // Truncation puts points slightly below zero into the first column or row, so the sphere
        // may not reach the cell it was given. At x = -29 with radius 2 its right side is at -27,
        // short of column 0, which starts at 0.
        const bool overlaps = cell.origin.x < x + radius && x - radius < cell.origin.x + kCellSize &&
                              cell.origin.z < z + radius && z - radius < cell.origin.z + kCellSize;
        if (overlaps) {
            for (Mesh* mesh : cell.hitMeshes) {
                if (mesh && PushOutOfMesh(*mesh, cell.origin, radius, &centre, &queue))
                    pushed = 1;
            }
            for (BuildingNode* b = cell.buildings.First(); !cell.buildings.IsEnd(b); b = b->next) {
                if (b->state == kBuildingGone || !b->hitMesh)
                    continue;
                const int pushes = PushOutOfMesh(*b->hitMesh, b->position, radius, &centre, &queue);
                if (pushes)
                    pushed = 1;
                // One entry is written per pass that pushed, so a building can appear twice in a
                // row. The caller's array needs room for kTouchedBuildings entries; those not
                // reached are left as they were, so the caller should clear them beforehand.
                for (int i = 0; i < pushes && touched && touchedCount < kTouchedBuildings; ++i)
                    touched[touchedCount++] = b;
            }
        }
    }
    // The whole-map mesh has its origin at the map centre in x and z but uses world heights. It is
    // tested even when the point is off the grid.
    Vec3 local{centre.x - kMapCentre, centre.y, centre.z - kMapCentre};
    float length = 0;
    Vec3 direction;
    const float r = radius + kStageMeshMargin;
    if (stage.hitMesh.PushOutSphere(&local, r, &length, &direction, &queue)) {
        centre += direction * length;
        pushed = 1;
    }
    if (queue.count > 0 && stage.hitMesh.PushOutSphere(&local, r, &length, &direction, &queue)) {
        centre += direction * length;
        pushed = 1;
    }
    if (push)
        *push = centre - start;
    return pushed;
}

// Both outputs are reset first, so an early return leaves no stale result. A return of 1 with a
// null building means that a map piece was nearest.
int32_t BattleScene::RayQuery(const Vec3& start, const Vec3& end, float* nearest, BuildingNode** building) {
    if (building)
        *building = nullptr;
    if (nearest)
        *nearest = FLT_MAX;
    const Vec3 lo = plat::math::Minimize(start, end), hi = plat::math::Maximize(start, end);
    const Vec3 direction = plat::math::Normalize(end - start);
    int column = 0, row = 0;
    // A segment of no length has no direction to look along.
    if (plat::math::LengthSq(direction) == 0 || !MapCellOf(start.x, start.z, &column, &row))
        return 0;
    MapCell& cell = cells[row * kMapCells + column];
    float best = FLT_MAX;
    BuildingNode* bestBuilding = nullptr;
    int32_t found = 0;
    for (Mesh* mesh : cell.hitMeshes) {
        // The segment's box is moved into the mesh frame for a cheap rejection before the
        // triangles are tested.
        if (!mesh || !BoxesOverlap(mesh->boxMin, mesh->boxMax, lo - cell.origin, hi - cell.origin))
            continue;
        float d = 0;
        // Distances from different meshes compare directly because their frames are only
        // translated. Nothing here caps the distance at the segment's end, so a caller that needs
        // that limit must compare it with the segment length.
        if (mesh->IntersectRay(start - cell.origin, direction, &d, nullptr) && d < best) {
            best = d;
            found = 1;
        }
    }
    for (BuildingNode* b = cell.buildings.First(); !cell.buildings.IsEnd(b); b = b->next) {
        // Sinking buildings still stop the ray; only those marked gone are skipped. A building
        // replaces a map piece only when strictly nearer.
        if (b->state == kBuildingGone || !b->hitMesh ||
            !BoxesOverlap(b->hitMesh->boxMin, b->hitMesh->boxMax, lo - b->position, hi - b->position))
            continue;
        float d = 0;
        if (b->hitMesh->IntersectRay(start - b->position, direction, &d, nullptr) && d < best) {
            best = d;
            bestBuilding = b;
            found = 1;
        }
    }
    if (nearest)
        *nearest = best;
    if (building)
        *building = bestBuilding;
    return found;
}

int32_t BattleScene::QuadHitsMesh(const Vec3 points[4], const Mesh& mesh, const Matrix& world, Vec3* hit) {
    Matrix inverse;
    // A matrix that cannot be inverted gives no mesh space to test in, so it counts as a miss.
    if (!plat::math::MatrixInverse(&inverse, world))
        return 0;
    Vec3 q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = plat::math::TransformCoord(points[i], inverse);
    Vec3 lo = q[0], hi = q[0];
    for (int i = 1; i < 4; ++i) {
        lo = plat::math::Minimize(lo, q[i]);
        hi = plat::math::Maximize(hi, q[i]);
    }
    // The box around the four local points rules out most distant meshes before the triangle loop.
    if (!BoxesOverlap(lo, hi, mesh.boxMin, mesh.boxMax))
        return 0;
    for (uint32_t i = 0; i < mesh.CollisionCount(); ++i) {
        Vec3 local;
        // The first triangle in mesh order that is cut ends the search. Its point is in mesh space
        // and goes back through the world matrix.
        if (TriangleCutsQuad(mesh.collisionTriangles[i], q, &local)) {
            if (hit)
                *hit = plat::math::TransformCoord(local, world);
            return 1;
        }
    }
    return 0;
}
