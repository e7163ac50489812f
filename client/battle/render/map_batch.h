// The map's pieces and buildings gathered by the palette they draw with, so that each material of a palette is
// one call over every copy placed so far instead of one call per copy and material. A frame's map holds a few
// hundred copies, and the software renderer pays for each call far more than for the vertices.
#pragma once

#include "client/engine/assets/part_batch.h"
#include "platform/math/types.h"

#include <cstddef>
#include <vector>

class Mesh;

class MapBatch {
public:
    // Fixed-function (textured, lit by the device's light), or through the effect's current technique.
    explicit MapBatch(PartBatch::Look look) : look_(look) {}

    // The mesh at a translation, with the materials and textures of the palette (the mesh's own for a building).
    void Add(const Mesh* mesh, const Mesh* palette, const plat::math::Vec3& at);
    bool Empty() const { return used_ == 0; }
    // Draws what was added, palette after palette in the order they first came, and empties the batch. The
    // fixed-function batch puts an identity world in the device; for the effect the caller has set the effect's
    // matrices of an identity world. What is drawn after may rely on it being drawn (water seen over the map).
    void Flush();

private:
    struct Group {
        const Mesh* palette = nullptr;
        PartBatch batch;
    };
    PartBatch::Look look_;
    std::vector<Group> groups_;
    size_t used_ = 0;
};
