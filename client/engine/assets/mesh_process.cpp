// Mesh processing: adjacency, clean, optimise, weld, normals, the progressive mesh, bounds and the collision table.
#include "client/engine/render/device_thread.h"
#include "client/engine/assets/mesh.h"
#include "platform/math/geometry.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>
#include <unordered_map>

using plat::math::Vec3;

namespace {

// Edits and analyses a mesh's geometry in place. Vertex matching runs through Representatives,
// which buckets positions in a grid and maps a vertex to an earlier match or to itself; adjacency
// and welding are built on it. Clean, OptimizeInPlace and WeldVertices end in AfterGeometryChange,
// which drops the device copy and refreshes the face count and adjacency. It leaves bounds and
// collision triangles alone, so ComputeBounds and BuildCollisionTriangles must run again after an
// edit that affects them. This constant marks an edge without a neighbour and, in CompactVertices,
// an unused vertex.
constexpr uint32_t kNoFace = 0xFFFFFFFFu;

// The bound is inclusive, so an epsilon of 0 accepts equal values rather than nothing.
bool Near(float a, float b, float epsilon) {
    return std::fabs(a - b) <= epsilon;
}

// Tested per axis, so the accepted region is a cube, not a ball: with epsilon 1 an offset of (1,
// 1, 1) still matches.
bool NearVec3(const Vec3& a, const Vec3& b, float epsilon) {
    return Near(a.x, b.x, epsilon) && Near(a.y, b.y, epsilon) && Near(a.z, b.z, epsilon);
}

// A grid cell of a position: cells of the epsilon's size (exact bits for epsilon 0), so that a point within
// epsilon lies in the same or a neighbouring cell.
uint64_t CellKey(const Vec3& p, float epsilon, int dx, int dy, int dz) {
    // Different positions may end up with the same key; that costs an extra comparison and no
    // more, since Representatives runs its test on every candidate it would take.
    if (epsilon <= 0) {
        uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        return (uint64_t(bits[0]) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(bits[1]) << 21) ^ (uint64_t(bits[2]) * 31);
    }
    auto cell = [&](float v, int d) {
        // The clamp and offset fit a cell number into 21 bits, 0 to 2097151, so three of them take
        // 63 bits of the key. With epsilon 0.5, v = 1.2 gives floor(2.4) = 2 and so 1048578.
        // Positions beyond the range share the outermost cell, where the caller's test still tells
        // them apart.
        const double c = std::floor(double(v) / epsilon) + d;
        return uint64_t(int64_t(std::clamp(c, -1048576.0, 1048575.0)) + 1048576) & 0x1FFFFF;
    };
    return cell(p.x, dx) << 42 | cell(p.y, dy) << 21 | cell(p.z, dz);
}

// Each vertex's representative: the lowest-numbered earlier vertex within epsilon that the test accepts.
template <typename SameFn>
std::vector<uint32_t> Representatives(const std::vector<plat::xfile::Vertex>& vertices, float epsilon, SameFn same) {
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells;
    std::vector<uint32_t> rep(vertices.size());
    // With an epsilon, a match may lie across a cell border, so 27 cells are searched; exact
    // matching needs just the vertex's own cell.
    const int reach = epsilon > 0 ? 1 : 0;
    for (uint32_t v = 0; v < vertices.size(); ++v) {
        rep[v] = v;
        const Vec3& p = vertices[v].position;
        for (int dx = -reach; dx <= reach; ++dx) {
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dz = -reach; dz <= reach; ++dz) {
                    const auto it = cells.find(CellKey(p, epsilon, dx, dy, dz));
                    if (it == cells.end())
                        continue;
                    for (uint32_t w : it->second) {
                        if (w < rep[v] && same(vertices[v], vertices[w]))
                            rep[v] = w;
                    }
                }
            }
        }
        // Vertices that found a match are not entered, so a representative is its own
        // representative and matches do not chain. With epsilon 1 and x at 0, 0.8 and 1.6, vertex
        // 1 maps to 0, but vertex 2 stays itself: it is too far from 0, and vertex 1 is not on
        // offer.
        if (rep[v] == v)
            cells[CellKey(p, epsilon, 0, 0, 0)].push_back(v);
    }
    return rep;
}

// Keeps only the vertices that faces use, in their old order, and renumbers the indices.
void CompactVertices(MeshGeometry* g) {
    // The table has two uses: first 0 marks a used vertex, then the mark is replaced by the new
    // number. A vertex is tested before its own entry is overwritten, so a new number 0 is not
    // mistaken for a mark. If faces use vertices 0, 3 and 4, these become 0, 1 and 2.
    std::vector<uint32_t> remap(g->vertices.size(), kNoFace);
    for (uint32_t i : g->indices)
        remap[i] = 0;
    std::vector<plat::xfile::Vertex> kept;
    for (size_t v = 0; v < g->vertices.size(); ++v) {
        if (remap[v] == 0) {
            remap[v] = static_cast<uint32_t>(kept.size());
            kept.push_back(g->vertices[v]);
        }
    }
    for (uint32_t& i : g->indices)
        i = remap[i];
    g->vertices = std::move(kept);
    // 65535 vertices still get 16-bit indices; one more switches to 32-bit.
    g->index32 = g->vertices.size() > 0xFFFF;
}

} // namespace

