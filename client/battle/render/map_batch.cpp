/*
 * Gathers placed meshes into one group per palette while the map is walked, then draws every group
 * at once and starts over. The groups and their batches outlive a flush: used_ counts the slots
 * that belong to the current round, and anything past it waits to be taken again.
 */
#include "client/battle/render/map_batch.h"

#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

void MapBatch::Add(const Mesh* mesh, const Mesh* palette, const plat::math::Vec3& at) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!mesh || !palette || !gm.device)
        return;
    Group* group = nullptr;
    for (size_t i = 0; i < used_; ++i) {
        if (groups_[i].palette == palette) {
            group = &groups_[i];
            break;
        }
    }
    if (!group) {
        // The vector grows only when a round meets more palettes than any before it; until then a
        // slot left from an earlier round is reused.
        if (used_ == groups_.size())
            groups_.emplace_back();
        group = &groups_[used_++];
        group->palette = palette;
        // The frame only decides what the batch may keep: every piece is compared with the one it replaces.
        const PartBatch::Normals normals =
            look_ == PartBatch::Look::kEffect ? PartBatch::Normals::kWorld : PartBatch::Normals::kInverseTranspose;
        group->batch.Begin(normals, gm.device->SceneCount());
    }
    group->batch.Add(mesh, plat::math::MatrixTranslation(at.x, at.y, at.z));
}

void MapBatch::Flush() {
    GraphicsManager& gm = GetGraphicsManager();
    if (used_ > 0 && gm.device) {
        if (look_ != PartBatch::Look::kEffect)
            gm.device->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixIdentity());
        for (size_t i = 0; i < used_; ++i)
            groups_[i].batch.Draw(groups_[i].palette, look_);
    }
    // Only the count goes back to zero. A slot's old batch stays as it is until Add takes the slot
    // again and calls Begin on it.
    used_ = 0;
}
