// X file reader: a hand-written text file and its binary twin read to the same exact mesh, and damaged files
// are refused with a reason.
#include "platform/xfile/x_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat::xfile;
using plat::math::Vec3;

namespace {

// A frame inside a frame holds a mesh with a quad and two triangles, normals that force vertex splits, texture
// coordinates and two materials (one inline with a picture, one by reference); the material list is shorter
// than the face list, so its last index repeats.
const char* kSampleText = R"(xof 0303txt 0032
# comment line
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
Header { 1; 0; 1; }
Material Red {
 1.0;0.0;0.0;1.0;;
 8.0;
 0.5;0.5;0.5;;
 0.0;0.0;0.0;;
}
Frame Root {
 FrameTransformMatrix {
  1.0,0.0,0.0,0.0,
  0.0,1.0,0.0,0.0,
  0.0,0.0,1.0,0.0,
  10.0,0.0,0.0,1.0;;
 }
 Frame Child {
  FrameTransformMatrix {
   2.0,0.0,0.0,0.0,
   0.0,2.0,0.0,0.0,
   0.0,0.0,2.0,0.0,
   0.0,5.0,0.0,1.0;;
  }
  Mesh Box {
   5;
   0.0;0.0;0.0;,
   1.0;0.0;0.0;,
   1.0;1.0;0.0;,
   0.0;1.0;0.0;,
   0.0;0.0;1.0;;
   3;
   4;0,1,2,3;,
   3;0,1,4;,
   3;3,2,4;;
   MeshNormals {
    2;
    0.0;0.0;-1.0;,
    0.0;-1.0;0.0;;
    3;
    4;0,0,0,0;,
    3;1,1,1;,
    3;1,1,1;;
   }
   MeshTextureCoords {
    5;
    0.0;1.0;,
    1.0;1.0;,
    1.0;0.0;,
    0.0;0.0;,
    0.5;0.5;;
   }
   VertexDuplicationIndices {
    5;
    5;
    0,1,2,3,4;
   }
   MeshMaterialList {
    2;
    2;
    0,1;
    Material {
     0.0;1.0;0.0;0.5;;
     4.0;
     0.0;0.0;0.0;;
     0.25;0.25;0.25;;
     TextureFilename { "pics\green.png"; }
    }
    { Red }
   }
  }
 }
}
)";

// A mesh whose skin weights begin with a string: in a binary file the string's separator is a token of its own,
// so a reader that takes it for part of the string loses its place.
const char* kSkinnedText = R"(xof 0303txt 0032
Mesh Cube {
 4;
 0.0;0.0;0.0;,
 1.0;0.0;0.0;,
 1.0;1.0;0.0;,
 0.0;1.0;0.0;;
 2;
 3;0,1,2;,
 3;0,2,3;;
 MeshMaterialList {
  1;
  2;
  0,0;
  Material {
   1.0;1.0;1.0;1.0;;
   8.0;
   0.0;0.0;0.0;;
   0.0;0.0;0.0;;
   TextureFilename { "cube.png"; }
  }
 }
 XSkinMeshHeader { 1; 2; 1; }
 SkinWeights {
  "Cube";
  4;
  0,1,2,3;
  1.0,1.0,1.0,1.0;
  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;
 }
 MeshTextureCoords { 4; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
}
)";

// --- a small text-to-binary converter, independent of the reader, to make the binary twin ---

struct BinaryWriter {
    // The whole file so far, beginning with the 16-byte header that TextToBinary puts in.
    std::vector<uint8_t> out;
    // Width of each float written, 4 or 8; it must agree with the size named in the header.
    int floatBytes = 4;
    // Numbers waiting to be written. A binary list carries its count ahead of its values, so the
    // run must be complete before any of it goes out.
    std::vector<double> run;
    // The kind shared by all numbers in run; it means nothing while run is empty.
    bool runIsFloat = false;