// Fills out with three entries per face, which the caller must provide. Entry 3 * f + k is the
// face across the edge from corner k to the next corner. Corners are compared by position, so
// faces on either side of a texture or normal seam still count as neighbours.
void ComputeAdjacency(const MeshGeometry& g, float epsilon, uint32_t* out) {
    const std::vector<uint32_t> point =
        Representatives(g.vertices, epsilon, [&](const plat::xfile::Vertex& a, const plat::xfile::Vertex& b) {
            return NearVec3(a.position, b.position, epsilon);
        });
    struct Edge {
        uint64_t key;
        uint32_t face, corner;
    };
    const uint32_t faces = g.FaceCount();
    std::vector<Edge> edges;
    edges.reserve(size_t(faces) * 3);
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t k = 0; k < 3; ++k) {
            const uint64_t a = point[g.indices[3 * f + k]], b = point[g.indices[3 * f + (k + 1) % 3]];
            out[3 * f + k] = kNoFace;
            // An edge whose ends fall on one point has no neighbour and keeps kNoFace. The smaller
            // point goes in the high half of the key, so 7 to 2 and 2 to 7 give the same edge
            // whichever way a face runs.
            if (a != b)
                edges.push_back({std::min(a, b) << 32 | std::max(a, b), f, k});
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return std::tie(x.key, x.face, x.corner) < std::tie(y.key, y.face, y.corner);
    });
    // Faces sharing an edge pair up in face order; a third face on the same edge is paired with the first.
    for (size_t i = 0; i < edges.size();) {
        size_t end = i + 1;
        while (end < edges.size() && edges[end].key == edges[i].key)
            ++end;
        const size_t n = end - i;
        for (size_t off = 0; n > 1 && off < n; ++off) {
            // Positions pair up as 0-1, 2-3 and so on, and an odd last one looks back to 0. With
            // three faces the entries are 1, 0, 0, so the link from the third to the first is
            // one-way.
            const size_t partner = off % 2 == 0 ? (off + 1 < n ? off + 1 : 0) : off - 1;
            const Edge& self = edges[i + off];
            const Edge& other = edges[i + partner];
            // A face that uses the same edge twice can be paired with itself; it is not recorded
            // as its own neighbour.
            if (other.face != self.face)
                out[3 * self.face + self.corner] = other.face;
        }
        i = end;
    }
}

void Mesh::FillAdjacency(float epsilon) {
    const size_t used = size_t(mesh->FaceCount()) * 3;
    // Without a table there is nothing to keep in step, and none is made here; GetAdjacency can
    // still build one while adjacencyOnDemand_ is set.
    if (!adjacency || adjacency->size() < used) {
        adjacency.reset();
        return;
    }
    // Entries past the faces that remain would still name faces that are gone.
    std::fill(adjacency->begin() + std::ptrdiff_t(used), adjacency->end(), kNoFace);
    ComputeAdjacency(*mesh, epsilon, adjacency->data());
}

// Needs a mesh. The vertex and index arrays must be final by now, since the adjacency is worked
// out from them.
void Mesh::AfterGeometryChange() {
    mesh->Invalidate();
    faceCount = mesh->FaceCount();
    // Matches exact positions, even if the table was first generated with a wider epsilon.
    FillAdjacency(0);
}

int32_t Mesh::GenerateAdjacency(float epsilon, uint32_t bufferBytes) {
    if (!mesh)
        return 0;
    // A buffer too small for three entries per face would be overrun.
    if (bufferBytes / sizeof(uint32_t) < size_t(mesh->FaceCount()) * 3)
        return 0;
    // The table takes the size of the caller's buffer, which may exceed the need: 100 faces fill
    // 300 entries, or 1200 bytes, and the rest stay kNoFace.
    adjacency = std::make_unique<std::vector<uint32_t>>(bufferBytes / sizeof(uint32_t), kNoFace);
    ComputeAdjacency(*mesh, epsilon, adjacency->data());
    adjacencyOnDemand_ = false;
    return 1;
}

const std::vector<uint32_t>* Mesh::GetAdjacency() {
    if (!adjacency && adjacencyOnDemand_ && mesh) {
        adjacency = std::make_unique<std::vector<uint32_t>>(size_t(mesh->FaceCount()) * 3);
        ComputeAdjacency(*mesh, 0, adjacency->data());
    }
    // The on-demand build gets one chance: the first call clears the flag, even when there was no
    // mesh to work from.
    adjacencyOnDemand_ = false;
    return adjacency.get();
}

