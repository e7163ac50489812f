// Burner flames and glows, attached lights and wings.
#include "client/world/effects/effects_attached.h"

#include "client/robots/combatant.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>

using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions
using plat::math::Vec3;

namespace {
// Moves effects along with a matrix or object they do not own, and ends them by a count or by
// their fade. A launch sizes the quad and stores the borrowed pointers; each update first checks
// whether the followed thing is gone, then copies its place, and only then changes size or count.
// That order matters, because a matrix pointer is good only while its owner is.
constexpr float kFlameShrink = 0.05f;
constexpr int32_t kFlameUpdates = 10; // removed when the count passes it
constexpr float kGlowShrink = 0.95f;
constexpr float kLightGrowthShare = 0.5f;
} // namespace

bool FollowedObjectGone(WorldObject* object) {
    if (object->removed)
        return true;
    // The kind is checked before the cast, since only these two kinds are treated as a Combatant.
    // The object is read directly, so callers test for null first.
    const int32_t kind = object->Kind();
    if (kind == kKindRobot || kind == kKindBattleship)
        return static_cast<Combatant*>(object)->lifeState != kLifeAlive;
    return false;
}

void BurnerFlame::Launch(const Vec3& position, float w, float length, int32_t blend, Texture* texture, uint32_t colour,
                         const Mat4* matrix, int32_t sideFlag, WorldObject* owner) {
    // The quad runs from its origin up to length, so the flame stands on the burner instead of
    // being centred on it.
    quad.SetRect(w / 2, w / 2, length, 0, colour);
    Place(position, texture);
    blendMode = blend;
    followed = matrix;
    holder = owner;
    side = sideFlag;
    width = w;
    radius = std::max(w / 2, length);
}

int32_t BurnerFlame::Update() {
    // Both pointers are dropped together, before followed is read below. With a null holder this
    // test is skipped and the matrix is followed to the end.
    if (holder && FollowedObjectGone(holder)) {
        holder = nullptr;
        followed = nullptr;
    }
    if (followed) {
        const float degrees = side ? 90.0f : -90.0f;
        // The quarter turn acts first, in the flame's own space, and tips its length from the y
        // axis onto the burner's z axis; side picks which way along it.
        quad.world = plat::math::MatrixRotationX(degrees * plat::math::kDegToRad) * *followed;
    }
    // The step is a share of the launch width, so the shrink is linear: a width of 0.4 passes
    // -0.02 every time.
    quad.GrowX(-(width * kFlameShrink));
    ++count;
    return count > kFlameUpdates ? 1 : 0;
}

void BurnerGlow::Launch(const Vec3& position, float size, const Vec3& off, int32_t blend, Texture* texture,
                        uint32_t colour, const Mat4* matrix, int32_t frames, WorldObject* owner) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    blendMode = blend;
    offset = off;
    parent = matrix;
    holder = owner;
    life = frames;
}

int32_t BurnerGlow::Update() {
    if (holder && FollowedObjectGone(holder)) {
        holder = nullptr;
        parent = nullptr;
    }
    // The offset is measured along the parent's axes, so the glow swings round with the parent as
    // it turns.
    if (parent)
        quad.world = plat::math::MatrixTranslation(offset.x, offset.y, offset.z) * *parent;
    for (BillboardVertex& v : quad.vertices) {
        v.x *= kGlowShrink;
        v.y *= kGlowShrink;
    }
    --life;
    // A life of 20 lasts 21 updates, because the count has to fall below 0.
    return life < 0 ? 1 : 0;
}

void AttachedLight::Launch(const Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                           int32_t step, float grow, WorldObject* object) {
    quad.SetSquare(size, colour);
    Place(position, texture);
    blendMode = blend;
    fadeStep = step;
    growth = grow;
    followed = object;
}

int32_t AttachedLight::Update() {
    if (followed) {
        if (followed->removed) {
            followed = nullptr;
        } else if (const Mat4* m = followed->TargetMatrix()) {
            // Only the translation row is taken over, so the object's rotation and scale do not
            // reach the light.
            quad.world.m[3][0] = m->m[3][0];
            quad.world.m[3][1] = m->m[3][1];
            quad.world.m[3][2] = m->m[3][2];
        }
    }
    ++count;
    quad.GrowX(growth * kLightGrowthShare);
    quad.GrowY(growth * kLightGrowthShare);
    return Fade(fadeStep);
}

void WingEffect::Launch(const Mat4& start, float width, float height, int32_t blend, Texture* texture, uint32_t colour,
                        Combatant* unit, const Mat4* matrix, int32_t frames) {
    quad.SetRect(width / 2, width / 2, height / 2, height / 2, colour);
    quad.world = start;
    quad.texture = texture;
    blendMode = blend;
    robot = unit;
    followed = matrix;
    life = frames;
    radius = std::max(width, height) / 2;
}

int32_t WingEffect::Update() {
    if (robot && FollowedObjectGone(robot)) {
        robot = nullptr;
        followed = nullptr;
        return 1;
    }
    if (robot && followed)
        quad.world = *followed;
    const int32_t before = life--;
    // The value before the decrement is tested: a life of 5 ends on the fifth update, and a life
    // of 0 or 1 on the first.
    return before <= 1 ? 1 : 0;
}
