// One node of a hierarchical model: up to ten children, a mesh part, local and world matrices and the key poses
// of every animation. Nodes made by copying share the prototype's mesh and animation table.
#pragma once

#include "platform/math/types.h"

#include <cstdint>
#include <memory>

class Mesh;

constexpr int kModelChildSlots = 10;
constexpr int kModelAnimations = 200;
constexpr int kModelNameBytes = 256;
constexpr int kModelKeyHeaderBytes = 30;

// One node's pose in one key of one animation.
struct ModelKey {
    // Written by the robot animation compiler; this class only keeps it.
    uint8_t header[kModelKeyHeaderBytes] = {};
    plat::math::Matrix matrix;
    plat::math::Quaternion rotation;
    plat::math::Vec3 position;
};

struct ModelAnimation {
    int32_t keyCount = 0;
    std::unique_ptr<ModelKey[]> keys;
};

struct ModelAnimationTable {
    ModelAnimation entries[kModelAnimations];
};

enum ModelAnimationMode : uint8_t {
    kNodeAnimated = 0,
    // The local matrix stays; the world matrix still follows the parent.
    kNodeStatic = 1,
    // Neither the node nor its subtree is posed or updated.
    kNodeSkipped = 2,
};

class ModelNode {
public:
    // A node with its own empty mesh and empty animation table; a bare node gets neither (copies fill them in).
    ModelNode();
    struct Bare {};
    explicit ModelNode(Bare);
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    // First free slot; null when all ten are used.
    ModelNode* AddChild();
    // Null when the slot is taken or outside 0-9.
    ModelNode* AddChildAt(int slot);
    void SetHidden(uint8_t value);
    void SetAnimationMode(uint8_t value);
    // Deletes the subtree and this node (unlinked from its parent). With resources, each node's mesh and key
    // tables go too; without, they stay for the models that still share them.
    void DeleteTree(bool withResources);
    // Frees the old keys of animation a and makes n identity keys; 0 for an animation outside 0-199, n < 0 or
    // keys that cannot be allocated (the animation is then left without keys).
    int32_t AllocateKeys(int32_t animation, int32_t n);
    // Key count of an animation; 0 outside 0-199 or without a table.
    int32_t KeyCount(int32_t animation) const;
    const ModelKey* Keys(int32_t animation) const;
    ModelKey* Keys(int32_t animation);

    // This node's mesh (or progressive mesh) with the other node's mesh materials and textures, up to the smaller
    // material count. The caller sets the world transform.
    void DrawWithMaterialsOf(const ModelNode* other);
    void DrawProgressiveWithMaterialsOf(const ModelNode* other);
    void DrawEffectWithMaterialsOf(const ModelNode* other);
    void DrawEffectProgressiveWithMaterialsOf(const ModelNode* other);

    ModelNode* children[kModelChildSlots] = {};
    ModelNode* parent = nullptr;
    // From the file: 0 the palette root, above 0 a drawn part. Copies hold their depth (root 0).
    int32_t partFlag = 0;
    uint8_t hidden = 0;
    uint8_t animationMode = kNodeAnimated;
    char meshName[kModelNameBytes] = {};
    plat::math::Matrix local;
    plat::math::Matrix world;
    Mesh* mesh = nullptr;
    ModelAnimationTable* animations = nullptr;
    plat::math::Vec3 scale = {1, 1, 1};

private:
    ~ModelNode() = default;
    void ReleaseResources();
};

// The first child in a slot from `from` on; null when there is none.
inline ModelNode* FirstChildFrom(const ModelNode* node, int from) {
    for (int slot = from; slot < kModelChildSlots; ++slot) {
        if (node->children[slot])
            return node->children[slot];
    }
    return nullptr;
}

// The slot after the one that holds the child; kModelChildSlots when it is not there.
inline int SlotAfter(const ModelNode* parent, const ModelNode* child) {
    for (int slot = 0; slot < kModelChildSlots; ++slot) {
        if (parent->children[slot] == child)
            return slot + 1;
    }
    return kModelChildSlots;
}

enum class TreeWalk { kInto, kPast, kStop };

// Visits a node and its subtree depth-first, children in slot order; the visitor says whether to go into the
// node's children, past them, or to stop. The file format sets no depth, so the walk neither recurses nor keeps a
// stack: it climbs back through the parent links. The visitor must not unlink nodes.
template <class Visit> void WalkTree(ModelNode* top, Visit&& visit) {
    ModelNode* node = top;
    while (node) {
        const TreeWalk step = visit(node);
        if (step == TreeWalk::kStop)
            return;
        ModelNode* next = step == TreeWalk::kInto ? FirstChildFrom(node, 0) : nullptr;
        while (!next && node != top) {
            ModelNode* parent = node->parent;
            next = FirstChildFrom(parent, SlotAfter(parent, node));
            node = parent;
        }
        node = next;
    }
}
