// X file and picture writers of the sample data.
#include "tools/datagen/x_writer.h"

#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

namespace datagen {

namespace {

// Fixed notation with six decimals, never an exponent. The buffer holds 31 characters, enough for
// magnitudes below 1e23; values that round below 0.000001 come out as zero.
std::string Num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(f));
    return buf;
}

// Every number ends in a semicolon and a colour adds a second one to close itself, while the lone
// power has just its own: a power of 24 gives "24.000000;". The text is nested in the material
// list that XText has open.
void AppendMaterialText(const XMaterial& m, std::string* s) {
    *s += "   Material {\n    " + Num(m.r) + ";" + Num(m.g) + ";" + Num(m.b) + ";" + Num(m.a) + ";;\n    " +
          Num(m.power) + ";\n    " + Num(m.specular[0]) + ";" + Num(m.specular[1]) + ";" + Num(m.specular[2]) +
          ";;\n    " + Num(m.emissive[0]) + ";" + Num(m.emissive[1]) + ";" + Num(m.emissive[2]) + ";;\n";
    if (!m.texture.empty())
        *s += "    TextureFilename { \"" + m.texture + "\"; }\n";
    *s += "   }\n";
}

// Binary token stream.
struct Tokens {
    // Bytes in call order, little-endian on any host because the integers are split by shifts.
    // Nesting is not tracked, so the caller must pair each Open with a Close.
    std::vector<uint8_t> out;
    void U16(uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    // Token, length, then the characters without a terminator: "Mesh" takes 2 + 4 + 4 = 10 bytes.
    void Name(const std::string& n) {
        U16(1);
        U32(uint32_t(n.size()));
        out.insert(out.end(), n.begin(), n.end());
    }
    void String(const std::string& s) {
        U16(2);
        U32(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        U16(0x14); // its separator, a token like any other
    }
    void Open() { U16(0x0a); }
    void Close() { U16(0x0b); }
    // The count written here is the list's own length. A count that belongs to the mesh data is
    // one more value in the list, so a single 3 is stored as token 6, length 1, value 3.
    void Ints(const std::vector<uint32_t>& v) {
        U16(6);
        U32(uint32_t(v.size()));
        for (uint32_t x : v)
            U32(x);
    }
    void Floats(const std::vector<float>& v) {
        U16(7);
        U32(uint32_t(v.size()));
        for (float f : v) {
            uint32_t bits;
            // Copies the bit pattern; a cast would convert the number to an integer instead.
            std::memcpy(&bits, &f, 4);
            U32(bits);
        }
    }
};

// Each triangle becomes its corner count and three indices, so one triangle 0, 1, 2 with the count
// gives 1, 3, 0, 1, 2. Indices left over after the last full triangle are dropped.
std::vector<uint32_t> FaceList(const XMesh& m, bool withCount) {
    std::vector<uint32_t> v;
    if (withCount)
        v.push_back(uint32_t(m.triangles.size() / 3));
    for (size_t f = 0; f < m.triangles.size() / 3; ++f)
        v.insert(v.end(), {3, m.triangles[3 * f], m.triangles[3 * f + 1], m.triangles[3 * f + 2]});
    return v;
}

} // namespace

// Builds the same tree as XBinary: frame, matrix, mesh, then normals, texture coordinates and
// materials inside the mesh. A change to the structure belongs in both.
std::string XText(const XMesh& m) {
    std::string s = "xof 0303txt 0032\n";
    s += "Frame " + m.frameName + " {\n FrameTransformMatrix {\n  ";
    // In the lists, a separator stands between entries and a different ending closes the last one,
    // hence the test for the last index here and in the loops below.
    for (int i = 0; i < 16; ++i)
        s += Num(m.frameMatrix[i]) + (i < 15 ? "," : ";;\n }\n");
    s += " Mesh {\n  " + std::to_string(m.vertices.size()) + ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const XVertex& v = m.vertices[i];
        s += "  " + Num(v.x) + ";" + Num(v.y) + ";" + Num(v.z) + (i + 1 < m.vertices.size() ? ";,\n" : ";;\n");
    }
    const size_t faces = m.triangles.size() / 3;
    s += "  " + std::to_string(faces) + ";\n";
    for (size_t f = 0; f < faces; ++f)
        s += "  3;" + std::to_string(m.triangles[3 * f]) + "," + std::to_string(m.triangles[3 * f + 1]) + "," +
             std::to_string(m.triangles[3 * f + 2]) + (f + 1 < faces ? ";,\n" : ";;\n");
    // There is one normal per vertex, so the normals' face list repeats the mesh's indices
    // unchanged.
    if (m.withNormals) {
        s += "  MeshNormals {\n  " + std::to_string(m.vertices.size()) + ";\n";
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            const XVertex& v = m.vertices[i];
            s += "  " + Num(v.nx) + ";" + Num(v.ny) + ";" + Num(v.nz) + (i + 1 < m.vertices.size() ? ";,\n" : ";;\n");
        }
        s += "  " + std::to_string(faces) + ";\n";
        for (size_t f = 0; f < faces; ++f)
            s += "  3;" + std::to_string(m.triangles[3 * f]) + "," + std::to_string(m.triangles[3 * f + 1]) + "," +
                 std::to_string(m.triangles[3 * f + 2]) + (f + 1 < faces ? ";,\n" : ";;\n");
        s += "  }\n";
    }
    s += "  MeshTextureCoords {\n  " + std::to_string(m.vertices.size()) + ";\n";
    for (size_t i = 0; i < m.vertices.size(); ++i)
        s += "  " + Num(m.vertices[i].u) + ";" + Num(m.vertices[i].v) + (i + 1 < m.vertices.size() ? ";,\n" : ";;\n");
    // Material count, face count, one material index per face, then the materials themselves. The
    // loop reads an index for each triangle, so faceMaterials needs at least that many entries.
    s += "  }\n  MeshMaterialList {\n  " + std::to_string(m.materials.size()) + ";\n  " + std::to_string(faces) + ";\n";
    for (size_t f = 0; f < faces; ++f)
        s += "  " + std::to_string(m.faceMaterials[f]) + (f + 1 < faces ? ",\n" : ";\n");
    for (const XMaterial& mat : m.materials)
        AppendMaterialText(mat, &s);
    s += "  }\n }\n}\n";
    return s;
}

