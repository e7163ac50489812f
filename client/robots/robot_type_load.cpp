// Loading one robot or battleship folder into its type: the hit meshes, the settings script and the animation
// file with its model, key frames and compiled event lists. Every file is named inside the folder.
#include "client/engine/app/app.h"
#include "client/engine/files/data_path.h"
#include "client/engine/files/file_buffer.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/robot_type.h"
#include "client/robots/script/script_event.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Fills a robot or battleship type from its folder, in a fixed order: hit meshes, settings script,
// then the animation file. The animation file is read whole into memory and walked once through
// AnimationBytes: a skipped head, the model, then one block of keys and events per animation.
// Event texts are compiled through the type's own reader as they are met. A failed step leaves its
// part empty or cut short and the load still returns 1.
constexpr char kHitMeshFile[] = "hit.x";
constexpr char kUpperHitMeshFile[] = "hitUp.x";
constexpr char kSettingsFile[] = "Script.spt";
constexpr char kAnimationFile[] = "Script.ani";

constexpr size_t kTagBytes = 3;
constexpr size_t kTextBytes = 256;
constexpr size_t kAnimationNameBytes = 256;
// Time, speed and text length: the least an event record takes.
constexpr size_t kEventRecordMinBytes = 12;

// The animation file in memory, read front to back; a read that the rest cannot satisfy takes nothing.
class AnimationBytes : public HodSource {
public:
    AnimationBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Read(void* out, int32_t n) override {
        // The length is compared with what is left rather than added to the position, so a huge
        // count cannot wrap round. A failed read leaves the position where it was.
        if (n < 0 || size_t(n) > Left())
            return false;
        if (n > 0)
            std::memcpy(out, data_ + at_, size_t(n));
        at_ += size_t(n);
        return true;
    }
    // Hands out a pointer into the file's own memory without copying, so it is good only while
    // that buffer lives.
    const uint8_t* Borrow(size_t n) override {
        if (n > Left())
            return nullptr;
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    bool Int32(int32_t* v) { return Read(v, 4); }
    bool Skip(size_t n) {
        if (n > Left())
            return false;
        at_ += n;
        return true;
    }
    // Cannot go below zero: the position moves only after a check against this value.
    size_t Left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void LoadHitMesh(Mesh* mesh, const char* folder, const char* file) {
    const std::string path = JoinDataPath(folder, file);
    if (!mesh->LoadScrambledXScaled(path.c_str(), -1, kDataFileKey, nullptr))
        return;
    // Bounds and collision triangles come from the loaded geometry, so a mesh that failed to load
    // returns before this point.
    mesh->ComputeBounds();
    mesh->BuildCollisionTriangles();
}

} // namespace

int32_t RobotType::LoadFolder(const char* folder) {
    LoadFiles(folder, true);
    // The release store makes the writes of the load visible to a thread that reads 1 with acquire
    // order. It is set even when files were missing.
    loaded.store(1, std::memory_order_release);
    return 1;
}

int32_t RobotType::LoadBattleshipFolder(const char* folder) {
    LoadFiles(folder, false);
    return 1;
}

void RobotType::LoadFiles(const char* folder, bool upperHitMesh) {
    // Set before any script is compiled, because LoadXFile statements look up their meshes in it.
    folderPath = folder ? folder : "";
    model.CreateRootNode();
    LoadHitMesh(&hitMesh, folder, kHitMeshFile);
    if (upperHitMesh)
        LoadHitMesh(&hitUpMesh, folder, kUpperHitMeshFile);
    // Settings come before the animation file: variables they assign with @ stay in the shared
    // reader for the event texts.
    LoadSettingsScript(JoinDataPath(folder, kSettingsFile).c_str(), kDataFileKey);
    LoadAnimationFile(JoinDataPath(folder, kAnimationFile).c_str());
}

int32_t RobotType::LoadSettingsScript(const char* fileName, uint32_t key) {
    if (!fileName || !reader.Open(fileName, key))
        return 1;
    CompileScript(reader.text.get(), -1, -1);
    // CompileScript has nulled the cursor by now, so freeing the text leaves no pointer into it.
    reader.text.reset();
    return 1;
}

namespace {

// Reads animation blocks into a type; false once the file has nothing more to give.
class AnimationFileReader {
public:
    AnimationFileReader(RobotType& type, AnimationBytes& in) : type_(type), in_(in) {}

    // Events follow the keys directly, so when the keys fail the position of the events is unknown
    // and they are not tried.
    bool Animation(int32_t a) { return Keys(a) && Events(a); }

private:
    bool Keys(int32_t a);
    bool Events(int32_t a);
    void EndListAt(int32_t a, int32_t j);

