// A hierarchical model read from a HOD file: a node tree of mesh parts, animations played on up to seven
// blended tracks whose state changes through timed events, posing and drawing. Clones share one node tree.
#pragma once

#include "client/engine/assets/model_node.h"
#include "client/engine/app/task_list.h"
#include "client/engine/render/transform.h"

#include <cstdint>
#include <memory>

class FileHandle;
class TextureManager;

constexpr int kModelTracks = 7;
// Tracks 0 to 3 are used in rotation by PlayAnimation; the others are for the callers' own use.
constexpr int kModelRotationTracks = 4;
// A node record is 4 + 4 + 256 + 64 bytes.
constexpr int kHodNodeRecordBytes = 328;
constexpr int kHodHeaderBytes = 7;

struct AnimationTrack {
    int32_t keyCount = 0;
    int32_t animation = 0;
    float weight = 0;
    float speed = 0; // keys per time unit
    float frame = 0; // key position
    int32_t loop = 0;
    int32_t active = 0;
};

enum ModelEventType : int32_t {
    kEventSetActive = 0,
    kEventSetFrame = 1,
    kEventRampSpeed = 2,
    kEventRampWeight = 3,
};

class ModelEvent : public ListNode<ModelEvent> {
public:
    int32_t type = 0;
    int32_t track = 0;
    int32_t value = 0;
    float target = 0;
    float startValue = 0;
    float startTime = 0;
    float duration = 0;
};

// One active track's contribution to the pose of this frame.
struct PoseEntry {
    int32_t animation = 0;
    int32_t keyA = 0;
    int32_t keyB = 0;
    float fraction = 0;
    float weight = 0;
};

// Where HOD bytes come from: an open file, or memory for tests and tools.
class HodSource {
public:
    virtual ~HodSource() = default;
    // True only when all n bytes were read.
    virtual bool Read(void* out, int32_t n) = 0;
};

class HodMemorySource : public HodSource {
public:
    HodMemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    bool Read(void* out, int32_t n) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// How a HOD block is read besides the file's own bytes.
struct HodReadOptions {
    // The mesh files of the nodes, and the pictures they name, are looked up in this folder; null: as named.
    const char* folder = nullptr;
    // A block that ends early keeps the nodes whose records were read whole (a tree damaged inside, or one
    // without even its root record, is still refused).
    bool keepShortTree = false;
};

// The clones of one node tree; kept by every model that holds the tree, so a clone never reads the count
// through an owner that is already gone.
struct ModelShare {
    int32_t shareCount = 0;
};

class Model : public TrackedTransform {
public:
    Model();
    // Destroys the events; the holder calls Release first. A tree shared with clones is given up here too.
    ~Model() override;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void Reset();

    // 1, or 0 when the file cannot be opened or is not a complete HOD file (the model is then unchanged).
    int32_t LoadFile(const char* fileName, int32_t textureShift, uint32_t key, TextureManager* manager);
    int32_t ReadHod(FileHandle* file, int32_t textureShift, uint32_t key, TextureManager* manager);
    int32_t ReadHod(HodSource& source, int32_t textureShift, uint32_t key, TextureManager* manager);
    int32_t ReadHod(HodSource& source, int32_t textureShift, uint32_t key, TextureManager* manager,
                    const HodReadOptions& options);
    // Key k of animation a of every node from one motion record; 0 (nothing written) for a wrong magic, a
    // short record, or a key the nodes have not allocated.
    int32_t ReadHodMotion(FileHandle* file, int32_t animation, int32_t key);
    int32_t ReadHodMotion(HodSource& source, int32_t animation, int32_t key);
    // 1, or 0 for an animation outside 0-199, a negative count, or keys that cannot be allocated (the animation
    // is then left without keys on every node). A reader of a motion file checks first that the file holds the
    // records of that many keys.
    int32_t AllocateAnimation(int32_t animation, int32_t keyCount);
    // A tree made here, for models built by code; the old tree is released first.
    ModelNode* CreateRootNode();

    void Release();
    void CloneInto(Model* other);
    int32_t BuildNodeArray();
    ModelNode* FindNode(const char* name) const;
    static ModelNode* FindNodeIn(ModelNode* node, const char* name);

    void PlayAnimation(int32_t animation, float start, float fade, float speed, float weight, float startFrame,
                       int32_t loop);
    void AdvanceAnimation(float dt);
    void CancelTrackEvents(int32_t track);
    void UpdatePose();
    void UpdatePoseSubtree(ModelNode* node, const plat::math::Matrix& parentWorld);
    void UpdateWorld();
    // The children's world matrices from the node's present world matrix, which stays as it is.
    void UpdateNodeWorld(ModelNode* node);
    // Puts an animation on a track at once, with no fade and no events; the track becomes the current one.
    void ReplaceTrack(int32_t animation, int32_t track, float speed, float weight, float frame, int32_t loop,
                      int32_t active);

    void Draw();
    void DrawUntextured();
    void DrawProgressive();
    void DrawEffect();

    int32_t ShareCount() const { return share ? share->shareCount : 0; }
    // Key count of an animation on the root node; 0 without a tree or outside 0-199.
    int32_t RootKeyCount(int32_t animation) const;

    // The clones sharing this model's tree; null until the first clone is made.
    std::shared_ptr<ModelShare> share;
    // The owner a clone was made from (null for an owner); it only names the owner and is never followed.
    const Model* prototype = nullptr;
    ModelNode* root = nullptr;
    PoseEntry pose[kModelTracks];
    int32_t poseCount = 0;
    int32_t currentTrack = 0;
    int32_t previousTrack = 0;
    float clock = 0;
    std::unique_ptr<ModelNode*[]> nodeArray;
    int32_t nodeCount = 0;
    TaskList<ModelEvent> events;
    AnimationTrack tracks[kModelTracks];

private:
    void ReleaseTree();
    void FreeNodeArray();
    void CopyNodeTree(const ModelNode* from, ModelNode* to, int32_t depth) const;
    void CollectPose();
    void NormaliseTrackWeights();
    // The node's local matrix from the active tracks (animated nodes only).
    void PoseNode(ModelNode* node) const;
    void UpdateWorldSubtree(ModelNode* node, const plat::math::Matrix& parentWorld);
    void RampEvents();
    void AddEvent(int32_t type, int32_t track, int32_t value, float target, float startValue, float startTime,
                  float duration);
    enum class DrawKind { kTextured, kUntextured, kProgressive, kEffect };
    void DrawTree(ModelNode* node, DrawKind kind);
};
