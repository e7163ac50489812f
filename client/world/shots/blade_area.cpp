// Blade areas: following the part, growing and flickering, the recorded segments, the hold, and the drawn blade.
#include "client/world/shots/blade_area.h"

#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/effects/effects_attached.h"
#include "client/world/state_hash.h"
#include "platform/gfx/device.h"
#include "platform/math/vector.h"

using plat::math::Vec3;
using Mat4 = plat::math::Matrix; // WorldObject::Matrix hides the type in member functions

namespace {
// Keeps a blade's hit area attached to a robot part and records where the blade has been. Each
// update runs Age first, which saves the old pose and may end the area, then Follow, which reads
// the part's matrix, and then RecordSegment, which stores the new base and direction. The hold
// counter is shared by these steps: while it is not zero, life and segments stand still but the
// area still follows the part. The first class grows, flickers and draws; the second starts at
// full length and handles touching units.
constexpr float kBladeHalfWidth = 0.15f;
constexpr float kGrowStep = 0.2f;
constexpr float kGrowingHalfWidth = 0.1f;
constexpr float kFlickerStep = 0.02f;
constexpr float kFlickerWidest = 0.15f;
constexpr float kFlickerRestart = 0.1f;
constexpr uint32_t kSegmentColour = 0xFFFFFFFFu;
constexpr float kBladeRadius = 1.0f;

Vec3 Row(const Mat4& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

void SetFilter(plat::gfx::Device* device, uint32_t filter) {
    device->SetSamplerState(0, plat::gfx::SamplerState::kMinFilter, filter);
    device->SetSamplerState(0, plat::gfx::SamplerState::kMagFilter, filter);
}
} // namespace

void PartAttachedArea::Launch(const Vec3& position, float full, int32_t blend, Texture* texture, Texture* ribbonTexture,
                              uint32_t colour, int32_t side, int32_t frames, Combatant* unit, const Mat4* matrix,
                              int32_t hitStop, int32_t rehit) {
    quad.SetRect(kBladeHalfWidth, kBladeHalfWidth, 0, 0, colour);
    Place(position, texture);
    blendMode = blend;
    SetTouch(nullptr, kBladeRadius, 0, 0, 0, 0, side);
    rehitFrames = rehit;
    fullLength = full;
    // The blade starts with no length and Update extends it to fullLength.
    length = 0;
    holdFrames = 0;
    life = frames;
    robot = unit;
    followed = matrix;
    hitStopValue = hitStop;
    // Taken after the placement, so that the previous pose is valid before the first update.
    previous = quad.world;
    // Clears the segments of an earlier swing so that they are not joined to this one.
    trail.points.Reset();
    trail.count = 0;
    trail.texture = ribbonTexture;
    trail.maxPoints = kBladeSegments;
}

void PartAttachedArea2::Launch(const Vec3& position, float full, int32_t blend, Texture* texture, Texture*,
                               uint32_t colour, int32_t side, int32_t frames, Combatant* unit, const Mat4* matrix,
                               int32_t hitStop, int32_t rehit) {
    quad.SetRect(kBladeHalfWidth, kBladeHalfWidth, full, 0, colour);
    Place(position, texture);
    blendMode = blend;
    SetTouch(nullptr, kBladeRadius, 0, 0, 0, 0, side);
    rehitFrames = rehit;
    fullLength = full;
    // There is no growth step in this class's Update, so the full length has to be set here.
    length = full;
    holdFrames = 0;
    life = frames;
    robot = unit;
    followed = matrix;
    hitStopValue = hitStop;
    previous = quad.world;
}

int32_t PartAttachedArea::Age() {
    // Must come before Follow overwrites the pose, since the previous position and axis are read
    // from this copy.
    previous = quad.world;
    // With life 3 and no hold, two updates run in full and the third ends the area. Values from
    // kBladeEndlessLife upwards are not counted down.
    if (holdFrames == 0 && life < kBladeEndlessLife)
        --life;
    // A robot that is no longer alive has ended its areas already; one that no entry held goes too, before a
    // respawn could rebuild the part it reads.
    if (life < 1 || !robot || !followed || FollowedObjectGone(robot)) {
        // Forgets the part's matrix so that nothing reads it through this area afterwards.
        followed = nullptr;
        return 2;
    }
    return 0;
}

// Needs a non-null matrix, which the updates ensure by calling Age first. Without the whole pose
// only the translation is copied, yet the direction still comes from the part's forward row.
void PartAttachedArea::Follow(bool wholePose) {
    const Mat4& m = *followed;
    if (wholePose)
        quad.world = m;
    else
        quad.SetTranslation(m.m[3][0], m.m[3][1], m.m[3][2]);
    direction = Row(m, 2);
}

void PartAttachedArea::RecordSegment() {
    // The direction is the one Follow has just stored, so recording before it would pair a new
    // base with an old axis.
    if (holdFrames == 0)
        trail.AddSegment(Row(*followed, 3), direction);
}

int32_t PartAttachedArea::Update() {
    if (const int32_t gone = Age())
        return gone;
    Follow(false);
    if (length < fullLength) {
        // With a full length of 0.5 the blade measures 0.2, 0.4 and then 0.5, the last step being
        // clamped. Growth continues during a hold.
        length += kGrowStep;
        if (length > fullLength)
            length = fullLength;
        quad.SetExtents(kGrowingHalfWidth, kGrowingHalfWidth, length, 0);
    }
    // At full length the width runs 0.10, 0.12, 0.14; the next step would be 0.16, above the
    // limit, so it restarts at 0.10.
    float w = quad.Width() + kFlickerStep;
    if (w > kFlickerWidest)
        w = kFlickerRestart;
    quad.SetExtents(w / 2, w / 2, length, 0);
    RecordSegment();
    return 0;
}

int32_t PartAttachedArea2::Update() {
    if (const int32_t gone = Age())
        return gone;
    Follow(true);
    RecordSegment();
    return 0;
}

void PartAttachedArea2::Collide() {
    // Hits do not age during a hold, so the frozen frames do not shorten the wait before a unit
    // can be hit again. Touching is still tested.
    if (holdFrames == 0)
        AgeHits();
    TouchUnits();
}

Vec3 PartAttachedArea::Forward() const {
    return Row(quad.world, 2);
}

Vec3 PartAttachedArea::PreviousForward() const {
    return Row(previous, 2);
}

Vec3 PartAttachedArea::PreviousPosition() const {
    return Row(previous, 3);
}

int32_t PartAttachedArea::Draw() {
    BattleScene* scene = CurrentBattleScene();
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    if (!scene || !device || (blendMode != kEffectAlpha && blendMode != kEffectAdditive))
        return 0;
    const Vec3 p = Position();
    // A sphere around the base with the blade's length as radius covers the blade in whichever
    // direction it points.
    if (!scene->frustum.TestSphere(p.x, p.y, p.z, length))
        return 0;
    quad.SetWorldFacing(scene->camera.world, direction);
    if (blendMode == kEffectAdditive) {
        gm.SetAdditiveBlend();
    } else {
        device->SetRenderState(plat::gfx::RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
        device->SetRenderState(plat::gfx::RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    }
    // A missing image drops only the blade quad; the recorded segments are drawn regardless.
    if (quad.texture && quad.texture->HasImage())
        quad.Draw();
    SetFilter(device, plat::gfx::kFilterPoint);
    trail.DrawSegments(length, kSegmentColour, kSegmentColour);
    // The sampler is left on linear, whatever it was set to before the call.
    SetFilter(device, plat::gfx::kFilterLinear);
    return 1;
}

uint64_t PartAttachedArea::Digest(uint64_t h) const {
    h = FieldObject::Digest(h);
    h = HashMatrix(h, previous);
    h = HashValue(h, life);
    h = HashValue(h, length);
    h = HashValue(h, holdFrames);
    // Hashes the robot's id instead of its pointer, because addresses differ between runs. No
    // robot counts as 0.
    h = HashValue(h, robot ? robot->id : 0u);
    return HashValue(h, trail.count);
}
