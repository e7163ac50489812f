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

// Turns the bytes of an X file into one merged mesh in two passes. The reading functions check the
// 16-byte header, inflate the body if it is compressed and set up a lexer, from which a recursive
// descent parser pulls its tokens. The first pass collects frames, named materials and raw meshes
// with their polygons as written. The second, run once the whole input has been read, combines the
// frame transforms and appends each mesh to the output arrays. A failing step records a reason and
// returns false, which its callers pass straight up; the first reason recorded is the one
// reported.
constexpr size_t kHeaderSize = 16;
// The smallest number of input bytes one element can take; a count beyond what the rest of the input could
// hold is refused before anything is allocated.
constexpr size_t kMinNumberBytes = 1;

// One mesh as the file writes it, before merging. Faces are stored flat: a quad followed by a
// triangle gives faceSizes {4, 3} and seven entries in faceIndices, so a reader has to walk the
// faces in order with a running cursor.
struct RawMesh {
    // Index into the parser's frames_, or -1 for a mesh outside any frame. An index stays valid
    // while frames_ grows, where a pointer would not.
    int frame = -1;
    std::vector<math::Vec3> positions;
    std::vector<uint32_t> faceSizes;
    std::vector<uint32_t> faceIndices;
    std::vector<math::Vec3> normals;
    std::vector<uint32_t> normalIndices; // parallel to faceIndices
    std::vector<math::Vec2> texCoords;
    // May be shorter than faceSizes; AppendMesh gives the faces beyond its end the last entry.
    std::vector<uint32_t> faceMaterials;
    std::vector<Material> materials;
    bool hasMaterialList = false;
};

// ASCII case is ignored, so "mesh" and "Mesh" select the same branch.
bool SameName(const std::string& a, const char* b) {
    return os::EqualIgnoringAsciiCase(a, b);
}

// Parse must succeed before Build is called, because Build works only on what Parse has collected.
// The Parse and Read methods consume tokens as they go and never step back, so after a false
// return the parser cannot be resumed.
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
    bool ParseTexCoords(RawMesh* mesh);
    bool ParseMaterialList(RawMesh* mesh, int depth);
    bool ParseMaterial(Material* m, int depth);
    bool ParseTextureName(std::string* name);
    bool CheckMesh(const RawMesh& mesh);
    void AppendMesh(const RawMesh& raw, MeshData* out) const;

    // Held by reference, so the lexer, and the bytes it reads, must outlive the parser.
    Lexer& lex_;
    std::string error_;
    // A frame is added before its children are parsed, so a parent's index is always lower than
    // its child's. Build relies on this.
    std::vector<Frame> frames_;
    std::vector<RawMesh> meshes_;
    // Holds top-level materials only. A reference is looked up while its mesh is being parsed, so
    // the material has to come earlier in the file than the mesh that names it.
    std::map<std::string, Material> namedMaterials_;
    // Set by OpenObject and SkipReference. The next object header overwrites it, so a caller that
    // needs the name has to copy it before parsing the contents.
    std::string lastName_;
};

// Keeps the first reason, as outer methods may fail again while unwinding. A lexer error takes
// precedence over the given reason, since the unexpected token is then only its consequence. The
// header size is added because the lexer counts from the start of the body; for a compressed file
// the position is therefore one in the unpacked data.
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

// Separators before the number are skipped, so "3;" and "3," read alike and stray ones do no harm.
// The range is tested on number, not on integer: "-1" has already wrapped to 4294967295 in
// integer, and only number still shows the sign.
bool Parser::ReadUint(uint32_t* v) {
    Token t = lex_.Next();
    while (t.kind == TokenKind::kSeparator)
        t = lex_.Next();
    if (t.kind != TokenKind::kInteger || t.number < 0 || t.number > 4294967295.0)
        return Fail("expected a whole number");
    *v = t.integer;
    return true;
}

// Whole numbers are accepted too, since text files may write 1 for 1.0.
bool Parser::ReadFloat(float* v) {
    Token t = lex_.Next();
    while (t.kind == TokenKind::kSeparator)
        t = lex_.Next();
    if (t.kind != TokenKind::kFloat && t.kind != TokenKind::kInteger)
        return Fail("expected a number");
    *v = static_cast<float>(t.number);
    return true;
}

// Call this before sizing an array. numbersEach is the least count of numbers one element needs:
// 1000 vertices of 3 numbers require at least 3000 remaining bytes. The cap is tested first, which
// keeps the product small enough not to overflow even a 32-bit size_t.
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
    // Cleared first so that an unnamed object does not inherit the name of the one before it.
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

