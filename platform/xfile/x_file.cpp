// Parser of the X file data objects a mesh needs (frames, meshes, normals, texture coordinates, materials) and
// the merge of all meshes into one, as the game's loader expects. Other data objects are skipped.
#include "platform/xfile/x_file.h"

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/file_io.h"
#include "platform/os/text.h"
#include "platform/xfile/x_compressed.h"
#include "platform/xfile/x_lexer.h"

#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace plat::xfile {

namespace {

constexpr size_t kHeaderSize = 16;
// The smallest number of input bytes one element can take; a count beyond what the rest of the input could
// hold is refused before anything is allocated.
constexpr size_t kMinNumberBytes = 1;
static_assert(sizeof(math::Vec2) == 8 && sizeof(math::Vec3) == 12, "number lists are read into them as floats");

struct RawMesh {
    int frame = -1;
    std::vector<math::Vec3> positions;
    std::vector<uint32_t> faceSizes;
    std::vector<uint32_t> faceIndices;
    std::vector<math::Vec3> normals;
    std::vector<uint32_t> normalIndices; // parallel to faceIndices
    std::vector<math::Vec2> texCoords;
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;
    bool hasMaterialList = false;
};

bool SameName(const std::string& a, const char* b) {
    return os::EqualIgnoringAsciiCase(a, b);
}

class Parser {
public:
    explicit Parser(Lexer& lexer) : lex_(lexer) {}

    bool Parse();
    bool Build(MeshData* out);
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& reason);
    bool Expect(TokenKind kind, const char* what);
    bool ReadUint(uint32_t* v);
    bool ReadFloat(float* v);
    bool ReadFloats(float* out, size_t n);
    bool ReadUints(uint32_t* out, size_t n);
    bool ReadCount(uint32_t* n, size_t numbersEach, const char* what);
    bool ReadVec3(math::Vec3* v);
    bool OpenObject();
    bool SkipBody(int depth);
    bool SkipReference();
    bool ParseObject(const std::string& type, int frame, int depth);
    bool ParseFrame(int parent, int depth);
    bool ParseMatrix(math::Matrix* m);
    bool ParseMesh(int frame, int depth);
    bool ParseMeshFaces(RawMesh* mesh);
    bool ParseNormals(RawMesh* mesh);
    size_t TakeFaces(uint32_t from, uint32_t limit, bool normals, RawMesh* mesh);
    bool ParseTexCoords(RawMesh* mesh);
    bool ParseMaterialList(RawMesh* mesh, int depth);
    bool ParseMaterial(Material* m, int depth);
    bool ParseTextureName(std::string* name);
    bool CheckMesh(const RawMesh& mesh);
    void AppendMesh(const RawMesh& raw, MeshData* out) const;

    Lexer& lex_;
    std::string error_;
    std::vector<Frame> frames_;
    std::vector<RawMesh> meshes_;
    std::map<std::string, Material> namedMaterials_;
    std::string lastName_;
};

bool Parser::Fail(const std::string& reason) {
    if (error_.empty())
        error_ = lex_.Error().empty() ? reason + " (near byte " + std::to_string(lex_.Offset() + kHeaderSize) + ")"
                                      : lex_.Error();
    return false;
}

bool Parser::Expect(TokenKind kind, const char* what) {
    if (lex_.Next().kind != kind)
        return Fail(std::string("expected ") + what);
    return true;
}

bool Parser::ReadUint(uint32_t* v) {
    Number n;
    if (!lex_.NextNumber(&n) || n.isFloat || n.value < 0 || n.value > 4294967295.0)
        return Fail("expected a whole number");
    *v = n.integer;
    return true;
}

bool Parser::ReadFloat(float* v) {
    Number n;
    if (!lex_.NextNumber(&n))
        return Fail("expected a number");
    *v = static_cast<float>(n.value);
    return true;
}

bool Parser::ReadFloats(float* out, size_t n) {
    if (lex_.TakeFloats(out, n))
        return true;
    for (size_t i = 0; i < n; ++i) {
        if (!ReadFloat(&out[i]))
            return false;
    }
    return true;
}

