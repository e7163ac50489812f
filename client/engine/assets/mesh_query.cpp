// Geometric queries on a mesh's collision triangles: rays against the faces or the bounding box, and a sphere
// pushed out of the faces it penetrates (first pass) and of the edges and corners it touches (second pass).
#include "client/engine/assets/mesh.h"
#include "platform/math/geometry.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Cross;
using plat::math::Dot;
using plat::math::Matrix;
using plat::math::Vec3;

namespace {

// Tests rays and spheres against the table that BuildCollisionTriangles makes; without a table the
// triangle queries find nothing. A sphere is resolved in two calls: PushOutSphere moves it off the
// faces it lies over and queues other nearby triangles, then PushOutSphereEdges empties that queue
// against edges and corners. The second call should get the centre left by the first and the same
// queue. The transformed versions carry the inputs into the mesh's frame with the inverse world
// matrix and run the same code there.
void FinishPush(const Vec3& push, float* pushLength, Vec3* pushDirection) {
    if (pushLength)
        *pushLength = plat::math::Length(push);
    if (pushDirection)
        *pushDirection = plat::math::Normalize(push);
}

// Moves the centre straight out of the point x when the sphere reaches it.
bool PushFromPoint(const Vec3& x, float radius, Vec3* c, Vec3* push) {
    // With radius 5 and the point 3 away, depth is 2 and the centre ends 5 away. Bare contact
    // counts as a touch with depth 0. The same step goes to push and centre, so push stays the
    // total displacement.
    const Vec3 away = *c - x;
    const float distSq = Dot(away, away);
    if (distSq > radius * radius)
        return false;
    const float depth = radius - std::sqrt(distSq);
    const Vec3 n = plat::math::Normalize(away);
    *push += n * depth;
    *c += n * depth;
    return true;
}

// A coarse filter on the sphere's bounding box: it can let through a triangle that the sphere
// misses, and the edge pass then finds no contact.
bool BoxesOverlap(const Vec3& c, float r, const CollisionTriangle& t) {
    return c.x - r <= t.boxMax.x && c.x + r >= t.boxMin.x && c.y - r <= t.boxMax.y && c.y + r >= t.boxMin.y &&
           c.z - r <= t.boxMax.z && c.z + r >= t.boxMin.z;
}

} // namespace

// Returns the nearest hit; at equal distance the lower triangle number wins. On a miss it returns
// 0 and leaves the outputs untouched.
int32_t Mesh::IntersectRay(const Vec3& origin, const Vec3& direction, float* distance, uint32_t* triangle) const {
    bool hit = false;
    float best = 0;
    uint32_t bestIndex = 0;
    // A missing table ends the loop at once, which comes out as a miss.
    for (uint32_t i = 0; collisionTriangles && i < collisionCount_; ++i) {
        const CollisionTriangle& t = collisionTriangles[i];
        float d = 0;
        if (plat::math::IntersectTriangle(t.p0, t.p1, t.p2, origin, direction, nullptr, nullptr, &d) &&
            (!hit || d < best)) {
            hit = true;
            best = d;
            bestIndex = i;
        }
    }
    if (!hit)
        return 0;
    if (distance)
        *distance = best;
    if (triangle)
        *triangle = bestIndex;
    return 1;
}

int32_t Mesh::IntersectRayTransformed(const Vec3& origin, const Vec3& direction, float* distance, uint32_t* triangle,
                                      const Matrix& world) const {
    // Moving the ray into the mesh's frame saves transforming all the triangles. A matrix without
    // an inverse counts as a miss.
    Matrix inverse;
    if (!plat::math::MatrixInverse(&inverse, world))
        return 0;
    return IntersectRay(plat::math::TransformCoord(origin, inverse), plat::math::TransformNormal(direction, inverse),
                        distance, triangle);
}

int32_t IntersectRayBox(const Vec3& lo, const Vec3& hi, const Vec3& origin, const Vec3& direction, float* distance) {
    // Corners 0 to 3 go round the lo.z side and 4 to 7 follow the same order at hi.z.
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Two triangles per face: front, back, bottom, top, left, right.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 5, 1, 0},
                                     {3, 2, 6, 7}, {4, 0, 3, 7}, {1, 5, 6, 2}};
    bool hit = false;
    float best = 0;
    for (const auto& f : kFaces) {
        for (int half = 0; half < 2; ++half) {
            // A face is split as a fan from its first corner: {0, 1, 2, 3} becomes triangles 0, 1,
            // 2 and 0, 2, 3.
            const Vec3& a = c[f[0]];
            const Vec3& b = c[f[half + 1]];
            const Vec3& d = c[f[half + 2]];
            float t = 0;
            if (plat::math::IntersectTriangle(a, b, d, origin, direction, nullptr, nullptr, &t) && (!hit || t < best)) {
                hit = true;
                best = t;
            }
        }
    }
    if (!hit)
        return 0;
    if (distance)
        *distance = best;
    return 1;
}

// Uses the box stored by ComputeBounds, which must have run for the current geometry.
int32_t Mesh::IntersectRayBounds(const Vec3& origin, const Vec3& direction, float* distance) const {
    return IntersectRayBox(boxMin, boxMax, origin, direction, distance);
}

