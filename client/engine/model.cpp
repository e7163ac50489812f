// Model life cycle: reset, the shared node tree of clones and its release, the flat node array and name search.
#include "client/engine/model.h"

#include <cstring>

Model::Model() {
    events.Reset();
    Reset();
}

Model::~Model() {
    // The holder releases first. A tree shared with clones is still given up here, so the last clone frees the
    // meshes; a root that only borrows a node of another model's tree (no share) is never deleted from here.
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
    if (root) {
        // The last holder of a tree frees the meshes and key tables; the others delete only their own nodes.
        if (ShareCount() == 0) {
            root->DeleteTree(true);
        } else {
            root->DeleteTree(false);
            --share->shareCount;
        }
        root = nullptr;
    }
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
    to->mesh = from->mesh;
    to->animations = from->animations;
    std::memcpy(to->meshName, from->meshName, kModelNameBytes);
    to->local = from->local;
    to->partFlag = depth;
    to->hidden = 0;
    to->animationMode = kNodeAnimated;
    for (int slot = 0; slot < kModelChildSlots; ++slot) {
        if (!from->children[slot])
            continue;
        ModelNode* child = new ModelNode(ModelNode::Bare{});
        child->parent = to;
        to->children[slot] = child;
        CopyNodeTree(from->children[slot], child, depth + 1);
    }
}

namespace {

int32_t CountNodes(const ModelNode* node) {
    int32_t n = 1;
    for (const ModelNode* child : node->children) {
        if (child)
            n += CountNodes(child);
    }
    return n;
}

void FillNodes(ModelNode* node, ModelNode** array, int32_t* at) {
    array[(*at)++] = node;
    for (ModelNode* child : node->children) {
        if (child)
            FillNodes(child, array, at);
    }
}

} // namespace

int32_t Model::BuildNodeArray() {
    FreeNodeArray();
    if (!root)
        return 0;
    const int32_t n = CountNodes(root);
    nodeArray = std::make_unique<ModelNode*[]>(size_t(n));
    int32_t at = 0;
    FillNodes(root, nodeArray.get(), &at);
    nodeCount = n;
    return n;
}

ModelNode* Model::FindNode(const char* name) const {
    return root ? FindNodeIn(root, name) : nullptr;
}

ModelNode* Model::FindNodeIn(ModelNode* node, const char* name) {
    if (!node || !name)
        return nullptr;
    if (std::strncmp(node->meshName, name, kModelNameBytes) == 0)
        return node;
    for (ModelNode* child : node->children) {
        if (ModelNode* found = FindNodeIn(child, name))
            return found;
    }
    return nullptr;
}

int32_t Model::RootKeyCount(int32_t animation) const {
    return root ? root->KeyCount(animation) : 0;
}
