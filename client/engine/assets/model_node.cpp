// Model nodes: making children, marking subtrees, deleting with or without the shared resources, and the key
// arrays of the animations.
#include "client/engine/assets/model_node.h"

#include "client/engine/assets/mesh.h"

#include <new>

ModelNode::ModelNode() : mesh(new Mesh()), animations(new ModelAnimationTable()) {}

ModelNode::ModelNode(Bare) {}

ModelNode* ModelNode::AddChild() {
    for (int slot = 0; slot < kModelChildSlots; ++slot) {
        if (!children[slot])
            return AddChildAt(slot);
    }
    return nullptr;
}

ModelNode* ModelNode::AddChildAt(int slot) {
    if (slot < 0 || slot >= kModelChildSlots || children[slot])
        return nullptr;
    ModelNode* child = new ModelNode();
    child->parent = this;
    // A made child holds its depth: below a root with 0 it gets 1, and its own children get 2.
    child->partFlag = partFlag + 1;
    children[slot] = child;
    return child;
}

void ModelNode::SetHidden(uint8_t value) {
    WalkTree(this, [value](ModelNode* node) {
        node->hidden = value;
        return TreeWalk::kInto;
    });
}

void ModelNode::SetAnimationMode(uint8_t value) {
    WalkTree(this, [value](ModelNode* node) {
        node->animationMode = value;
        return TreeWalk::kInto;
    });
}

// Works without recursion, so a deep tree cannot exhaust the stack. This node is deleted last, and
// the caller must not use it afterwards.
void ModelNode::DeleteTree(bool withResources) {
    // Children first: go down to a leaf, delete it, and look again from its parent.
    ModelNode* node = this;
    for (;;) {
        if (ModelNode* child = FirstChildFrom(node, 0)) {
            node = child;
            continue;
        }
        // Read before the delete, since the loop goes on from the parent once the node is gone.
        ModelNode* parent = node->parent;
        if (parent) {
            // Clearing the slot is what lets the loop end: otherwise the next look from the parent
            // would find the deleted child again. For the top node it unlinks the subtree from a
            // parent that stays.
            for (ModelNode*& slot : parent->children) {
                if (slot == node)
                    slot = nullptr;
            }
        }
        if (withResources)
            node->ReleaseResources();
        // Decided while the pointer is still valid. After the last delete this object no longer
        // exists, so the loop returns without touching a member.
        const bool last = node == this;
        delete node;
        if (last)
            return;
        node = parent;
    }
}

void ModelNode::ReleaseResources() {
    if (mesh) {
        mesh->Release();
        delete mesh;
        mesh = nullptr;
    }
    delete animations;
    animations = nullptr;
}

int32_t ModelNode::AllocateKeys(int32_t animation, int32_t n) {
    if (animation < 0 || animation >= kModelAnimations || n < 0)
        return 0;
    if (!animations)
        animations = new ModelAnimationTable();
    ModelAnimation& entry = animations->entries[animation];
    // The old keys go and the count drops to 0 before the allocation, so a failure cannot leave a
    // count without an array. Pointers from Keys for this animation become invalid, and nodes
    // sharing the table see the change too.
    entry.keys.reset();
    entry.keyCount = 0;
    if (n > 0) {
        // The count comes from a data file: a count no memory can hold is refused, not thrown.
        entry.keys.reset(new (std::nothrow) ModelKey[size_t(n)]);
        if (!entry.keys)
            return 0;
    }
    entry.keyCount = n;
    return 1;
}

int32_t ModelNode::KeyCount(int32_t animation) const {
    if (animation < 0 || animation >= kModelAnimations || !animations)
        return 0;
    return animations->entries[animation].keyCount;
}

const ModelKey* ModelNode::Keys(int32_t animation) const {
    // A count above 0 already proves that the index is in range and the table exists, so the
    // access below needs no checks of its own.
    if (KeyCount(animation) <= 0)
        return nullptr;
    return animations->entries[animation].keys.get();
}

ModelKey* ModelNode::Keys(int32_t animation) {
    if (KeyCount(animation) <= 0)
        return nullptr;
    return animations->entries[animation].keys.get();
}