std::vector<uint8_t> XBinary(const XMesh& m) {
    Tokens t;
    // The 16 header characters are raw text, not a token. The closing 0032 announces 32-bit
    // floats, which is what Floats writes.
    const std::string header = "xof 0303bin 0032";
    t.out.assign(header.begin(), header.end());
    t.Name("Frame");
    t.Name(m.frameName);
    t.Open();
    t.Name("FrameTransformMatrix");
    t.Open();
    t.Floats(std::vector<float>(m.frameMatrix, m.frameMatrix + 16));
    t.Close();
    t.Name("Mesh");
    t.Open();
    t.Ints({uint32_t(m.vertices.size())});
    // Collected first because a float list states its length ahead of its values.
    std::vector<float> positions, normals, uvs;
    for (const XVertex& v : m.vertices) {
        positions.insert(positions.end(), {v.x, v.y, v.z});
        normals.insert(normals.end(), {v.nx, v.ny, v.nz});
        uvs.insert(uvs.end(), {v.u, v.v});
    }
    t.Floats(positions);
    t.Ints(FaceList(m, true));
    if (m.withNormals) {
        t.Name("MeshNormals");
        t.Open();
        t.Ints({uint32_t(m.vertices.size())});
        t.Floats(normals);
        t.Ints(FaceList(m, true));
        t.Close();
    }
    t.Name("MeshTextureCoords");
    t.Open();
    t.Ints({uint32_t(m.vertices.size())});
    t.Floats(uvs);
    t.Close();
    t.Name("MeshMaterialList");
    t.Open();
    // The face count comes from faceMaterials here but from the triangles in XText, so the two
    // must agree. Two faces sharing one material give 1, 2, 0, 0.
    std::vector<uint32_t> list = {uint32_t(m.materials.size()), uint32_t(m.faceMaterials.size())};
    list.insert(list.end(), m.faceMaterials.begin(), m.faceMaterials.end());
    t.Ints(list);
    for (const XMaterial& mat : m.materials) {
        t.Name("Material");
        t.Open();
        // Eleven floats in the fixed order of the Material template: colour 4, power 1, specular
        // 3, emissive 3.
        t.Floats({mat.r, mat.g, mat.b, mat.a, mat.power, mat.specular[0], mat.specular[1], mat.specular[2],
                  mat.emissive[0], mat.emissive[1], mat.emissive[2]});
        if (!mat.texture.empty()) {
            t.Name("TextureFilename");
            t.Open();
            t.String(mat.texture);
            t.Close();
        }
        t.Close();
    }
    t.Close(); // material list
    t.Close(); // mesh
    t.Close(); // frame
    return t.out;
}