    void U16(uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    // Writes the pending numbers as one list token, 7 for floats or 6 for integers, then the
    // 32-bit count and the values. An empty run writes nothing, so callers may flush freely.
    void Flush() {
        if (run.empty())
            return;
        U16(runIsFloat ? 7 : 6);
        U32(static_cast<uint32_t>(run.size()));
        for (double d : run) {
            if (!runIsFloat) {
                // Integers are written unsigned, so the text must hold no negative whole number;
                // -1.0 in the sample is a float.
                U32(static_cast<uint32_t>(d));
            } else if (floatBytes == 8) {
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                U32(uint32_t(bits));
                U32(uint32_t(bits >> 32));
            } else {
                const float f = static_cast<float>(d);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                U32(bits);
            }
        }
        run.clear();
    }
    void Number(double d, bool isFloat) {
        // A list holds one kind only, so a change of kind closes the run. The sample's face data,
        // from its count 3 to the last corner, is one integer run of 1 + 5 + 4 + 4 = 14 numbers.
        if (!run.empty() && isFloat != runIsFloat)
            Flush();
        runIsFloat = isFloat;
        run.push_back(d);
    }
    // Writes a name (token 1) or a string (token 2) with its byte length and no terminator.
    // Flushing first keeps earlier numbers ahead of it.
    void Text(uint16_t token, const std::string& s) {
        Flush();
        U16(token);
        U32(static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void Token(uint16_t t) {
        Flush();
        U16(t);
    }
};

// Scans the text once, choosing a branch by the current character, and leaves i on the first
// character it has not used. The result has the 16-byte binary header followed by the tokens, with
// numbers gathered into lists on the way.
std::vector<uint8_t> TextToBinary(const std::string& text, int floatBytes) {
    BinaryWriter w;
    w.floatBytes = floatBytes;
    const std::string header = std::string("xof 0303bin ") + (floatBytes == 8 ? "0064" : "0032");
    w.out.assign(header.begin(), header.end());
    // Skips the text header line, which the binary header replaces.
    size_t i = text.find('\n') + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#') {
            // Stops on the line break, which the whitespace branch then consumes.
            i = text.find('\n', i);
        } else if (isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ';' || c == ',') {
            // Separators inside or after a run of numbers are implied by the list and left out.
            // With no run open, as after "Cube" in the skin weights, the separator becomes a token
            // of its own.
            if (w.run.empty())
                w.Token(c == ';' ? 0x14 : 0x13);
            ++i;
        } else if (c == '{' || c == '}') {
            w.Token(c == '{' ? 0x0a : 0x0b);
            ++i;
        } else if (c == '<') {
            w.Token(5);
            w.out.insert(w.out.end(), 16, 0);
            i = text.find('>', i) + 1;
        } else if (c == '"') {
            const size_t end = text.find('"', i + 1);
            // Takes what is between the quotes, byte for byte; a backslash is no escape here, so
            // pics\green.png stays whole.
            w.Text(2, text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (isdigit(static_cast<unsigned char>(c)) || c == '-') {
            size_t end = i;
            while (end < text.size() && (isdigit(static_cast<unsigned char>(text[end])) || strchr("-.eE", text[end])))
                ++end;
            const std::string num = text.substr(i, end - i);
            // A decimal point makes the number a float: 8.0 goes into a float list and 8 into an
            // integer list. Sample texts must therefore write floats with a point.
            w.Number(std::stod(num), num.find('.') != std::string::npos);
            i = end;
        } else {
            size_t end = i;
            while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            const std::string name = text.substr(i, end - i);
            // template is a reserved word with its own token; other words are written as names.
            if (name == "template")
                w.Token(0x1f);
            else
                w.Text(1, name);
            i = end;
        }
    }
    // Writes a run that reaches the end of the text, which no later token would have flushed.
    w.Flush();
    return w.out;
}

// The compressed form of a file: the header with "tzip" or "bzip", the total size, then chunks of raw deflate
// data that may refer back into the chunks before them.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& file, size_t chunkBytes) {
    // Bytes 8 to 11 of the header name the format; the compressed name keeps the difference
    // between binary and text.
    const bool binary = std::memcmp(file.data() + 8, "bin ", 4) == 0;
    // The header stays uncompressed, so chunks start with byte 16 of the file.
    std::vector<uint8_t> out(file.begin(), file.begin() + 16);
    std::memcpy(out.data() + 8, binary ? "bzip" : "tzip", 4);
    auto u16 = [&](size_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    // The total counts the header as well as the unpacked data.
    const uint32_t total = uint32_t(file.size());
    out.insert(out.end(), {uint8_t(total), uint8_t(total >> 8), uint8_t(total >> 16), uint8_t(total >> 24)});
    z_stream z = {};
    // Negative window bits ask zlib for raw deflate data, with no zlib header or checksum.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    for (size_t at = 16; at < file.size(); at += chunkBytes) {
        const size_t n = std::min(chunkBytes, file.size() - at);
        // Each chunk ends its own deflate stream, so the compressor starts afresh and earlier data
        // is given back to it as a dictionary.
        deflateReset(&z);
        // How far back the chunk may refer: all earlier data after the header, up to deflate's
        // window of 32768 bytes. With chunks of 4096 the third starts at 8208 and has 8192 bytes
        // behind it; the first has none.
        const size_t history = std::min<size_t>(at - 16, 32768);
        if (history > 0)
            deflateSetDictionary(&z, file.data() + at - history, uInt(history));
        // Large enough for the whole chunk, so a single deflate call with Z_FINISH can end the
        // stream.
        std::vector<uint8_t> packed(deflateBound(&z, uLong(n)) + 16);
        z.next_in = const_cast<Bytef*>(file.data() + at);
        z.avail_in = uInt(n);
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        // avail_out is what was left unused, so this trims the buffer to the bytes produced.
        packed.resize(packed.size() - z.avail_out);
        u16(n);
        // The packed size includes the two signature bytes that follow, hence + 2. Both sizes are
        // 16-bit, so chunkBytes must stay below 65536.
        u16(packed.size() + 2);
        out.insert(out.end(), {'C', 'K'});
        out.insert(out.end(), packed.begin(), packed.end());
    }
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A failed read is reported but does not stop the test; the caller then gets the mesh as the
// reader left it.
MeshData ReadOk(const std::string& text) {
    MeshData mesh;
    std::string error;
    EXPECT_TRUE(ReadXMemory(text.data(), text.size(), &mesh, &error)) << error;
    return mesh;
}

std::string ReadError(const std::vector<uint8_t>& bytes) {
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(ReadXMemory(bytes.data(), bytes.size(), &mesh, &error));
    // A refused file must also leave nothing half-built in the mesh.
    EXPECT_TRUE(mesh.vertices.empty() && mesh.indices.empty() && mesh.materials.empty());
    return error;
}

std::string ReadError(const std::string& text) {
    return ReadError(std::vector<uint8_t>(text.begin(), text.end()));
}

// Compares bit for bit rather than within a tolerance. The sizes are asserted first because the
// memory compares and loops below read both sides up to a's length. Of the materials only diffuse
// colour, power and picture are compared.
void ExpectSameMesh(const MeshData& a, const MeshData& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)));
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.attributes, b.attributes);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(0, std::memcmp(&a.materials[i].diffuse, &b.materials[i].diffuse, sizeof(plat::math::Vec4)));
        EXPECT_EQ(a.materials[i].power, b.materials[i].power);
        EXPECT_EQ(a.materials[i].textureFile, b.materials[i].textureFile);
    }
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i) {
        EXPECT_EQ(a.frames[i].name, b.frames[i].name);
        EXPECT_EQ(0, std::memcmp(&a.frames[i].combined, &b.frames[i].combined, sizeof(plat::math::Matrix)));
    }
    EXPECT_EQ(a.index32, b.index32);
}

