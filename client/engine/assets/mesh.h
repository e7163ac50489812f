// A mesh from an X file with its materials and one texture each, collision triangles, bounds, ray and sphere
// queries, and drawing. The geometry stays on the CPU for the queries; device buffers are made on the main thread
// at the first draw, so loader threads never touch the device.
#pragma once

#include "client/engine/assets/texture.h"
#include "protocol/message_queue.h"
#include "platform/gfx/types.h"
#include "platform/math/types.h"
#include "platform/xfile/x_file.h"

#include <cstdint>
#include <memory>
#include <vector>

class TextureManager;

namespace plat::gfx {
class VertexBuffer;
class IndexBuffer;
} // namespace plat::gfx

struct CollisionTriangle {
    plat::math::Vec3 p0, p1, p2;
    plat::math::Vec3 normal; // normalise((p1 - p0) x (p2 - p0))
    plat::math::Vec3 boxMin, boxMax;
};
static_assert(sizeof(CollisionTriangle) == 72, "collision triangles are 18 floats");

// Candidate triangles between the face pass and the edge pass of the sphere push-out; items are
// const CollisionTriangle* into the mesh's table.
using TriangleQueue = GenericQueue;

// Vertex layout of every mesh: position, normal, one texture coordinate pair.
constexpr uint32_t kMeshFvf = plat::gfx::kFvfXyz | plat::gfx::kFvfNormal | plat::gfx::kFvfTex1;

// Optimisation flags: faces grouped by material; unused vertices removed. The cache orders imply grouping.
enum MeshOptimize : uint32_t {
    kOptimizeCompact = 0x01000000,
    kOptimizeAttrSort = 0x02000000,
    kOptimizeVertexCache = 0x04000000,
    kOptimizeStripReorder = 0x08000000,
};

// Weld flags. Weld all: vertices at the same position become one whatever their other components. Partial
// matches: each component within its epsilon of the first vertex at that position takes that vertex's value,
// and vertices that then match in full are welded, unless do-not-remove keeps every vertex (indices stay).
// Do-not-split only concerns a cache optimisation and changes nothing here.
enum MeshWeld : uint32_t {
    kWeldAll = 0x1,
    kWeldPartialMatches = 0x2,
    kWeldDoNotRemoveVertices = 0x4,
    kWeldDoNotSplit = 0x8,
};

// Clean types are accepted as flags; every clean removes faces that repeat a vertex.
struct WeldEpsilons {
    float position = 0;
    float normal = 0;
    float texCoord = 0;
};

// The mesh proper: one vertex array, one index array (three per face), a material index per face, and the
// device copy with the faces grouped by material.
struct MeshGeometry {
    std::vector<plat::xfile::Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> attributes;
    bool index32 = false;

    struct Subset {
        uint32_t startIndex = 0;
        uint32_t faceCount = 0;
    };
    std::unique_ptr<plat::gfx::VertexBuffer> vertexBuffer;
    std::unique_ptr<plat::gfx::IndexBuffer> indexBuffer;
    std::vector<Subset> subsets; // by material index

    // The faces of one material with the vertices they use, numbered anew in the order first met.
    struct MaterialRun {
        std::vector<uint32_t> vertices; // into `vertices`
        std::vector<uint32_t> indices;  // into the run's own vertices
    };
    // By material index, in face order; made again when the arrays changed (Invalidate, or other sizes).
    const std::vector<MaterialRun>& MaterialRuns() const;

    MeshGeometry() = default;
    ~MeshGeometry();
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    uint32_t FaceCount() const { return static_cast<uint32_t>(attributes.size()); }
    // Main thread: makes (or remakes after a change) the device buffers.
    bool Upload();
    // After the arrays changed: the device copy is stale.
    void Invalidate();
    void DrawSubset(uint32_t attribute);
    std::unique_ptr<MeshGeometry> Clone() const;

private:
    mutable std::vector<MaterialRun> runs_;
    mutable size_t runsFor_[2] = {~size_t(0), ~size_t(0)}; // vertex and index counts the runs were made for
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Texture shift: pictures are loaded at size / 2^shift; -1 loads no pictures at all. The pictures the file
    // names are looked up in pictureFolder when one is given (and shared under that joined name).
    int32_t LoadX(const char* file, int32_t textureShift, TextureManager* manager, const char* pictureFolder = nullptr);
    int32_t LoadScrambledX(const char* file, uint32_t key, TextureManager* manager,
                           const char* pictureFolder = nullptr);
    int32_t LoadScrambledXScaled(const char* file, int32_t textureShift, uint32_t key, TextureManager* manager,
                                 const char* pictureFolder = nullptr);
    void Release();