bool Parser::ReadUints(uint32_t* out, size_t n) {
    if (lex_.TakeUints(out, n))
        return true;
    for (size_t i = 0; i < n; ++i) {
        if (!ReadUint(&out[i]))
            return false;
    }
    return true;
}

bool Parser::ReadCount(uint32_t* n, size_t numbersEach, const char* what) {
    if (!ReadUint(n))
        return false;
    if (*n > kMaxElements || static_cast<size_t>(*n) * numbersEach * kMinNumberBytes > lex_.Remaining())
        return Fail(std::string("impossible ") + what + " count " + std::to_string(*n));
    return true;
}

bool Parser::ReadVec3(math::Vec3* v) {
    return ReadFloat(&v->x) && ReadFloat(&v->y) && ReadFloat(&v->z);
}

// Object header after its template name: an optional instance name, an optional GUID, then '{'.
bool Parser::OpenObject() {
    lastName_.clear();
    Token t = lex_.Next();
    if (t.kind == TokenKind::kName) {
        lastName_ = t.text;
        t = lex_.Next();
    }
    if (t.kind == TokenKind::kGuid)
        t = lex_.Next();
    if (t.kind != TokenKind::kOpenBrace)
        return Fail("expected '{'");
    return true;
}

bool Parser::SkipBody(int depth) {
    if (depth > kMaxNesting)
        return Fail("objects nested too deeply");
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            return true;
        if (t.kind == TokenKind::kOpenBrace && !SkipBody(depth + 1))
            return false;
        if (t.kind == TokenKind::kEnd || t.kind == TokenKind::kError)
            return Fail("unexpected end of file inside an object");
    }
}

// "{ name }" in place of an object.
bool Parser::SkipReference() {
    Token t = lex_.Next();
    if (t.kind == TokenKind::kName) {
        lastName_ = t.text;
        t = lex_.Next();
    }
    if (t.kind == TokenKind::kGuid)
        t = lex_.Next();
    if (t.kind != TokenKind::kCloseBrace)
        return Fail("malformed reference");
    return true;
}

bool Parser::Parse() {
    for (;;) {
        const Token t = lex_.Next();
        switch (t.kind) {
        case TokenKind::kEnd:
            if (meshes_.empty())
                return Fail("the file holds no mesh");
            return true;
        case TokenKind::kTemplate:
            if (!Expect(TokenKind::kName, "template name") || !OpenObject() || !SkipBody(1))
                return false;
            break;
        case TokenKind::kName:
            if (!ParseObject(t.text, -1, 1))
                return false;
            break;
        case TokenKind::kSeparator:
            break;
        default:
            return Fail("unexpected token at the top level");
        }
    }
}

bool Parser::ParseObject(const std::string& type, int frame, int depth) {
    if (depth > kMaxNesting)
        return Fail("objects nested too deeply");
    if (!OpenObject())
        return false;
    if (SameName(type, "Frame"))
        return ParseFrame(frame, depth);
    if (SameName(type, "Mesh"))
        return ParseMesh(frame, depth);
    if (SameName(type, "Material") && depth == 1) {
        const std::string name = lastName_;
        Material m;
        if (!ParseMaterial(&m, depth))
            return false;
        namedMaterials_[name] = m;
        return true;
    }
    return SkipBody(depth);
}

bool Parser::ParseMatrix(math::Matrix* m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!ReadFloat(&m->m[r][c]))
                return false;
        }
    }
    return true;
}

bool Parser::ParseFrame(int parent, int depth) {
    const int self = static_cast<int>(frames_.size());
    Frame frame;
    frame.name = lastName_;
    frame.parent = parent;
    frames_.push_back(frame);
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            return true;
        if (t.kind == TokenKind::kSeparator)
            continue;
        if (t.kind == TokenKind::kOpenBrace) {
            if (!SkipReference())
                return false;
            continue;
        }
        if (t.kind != TokenKind::kName)
            return Fail("unexpected token in a frame");
        if (SameName(t.text, "FrameTransformMatrix")) {
            math::Matrix m;
            if (!OpenObject() || !ParseMatrix(&m) || !SkipBody(depth + 1))
                return false;
            frames_[self].local = m;
        } else if (!ParseObject(t.text, self, depth + 1)) {
            return false;
        }
    }
}

