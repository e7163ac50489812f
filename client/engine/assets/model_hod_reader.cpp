// Reading HOD model files and HOD motion records. A model file is outside input: the new tree is read aside,
// checked completely, and only then takes the place of the old one.
#include "client/engine/files/data_path.h"
#include "client/engine/files/file_handle.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model.h"
#include "platform/math/quaternion.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Fields are copied from the file as they lie.
static_assert(std::endian::native == std::endian::little, "HOD files are little-endian");

namespace {

constexpr char kHodMagic[3] = {'H', 'O', 'D'};
constexpr int kMatrixBytes = 64;
constexpr int kMatrixOffset = 264;
constexpr int kNameOffset = 8;

class HodFileSource : public HodSource {
public:
    explicit HodFileSource(FileHandle* file) : file_(file) {}
    bool Read(void* out, int32_t n) override { return file_ && file_->Read(out, n) == n; }

private:
    FileHandle* file_;
};

int32_t Refuse(const char* why) {
    std::fprintf(stderr, "model: HOD data refused: %s\n", why);
    return 0;
}

int32_t ReadInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

plat::math::Matrix ReadMatrix(const uint8_t* p) {
    plat::math::Matrix m;
    std::memcpy(&m.m[0][0], p, kMatrixBytes);
    return m;
}

// The magic and the ignored int32; false when they are missing or wrong.
bool ReadHodHeader(HodSource& source) {
    uint8_t header[kHodHeaderBytes];
    return source.Read(header, kHodHeaderBytes) && std::memcmp(header, kHodMagic, sizeof kHodMagic) == 0;
}

struct RecordReader {
    HodSource& source;
    const char* why = nullptr;
    // The source ended inside a record (as opposed to a record that is damaged).
    bool cutShort = false;
    int32_t recordsRead = 0;

    // The root's record, then every child's subtree in file order (depth-first, pre-order); false (with why) for
    // any fault. The format sets no depth limit, so the open nodes are kept in a list, not on the call stack.
    bool ReadTree(ModelNode* root) {
        struct Open {
            ModelNode* node;
            int32_t childrenLeft;
        };
        std::vector<Open> open;
        int32_t childCount = 0;
        if (!ReadNode(root, &childCount))
            return false;
        open.push_back({root, childCount});
        while (!open.empty()) {
            Open& top = open.back();
            if (top.childrenLeft == 0) {
                open.pop_back();
                continue;
            }
            --top.childrenLeft;
            ModelNode* child = top.node->AddChild();
            if (!child)
                return Fail("a node has more children than slots");
            if (!ReadNode(child, &childCount)) {
                // A record that was not read whole leaves no node behind.
                child->DeleteTree(true);
                return false;
            }
            open.push_back({child, childCount});
        }
        return true;
    }
    // One node record into the node.
    bool ReadNode(ModelNode* node, int32_t* childCount) {
        uint8_t record[kHodNodeRecordBytes];
        if (!source.Read(record, kHodNodeRecordBytes)) {
            cutShort = true;
            return Fail("the file ends inside a node record");
        }
        *childCount = ReadInt32(record + 4);
        if (*childCount < 0 || *childCount > kModelChildSlots)
            return Fail("a node has a child count outside 0 to 10");
        const uint8_t* name = record + kNameOffset;
        if (!std::memchr(name, 0, kModelNameBytes))
            return Fail("a mesh file name has no terminator");
        node->partFlag = ReadInt32(record);
        std::memcpy(node->meshName, name, kModelNameBytes);
        node->local = ReadMatrix(record + kMatrixOffset);
        ++recordsRead;
        return true;
    }
    bool Fail(const char* reason) {
        why = reason;
        return false;
    }
};

void LoadTreeMeshes(ModelNode* root, int32_t textureShift, uint32_t key, TextureManager* manager, const char* folder) {
    WalkTree(root, [=](ModelNode* node) {
        // Parts take their materials from the palette root, so only the palette loads pictures.
        const int32_t shift = node->partFlag > 0 ? -1 : textureShift;
        int32_t loaded = 0;
        if (node->meshName[0]) {
            const std::string file = JoinDataPath(folder, node->meshName);
            loaded = key ? node->mesh->LoadScrambledXScaled(file.c_str(), shift, key, manager, folder)
                         : node->mesh->LoadX(file.c_str(), shift, manager, folder);
        }
        if (loaded)
            node->mesh->ComputeBounds();
        return TreeWalk::kInto;
    });
}

void CollectNodes(ModelNode* root, std::vector<ModelNode*>* out) {
    WalkTree(root, [out](ModelNode* node) {
        out->push_back(node);
        return TreeWalk::kInto;
    });
}

} // namespace

