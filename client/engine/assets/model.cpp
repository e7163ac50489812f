// Model life cycle: reset, the shared node tree of clones and its release, the flat node array and name search.
#include "client/engine/assets/model.h"

#include <cstring>
#include <vector>

Model::Model() {
    events.Reset();
    Reset();
}

Model::~Model() {
    // The holder releases first. A tree shared with clones is still given up here, so the last clone frees the
    // meshes; a root that only borrows a node of another model's tree is never deleted (ReleaseTree).
    if (root && share)
        ReleaseTree();
}

void Model::Reset() {
    clock = 0;
    FreeNodeArray();
    for (AnimationTrack& track : tracks)
        track = AnimationTrack{};
    for (PoseEntry& entry : pose)
        entry = PoseEntry{};
    poseCount = 0;
    currentTrack = 0;
    previousTrack = 0;
    events.Reset();
}

ModelNode* Model::CreateRootNode() {
    ReleaseTree();
    FreeNodeArray();
    root = new ModelNode();
    return root;
}

void Model::ReleaseTree() {
    // A root with a parent is a node of another model's tree lent to this one (a body part posed on its own): it
    // is only forgotten. The last holder of a tree frees the meshes and key tables; the others delete only their
    // own nodes.
    if (root && !root->parent) {
        if (ShareCount() == 0) {
            root->DeleteTree(true);
        } else {
            root->DeleteTree(false);
            --share->shareCount;
        }
    }
    root = nullptr;
    share.reset();
    prototype = nullptr;
}

void Model::Release() {
    ReleaseTree();
    events.Reset();
    FreeNodeArray();
}

void Model::FreeNodeArray() {
    nodeArray.reset();
    nodeCount = 0;
}

void Model::CloneInto(Model* other) {
    if (!other || other == this || !root)
        return;
    other->ReleaseTree();
    other->FreeNodeArray();
    if (!share)
        share = std::make_shared<ModelShare>();
    other->root = new ModelNode(ModelNode::Bare{});
    CopyNodeTree(root, other->root, 0);
    ++share->shareCount;
    other->share = share;
    other->prototype = prototype ? prototype : this;
}

void Model::CopyNodeTree(const ModelNode* from, ModelNode* to, int32_t depth) const {
    // Walked with an explicit list of pending pairs: the file format sets no depth limit.
    struct Pending {
        const ModelNode* from;
        ModelNode* to;
        int32_t depth;
    };
    std::vector<Pending> pending{{from, to, depth}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        p.to->mesh = p.from->mesh;
        p.to->animations = p.from->animations;
        std::memcpy(p.to->meshName, p.from->meshName, kModelNameBytes);
        p.to->local = p.from->local;
        p.to->partFlag = p.depth;
        p.to->hidden = 0;
        p.to->animationMode = kNodeAnimated;
        for (int slot = 0; slot < kModelChildSlots; ++slot) {
            if (!p.from->children[slot])
                continue;
            ModelNode* child = new ModelNode(ModelNode::Bare{});
            child->parent = p.to;
            p.to->children[slot] = child;
            pending.push_back({p.from->children[slot], child, p.depth + 1});
        }
    }
}

int32_t Model::BuildNodeArray() {
    FreeNodeArray();
    if (!root)
        return 0;
    int32_t n = 0;
    WalkTree(root, [&n](ModelNode*) {
        ++n;
        return TreeWalk::kInto;
    });
    nodeArray = std::make_unique<ModelNode*[]>(size_t(n));
    int32_t at = 0;
    WalkTree(root, [this, &at](ModelNode* node) {
        nodeArray[at++] = node;
        return TreeWalk::kInto;
    });
    nodeCount = n;
    return n;
}

ModelNode* Model::FindNode(const char* name) const {
    return root ? FindNodeIn(root, name) : nullptr;
}

ModelNode* Model::FindNodeIn(ModelNode* node, const char* name) {
    if (!node || !name)
        return nullptr;
    ModelNode* found = nullptr;
    WalkTree(node, [name, &found](ModelNode* n) {
        if (std::strncmp(n->meshName, name, kModelNameBytes) != 0)
            return TreeWalk::kInto;
        found = n;
        return TreeWalk::kStop;
    });
    return found;
}

int32_t Model::RootKeyCount(int32_t animation) const {
    return root ? root->KeyCount(animation) : 0;
}