bool Parser::ParseMeshFaces(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 3, "vertex"))
        return false;
    mesh->positions.resize(count);
    if (!ReadFloats(reinterpret_cast<float*>(mesh->positions.data()), size_t(count) * 3))
        return false;
    if (!ReadCount(&count, 4, "face"))
        return false;
    mesh->faceSizes.resize(count);
    mesh->faceIndices.reserve(size_t(count) * 3);
    for (uint32_t f = 0; f < count;) {
        const size_t taken = TakeFaces(f, uint32_t(mesh->positions.size()), false, mesh);
        if (taken > 0) {
            f += uint32_t(taken);
            continue;
        }
        // One face by the general path, which also says what is wrong with it.
        uint32_t& size = mesh->faceSizes[f++];
        if (!ReadCount(&size, 1, "face corner"))
            return false;
        if (size < 3)
            return Fail("a face with fewer than three corners");
        const size_t first = mesh->faceIndices.size();
        if (first + size > kMaxElements)
            return Fail("too many face corners");
        mesh->faceIndices.resize(first + size);
        if (!ReadUints(mesh->faceIndices.data() + first, size))
            return false;
        for (size_t k = first; k < mesh->faceIndices.size(); ++k) {
            if (mesh->faceIndices[k] >= mesh->positions.size())
                return Fail("face index " + std::to_string(mesh->faceIndices[k]) + " outside the vertex array");
        }
    }
    return true;
}

// Faces from face `from` on, straight from a binary list while each one lies whole in it and is sound: its
// corner count (at least three, or for normal faces the count of the same face of the mesh) and corners below
// `limit`. Returns the faces taken; the first one it stops at is left for the general path to read or report.
size_t Parser::TakeFaces(uint32_t from, uint32_t limit, bool normals, RawMesh* mesh) {
    const uint8_t* list = nullptr;
    const size_t left = lex_.PeekUints(&list);
    std::vector<uint32_t>& corners = normals ? mesh->normalIndices : mesh->faceIndices;
    auto word = [list](size_t i) {
        uint32_t v;
        std::memcpy(&v, list + 4 * i, 4);
        return v;
    };
    // Room for every number left in the list, which is more than its faces' corners; cut back afterwards.
    const size_t first = corners.size();
    corners.resize(first + left);
    uint32_t* out = corners.data() + first;
    size_t used = 0, faces = 0, total = 0;
    for (size_t f = from; f < mesh->faceSizes.size() && used < left; ++f, ++faces) {
        const uint32_t size = word(used);
        if (size > left - used - 1 || first + total + size > kMaxElements)
            break;
        if (normals ? size != mesh->faceSizes[f] : size < 3)
            break;
        bool inside = true;
        for (uint32_t k = 0; k < size; ++k) {
            out[total + k] = word(used + 1 + k);
            inside = inside && out[total + k] < limit;
        }
        if (!inside)
            break;
        if (!normals)
            mesh->faceSizes[f] = size;
        total += size;
        used += 1 + size;
    }
    corners.resize(first + total);
    lex_.SkipUints(used);
    return faces;
}

bool Parser::ParseNormals(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 3, "normal"))
        return false;
    mesh->normals.resize(count);
    if (!ReadFloats(reinterpret_cast<float*>(mesh->normals.data()), size_t(count) * 3))
        return false;
    if (!ReadCount(&count, 4, "normal face"))
        return false;
    if (count != mesh->faceSizes.size())
        return Fail("normal faces do not match the mesh's faces");
    for (uint32_t f = 0; f < count;) {
        const size_t taken = TakeFaces(f, uint32_t(mesh->normals.size()), true, mesh);
        if (taken > 0) {
            f += uint32_t(taken);
            continue;
        }
        uint32_t size = 0;
        if (!ReadUint(&size))
            return false;
        if (size != mesh->faceSizes[f++])
            return Fail("a normal face has a different corner count than its face");
        const size_t first = mesh->normalIndices.size();
        mesh->normalIndices.resize(first + size);
        if (!ReadUints(mesh->normalIndices.data() + first, size))
            return false;
        for (size_t k = first; k < mesh->normalIndices.size(); ++k) {
            if (mesh->normalIndices[k] >= mesh->normals.size())
                return Fail("normal index " + std::to_string(mesh->normalIndices[k]) + " outside the normal array");
        }
    }
    return true;
}