int32_t Mesh::PushOutSphere(Vec3* centre, float radius, float* pushLength, Vec3* pushDirection,
                            TriangleQueue* queue) const {
    if (!queue || !centre)
        return 0;
    Vec3 push{0, 0, 0};
    Vec3 c = *centre;
    int32_t result = 0;
    for (uint32_t i = 0; collisionTriangles && i < collisionCount_; ++i) {
        const CollisionTriangle& t = collisionTriangles[i];
        const float d = Dot(c - t.p0, t.normal);
        // d is the signed distance from the face's plane. Written as a negated range, the test
        // also skips a NaN distance.
        if (!(d > -radius && d < radius))
            continue;
        // The centre is over the face when it lies on the inner side of all three edges, seen
        // along the normal; a point exactly on an edge counts as inside.
        const bool over = Dot(t.normal, Cross(t.p1 - t.p0, c - t.p0)) >= 0 &&
                          Dot(t.normal, Cross(t.p2 - t.p1, c - t.p1)) >= 0 &&
                          Dot(t.normal, Cross(t.p0 - t.p2, c - t.p2)) >= 0;
        if (over) {
            // The push goes to the front side even from behind: with radius 5, d = 3 moves by 2
            // and d = -2 moves by 7, both ending 5 in front. Later triangles are tested against
            // the moved centre, so table order can affect the result.
            const Vec3 move = t.normal * (radius - d);
            push += move;
            c += move;
            result = 1;
        } else if (BoxesOverlap(c, radius, t)) {
            // The node points into the collision table and owns nothing there, so the table must
            // outlive the queue's contents. The cast serves the node's type; the edge pass reads
            // the triangle as const.
            if (GenericNode* node = queue->PushNew())
                node->item = const_cast<CollisionTriangle*>(&t);
        }
    }
    *centre = c;
    FinishPush(push, pushLength, pushDirection);
    return result;
}

int32_t Mesh::PushOutSphereEdges(Vec3* centre, float radius, float* pushLength, Vec3* pushDirection,
                                 TriangleQueue* queue) const {
    if (!queue || !centre)
        return 0;
    Vec3 push{0, 0, 0};
    Vec3 c = *centre;
    int32_t result = 0;
    while (GenericNode* node = queue->PopFront()) {
        const CollisionTriangle& t = *static_cast<const CollisionTriangle*>(node->item);
        // Popped nodes belong to this loop, which leaves the queue empty when it ends.
        delete node;
        const Vec3* corners[3] = {&t.p0, &t.p1, &t.p2};
        for (int e = 0; e < 3; ++e) {
            const Vec3& a = *corners[e];
            const Vec3 ab = *corners[(e + 1) % 3] - a;
            const float lenSq = Dot(ab, ab);
            // An edge of no length would divide by zero below; its ends are still tested as
            // corners.
            if (!(lenSq > 0))
                continue;
            const float u = Dot(c - a, ab) / lenSq;
            // u is where the centre projects onto the edge, 0 at a and 1 at the other end. For an
            // edge from (0, 0, 0) to (4, 0, 0) and centre (1, 2, 0), u = 4 / 16 = 0.25, so the
            // nearest point is (1, 0, 0); radius 3 then pushes by 1 along y. Outside that range a
            // corner is nearest, and the loop below handles it.
            if (u >= 0 && u <= 1 && PushFromPoint(a + ab * u, radius, &c, &push))
                result = 1;
        }
        for (const Vec3* p : corners) {
            if (PushFromPoint(*p, radius, &c, &push))
                result = 1;
        }
    }
    *centre = c;
    FinishPush(push, pushLength, pushDirection);
    return result;
}

namespace {

// Runs a push in the mesh's frame and carries the result back: direction as a vector, centre moved by it.
template <typename PushFn>
int32_t PushTransformed(PushFn push, Vec3* centre, float* pushLength, Vec3* pushDirection, const Matrix& world) {
    // Without an inverse nothing is run or written, and a queue from the first pass keeps its
    // nodes.
    Matrix inverse;
    if (!centre || !plat::math::MatrixInverse(&inverse, world))
        return 0;
    Vec3 local = plat::math::TransformCoord(*centre, inverse);
    float length = 0;
    Vec3 direction;
    const int32_t result = push(&local, &length, &direction);
    if (result) {
        // The length stays in mesh units and the direction carries any scale: with a world scale
        // of 2, a local push of 1 gives a direction of length 2, and the centre moves by 2.
        // Translation must not enter, hence the vector transform.
        direction = plat::math::TransformNormal(direction, world);
        *centre += direction * length;
    }
    if (pushLength)
        *pushLength = length;
    if (pushDirection)
        *pushDirection = direction;
    return result;
}

} // namespace

// The radius is taken in mesh units. Queued triangles are in the mesh's frame, so the edge pass
// needs the same mesh and world matrix.
int32_t Mesh::PushOutSphereTransformed(Vec3* centre, float radius, float* pushLength, Vec3* pushDirection,
                                       TriangleQueue* queue, const Matrix& world) const {
    return PushTransformed([&](Vec3* c, float* l, Vec3* d) { return PushOutSphere(c, radius, l, d, queue); }, centre,
                           pushLength, pushDirection, world);
}

int32_t Mesh::PushOutSphereEdgesTransformed(Vec3* centre, float radius, float* pushLength, Vec3* pushDirection,
                                            TriangleQueue* queue, const Matrix& world) const {
    return PushTransformed([&](Vec3* c, float* l, Vec3* d) { return PushOutSphereEdges(c, radius, l, d, queue); },
                           centre, pushLength, pushDirection, world);
}
