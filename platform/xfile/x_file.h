// Reader of DirectX X files (text and binary) into one mesh: a vertex array, a triangle index array, a material
// index per face and the materials in file order. Meshes inside frames are placed by their frames' transforms.
#pragma once

#include "platform/math/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::xfile {

struct Vertex {
    math::Vec3 position;
    math::Vec3 normal;
    math::Vec2 texCoord;
};
static_assert(sizeof(Vertex) == 32, "vertices are uploaded as they are");

struct Material {
    math::Vec4 diffuse; // r, g, b, a
    float power = 0;
    math::Vec3 specular;
    math::Vec3 emissive;
    std::string textureFile; // as the file writes it; empty when the material names no picture
};

struct Frame {
    std::string name;
    int parent = -1; // index into MeshData::frames, -1 at the top level
    math::Matrix local;
    math::Matrix combined; // local x parent's combined
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;    // three per face
    std::vector<uint32_t> attributes; // material index of each face
    std::vector<Material> materials;
    std::vector<Frame> frames; // parents before children, in file order
    bool index32 = false;      // more vertices than 16-bit indices can address
    bool hasNormals = false;
    bool hasTexCoords = false;

    uint32_t FaceCount() const { return static_cast<uint32_t>(attributes.size()); }
};

// Every count in a file is capped so that a hostile file cannot ask for absurd allocations.
constexpr uint32_t kMaxElements = 1u << 24;
constexpr int kMaxNesting = 64;

// Both return false and leave *out empty with a reason in *error when the file cannot be used.
bool ReadXFile(const std::string& path, MeshData* out, std::string* error);
bool ReadXMemory(const void* data, size_t size, MeshData* out, std::string* error);

} // namespace plat::xfile
