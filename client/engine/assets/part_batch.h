// Parts that share one palette of materials, drawn as one call per material instead of one per part and
// material. Each part's vertices are moved into world space here, so that the device draws every part of a
// material together with an identity world: the software renderer pays for each call far more than for the
// vertices, and a robot of thirty parts in eight materials is eight calls a pass instead of ninety.
#pragma once

#include "client/engine/assets/face_cull.h"
#include "platform/math/types.h"
#include "platform/xfile/x_file.h"

#include <cstdint>
#include <vector>

class Mesh;
struct MeshGeometry;
class ModelNode;

class PartBatch {
public:
    // How a normal follows its part: the fixed-function pipeline's inverse transpose of the world, or the world
    // itself as the effect's shaders take it.
    enum class Normals { kInverseTranspose, kWorld };
    enum class Look { kTextured, kUntextured, kEffect };

    // Starts the batch's list of parts. Within one frame (the device's scene count) the world-space copy of a
    // list that comes again unchanged is kept: a robot is drawn by up to three passes a frame.
    void Begin(Normals normals, uint64_t frame);
    // The part's mesh (or its full-quality progressive mesh) at the part's world matrix.
    void Add(const ModelNode& part);
    // A mesh at a world matrix, as a part would be.
    void Add(const Mesh* mesh, const plat::math::Matrix& world);
    // Each material i of the palette (none when it is null) with subset i of every part that has it, as drawing
    // the parts one by one with the palette's materials would (up to the smaller material count of part and
    // palette). The caller has put an identity world in the device (fixed-function looks) or the effect, and
    // opened the effect. The draw order is material by material rather than part by part, which depth-tested
    // opaque parts do not show. Faces the device's cull mode is sure to drop are not sent.
    void Draw(const Mesh* palette, Look look);

private:
    struct Piece {
        const Mesh* own;
        const MeshGeometry* geometry;
        plat::math::Matrix world;
        plat::math::Matrix normals;
        size_t vertexCount;
    };
    // One call: the vertices its faces use in world space, and the faces.
    struct Call {
        std::vector<plat::xfile::Vertex> vertices;
        std::vector<uint16_t> narrow;
        std::vector<uint32_t> wide;
        // The faces a view does not cull (see face_cull.h), and that view; a robot's main and glow passes share it.
        std::vector<uint16_t> shownNarrow;
        std::vector<uint32_t> shownWide;
        bool shownValid = false;
        FaceCullView shownFor;
    };
    void Truncate(size_t pieces);
    void BuildCalls(uint32_t paletteCount);

    Normals normals_ = Normals::kWorld;
    uint64_t frame_ = ~uint64_t(0);
    size_t cursor_ = 0;
    std::vector<Piece> pieces_;
    // The calls are made for this many palette materials; -1 when they must be made again.
    int64_t builtFor_ = -1;
    std::vector<Call> calls_;
};
