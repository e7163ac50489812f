// Writes meshes as X files, text or binary, and pictures as PNG, BMP or DDS, for the sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct XVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct XMaterial {
    float r, g, b, a;
    float power;
    float specular[3];
    float emissive[3];
    std::string texture; // empty: no TextureFilename
};

struct XMesh {
    std::string frameName = "Root";
    float frameMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<XVertex> vertices;
    std::vector<uint32_t> triangles; // three per face, clockwise seen from the front
    std::vector<uint32_t> faceMaterials;
    std::vector<XMaterial> materials;
    bool withNormals = true;
};

std::string XText(const XMesh& mesh);
std::vector<uint8_t> XBinary(const XMesh& mesh);

// Pixels are 0xAARRGGBB, rows top-down.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint32_t>& argb);
std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<uint32_t>& argb);
// DXT1 when there is no transparency to keep, DXT5 otherwise; width and height multiples of 4.
std::vector<uint8_t> DdsBytes(int width, int height, const std::vector<uint32_t>& argb, bool withAlpha);

} // namespace datagen