    RobotType& type_;
    AnimationBytes& in_;
    std::vector<char> text_;
};

bool AnimationFileReader::Keys(int32_t a) {
    int32_t n = 0;
    if (!in_.Skip(kAnimationNameBytes) || !in_.Int32(&n))
        return false;
    Model& model = type_.model;
    // Bytes of one key: its own header, the motion header, and one record for each node of the
    // model.
    const size_t keyBytes =
        kModelKeyHeaderBytes + kHodHeaderBytes + size_t(model.nodeCount) * size_t(kHodNodeRecordBytes);
    // The keys must all be in the file before any is allocated.
    if (n < 0 || uint64_t(n) * keyBytes > in_.Left())
        return false;
    // Views the array that BuildNodeArray made; the span owns nothing.
    const std::span<ModelNode* const> nodes(model.nodeArray.get(), size_t(model.nodeCount));
    if (!model.AllocateAnimation(a, n, nodes))
        return false;
    for (int32_t j = 0; j < n; ++j) {
        if (!in_.Read(model.root->Keys(a)[j].header, kModelKeyHeaderBytes) || !model.ReadHodMotion(in_, a, j, nodes))
            return false;
    }
    return true;
}

bool AnimationFileReader::Events(int32_t a) {
    int32_t m = 0;
    if (!in_.Int32(&m))
        return false;
    // No events is a valid block: the list stays as it was and reading goes on with the next
    // animation.
    if (m <= 0)
        return true;
    if (uint64_t(m) * kEventRecordMinBytes > in_.Left())
        return false;
    // One record more than the file holds, for the end record: with m = 3, records 0 to 2 come
    // from the file, record 3 ends the list and eventCount is 4.
    ScriptEvent* list = new (std::nothrow) ScriptEvent[size_t(m) + 1];
    if (!list)
        return false;
    delete[] type_.events[a];
    // List and count are installed before the texts are read, because CompileScript finds its
    // record through them.
    type_.events[a] = list;
    type_.eventCount[a] = m + 1;
    for (int32_t j = 0; j < m; ++j) {
        int32_t time = 0, length = 0;
        uint8_t speed[4];
        // Checking the text length here means the read of the text below cannot fail. A length of
        // zero or less is a record without text.
        if (!in_.Int32(&time) || !in_.Read(speed, 4) || !in_.Int32(&length) ||
            (length > 0 && size_t(length) > in_.Left())) {
            EndListAt(a, j);
            return false;
        }
        list[j].time = time;
        // The four bytes are copied as they stand, with no number conversion.
        std::memcpy(&list[j].speed, speed, 4);
        if (length > 0) {
            text_.resize(size_t(length) + 1);
            in_.Read(text_.data(), length);
            text_[size_t(length)] = '\0';
            type_.CompileScript(text_.data(), a, j);
        }
    }
    list[m].time = kEndRecordTime;
    return true;
}

// A list cut short ends where the file did: the first record not read becomes its end record.
void AnimationFileReader::EndListAt(int32_t a, int32_t j) {
    type_.events[a][j] = ScriptEvent();
    type_.events[a][j].time = kEndRecordTime;
    // The array keeps its size and only the count shrinks: a list of 5 cut at record 2 goes from a
    // count of 6 to 3.
    type_.eventCount[a] = j + 1;
}

} // namespace

int32_t RobotType::LoadAnimationFile(const char* fileName) {
    FileBuffer file;
    if (!fileName || !file.Load(fileName))
        return 1;
    return LoadAnimationBytes(file.data.get(), size_t(file.size), fileName);
}

int32_t RobotType::LoadAnimationBytes(const uint8_t* data, size_t size, const char* fileName) {
    AnimationBytes in(data, size);
    // The first 259 bytes are passed over without being looked at.
    if (!in.Skip(kTagBytes + kTextBytes))
        return 1;
    HodReadOptions options;
    options.folder = folderPath.empty() ? nullptr : folderPath.c_str();
    options.keepShortTree = true;
    if (!model.ReadHod(in, GetApp().textureLevel, kDataFileKey, &GetGraphicsManager().textureManager, options)) {
        std::fprintf(stderr, "robot: the model of %s was not read\n", fileName);
        return 1;
    }
    // Has to follow the model and precede the animations: Keys takes the size of a key and its
    // node list from this array.
    model.BuildNodeArray();
    // This local hides the type's member of the same name; event texts still compile through the
    // member.
    AnimationFileReader reader(*this, in);
    for (int32_t a = 0; a < kRobotAnimations; ++a) {
        // A block starts where the one before ended, so nothing after an incomplete one can be
        // found; later animations stay without events.
        if (!reader.Animation(a)) {
            std::fprintf(stderr, "robot: %s ends before animation %d is complete\n", fileName, int(a));
            break;
        }
    }
    return 1;
}