// Expects the opening brace to be consumed already and eats the matching closing one. Callers also
// use it after reading the fields they want, to pass over trailing separators and members they
// don't know.
bool Parser::SkipBody(int depth) {
    if (depth > kMaxNesting)
        return Fail("objects nested too deeply");
    for (;;) {
        const Token t = lex_.Next();
        if (t.kind == TokenKind::kCloseBrace)
            return true;
        // Each inner brace recurses, so braces are matched by the call stack and depth bounds how
        // far it can grow.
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
            // A file with frames or materials alone is refused here, at the regular end of the
            // input.
            if (meshes_.empty())
                return Fail("the file holds no mesh");
            return true;
        case TokenKind::kTemplate:
            // Template declarations are passed over whole; the layouts of the objects read here
            // are fixed in the code.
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

// The type name has been read and the header has not. The branches for frames, meshes and
// materials consume the closing brace themselves, just as SkipBody does for the rest.
bool Parser::ParseObject(const std::string& type, int frame, int depth) {
    if (depth > kMaxNesting)
        return Fail("objects nested too deeply");
    if (!OpenObject())
        return false;
    if (SameName(type, "Frame"))
        return ParseFrame(frame, depth);
    if (SameName(type, "Mesh"))
        return ParseMesh(frame, depth);
    // Only a top-level material can be referred to by name later; one directly inside a frame
    // falls through to SkipBody.
    if (SameName(type, "Material") && depth == 1) {
        // Copied now, because a TextureFilename object inside the material would overwrite
        // lastName_. If two materials share a name, the later one replaces the earlier for
        // references that follow, while meshes already parsed keep their own copy.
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
    // The index is kept instead of a reference to the new element: nested frames push to the same
    // vector and may move its storage.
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
            // References inside a frame are read for their syntax and then dropped.
            if (!SkipReference())
                return false;
            continue;
        }
        if (t.kind != TokenKind::kName)
            return Fail("unexpected token in a frame");
        if (SameName(t.text, "FrameTransformMatrix")) {
            math::Matrix m;
            // ParseMatrix stops after sixteen numbers; SkipBody then takes the closing separators
            // and the brace.
            if (!OpenObject() || !ParseMatrix(&m) || !SkipBody(depth + 1))
                return false;
            // The matrix may come after child frames or meshes, because combined transforms are
            // not computed until Build. If a frame has several, the last one counts.
            frames_[self].local = m;
        } else if (!ParseObject(t.text, self, depth + 1)) {
            return false;
        }
    }
}

// Reads the fixed part at the start of a mesh. It leaves the closing brace alone, as child objects
// may follow.
bool Parser::ParseMeshFaces(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 3, "vertex"))
        return false;
    mesh->positions.resize(count);
    for (math::Vec3& p : mesh->positions) {
        if (!ReadVec3(&p))
            return false;
    }
    // Four numbers is the least a face can take: its corner count and three indices.
    if (!ReadCount(&count, 4, "face"))
        return false;
    mesh->faceSizes.resize(count);
    for (uint32_t& size : mesh->faceSizes) {
        if (!ReadCount(&size, 1, "face corner"))
            return false;
        if (size < 3)
            return Fail("a face with fewer than three corners");
        for (uint32_t k = 0; k < size; ++k) {
            uint32_t index = 0;
            if (!ReadUint(&index))
                return false;
            // Checked here so that AppendMesh can index positions without a test of its own.
            if (index >= mesh->positions.size())
                return Fail("face index " + std::to_string(index) + " outside the vertex array");
            mesh->faceIndices.push_back(index);
        }
        // The corner total needs its own limit: many faces, each of an acceptable size, could
        // still add up to too much.
        if (mesh->faceIndices.size() > kMaxElements)
            return Fail("too many face corners");
    }
    return true;
}