void ExpectVertex(const Vertex& v, Vec3 pos, Vec3 normal, float u, float w) {
    EXPECT_FLOAT_EQ(v.position.x, pos.x);
    EXPECT_FLOAT_EQ(v.position.y, pos.y);
    EXPECT_FLOAT_EQ(v.position.z, pos.z);
    EXPECT_FLOAT_EQ(v.normal.x, normal.x);
    EXPECT_FLOAT_EQ(v.normal.y, normal.y);
    EXPECT_FLOAT_EQ(v.normal.z, normal.z);
    EXPECT_FLOAT_EQ(v.texCoord.x, u);
    EXPECT_FLOAT_EQ(v.texCoord.y, w);
}

} // namespace

TEST(XFile, TextSampleGivesTheExactMeshModel) {
    const MeshData m = ReadOk(kSampleText);
    // The child frame scales by 2 and lifts by 5, the root moves by 10 along x.
    const Vec3 front{0, 0, -1}, down{0, -1, 0};
    // Five positions plus four splits: the quad claims corners 0 to 3 with the front normal, then
    // the triangles need 0, 1, 3 and 2 again with the down normal. Corner 4 is met first with the
    // down normal and keeps its place.
    ASSERT_EQ(m.vertices.size(), 9u);
    ExpectVertex(m.vertices[0], {10, 5, 0}, front, 0, 1);
    ExpectVertex(m.vertices[1], {12, 5, 0}, front, 1, 1);
    ExpectVertex(m.vertices[2], {12, 7, 0}, front, 1, 0);
    ExpectVertex(m.vertices[3], {10, 7, 0}, front, 0, 0);
    // The file's (0, 0, 1) is doubled to (0, 0, 2), lifted to (0, 5, 2) and moved to (10, 5, 2).
    ExpectVertex(m.vertices[4], {10, 5, 2}, down, 0.5f, 0.5f);
    // Corners whose position already carries another normal become new vertices.
    ExpectVertex(m.vertices[5], {10, 5, 0}, down, 0, 1);
    ExpectVertex(m.vertices[6], {12, 5, 0}, down, 1, 1);
    ExpectVertex(m.vertices[7], {10, 7, 0}, down, 0, 0);
    ExpectVertex(m.vertices[8], {12, 7, 0}, down, 1, 0);
    // The quad 0 1 2 3 becomes 0 1 2 and 0 2 3; the triangles 0 1 4 and 3 2 4 use the split
    // corners, giving 5 6 4 and 7 8 4.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 5, 6, 4, 7, 8, 4}));
    // One entry per triangle: both halves of the quad take material 0, the second face takes 1 and
    // the third repeats that 1.
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 0, 1, 1}));
    EXPECT_EQ(m.FaceCount(), 4u);
    EXPECT_FALSE(m.index32);
    EXPECT_TRUE(m.hasNormals && m.hasTexCoords);

    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_FLOAT_EQ(m.materials[0].diffuse.y, 1);
    EXPECT_FLOAT_EQ(m.materials[0].diffuse.w, 0.5f);
    EXPECT_FLOAT_EQ(m.materials[0].power, 4);
    EXPECT_FLOAT_EQ(m.materials[0].emissive.z, 0.25f);
    EXPECT_EQ(m.materials[0].textureFile, "pics\\green.png");
    EXPECT_FLOAT_EQ(m.materials[1].diffuse.x, 1);
    EXPECT_FLOAT_EQ(m.materials[1].power, 8);
    EXPECT_FLOAT_EQ(m.materials[1].specular.y, 0.5f);
    EXPECT_EQ(m.materials[1].textureFile, "");

    ASSERT_EQ(m.frames.size(), 2u);
    EXPECT_EQ(m.frames[0].name, "Root");
    EXPECT_EQ(m.frames[0].parent, -1);
    EXPECT_EQ(m.frames[1].name, "Child");
    // The parent is an index into frames; -1 above marks a frame without one.
    EXPECT_EQ(m.frames[1].parent, 0);
    EXPECT_FLOAT_EQ(m.frames[1].local.m[3][1], 5);
    EXPECT_FLOAT_EQ(m.frames[1].combined.m[0][0], 2);
    // Combined applies the child's matrix first and then the root's, so the child's scale does not
    // touch the root's 10.
    EXPECT_FLOAT_EQ(m.frames[1].combined.m[3][0], 10);
    EXPECT_FLOAT_EQ(m.frames[1].combined.m[3][1], 5);
}

