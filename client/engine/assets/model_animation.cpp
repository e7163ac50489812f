// The animation clock and its timed events, starting an animation with a cross-fade, and posing the node tree
// from up to seven blended tracks.
#include "client/engine/assets/model.h"
#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

using plat::math::Matrix;
using plat::math::Quaternion;
using plat::math::Vec3;

namespace {

// Frames come from callers and data; a float that no int32 holds (or NaN) must not reach the cast.
int32_t TruncateFrame(float frame) {
    constexpr float kLimit = 2147483520.0f;
    if (frame > -kLimit && frame < kLimit)
        return static_cast<int32_t>(frame);
    return frame > 0 ? std::numeric_limits<int32_t>::max() : frame < 0 ? std::numeric_limits<int32_t>::min() : 0;
}

struct KeyPair {
    int32_t a = 0;
    int32_t b = 0;
    float fraction = 0;
};

// The two keys around a frame of an animation of n > 0 keys. A frame at or past the key count takes key d - n,
// as a track carries a longer animation's frame into a shorter one; only what would still fall outside the keys
// (a negative frame, one past twice the count, one that is not a number) is held at the nearest end.
KeyPair FindKeys(float frame, int32_t n) {
    KeyPair k;
    if (!std::isfinite(frame) || frame < 0)
        return {0, n > 1 ? 1 : 0, 0};
    const int32_t d = TruncateFrame(frame);
    k.fraction = frame - float(d);
    k.a = d < n ? d : d - n;
    if (k.a >= n) {
        k.a = n - 1;
        k.fraction = 0;
    }
    if (k.a + 1 < n) {
        k.b = k.a + 1;
    } else {
        k.b = n - 1;
        k.fraction = 0;
    }
    return k;
}

bool ValidTrack(int32_t track) {
    return track >= 0 && track < kModelTracks;
}

void SetTranslationRow(Matrix* m, const Vec3& p) {
    m->m[3][0] = p.x;
    m->m[3][1] = p.y;
    m->m[3][2] = p.z;
}

} // namespace

void Model::AddEvent(int32_t type, int32_t track, int32_t value, float target, float startValue, float startTime,
                     float duration) {
    ModelEvent* e = events.Create(1);
    e->type = type;
    e->track = track;
    e->value = value;
    e->target = target;
    e->startValue = startValue;
    e->startTime = startTime;
    e->duration = duration;
}

void Model::PlayAnimation(int32_t animation, float start, float fade, float speed, float weight, float startFrame,
                          int32_t loop) {
    previousTrack = currentTrack;
    currentTrack = currentTrack + 1 >= kModelRotationTracks ? 0 : currentTrack + 1;
    CancelTrackEvents(previousTrack);
    CancelTrackEvents(currentTrack);
    // What was still to come for the other tracks fades them out instead.
    for (ModelEvent* e = events.First(); !events.IsEnd(e); e = e->next) {
        if (e->type == kEventSetActive && e->value == 1) {
            e->value = 0;
        } else if (e->type == kEventRampWeight) {
            e->target = 0;
            e->startValue = ValidTrack(e->track) ? tracks[e->track].weight : 0;
            e->startTime = 0;
            e->duration = 5;
        }
    }
    AnimationTrack& current = tracks[currentTrack];
    const AnimationTrack& previous = tracks[previousTrack];
    current.keyCount = RootKeyCount(animation);
    current.animation = animation;
    current.loop = loop;
    AddEvent(kEventSetActive, previousTrack, 0, 0, 0, start + fade, 0);
    AddEvent(kEventRampWeight, previousTrack, 0, 0, previous.weight, start, fade);
    AddEvent(kEventSetActive, currentTrack, 1, 0, 0, start, 0);
    AddEvent(kEventRampWeight, currentTrack, 0, weight, current.weight, start, fade);
    current.speed = speed;
    current.frame = startFrame;
}

void Model::CancelTrackEvents(int32_t track) {
    for (ModelEvent* e = events.First(); !events.IsEnd(e);)
        e = e->track == track ? events.Erase(e) : e->next;
}

void Model::AdvanceAnimation(float dt) {
    for (AnimationTrack& t : tracks) {
        if (!t.active)
            continue;
        const int32_t n = RootKeyCount(t.animation);
        if (n <= 1)
            continue;
        t.frame += dt * t.speed;
        // One wrap per advance; a frame that is still past the end is left to the key choice of the pose.
        if (TruncateFrame(t.frame) >= n - 1)
            t.frame = t.loop ? t.frame - float(n - 1) : float(n - 1);
    }
    RampEvents();
    clock += dt;
}