// Drops faces that name a vertex twice. Corners are compared by index, so a face with two
// different vertices at one position stays. Vertices no longer used stay too, until a compacting
// step. The clean type has no effect.
int32_t Mesh::Clean(uint32_t /*cleanType*/) {
    if (!mesh)
        return 0;
    MeshGeometry& g = *mesh;
    std::vector<uint32_t> indices, attributes;
    for (uint32_t f = 0; f < g.FaceCount(); ++f) {
        const uint32_t a = g.indices[3 * f], b = g.indices[3 * f + 1], c = g.indices[3 * f + 2];
        if (a == b || b == c || c == a)
            continue;
        indices.insert(indices.end(), {a, b, c});
        attributes.push_back(g.attributes[f]);
    }
    g.indices = std::move(indices);
    g.attributes = std::move(attributes);
    AfterGeometryChange();
    return 1;
}

int32_t Mesh::OptimizeInPlace(uint32_t flags) {
    if (!mesh)
        return 0;
    MeshGeometry& g = *mesh;
    // These three flags lead to the same work, a sort of faces by material. order[i] is the old
    // number of the face that moves to place i: attributes {2, 0, 2, 1} give order {1, 3, 0, 2}.
    // The stable sort keeps the order within a material.
    if (flags & (kOptimizeAttrSort | kOptimizeVertexCache | kOptimizeStripReorder)) {
        std::vector<uint32_t> order(g.FaceCount());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return g.attributes[a] < g.attributes[b]; });
        std::vector<uint32_t> indices(g.indices.size()), attributes(g.attributes.size());
        for (size_t i = 0; i < order.size(); ++i) {
            attributes[i] = g.attributes[order[i]];
            for (int k = 0; k < 3; ++k)
                indices[3 * i + k] = g.indices[3 * order[i] + k];
        }
        g.indices = std::move(indices);
        g.attributes = std::move(attributes);
    }
    if (flags & kOptimizeCompact)
        CompactVertices(&g);
    AfterGeometryChange();
    return 1;
}

namespace {

bool SameVertex(const plat::xfile::Vertex& a, const plat::xfile::Vertex& b, const WeldEpsilons& eps) {
    return NearVec3(a.position, b.position, eps.position) && NearVec3(a.normal, b.normal, eps.normal) &&
           Near(a.texCoord.x, b.texCoord.x, eps.texCoord) && Near(a.texCoord.y, b.texCoord.y, eps.texCoord);
}

// Components close enough to the first vertex at the same position take its values.
void MatchPartially(std::vector<plat::xfile::Vertex>* vertices, const WeldEpsilons& eps) {
    // A representative maps to itself and is skipped below, so its values do not change during the
    // loop and the order of the vertices does not matter.
    const std::vector<uint32_t> first =
        Representatives(*vertices, eps.position, [&](const plat::xfile::Vertex& a, const plat::xfile::Vertex& b) {
            return NearVec3(a.position, b.position, eps.position);
        });
    for (uint32_t v = 0; v < vertices->size(); ++v) {
        const plat::xfile::Vertex& w = (*vertices)[first[v]];
        plat::xfile::Vertex& self = (*vertices)[v];
        if (first[v] == v)
            continue;
        self.position = w.position;
        // Normal and texture coordinates are judged separately, so a vertex may take one and keep
        // the other; the two texture components go together.
        if (NearVec3(self.normal, w.normal, eps.normal))
            self.normal = w.normal;
        if (Near(self.texCoord.x, w.texCoord.x, eps.texCoord) && Near(self.texCoord.y, w.texCoord.y, eps.texCoord))
            self.texCoord = w.texCoord;
    }
}

} // namespace

int32_t Mesh::WeldVertices(uint32_t flags, const WeldEpsilons* epsilons) {
    if (!mesh)
        return 0;
    const WeldEpsilons eps = epsilons ? *epsilons : WeldEpsilons{};
    MeshGeometry& g = *mesh;
    const bool partial = (flags & kWeldPartialMatches) != 0;
    if (partial)
        MatchPartially(&g.vertices, eps);
    // With both flags the weld ends at the snapped values, and vertex count and indices stay as
    // they were. Without kWeldPartialMatches, kWeldDoNotRemoveVertices has no effect.
    if (!(partial && (flags & kWeldDoNotRemoveVertices))) {
        const bool all = (flags & kWeldAll) != 0;
        // Welding all compares exact positions only.
        const float reach = all ? 0.0f : eps.position;
        // Under kWeldAll the position alone decides, so merged corners take the normal and texture
        // coordinates of the lowest-numbered vertex there.
        const std::vector<uint32_t> rep =
            Representatives(g.vertices, reach, [&](const plat::xfile::Vertex& a, const plat::xfile::Vertex& b) {
                return all ? NearVec3(a.position, b.position, 0) : SameVertex(a, b, eps);
            });
        // Indices move to the representatives first; that leaves the merged vertices unused, which
        // is how CompactVertices knows to drop them.
        for (uint32_t& i : g.indices)
            i = rep[i];
        CompactVertices(&g);
    }
    AfterGeometryChange();
    return 1;
}