namespace {

// Shifts make the byte order the same on any host: 0xFF102030 becomes 10 20 30 FF.
std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba;
    rgba.reserve(argb.size() * 4);
    for (uint32_t p : argb)
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
    return rgba;
}

// stb may deliver a picture in several pieces, so each call adds to the vector passed as context.
void Append(void* context, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(context);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Overwrites four bytes in place, low byte first; the vector must already reach that far, or at()
// throws.
void Put32(std::vector<uint8_t>* v, size_t at, uint32_t x) {
    for (size_t i = 0; i < 4; ++i)
        v->at(at + i) = uint8_t(x >> (8 * i));
}

} // namespace

std::vector<uint8_t> PngBytes(int width, int height, const std::vector<uint32_t>& argb) {
    const std::vector<uint8_t> rgba = ToRgba(argb);
    std::vector<uint8_t> out;
    // The rows are tightly packed, and argb must hold width times height pixels, as its length is
    // not passed on. If the encoder fails, the result stays empty.
    stbi_write_png_to_func(Append, &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<uint32_t>& argb) {
    const std::vector<uint8_t> rgba = ToRgba(argb);
    std::vector<uint8_t> rgb;
    // Alpha is dropped for a 24-bit picture. stb itself turns the rows bottom-up, swaps to BGR and
    // pads them.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    std::vector<uint8_t> out;
    stbi_write_bmp_to_func(Append, &out, width, height, 3, rgb.data());
    return out;
}

std::vector<uint8_t> DdsBytes(int width, int height, const std::vector<uint32_t>& argb, bool withAlpha) {
    // Magic of 4 bytes plus a header of 124. Fields not set below stay zero, and the offsets count
    // from the start of the file, magic included.
    std::vector<uint8_t> out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    Put32(&out, 4, 124);
    Put32(&out, 8, 0x81007); // caps, height, width, pixel format, linear size
    Put32(&out, 12, uint32_t(height));
    Put32(&out, 16, uint32_t(width));
    // A 4 x 4 block takes 16 bytes as DXT5 and 8 as DXT1, so 256 x 256 gives 64 * 64 * 16 = 65536
    // or half that.
    Put32(&out, 20, uint32_t((width / 4) * (height / 4) * (withAlpha ? 16 : 8)));
    Put32(&out, 28, 1);
    // The pixel format has a size field of its own; the flag after it says that the four-character
    // code is what counts.
    Put32(&out, 76, 32);
    Put32(&out, 80, 0x4);
    std::memcpy(out.data() + 84, withAlpha ? "DXT5" : "DXT1", 4);
    Put32(&out, 108, 0x1000);
    const std::vector<uint8_t> rgba = ToRgba(argb);
    for (int by = 0; by < height / 4; ++by) {
        for (int bx = 0; bx < width / 4; ++bx) {
            // Each block gathers four pixels from each of four picture rows. With width 8, the
            // second block's third row starts at byte (2 * 8 + 4) * 4 = 80. For DXT1 just the
            // first 8 bytes of packed are filled, so no more are appended.
            unsigned char block[64], packed[16];
            for (int y = 0; y < 4; ++y)
                std::memcpy(block + y * 16, rgba.data() + ((by * 4 + y) * width + bx * 4) * 4, 16);
            stb_compress_dxt_block(packed, block, withAlpha ? 1 : 0, STB_DXT_NORMAL);
            out.insert(out.end(), packed, packed + (withAlpha ? 16 : 8));
        }
    }
    return out;
}

} // namespace datagen