bool Parser::ParseTexCoords(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 2, "texture coordinate"))
        return false;
    if (count != mesh->positions.size())
        return Fail("texture coordinate count differs from the vertex count");
    mesh->texCoords.resize(count);
    if (!ReadFloats(reinterpret_cast<float*>(mesh->texCoords.data()), size_t(count) * 2))
        return false;
    return true;
}

bool Parser::ParseTextureName(std::string* name) {
    Token t = lex_.Next();
    while (t.kind == TokenKind::kSeparator)
        t = lex_.Next();
    if (t.kind != TokenKind::kString)
        return Fail("expected a texture file name");
    *name = t.text;
    return true;
}

bool Parser::ParseMaterial(Material* m, int depth) {
    math::Vec4& d = m->diffuse;
    if (!ReadFloat(&d.x) || !ReadFloat(&d.y) || !ReadFloat(&d.z) || !ReadFloat(&d.w) || !ReadFloat(&m->power) ||
        !ReadVec3(&m->specular) || !ReadVec3(&m->emissive))
        return false;
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            return true;
        if (t.kind == TokenKind::kSeparator)
            continue;
        if (t.kind != TokenKind::kName)
            return Fail("unexpected token in a material");
        if (!OpenObject())
            return false;
        if (SameName(t.text, "TextureFilename")) {
            if (!ParseTextureName(&m->textureFile) || !SkipBody(depth + 1))
                return false;
        } else if (!SkipBody(depth + 1)) {
            return false;
        }
    }
}

bool Parser::ParseMaterialList(RawMesh* mesh, int depth) {
    uint32_t materialCount = 0, indexCount = 0;
    if (!ReadCount(&materialCount, 11, "material") || !ReadCount(&indexCount, 1, "material index"))
        return false;
    if (indexCount > mesh->faceSizes.size())
        return Fail("more material indices than faces");
    mesh->faceMaterials.resize(indexCount);
    if (!ReadUints(mesh->faceMaterials.data(), indexCount))
        return false;
    for (uint32_t index : mesh->faceMaterials) {
        if (index >= materialCount)
            return Fail("material index " + std::to_string(index) + " outside the material list");
    }
    mesh->hasMaterialList = true;
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            break;
        if (t.kind == TokenKind::kSeparator)
            continue;
        if (t.kind == TokenKind::kOpenBrace) {
            if (!SkipReference())
                return false;
            const auto it = namedMaterials_.find(lastName_);
            if (it == namedMaterials_.end())
                return Fail("reference to an unknown material \"" + lastName_ + "\"");
            mesh->materials.push_back(it->second);
            continue;
        }
        if (t.kind != TokenKind::kName)
            return Fail("unexpected token in a material list");
        if (!OpenObject())
            return false;
        if (SameName(t.text, "Material")) {
            Material m;
            if (!ParseMaterial(&m, depth + 1))
                return false;
            mesh->materials.push_back(m);
        } else if (!SkipBody(depth + 1)) {
            return false;
        }
    }
    if (mesh->materials.size() != materialCount)
        return Fail("the material list names " + std::to_string(materialCount) + " materials but holds " +
                    std::to_string(mesh->materials.size()));
    return true;
}

