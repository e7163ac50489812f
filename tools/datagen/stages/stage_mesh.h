// Meshes of the stages built from quads and solids: every face's winding is set from the side it faces, so the
// collision normals point out and the front faces run clockwise as the client draws them.
#pragma once

#include "tools/datagen/x_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen::stages {

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, float s);
V3 Cross(V3 a, V3 b);
float Dot(V3 a, V3 b);
V3 Normalised(V3 a);

struct UV {
    float u = 0, v = 0;
};

// How box sides map their texture: u along the side / uSize, v down from... see Box.
struct BoxSkin {
    int side = 0;        // material of the four sides
    int top = 0;         // material of the top (and bottom)
    float uSize = 1;     // world units per texture repeat across a side
    float vSize = 1;     // world units per texture repeat up a side; the texture's bottom sits on the base
    float topSize = 1;   // world units per repeat on the top
    bool bottom = false; // whether the underside is closed
};

class MeshBuilder {
public:
    // materials: the X materials in order (pieces give white ones, buildings their textured ones).
    explicit MeshBuilder(std::vector<XMaterial> materials);

    // A planar quad with its corners in order around it, facing the given side.
    void Quad(V3 a, V3 b, V3 c, V3 d, V3 facing, UV ua, UV ub, UV uc, UV ud, int material);
    void Tri(V3 a, V3 b, V3 c, V3 facing, UV ua, UV ub, UV uc, int material);
    // An upward rectangle at height y, texture repeating every `size` units in world x and z.
    void Floor(float x0, float z0, float x1, float z1, float y, float size, int material, bool down = false);
    // An axis-aligned box from its minimum to its maximum corner.
    void Box(V3 lo, V3 hi, const BoxSkin& skin);
    // A vertical wall face between two points on the ground plane, from y0 to y1, facing `facing`.
    void Wall(float x0, float z0, float x1, float z1, float y0, float y1, V3 facing, float uSize, float vSize,
              int material);
    // An upright cylinder (n sides) with a top cap.
    void Cylinder(V3 base, float radius, float height, int sides, int material, int topMaterial, float uSize,
                  float vSize);
    // A rounded crown of leaves: a stretched octahedron-like solid of 8 x 4 facets.
    void Blob(V3 centre, float rx, float ry, float rz, int material, uint32_t seed);

    XMesh Finish(const std::string& frameName = "Root") const;
    size_t VertexCount() const { return mesh_.vertices.size(); }

private:
    XMesh mesh_;
};

// A shallow, bumpy heap of debris over a footprint (for destroyed buildings).
void RubbleHeap(MeshBuilder* b, float width, float depth, float height, int material, uint32_t seed);

} // namespace datagen::stages
