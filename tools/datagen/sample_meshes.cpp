// Sample meshes for the mesh tests, benchmarks and later loaders: a textured cube, a quad, a cube with several
// materials, a grid of more than 65,535 vertices and a 10,000-face grid, plain and scrambled, with their pictures.
#include "tools/datagen/data_writer.h"
#include "tools/datagen/scrambled_file.h"
#include "tools/datagen/x_writer.h"

#include <cmath>

namespace datagen {

namespace {

const std::string kFolder = "sample/mesh/";

struct Vec {
    float x, y, z;
};

Vec Add(Vec a, Vec b, float s) {
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

// A face seen from outside: normal n, right r and up u with r x u = -n (front faces run clockwise).
void AddFace(XMesh* m, Vec centre, Vec n, Vec r, Vec u, uint32_t material) {
    const uint32_t base = uint32_t(m->vertices.size());
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const Vec p = Add(Add(centre, r, corners[k][0]), u, corners[k][1]);
        m->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, uvs[k][0], uvs[k][1]});
    }
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    m->faceMaterials.insert(m->faceMaterials.end(), {material, material});
}

// The cube from -1 to 1; sides take materials from the table (front, back, right, left, top, bottom).
XMesh Cube(const uint32_t materials[6]) {
    XMesh m;
    AddFace(&m, {0, 0, -1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, materials[0]);
    AddFace(&m, {0, 0, 1}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, materials[1]);
    AddFace(&m, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, materials[2]);
    AddFace(&m, {-1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}, materials[3]);
    AddFace(&m, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, materials[4]);
    AddFace(&m, {0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}, materials[5]);
    return m;
}

XMaterial Colour(float r, float g, float b, const std::string& texture) {
    return XMaterial{r, g, b, 1, 10, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, texture};
}

// A flat grid facing up: quadsX x quadsZ quads of size 1 from the origin, two faces each.
XMesh Grid(int quadsX, int quadsZ, const std::string& texture) {
    XMesh m;
    m.materials.push_back(Colour(1, 1, 1, texture));
    const int columns = quadsX + 1;
    for (int z = 0; z <= quadsZ; ++z) {
        for (int x = 0; x <= quadsX; ++x)
            m.vertices.push_back(
                {float(x), 0, float(z), 0, 1, 0, float(x) / float(quadsX), 1 - float(z) / float(quadsZ)});
    }
    for (int z = 0; z < quadsZ; ++z) {
        for (int x = 0; x < quadsX; ++x) {
            const uint32_t bl = uint32_t(z * columns + x), br = bl + 1, tl = bl + uint32_t(columns), tr = tl + 1;
            m.triangles.insert(m.triangles.end(), {tl, tr, br, tl, br, bl});
            m.faceMaterials.insert(m.faceMaterials.end(), {0, 0});
        }
    }
    return m;
}

std::vector<uint32_t> Checker(int size, int cells, uint32_t a, uint32_t b) {
    std::vector<uint32_t> px(size_t(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            px[size_t(y) * size + x] = ((x * cells / size + y * cells / size) % 2) ? b : a;
    }
    return px;
}

bool Write(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes, bool scrambled) {
    const std::string path = dir + "/" + kFolder + name;
    return scrambled ? WriteScrambledFile(path, bytes.data(), bytes.size())
                     : WriteFileIfChanged(path, bytes.data(), bytes.size());
}

bool WriteText(const std::string& dir, const std::string& name, const std::string& text, bool scrambled) {
    return Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()), scrambled);
}

bool WritePictures(const std::string& dir) {
    // Orange and dark blue squares, 4 x 4 on 64 x 64.
    const std::vector<uint32_t> cube = Checker(64, 4, 0xFFFF8000, 0xFF002080);
    const std::vector<uint8_t> png = PngBytes(64, 64, cube);
    const std::vector<uint32_t> quad = Checker(32, 2, 0xFF00C000, 0xFFFFFFFF);
    const std::vector<uint32_t> multi = Checker(16, 2, 0xFFFF0000, 0xFFFFFF00);
    const std::vector<uint8_t> dds = DdsBytes(16, 16, multi, false);
    return Write(dir, "cube.png", png, false) && Write(dir, "cube_s.png", png, true) &&
           Write(dir, "quad.bmp", BmpBytes(32, 32, quad), false) && Write(dir, "multi.dds", dds, false) &&
           Write(dir, "multi_s.dds", dds, true) &&
           Write(dir, "bench.png", PngBytes(256, 256, Checker(256, 16, 0xFF808080, 0xFF404040)), false);
}

bool WriteSampleMeshes(const std::string& dir) {
    if (!WritePictures(dir))
        return false;
    const uint32_t one[6] = {0, 0, 0, 0, 0, 0};
    XMesh cube = Cube(one);
    cube.materials.push_back(Colour(1, 1, 1, kFolder + "cube.png"));
    XMesh cubeScrambled = cube;
    cubeScrambled.materials[0].texture = kFolder + "cube_s.png";

    XMesh quad;
    AddFace(&quad, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0);
    quad.materials.push_back(Colour(1, 1, 1, kFolder + "quad.bmp"));

    // Red with a DDS picture, green without a picture, blue with the cube's picture.
    const uint32_t three[6] = {0, 1, 2, 2, 1, 0};
    XMesh multi = Cube(three);
    multi.materials = {Colour(1, 0, 0, kFolder + "multi.dds"), Colour(0, 1, 0, ""),
                       Colour(0, 0, 1, kFolder + "cube.png")};
    XMesh multiScrambled = multi;
    multiScrambled.materials[0].texture = kFolder + "multi_s.dds";
    multiScrambled.materials[2].texture = kFolder + "cube_s.png";

    XMesh big = Grid(259, 259, kFolder + "cube.png"); // 260 x 260 = 67,600 vertices
    big.withNormals = false;
    const XMesh bench = Grid(100, 50, kFolder + "bench.png"); // 10,000 faces

    return WriteText(dir, "cube.x", XText(cube), false) && Write(dir, "cube_bin.x", XBinary(cube), false) &&
           WriteText(dir, "cube_s.x", XText(cubeScrambled), true) &&
           Write(dir, "cube_bin_s.x", XBinary(cubeScrambled), true) && WriteText(dir, "quad.x", XText(quad), false) &&
           WriteText(dir, "multi.x", XText(multi), false) && WriteText(dir, "multi_s.x", XText(multiScrambled), true) &&
           Write(dir, "big.x", XBinary(big), false) && Write(dir, "big_s.x", XBinary(big), true) &&
           WriteText(dir, "bench10k.x", XText(bench), false) && Write(dir, "bench10k_bin.x", XBinary(bench), false);
}

const DataWriter reg("sample_meshes", WriteSampleMeshes);

} // namespace

} // namespace datagen