TEST(XFile, BinaryTwinsReadToTheSameMesh) {
    const MeshData text = ReadOk(kSampleText);
    // The sample's values, such as 0.5 and 0.25, are exact in both float sizes, so even the twin
    // with 8-byte floats must match bit for bit.
    for (int floatBytes : {4, 8}) {
        const std::vector<uint8_t> bin = TextToBinary(kSampleText, floatBytes);
        MeshData binary;
        std::string error;
        ASSERT_TRUE(ReadXMemory(bin.data(), bin.size(), &binary, &error)) << error;
        ExpectSameMesh(text, binary);
    }
}

TEST(XFile, BinaryStringsAreFollowedByTheirOwnSeparatorToken) {
    const MeshData text = ReadOk(kSkinnedText);
    const std::vector<uint8_t> bin = TextToBinary(kSkinnedText, 4);
    MeshData binary;
    std::string error;
    ASSERT_TRUE(ReadXMemory(bin.data(), bin.size(), &binary, &error)) << error;
    ExpectSameMesh(text, binary);
    ASSERT_EQ(binary.materials.size(), 1u);
    EXPECT_EQ(binary.materials[0].textureFile, "cube.png");
    EXPECT_TRUE(binary.hasTexCoords); // the object after the skin weights was still read
    EXPECT_FLOAT_EQ(binary.vertices[1].texCoord.x, 1);
}