void Model::RampEvents() {
    for (ModelEvent* e = events.First(); !events.IsEnd(e);) {
        if (!(e->startTime <= clock) || !ValidTrack(e->track)) {
            e = e->next;
            continue;
        }
        AnimationTrack& t = tracks[e->track];
        switch (e->type) {
        case kEventSetActive:
            t.active = e->value;
            e = events.Erase(e);
            break;
        case kEventSetFrame:
            t.frame = e->target;
            e = events.Erase(e);
            break;
        case kEventRampSpeed:
        case kEventRampWeight: {
            // A ramp without a positive duration is a step.
            const float b = e->duration > 0 ? std::min(1.0f, (clock - e->startTime) / e->duration) : 1.0f;
            const float value = (1 - b) * e->startValue + b * e->target;
            (e->type == kEventRampSpeed ? t.speed : t.weight) = value;
            e = b >= 1 ? events.Erase(e) : e->next;
            break;
        }
        default:
            e = e->next;
            break;
        }
    }
}

void Model::CollectPose() {
    poseCount = 0;
    for (const AnimationTrack& t : tracks) {
        if (!t.active)
            continue;
        const int32_t n = RootKeyCount(t.animation);
        // An animation without keys has nothing to contribute.
        if (n <= 0)
            continue;
        const KeyPair k = FindKeys(t.frame, n);
        pose[poseCount++] = {t.animation, k.a, k.b, k.fraction, t.weight};
    }
}

void Model::NormaliseTrackWeights() {
    if (poseCount < 2)
        return;
    float sum = 0;
    for (int32_t i = 0; i < poseCount; ++i)
        sum += pose[i].weight;
    if (!(sum > 0))
        return;
    const float scale = 1 / sum;
    for (int32_t i = 0; i < poseCount; ++i)
        tracks[i].weight *= scale;
}

void Model::PoseNode(ModelNode* node) const {
    if (node->animationMode != kNodeAnimated || poseCount == 0)
        return;
    bool posed = false;
    Quaternion rotation;
    Vec3 position;
    for (int32_t i = 0; i < poseCount; ++i) {
        const PoseEntry& entry = pose[i];
        const ModelKey* keys = node->Keys(entry.animation);
        if (!keys)
            continue;
        // Nodes added after the keys were made may hold fewer of them than the root.
        const int32_t last = node->KeyCount(entry.animation) - 1;
        const ModelKey& a = keys[std::min(entry.keyA, last)];
        const ModelKey& b = keys[std::min(entry.keyB, last)];
        const Quaternion q = plat::math::QuaternionSlerp(a.rotation, b.rotation, entry.fraction);
        const Vec3 p = plat::math::Lerp(a.position, b.position, entry.fraction);
        if (!posed) {
            rotation = q;
            position = p;
            posed = true;
        } else {
            rotation = plat::math::QuaternionSlerp(rotation, q, entry.weight);
            position += entry.weight * (p - position);
        }
    }
    if (posed) {
        if (poseCount > 1)
            rotation = plat::math::QuaternionNormalize(rotation);
        node->local = plat::math::MatrixRotationQuaternion(rotation);
        SetTranslationRow(&node->local, position);
    }
}

void Model::UpdatePose() {
    if (root)
        UpdatePoseSubtree(root, world);
}

void Model::UpdatePoseSubtree(ModelNode* node, const Matrix& parentWorld) {
    CollectPose();
    NormaliseTrackWeights();
    if (!node)
        return;
    // Skipped nodes keep their matrices and their subtrees are not visited.
    WalkTree(node, [this, node, &parentWorld](ModelNode* n) {
        if (n->animationMode == kNodeSkipped)
            return TreeWalk::kPast;
        PoseNode(n);
        n->world = n->local * (n == node ? parentWorld : n->parent->world);
        return TreeWalk::kInto;
    });
}

void Model::UpdateWorldSubtree(ModelNode* node, const Matrix& parentWorld) {
    WalkTree(node, [node, &parentWorld](ModelNode* n) {
        if (n->animationMode == kNodeSkipped)
            return TreeWalk::kPast;
        n->world = n->local * (n == node ? parentWorld : n->parent->world);
        return TreeWalk::kInto;
    });
}

void Model::UpdateNodeWorld(ModelNode* node) {
    if (!node)
        return;
    for (ModelNode* child : node->children) {
        if (child)
            UpdateWorldSubtree(child, node->world);
    }
}

void Model::ReplaceTrack(int32_t animation, int32_t track, float speed, float weight, float frame, int32_t loop,
                         int32_t active) {
    if (!ValidTrack(track))
        return;
    previousTrack = currentTrack;
    currentTrack = track;
    AnimationTrack& t = tracks[track];
    t.animation = animation;
    t.speed = speed;
    t.weight = weight;
    t.frame = frame;
    t.loop = loop;
    t.active = active;
    t.keyCount = RootKeyCount(animation);
}

void Model::UpdateWorld() {
    if (root)
        UpdateWorldSubtree(root, world);
}