bool HodMemorySource::Read(void* out, int32_t n) {
    if (n < 0 || size_t(n) > size_ - at_)
        return false;
    std::memcpy(out, data_ + at_, size_t(n));
    at_ += size_t(n);
    return true;
}

int32_t Model::LoadFile(const char* fileName, int32_t textureShift, uint32_t key, TextureManager* manager) {
    FileHandle file;
    if (!fileName || !file.Open(fileName))
        return 0;
    const int32_t result = ReadHod(&file, textureShift, key, manager);
    file.Close();
    if (!result)
        std::fprintf(stderr, "model: %s was not loaded\n", fileName);
    return result;
}

int32_t Model::ReadHod(FileHandle* file, int32_t textureShift, uint32_t key, TextureManager* manager) {
    HodFileSource source(file);
    return ReadHod(source, textureShift, key, manager);
}

int32_t Model::ReadHod(HodSource& source, int32_t textureShift, uint32_t key, TextureManager* manager) {
    return ReadHod(source, textureShift, key, manager, HodReadOptions{});
}

int32_t Model::ReadHod(HodSource& source, int32_t textureShift, uint32_t key, TextureManager* manager,
                       const HodReadOptions& options) {
    if (!ReadHodHeader(source))
        return Refuse("the file does not begin with HOD");
    ModelNode* newRoot = new ModelNode();
    RecordReader reader{source};
    if (!reader.ReadTree(newRoot)) {
        if (!(options.keepShortTree && reader.cutShort && reader.recordsRead > 0)) {
            newRoot->DeleteTree(true);
            return Refuse(reader.why);
        }
        std::fprintf(stderr, "model: HOD block cut short; the %d nodes read are kept\n", reader.recordsRead);
    }
    LoadTreeMeshes(newRoot, textureShift, key, manager, options.folder);
    // The old tree goes only now, and a tree that clones still use is left to them.
    ReleaseTree();
    FreeNodeArray();
    root = newRoot;
    return 1;
}

int32_t Model::ReadHodMotion(FileHandle* file, int32_t animation, int32_t key) {
    HodFileSource source(file);
    return ReadHodMotion(source, animation, key);
}

int32_t Model::ReadHodMotion(HodSource& source, int32_t animation, int32_t key) {
    if (!ReadHodHeader(source))
        return Refuse("a motion record does not begin with HOD");
    if (!root)
        return Refuse("a motion record for a model without nodes");
    std::vector<ModelNode*> nodes;
    CollectNodes(root, &nodes);
    // The whole record is read before anything is written, so a short one changes nothing.
    std::vector<uint8_t> entries(nodes.size() * kHodNodeRecordBytes);
    // In as few reads as the 32-bit read size allows: the file is not buffered.
    constexpr size_t kMostPerRead = size_t(1) << 30;
    for (size_t at = 0; at < entries.size(); at += kMostPerRead) {
        const size_t n = std::min(entries.size() - at, kMostPerRead);
        if (!source.Read(entries.data() + at, int32_t(n)))
            return Refuse("the file ends inside a motion record");
    }
    for (const ModelNode* node : nodes) {
        if (key < 0 || key >= node->KeyCount(animation))
            return Refuse("a motion record for a key that was not allocated");
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        ModelKey& k = nodes[i]->Keys(animation)[key];
        k.matrix = ReadMatrix(entries.data() + i * kHodNodeRecordBytes + kMatrixOffset);
        k.rotation = plat::math::QuaternionRotationMatrix(k.matrix);
        k.position = {k.matrix.m[3][0], k.matrix.m[3][1], k.matrix.m[3][2]};
    }
    return 1;
}

int32_t Model::AllocateAnimation(int32_t animation, int32_t keyCount) {
    if (animation < 0 || animation >= kModelAnimations || keyCount < 0 || !root)
        return 0;
    std::vector<ModelNode*> nodes;
    CollectNodes(root, &nodes);
    for (ModelNode* node : nodes) {
        if (!node->AllocateKeys(animation, keyCount)) {
            // All nodes or none: posing reads every node's keys by the root's count.
            for (ModelNode* other : nodes)
                other->AllocateKeys(animation, 0);
            return Refuse("the keys of an animation do not fit in memory");
        }
    }
    return 1;
}