    int32_t GenerateAdjacency(float epsilon, uint32_t bufferBytes);
    // The adjacency of the mesh as loaded (three entries a face), worked out at the first call; null when there is
    // neither a mesh nor an adjacency buffer.
    const std::vector<uint32_t>* GetAdjacency();
    int32_t Clean(uint32_t cleanType);
    int32_t OptimizeInPlace(uint32_t flags);
    int32_t WeldVertices(uint32_t flags, const WeldEpsilons* epsilons);
    int32_t ComputeNormals();
    // The progressive mesh keeps every face (it is always used at full quality).
    int32_t GenerateProgressiveMesh(const void* attributeWeights, const float* vertexWeights, uint32_t minValue,
                                    uint32_t options, int32_t releaseMesh);
    void ComputeBounds();
    // The geometry that draws: the mesh, or once it is released the progressive mesh at full quality.
    MeshGeometry* Drawable() const;
    void BuildCollisionTriangles();
    // Entries of the collision table (0 until it is built).
    uint32_t CollisionCount() const { return collisionTriangles ? collisionCount_ : 0; }

    int32_t IntersectRay(const plat::math::Vec3& origin, const plat::math::Vec3& direction, float* distance,
                         uint32_t* triangle) const;
    int32_t IntersectRayTransformed(const plat::math::Vec3& origin, const plat::math::Vec3& direction, float* distance,
                                    uint32_t* triangle, const plat::math::Matrix& world) const;
    int32_t IntersectRayBounds(const plat::math::Vec3& origin, const plat::math::Vec3& direction,
                               float* distance) const;
    int32_t PushOutSphere(plat::math::Vec3* centre, float radius, float* pushLength, plat::math::Vec3* pushDirection,
                          TriangleQueue* queue) const;
    int32_t PushOutSphereEdges(plat::math::Vec3* centre, float radius, float* pushLength,
                               plat::math::Vec3* pushDirection, TriangleQueue* queue) const;
    int32_t PushOutSphereTransformed(plat::math::Vec3* centre, float radius, float* pushLength,
                                     plat::math::Vec3* pushDirection, TriangleQueue* queue,
                                     const plat::math::Matrix& world) const;
    int32_t PushOutSphereEdgesTransformed(plat::math::Vec3* centre, float radius, float* pushLength,
                                          plat::math::Vec3* pushDirection, TriangleQueue* queue,
                                          const plat::math::Matrix& world) const;

    // Main thread only.
    void Draw();
    void DrawAlpha(float factor);
    void DrawEffect();
    void DrawEffectAlpha(float factor);
    void DrawWithMaterialsOf(Mesh* other);
    void DrawEffectWithMaterialsOf(Mesh* other);

    std::unique_ptr<MeshGeometry> mesh;
    std::unique_ptr<MeshGeometry> progressiveMesh;
    std::vector<plat::gfx::Material> materials;
    std::vector<Texture*> textures;
    uint32_t materialCount = 0;
    std::unique_ptr<std::vector<uint32_t>> adjacency; // three per face; see GetAdjacency
    uint32_t faceCount = 0;
    std::unique_ptr<CollisionTriangle[]> collisionTriangles;
    plat::math::Vec3 boxMin, boxMax;
    plat::math::Vec3 boxSize;
    plat::math::Vec3 sphereCentre;
    float sphereRadius = 0;

private:
    struct Loaded;
    static void Convert(plat::xfile::MeshData& data, const char* pictureFolder, Loaded* out);
    int32_t Adopt(Loaded&& loaded);
    void DrawMaterials(const Mesh& source, uint32_t count, float alphaFactor, bool withEffect);
    void FillAdjacency(float epsilon);
    void AfterGeometryChange();

    uint32_t collisionCount_ = 0;
    // A loaded mesh has an adjacency that nobody has asked for yet.
    bool adjacencyOnDemand_ = false;
};

// Neighbour face across each edge of each face (0xFFFFFFFF where none); corners whose positions lie within
// epsilon of each other on every axis count as one point.
void ComputeAdjacency(const MeshGeometry& geometry, float epsilon, uint32_t* out);

// The ray against the 12 triangles of a box's faces; the nearest distance in units of the direction's length.
int32_t IntersectRayBox(const plat::math::Vec3& boxMin, const plat::math::Vec3& boxMax, const plat::math::Vec3& origin,
                        const plat::math::Vec3& direction, float* distance);
void ComputeTriangleBounds(const plat::math::Vec3& p0, const plat::math::Vec3& p1, const plat::math::Vec3& p2,
                           plat::math::Vec3* min, plat::math::Vec3* max);