TEST(XFile, CompressedFilesReadToTheSameMeshAsTheirPlainTwins) {
    // A mesh big enough for several chunks, each referring back into the one before it.
    std::string large = "xof 0303txt 0032\nMesh {\n800;\n";
    for (int q = 0; q < 200; ++q) {
        const std::string x = std::to_string(q % 7) + ".0;";
        large += x + "0.0;0.0;," + x + "1.0;0.0;," + x + "1.0;1.0;," + x + "0.0;1.0;" + (q + 1 < 200 ? ",\n" : ";\n");
    }
    large += "200;\n";
    // Quad q uses vertices 4q to 4q + 3, so the last face ends at 799, the last of the 800
    // vertices.
    for (int q = 0; q < 200; ++q)
        large += "4;" + std::to_string(4 * q) + "," + std::to_string(4 * q + 1) + "," + std::to_string(4 * q + 2) +
                 "," + std::to_string(4 * q + 3) + (q + 1 < 200 ? ";,\n" : ";;\n");
    large += "}\n";
    const struct {
        const char* name;
        std::vector<uint8_t> plain;
        // Unpacked bytes per chunk; 32768 is the most a chunk may hold.
        size_t chunk;
    } cases[] = {
        {"text, one chunk", Bytes(kSampleText), 32768},
        {"binary, one chunk", TextToBinary(kSampleText, 4), 32768},
        {"binary strings", TextToBinary(kSkinnedText, 8), 32768},
        {"text, many chunks", Bytes(large), 4096},
        {"text, full chunks", Bytes(large), 32768},
        {"binary, many chunks", TextToBinary(large, 4), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData plain, unpacked;
        std::string error;
        ASSERT_TRUE(ReadXMemory(c.plain.data(), c.plain.size(), &plain, &error)) << error;
        const std::vector<uint8_t> packed = Compress(c.plain, c.chunk);
        ASSERT_TRUE(ReadXMemory(packed.data(), packed.size(), &unpacked, &error)) << error;
        ExpectSameMesh(plain, unpacked);
    }
}

TEST(XFile, DamagedCompressedFilesAreRefused) {
    // Chunks of 200 bytes split even this small file. Its layout after the header: total size at
    // 16, the first chunk's unpacked size at 20, packed size at 22, signature at 24 and deflate
    // data from 26.
    const std::vector<uint8_t> good = Compress(TextToBinary(kSampleText, 4), 200);
    ASSERT_GT(good.size(), 40u);
    for (size_t n = 16; n + 1 < good.size(); ++n)
        EXPECT_FALSE(ReadError(std::vector<uint8_t>(good.begin(), good.begin() + n)).empty()) << "cut at " << n;
    // Works on a copy, so damage from one case does not reach the next.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = good;
        v[at] = value;
        return v;
    };
    const uint32_t total = good[16] | good[17] << 8;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"no size", std::vector<uint8_t>(good.begin(), good.begin() + 18), "without its size"},
        {"signature", with(24, 'X'), "without its signature"},
        {"unpacked size 0",
         [&] {
             auto v = with(20, 0);
             v[21] = 0;
             return v;
         }(),
         "impossible size"},
        {"unpacked size past a chunk",
         [&] {
             auto v = with(20, 0x01);
             // Together 0x8001, or 32769: one more than a chunk may unpack to.
             v[21] = 0x80;
             return v;
         }(),
         "impossible size"},
        {"packed size past the end",
         [&] {
             auto v = with(22, 0xFF);
             v[23] = 0xFF;
             return v;
         }(),
         "past the end"},
        {"deflate data", with(27, uint8_t(good[27] ^ 0xFF)), "damaged compressed chunk"},
        {"total too small", with(16, uint8_t(total - 17)), "more than its size"},
        {"total too large", with(17, uint8_t(good[17] + 1)), "unpacks to"},
        {"impossible total", with(19, 0x7F), "impossible size"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadError(c.bytes);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(XFile, EveryTruncationIsRefused) {
    const std::string text = kSampleText;
    // Cuts stop before this brace, which closes the outermost frame, so none of the prefixes is a
    // complete file.
    const size_t lastBrace = text.rfind('}');
    for (size_t n = 0; n < lastBrace; ++n)
        EXPECT_FALSE(ReadError(text.substr(0, n)).empty()) << "cut at " << n;
    const std::vector<uint8_t> bin = TextToBinary(kSampleText, 4);
    // The closing brace is a two-byte token at the end, so these cuts lose it and at least one
    // byte more.
    for (size_t n = 0; n + 2 < bin.size(); ++n)
        EXPECT_FALSE(ReadError(std::vector<uint8_t>(bin.begin(), bin.begin() + n)).empty()) << "cut at " << n;
}

TEST(XFile, MalformedFilesAreRefusedWithAReason) {
    const std::string head = "xof 0303txt 0032\n";
    // A valid vertex block, so a case built on it reaches the part it is meant to break.
    const std::string tri = "3;0.0;0.0;0.0;,1.0;0.0;0.0;,0.0;1.0;0.0;;";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not an X file"},
        {"bad magic", "xog 0303txt 0032\nMesh{}", "not an X file"},
        {"compressed without chunks", "xof 0303tzip0032", "without its size"},
        {"unknown format", "xof 0303abc 0032", "unknown X file format"},
        {"float size", "xof 0303txt 0016", "float size"},
        {"no mesh", head + "Header { 1; 0; 1; }", "no mesh"},
        {"face index", head + "Mesh {" + tri + "1;3;0,1,3;;}", "outside the vertex array"},
        {"two corners", head + "Mesh {" + tri + "1;2;0,1;;}", "fewer than three"},
        {"huge count", head + "Mesh { 4000000000; }", "impossible vertex count"},
        {"count past end", head + "Mesh { 100000; 1.0; }", "impossible vertex count"},
        {"negative index", head + "Mesh {" + tri + "1;3;0,-1,2;;}", "whole number"},
        {"normal index", head + "Mesh {" + tri + "1;3;0,1,2;; MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,1;; } }",
         "outside the normal array"},
        {"normal faces", head + "Mesh {" + tri + "1;3;0,1,2;; MeshNormals { 1; 0.0;0.0;1.0;; 0; } }", "normal faces"},
        {"uv count", head + "Mesh {" + tri + "1;3;0,1,2;; MeshTextureCoords { 1; 0.0;0.0;; } }",
         "texture coordinate count"},
        {"material index", head + "Mesh {" + tri + "1;3;0,1,2;; MeshMaterialList { 1; 1; 1; } }",
         "outside the material list"},
        {"too few materials", head + "Mesh {" + tri + "1;3;0,1,2;; MeshMaterialList { 1; 1; 0; } }", "holds 0"},
        {"unknown material", head + "Mesh {" + tri + "1;3;0,1,2;; MeshMaterialList { 1; 1; 0; { Nope } } }",
         "unknown material"},
        {"unterminated string",
         head + "Mesh {" + tri +
             "1;3;0,1,2;; MeshMaterialList { 1; 1; 0; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; "
             "0.0;0.0;0.0;; TextureFilename { \"a.png } } } }",
         "unterminated string"},
        {"garbage", head + "Mesh { 3; @@@ 1.0;1.0;1.0;1.0;1.0;1.0;1.0;1.0;1.0; }", "unexpected character"},
        {"malformed number", head + "Mesh { 1-2; }", "malformed number"},
        {"deep nesting", head + std::string(200, '{'), "unexpected token"},
        {"deep frames",
         head +
             [] {
                 std::string s;
                 // A hundred frames are opened and none closed; the depth limit must be reported
                 // before the missing braces are.
                 for (int i = 0; i < 100; ++i)
                     s += "Frame {";
                 return s;
             }(),
         "nested too deeply"},
    };
    for (const auto& c : cases) {
        const std::string error = ReadError(c.text);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(XFile, BinaryGarbageIsRefused) {
    // A valid header by itself, so the refusal has to come from the body bytes appended to it.
    const std::string head = "xof 0303bin 0032";
    auto bytes = [&](std::initializer_list<uint8_t> body) {
        std::vector<uint8_t> v(head.begin(), head.end());
        v.insert(v.end(), body);
        return v;
    };
    EXPECT_NE(ReadError(bytes({0x77, 0x00})).find("unknown binary token"), std::string::npos);
    // A name whose length runs past the end.
    EXPECT_NE(ReadError(bytes({1, 0, 0xff, 0xff, 0xff, 0x7f, 'M'})).find("past the end"), std::string::npos);
    // Mesh { integer list of 2^30 numbers }.
    EXPECT_NE(ReadError(bytes({1, 0, 4, 0, 0, 0, 'M', 'e', 's', 'h', 0x0a, 0, 6, 0, 0, 0, 0, 0x40, 1, 0, 0, 0}))
                  .find("past the end"),
              std::string::npos);
    // A name token with nothing after it: even the length is missing.
    EXPECT_NE(ReadError(bytes({1, 0})).find("text runs past the end"), std::string::npos);
}

TEST(XFile, PolygonsFanIntoTrianglesAndMissingMaterialsGiveOneWhite) {
    const MeshData m = ReadOk("xof 0303txt 0032\nMesh { 5; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 2.0;1.0;0.0;, 1.0;2.0;0.0;, "
                              "0.0;1.0;0.0;; 1; 5;0,1,2,3,4;; }");
    // The fan turns n corners into n - 2 triangles around the first: five corners give three
    // triangles, each starting at 0.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 0, 0}));
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_FLOAT_EQ(m.materials[0].diffuse.w, 1);
    EXPECT_FALSE(m.hasNormals);
    EXPECT_FALSE(m.hasTexCoords);
    // An empty material list gives the same default.
    const MeshData empty = ReadOk("xof 0303txt 0032\nMesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; "
                                  "3;0,1,2;; MeshMaterialList { 0; 0; } }");
    EXPECT_EQ(empty.attributes, std::vector<uint32_t>{0});
    EXPECT_EQ(empty.materials.size(), 1u);
}

TEST(XFile, SeveralMeshesMergeWithTheirMaterialsInFileOrder) {
    // Ends inside the picture's name, so that each mesh can add its own file name and the closing
    // braces.
    const std::string mesh = "3;0.0;0.0;0.0;,1.0;0.0;0.0;,0.0;1.0;0.0;; 1;3;0,1,2;; MeshMaterialList { 1; 1; 0; "
                             "Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"";
    const MeshData m =
        ReadOk("xof 0303txt 0032\nMesh A {" + mesh + "a.png\"; } } } }\nMesh B {" + mesh + "b.png\"; } } } }");
    // The second mesh's own 0, 1, 2 move up by the three vertices before it, and its material 0
    // becomes 1 in the same way.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].textureFile, "a.png");
    EXPECT_EQ(m.materials[1].textureFile, "b.png");
}

TEST(XFile, LargeMeshesKeepTheirIndicesInThirtyTwoBits) {
    constexpr int kQuads = 20000; // 80,000 vertices
    std::string text = "xof 0303txt 0032\nMesh {\n" + std::to_string(kQuads * 4) + ";\n";
    for (int q = 0; q < kQuads; ++q) {
        const std::string x = std::to_string(q) + ".0;";
        text += x + "0.0;0.0;," + x + "1.0;0.0;," + x + "1.0;1.0;," + x + "0.0;1.0;";
        text += q + 1 < kQuads ? ",\n" : ";\n";
    }
    text += std::to_string(kQuads) + ";\n";
    for (int q = 0; q < kQuads; ++q) {
        const int b = q * 4;
        text += "4;" + std::to_string(b) + "," + std::to_string(b + 1) + "," + std::to_string(b + 2) + "," +
                std::to_string(b + 3) + (q + 1 < kQuads ? ";,\n" : ";;\n");
    }
    text += "}\n";
    const MeshData m = ReadOk(text);
    // 80,000 vertices exceed what a 16-bit index can reach, 65,535, so the flag must be set.
    EXPECT_TRUE(m.index32);
    ASSERT_EQ(m.vertices.size(), size_t(kQuads) * 4);
    ASSERT_EQ(m.FaceCount(), uint32_t(kQuads) * 2);
    const uint32_t last = kQuads * 4 - 1;
    // The last quad's second triangle ends on its fourth corner, vertex 79,999.
    EXPECT_EQ(m.indices[m.indices.size() - 1], last);
    EXPECT_FLOAT_EQ(m.vertices[last].position.x, kQuads - 1);
    EXPECT_FLOAT_EQ(m.vertices[last].position.z, 1);
}

TEST(XFile, MissingFileIsReported) {
    MeshData m;
    std::string error;
    EXPECT_FALSE(ReadXFile("no/such/file.x", &m, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}