bool Parser::ParseMesh(int frame, int depth) {
    RawMesh mesh;
    mesh.frame = frame;
    if (!ParseMeshFaces(&mesh))
        return false;
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            break;
        if (t.kind == TokenKind::kSeparator)
            continue;
        if (t.kind != TokenKind::kName)
            return Fail("unexpected token in a mesh");
        if (depth + 1 > kMaxNesting)
            return Fail("objects nested too deeply");
        if (!OpenObject())
            return false;
        bool ok = true;
        if (SameName(t.text, "MeshNormals"))
            ok = ParseNormals(&mesh) && SkipBody(depth + 1);
        else if (SameName(t.text, "MeshTextureCoords"))
            ok = ParseTexCoords(&mesh) && SkipBody(depth + 1);
        else if (SameName(t.text, "MeshMaterialList"))
            ok = ParseMaterialList(&mesh, depth + 1);
        else
            ok = SkipBody(depth + 1);
        if (!ok)
            return false;
    }
    if (!CheckMesh(mesh))
        return false;
    meshes_.push_back(std::move(mesh));
    return true;
}

bool Parser::CheckMesh(const RawMesh& mesh) {
    // Splitting by normals can add at most one vertex per face corner.
    size_t vertices = mesh.positions.size() + mesh.faceIndices.size();
    for (const RawMesh& m : meshes_)
        vertices += m.positions.size() + m.faceIndices.size();
    if (vertices > kMaxElements)
        return Fail("the meshes hold too many vertices");
    return true;
}

// Adds one mesh to the merged arrays: placed by its frame, vertices split where a position carries several
// normals, polygons fanned into triangles.
void Parser::AppendMesh(const RawMesh& raw, MeshData* out) const {
    const math::Matrix place = raw.frame >= 0 ? frames_[raw.frame].combined : math::Matrix{};
    const uint32_t baseVertex = static_cast<uint32_t>(out->vertices.size());
    const uint32_t baseMaterial = static_cast<uint32_t>(out->materials.size());
    // A material list without materials leaves the faces with the default material.
    if (raw.hasMaterialList && !raw.materials.empty()) {
        out->materials.insert(out->materials.end(), raw.materials.begin(), raw.materials.end());
    } else {
        Material white;
        white.diffuse = {1, 1, 1, 1};
        out->materials.push_back(white);
    }
    size_t triangles = 0;
    for (uint32_t size : raw.faceSizes)
        triangles += size - 2;
    size_t at = out->attributes.size();
    out->indices.resize(out->indices.size() + triangles * 3);
    out->attributes.resize(at + triangles);
    uint32_t* index3 = out->indices.data() + 3 * at;
    out->vertices.reserve(out->vertices.size() + raw.positions.size());
    // Meshes usually sit in frames that do not move them.
    const math::Matrix identity;
    const bool placedAsIs = std::memcmp(&place, &identity, sizeof place) == 0;
    const size_t first = out->vertices.size();
    out->vertices.resize(first + raw.positions.size());
    Vertex* vertex = out->vertices.data() + first;
    for (size_t i = 0; i < raw.positions.size(); ++i, ++vertex) {
        vertex->position = placedAsIs ? raw.positions[i] : math::TransformCoord(raw.positions[i], place);
        if (!raw.texCoords.empty())
            vertex->texCoord = raw.texCoords[i];
    }
    const bool withNormals = !raw.normalIndices.empty();
    // Each normal placed once, however many corners use it.
    std::vector<math::Vec3> placed(withNormals ? raw.normals.size() : 0);
    for (size_t n = 0; n < placed.size(); ++n)
        placed[n] = math::Normalize(placedAsIs ? raw.normals[n] : math::TransformNormal(raw.normals[n], place));
    std::vector<int64_t> normalOf(raw.positions.size(), -1);
    std::unordered_map<uint64_t, uint32_t> splits;
    std::vector<uint32_t> corners;
    size_t cursor = 0;
    for (size_t f = 0; f < raw.faceSizes.size(); ++f) {
        corners.clear();
        for (uint32_t k = 0; k < raw.faceSizes[f]; ++k, ++cursor) {
            const uint32_t p = raw.faceIndices[cursor];
            uint32_t index = baseVertex + p;
            if (withNormals) {
                const uint32_t n = raw.normalIndices[cursor];
                const math::Vec3& normal = placed[n];
                if (normalOf[p] < 0) {
                    normalOf[p] = n;
                    out->vertices[index].normal = normal;
                } else if (static_cast<uint32_t>(normalOf[p]) != n &&
                           std::memcmp(&raw.normals[normalOf[p]], &raw.normals[n], sizeof(math::Vec3)) != 0) {
                    const uint64_t key = static_cast<uint64_t>(p) << 32 | n;
                    const auto it = splits.find(key);
                    if (it != splits.end()) {
                        index = it->second;
                    } else {
                        Vertex v = out->vertices[index];
                        v.normal = normal;
                        index = static_cast<uint32_t>(out->vertices.size());
                        out->vertices.push_back(v);
                        splits.emplace(key, index);
                    }
                }
            }
            corners.push_back(index);
        }
        uint32_t material = 0;
        if (!raw.faceMaterials.empty() && !raw.materials.empty())
            material = raw.faceMaterials[f < raw.faceMaterials.size() ? f : raw.faceMaterials.size() - 1];
        for (size_t k = 1; k + 1 < corners.size(); ++k, ++at) {
            *index3++ = corners[0];
            *index3++ = corners[k];
            *index3++ = corners[k + 1];
            out->attributes[at] = baseMaterial + material;
        }
    }
}

