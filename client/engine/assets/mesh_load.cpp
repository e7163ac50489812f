// Mesh loading, plain or scrambled, with the texture rules: shared pictures by name, "dammy" for a picture that
// cannot be read, textures scaled down by the texture shift, and none at all for shift -1.
#include "client/engine/files/data_path.h"
#include "client/engine/files/file_buffer.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/texture_manager.h"
#include "platform/gfx/image_decode.h"

#include <string>

namespace {

// Shared stand-in for every picture that cannot be read.
constexpr char kMissingPictureName[] = "dammy";
constexpr int32_t kMaxTextureShift = 31;

plat::gfx::Material ToMaterial(const plat::xfile::Material& m) {
    plat::gfx::Material out;
    out.diffuse = {m.diffuse.x, m.diffuse.y, m.diffuse.z, m.diffuse.w};
    out.ambient = out.diffuse;
    out.specular = {m.specular.x, m.specular.y, m.specular.z, 1};
    out.emissive = {m.emissive.x, m.emissive.y, m.emissive.z, 1};
    out.power = m.power;
    return out;
}

// Find, else Create; another loader may enter the name between the two, so a failed Create looks again.
Texture* Share(TextureManager* manager, const char* name, bool* created) {
    *created = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Texture* t = manager->Find(name))
            return t;
        if (Texture* t = manager->Create(name)) {
            *created = true;
            return t;
        }
    }
    return nullptr;
}

Texture* MissingPicture(TextureManager* manager) {
    bool created = false;
    Texture* t = manager ? Share(manager, kMissingPictureName, &created) : nullptr;
    return t ? t : new Texture();
}

// The whole picture file, unscrambled; false when it cannot be read.
bool ReadPicture(const std::string& name, uint32_t key, FileBuffer* buffer) {
    if (name.empty() || !buffer->Load(name) || buffer->size <= 0)
        return false;
    buffer->Unscramble(key);
    return true;
}

// A picture loaded at its size / 2^shift with a full mip chain (plain and scaled scrambled meshes).
Texture* ScaledPicture(const std::string& name, int32_t shift, uint32_t key, TextureManager* manager, bool nameIt) {
    if (shift < 0)
        return new Texture();
    FileBuffer bytes;
    plat::gfx::ImageInfo info;
    if (!ReadPicture(name, key, &bytes) ||
        !plat::gfx::ReadImageInfo(bytes.data.get(), size_t(bytes.size), &info, nullptr))
        return MissingPicture(manager);
    const int32_t s = shift > kMaxTextureShift ? kMaxTextureShift : shift;
    const uint32_t width = info.width >> s, height = info.height >> s;
    bool created = true;
    Texture* t = manager ? Share(manager, name.c_str(), &created) : new Texture();
    if (!t)
        return MissingPicture(nullptr);
    if (created) {
        t->LoadMemoryEx(bytes.data.get(), uint32_t(bytes.size), width, height, kTextureDefault, 0,
                        plat::gfx::PixelFormat::kUnknown, kPoolManaged, kTextureDefault, kTextureDefault, 0, nullptr);
        if (nameIt && !manager) {
            t->name = name;
            t->hasName = true;
        }
    }
    return t;
}

// A scrambled mesh's picture at its own size; one that cannot be read leaves its texture (or entry) empty.
Texture* FullPicture(const std::string& name, uint32_t key, TextureManager* manager) {
    if (name.empty())
        return MissingPicture(manager);
    FileBuffer bytes;
    const bool readable = ReadPicture(name, key, &bytes);
    bool created = true;
    Texture* t = manager ? Share(manager, name.c_str(), &created) : new Texture();
    if (!t)
        return MissingPicture(nullptr);
    if (created && readable)
        t->LoadMemory(bytes.data.get(), uint32_t(bytes.size));
    return t;
}

} // namespace

struct Mesh::Loaded {
    std::unique_ptr<MeshGeometry> geometry;
    std::vector<plat::gfx::Material> materials;
    std::vector<Texture*> textures;
    std::vector<std::string> pictures;
};

void Mesh::Convert(plat::xfile::MeshData& data, const char* pictureFolder, Loaded* out) {
    out->geometry = std::make_unique<MeshGeometry>();
    out->geometry->vertices = std::move(data.vertices);
    out->geometry->indices = std::move(data.indices);
    out->geometry->attributes = std::move(data.attributes);
    out->geometry->index32 = data.index32;
    for (const plat::xfile::Material& m : data.materials) {
        out->materials.push_back(ToMaterial(m));
        out->pictures.push_back(m.textureFile.empty() ? std::string() : JoinDataPath(pictureFolder, m.textureFile));
    }
}

int32_t Mesh::Adopt(Loaded&& loaded) {
    Release();
    mesh = std::move(loaded.geometry);
    materials = std::move(loaded.materials);
    textures = std::move(loaded.textures);
    materialCount = static_cast<uint32_t>(materials.size());
    faceCount = mesh->FaceCount();
    // Nothing that loads a robot or a stage asks for it: it is worked out when first asked for.
    adjacencyOnDemand_ = true;
    return 1;
}

int32_t Mesh::LoadX(const char* file, int32_t textureShift, TextureManager* manager, const char* pictureFolder) {
    plat::xfile::MeshData data;
    if (!file || !plat::xfile::ReadXFile(file, &data, nullptr))
        return 0;
    Loaded loaded;
    Convert(data, pictureFolder, &loaded);
    for (const std::string& picture : loaded.pictures)
        loaded.textures.push_back(ScaledPicture(picture, textureShift, 0, manager, true));
    return Adopt(std::move(loaded));
}

int32_t Mesh::LoadScrambledX(const char* file, uint32_t key, TextureManager* manager, const char* pictureFolder) {
    plat::xfile::MeshData data;
    {
        FileBuffer buffer;
        if (!file || !buffer.Load(file))
            return 0;
        buffer.Unscramble(key);
        if (!plat::xfile::ReadXMemory(buffer.data.get(), size_t(buffer.size), &data, nullptr))
            return 0;
    }
    Loaded loaded;
    Convert(data, pictureFolder, &loaded);
    for (const std::string& picture : loaded.pictures)
        loaded.textures.push_back(FullPicture(picture, key, manager));
    return Adopt(std::move(loaded));
}

int32_t Mesh::LoadScrambledXScaled(const char* file, int32_t textureShift, uint32_t key, TextureManager* manager,
                                   const char* pictureFolder) {
    plat::xfile::MeshData data;
    {
        FileBuffer buffer;
        if (!file || !buffer.Load(file))
            return 0;
        buffer.Unscramble(key);
        if (!plat::xfile::ReadXMemory(buffer.data.get(), size_t(buffer.size), &data, nullptr))
            return 0;
    }
    Loaded loaded;
    Convert(data, pictureFolder, &loaded);
    for (const std::string& picture : loaded.pictures)
        loaded.textures.push_back(ScaledPicture(picture, textureShift, key, manager, false));
    return Adopt(std::move(loaded));
}

void Mesh::Release() {
    materials.clear();
    for (Texture* t : textures) {
        if (!t)
            continue;
        const bool shared = t->owner != nullptr;
        t->Release();
        if (!shared)
            delete t;
    }
    textures.clear();
    mesh.reset();
    progressiveMesh.reset();
    adjacency.reset();
    adjacencyOnDemand_ = false;
    collisionTriangles.reset();
    collisionCount_ = 0;
    materialCount = 0;
    faceCount = 0;
}

Mesh::~Mesh() {
    Release();
}