// The faces must be known already, since the face count and each corner count are compared with
// theirs. One normals object thus appends exactly one index per face corner, in the same order,
// which lets AppendMesh use a single cursor for both arrays.
bool Parser::ParseNormals(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 3, "normal"))
        return false;
    mesh->normals.resize(count);
    for (math::Vec3& n : mesh->normals) {
        if (!ReadVec3(&n))
            return false;
    }
    if (!ReadCount(&count, 4, "normal face"))
        return false;
    if (count != mesh->faceSizes.size())
        return Fail("normal faces do not match the mesh's faces");
    for (uint32_t f = 0; f < count; ++f) {
        uint32_t size = 0;
        if (!ReadUint(&size))
            return false;
        if (size != mesh->faceSizes[f])
            return Fail("a normal face has a different corner count than its face");
        for (uint32_t k = 0; k < size; ++k) {
            uint32_t index = 0;
            if (!ReadUint(&index))
                return false;
            if (index >= mesh->normals.size())
                return Fail("normal index " + std::to_string(index) + " outside the normal array");
            mesh->normalIndices.push_back(index);
        }
    }
    return true;
}

bool Parser::ParseTexCoords(RawMesh* mesh) {
    uint32_t count = 0;
    if (!ReadCount(&count, 2, "texture coordinate"))
        return false;
    // There is one coordinate pair per position, so both arrays are read with the same index
    // later.
    if (count != mesh->positions.size())
        return Fail("texture coordinate count differs from the vertex count");
    mesh->texCoords.resize(count);
    for (math::Vec2& uv : mesh->texCoords) {
        if (!ReadFloat(&uv.x) || !ReadFloat(&uv.y))
            return false;
    }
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

// The brace is open on entry and consumed on success. The eleven leading numbers are four for
// diffuse, one for power and three each for specular and emissive; nested objects come after them.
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
    // Fewer indices than faces is allowed; the last one then covers the remaining faces.
    if (indexCount > mesh->faceSizes.size())
        return Fail("more material indices than faces");
    mesh->faceMaterials.resize(indexCount);
    for (uint32_t& index : mesh->faceMaterials) {
        if (!ReadUint(&index))
            return false;
        // With a material count of zero any index fails here, so an empty list can only come with
        // no indices.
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
            // The material is copied, so the mesh no longer depends on the map.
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
    // The indices were checked against the announced count, so the list must really hold that many
    // or they could point past its end.
    if (mesh->materials.size() != materialCount)
        return Fail("the material list names " + std::to_string(materialCount) + " materials but holds " +
                    std::to_string(mesh->materials.size()));
    return true;
}

bool Parser::ParseMesh(int frame, int depth) {
    RawMesh mesh;
    mesh.frame = frame;
    // Comes before the child objects because normals, texture coordinates and material indices are
    // validated against these counts.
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
        // The normals and texture coordinate readers stop after their numbers and need SkipBody to
        // close the object. ParseMaterialList runs up to the closing brace itself; a SkipBody
        // after it would eat the rest of the mesh.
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
    // Checked before the mesh joins meshes_, because CheckMesh adds it to the ones already there.
    if (!CheckMesh(mesh))
        return false;
    meshes_.push_back(std::move(mesh));
    return true;
}

// The limit applies to the sum over all meshes, as they share one vertex array. A cube with 8
// positions and 6 quads counts as 8 + 24 = 32 vertices, the worst case. This bound keeps the
// 32-bit vertex indices in AppendMesh from overflowing.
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
    // Uses the combined transform, so Build has to fill it in for all frames first.
    const math::Matrix place = raw.frame >= 0 ? frames_[raw.frame].combined : math::Matrix{};
    // Mesh indices count from zero; these two offsets move them to where this mesh's vertices and
    // materials begin in the merged arrays.
    const uint32_t baseVertex = static_cast<uint32_t>(out->vertices.size());
    const uint32_t baseMaterial = static_cast<uint32_t>(out->materials.size());
    // A material list without materials leaves the faces with the default material.
    if (raw.hasMaterialList && !raw.materials.empty()) {
        out->materials.insert(out->materials.end(), raw.materials.begin(), raw.materials.end());
    } else {
        // The default takes one slot for this mesh, so baseMaterial + 0 is a valid index for its
        // faces.
        Material white;
        white.diffuse = {1, 1, 1, 1};
        out->materials.push_back(white);
    }
    // Each position gets one vertex at baseVertex + its index, whether or not a face uses it.
    // Split vertices go after this block and leave those indices unchanged.
    for (size_t i = 0; i < raw.positions.size(); ++i) {
        Vertex v;
        v.position = math::TransformCoord(raw.positions[i], place);
        if (!raw.texCoords.empty())
            v.texCoord = raw.texCoords[i];
        out->vertices.push_back(v);
    }
    const bool withNormals = !raw.normalIndices.empty();
    // The normal index that first claimed each position, or -1 while unclaimed. It is 64 bits wide
    // so that -1 cannot collide with an unsigned index.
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
                const math::Vec3 normal = math::Normalize(math::TransformNormal(raw.normals[n], place));
                // The first normal seen for a position goes into the vertex already there; only a
                // different one later costs a new vertex.
                if (normalOf[p] < 0) {
                    normalOf[p] = n;
                    // Two indices whose normals are bitwise equal count as the same normal, so
                    // files that repeat a normal for each face don't split smooth vertices.
                    out->vertices[index].normal = normal;
                } else if (static_cast<uint32_t>(normalOf[p]) != n &&
                           std::memcmp(&raw.normals[normalOf[p]], &raw.normals[n], sizeof(math::Vec3)) != 0) {
                    // Position in the upper half, normal in the lower: position 5 with normal 9
                    // gives 5 * 2^32 + 9 = 21474836489. Corners that share both reuse one split
                    // vertex.
                    const uint64_t key = static_cast<uint64_t>(p) << 32 | n;
                    const auto it = splits.find(key);
                    if (it != splits.end()) {
                        index = it->second;
                    } else {
                        // A copy keeps the transformed position and texture coordinate, so only
                        // the normal changes.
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
        // Face f takes entry f, or the last entry past the end: with entries {0, 2} and five
        // faces, faces 1 to 4 all use material 2.
        if (!raw.faceMaterials.empty() && !raw.materials.empty())
            material = raw.faceMaterials[f < raw.faceMaterials.size() ? f : raw.faceMaterials.size() - 1];
        // Corners 0 1 2 3 become the triangles 0 1 2 and 0 2 3, so a face of n corners yields n -
        // 2. The winding is kept, and each triangle gets its own attribute entry.
        for (size_t k = 1; k + 1 < corners.size(); ++k) {
            out->indices.insert(out->indices.end(), {corners[0], corners[k], corners[k + 1]});
            out->attributes.push_back(baseMaterial + material);
        }
    }
}

bool Parser::Build(MeshData* out) {
    // One forward pass is enough: a parent precedes its children in frames_, so its combined
    // matrix is ready when a child needs it.
    for (Frame& f : frames_)
        f.combined = f.parent >= 0 ? math::MatrixMultiply(f.local, frames_[f.parent].combined) : f.local;
    *out = MeshData{};
    out->frames = frames_;
    bool normals = false, texCoords = false;
    for (const RawMesh& raw : meshes_) {
        AppendMesh(raw, out);
        // A flag is set if at least one mesh has the data, so vertices from the other meshes may
        // lack it even when the flag is true.
        normals = normals || !raw.normals.empty();
        texCoords = texCoords || !raw.texCoords.empty();
    }
    out->hasNormals = normals;
    out->hasTexCoords = texCoords;
    // With 65535 vertices the highest index is 65534 and 16 bits are used; one more vertex
    // switches to 32.
    out->index32 = out->vertices.size() > 0xFFFF;
    // Meshes with vertices but no faces end up here. The output is cleared so that a failure
    // leaves nothing half built.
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

// The format sits in bytes 8 to 11 and the float size in 12 to 15; bytes 4 to 7 are accepted
// whatever they hold. "bin " with "0064" gives binary, uncompressed, 8-byte floats. The size test
// has to come first, as the reads after it rely on 16 bytes being there.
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
    // Lets the rest of the function write a reason without testing whether the caller wanted one.
    std::string& reason = error ? *error : ignored;
    *out = MeshData{};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null with size zero passes this test and is refused by the length check in ParseHeader.
    if (!data && size > 0) {
        reason = "no data";
        return false;
    }
    Header header;
    if (!ParseHeader(bytes, size, &header, &reason))
        return false;
    const uint8_t* body = bytes + kHeaderSize;
    size_t bodySize = size - kHeaderSize;
    // Declared outside the branch because body may point into it, and the lexer reads from there
    // until parsing ends.
    std::vector<uint8_t> unpacked;
    // After inflating, the body is read exactly like an uncompressed one of the same text or
    // binary kind.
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
    // A failed open and a failed size query both end up as a negative size and share one message.
    const int64_t size = file.Open(path) ? file.Size() : -1;
    if (size < 0) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read counts as a failure, so a truncated buffer is never parsed.
    if (file.Read(bytes.data(), size) != size) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    return ReadXMemory(bytes.data(), bytes.size(), out, error);
}

} // namespace plat::xfile