int32_t Mesh::ComputeNormals() {
    if (!mesh)
        return 0;
    MeshGeometry& g = *mesh;
    for (plat::xfile::Vertex& v : g.vertices)
        v.normal = {0, 0, 0};
    // Each face adds its normal to its corners weighted by the corner's angle, so a corner's normal does not
    // depend on how its faces were cut into triangles.
    for (uint32_t f = 0; f < g.FaceCount(); ++f) {
        plat::xfile::Vertex* v[3] = {&g.vertices[g.indices[3 * f]], &g.vertices[g.indices[3 * f + 1]],
                                     &g.vertices[g.indices[3 * f + 2]]};
        const Vec3 n =
            plat::math::Normalize(plat::math::Cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position));
        for (int k = 0; k < 3; ++k) {
            const Vec3 a = plat::math::Normalize(v[(k + 1) % 3]->position - v[k]->position);
            const Vec3 b = plat::math::Normalize(v[(k + 2) % 3]->position - v[k]->position);
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN; the clamp prevents that.
            const float angle = std::acos(std::clamp(plat::math::Dot(a, b), -1.0f, 1.0f));
            // A square corner counts 90 degrees whether one triangle covers it or two of 45
            // degrees share it. Faces add up where they share a vertex index, so split vertices at
            // one position keep separate normals.
            v[k]->normal += n * angle;
        }
    }
    for (plat::xfile::Vertex& v : g.vertices)
        v.normal = plat::math::Normalize(v.normal);
    // Positions and faces are unchanged, so adjacency still holds and just the device copy has to
    // go.
    g.Invalidate();
    return 1;
}

int32_t Mesh::GenerateProgressiveMesh(const void* /*attributeWeights*/, const float* /*vertexWeights*/,
                                      uint32_t /*minValue*/, uint32_t /*options*/, int32_t releaseMesh) {
    // GetAdjacency may build the table here, so it has to run while the mesh still exists.
    if (!mesh || !GetAdjacency())
        return 0;
    // The result is a full copy with no reduction; the weights, minimum and options are ignored.
    // If the mesh is then released, Drawable falls back to this copy, while the methods here that
    // need mesh return without doing their work.
    progressiveMesh = mesh->Clone();
    if (releaseMesh)
        mesh.reset();
    return progressiveMesh ? 1 : 0;
}

void Mesh::ComputeBounds() {
    if (!mesh || mesh->vertices.empty())
        return;
    // Whole vertices are passed as points with their stride, which relies on the position being
    // the first member of Vertex.
    const void* points = mesh->vertices.data();
    const size_t n = mesh->vertices.size(), stride = sizeof(plat::xfile::Vertex);
    plat::math::ComputeBoundingBox(points, n, stride, &boxMin, &boxMax);
    boxSize = boxMax - boxMin;
    plat::math::ComputeBoundingSphere(points, n, stride, &sphereCentre, &sphereRadius);
}

void ComputeTriangleBounds(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3* min, Vec3* max) {
    *min = plat::math::Minimize(plat::math::Minimize(p0, p1), p2);
    *max = plat::math::Maximize(plat::math::Maximize(p0, p1), p2);
}

void Mesh::BuildCollisionTriangles() {
    if (!mesh)
        return;
    const MeshGeometry& g = *mesh;
    const uint32_t faces = g.FaceCount();
    // Replaces the old table, so pointers into it that PushOutSphere left in a queue must be used
    // up before a rebuild.
    collisionTriangles = std::make_unique<CollisionTriangle[]>(faces);
    collisionCount_ = faces;
    faceCount = faces;
    for (uint32_t f = 0; f < faces; ++f) {
        CollisionTriangle& t = collisionTriangles[f];
        t.p0 = g.vertices[g.indices[3 * f]].position;
        t.p1 = g.vertices[g.indices[3 * f + 1]].position;
        t.p2 = g.vertices[g.indices[3 * f + 2]].position;
        // Unit length matters: PushOutSphere reads a dot product with this normal as a distance.
        t.normal = plat::math::Normalize(plat::math::Cross(t.p1 - t.p0, t.p2 - t.p0));
        ComputeTriangleBounds(t.p0, t.p1, t.p2, &t.boxMin, &t.boxMax);
    }
}