bool Parser::Build(MeshData* out) {
    for (Frame& f : frames_)
        f.combined = f.parent >= 0 ? math::MatrixMultiply(f.local, frames_[f.parent].combined) : f.local;
    *out = MeshData{};
    out->frames = frames_;
    bool normals = false, texCoords = false;
    for (const RawMesh& raw : meshes_) {
        AppendMesh(raw, out);
        normals = normals || !raw.normals.empty();
        texCoords = texCoords || !raw.texCoords.empty();
    }
    out->hasNormals = normals;
    out->hasTexCoords = texCoords;
    out->index32 = out->vertices.size() > 0xFFFF;
    if (out->attributes.empty()) {
        *out = MeshData{};
        return Fail("the mesh has no faces");
    }
    return true;
}

struct Header {
    bool binary = false;
    bool compressed = false;
    int floatBytes = 4;
};

bool ParseHeader(const uint8_t* data, size_t size, Header* header, std::string* error) {
    if (size < kHeaderSize || std::memcmp(data, "xof ", 4) != 0) {
        *error = "not an X file (no \"xof \" header)";
        return false;
    }
    const std::string format(reinterpret_cast<const char*>(data) + 8, 4);
    const std::string floats(reinterpret_cast<const char*>(data) + 12, 4);
    if (format != "txt " && format != "bin " && format != "tzip" && format != "bzip") {
        *error = "unknown X file format \"" + format + "\"";
        return false;
    }
    if (floats != "0032" && floats != "0064") {
        *error = "unknown float size \"" + floats + "\"";
        return false;
    }
    header->binary = format == "bin " || format == "bzip";
    header->compressed = format == "tzip" || format == "bzip";
    header->floatBytes = floats == "0064" ? 8 : 4;
    return true;
}

} // namespace

bool ReadXMemory(const void* data, size_t size, MeshData* out, std::string* error) {
    std::string ignored;
    std::string& reason = error ? *error : ignored;
    *out = MeshData{};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!data && size > 0) {
        reason = "no data";
        return false;
    }
    Header header;
    if (!ParseHeader(bytes, size, &header, &reason))
        return false;
    const uint8_t* body = bytes + kHeaderSize;
    size_t bodySize = size - kHeaderSize;
    std::vector<uint8_t> unpacked;
    if (header.compressed) {
        if (!InflateXBody(body, bodySize, &unpacked, &reason))
            return false;
        body = unpacked.data();
        bodySize = unpacked.size();
    }
    Lexer lexer(body, bodySize, header.binary, header.floatBytes);
    Parser parser(lexer);
    if (!parser.Parse() || !parser.Build(out)) {
        reason = parser.Error();
        *out = MeshData{};
        return false;
    }
    return true;
}

bool ReadXFile(const std::string& path, MeshData* out, std::string* error) {
    *out = MeshData{};
    os::InputFile file;
    const int64_t size = file.Open(path) ? file.Size() : -1;
    if (size < 0) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.Read(bytes.data(), size) != size) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    return ReadXMemory(bytes.data(), bytes.size(), out, error);
}

} // namespace plat::xfile
