/*
 * Gathers meshes with their world matrices, merges them into one world-space vertex and index list
 * per palette material, and draws each list with one call, or one per pass with an effect. A
 * caller runs Begin, then Add for each part, then Draw. Add compares each part with the one kept
 * at the same place from an earlier pass of the frame, and only a difference makes the merged
 * lists stale. Draw rebuilds stale lists and leaves out culled faces. The batch keeps plain
 * pointers to meshes and geometry, so both must last until Draw.
 */
#include "client/engine/assets/part_batch.h"

#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The 3 x 3 part of a world with no translation, as the device builds it before inverting it.
plat::math::Matrix NormalMatrix(const plat::math::Matrix& world, PartBatch::Normals normals) {
    // Translation is cleared because it must not move a direction. For a world that scales x by 2
    // the inverse transpose scales normals by 0.5 in x, which keeps them perpendicular to the
    // stretched surface; kWorld keeps the 2. Lengths are not normalised here.
    plat::math::Matrix w3 = world;
    w3.m[3][0] = w3.m[3][1] = w3.m[3][2] = 0;
    w3.m[0][3] = w3.m[1][3] = w3.m[2][3] = 0;
    w3.m[3][3] = 1;
    if (normals == PartBatch::Normals::kWorld)
        return w3;
    plat::math::Matrix inverse;
    plat::math::MatrixInverse(&inverse, w3);
    return plat::math::MatrixTranspose(inverse);
}

// What the device's cull mode and matrices make of the faces; false when it culls none.
bool CullView(const plat::gfx::Device& device, bool effect, FaceCullView* view) {
    const uint32_t mode = device.GetRenderState(plat::gfx::RenderState::kCullMode);
    if (mode != plat::gfx::kCullCcw && mode != plat::gfx::kCullCw)
        return false;
    view->frontSign = mode == plat::gfx::kCullCcw ? 1 : -1;
    // The batch's vertices are already in world space, so either matrix must have been set up with
    // an identity world before Draw. Otherwise faces would be judged at the wrong place on the
    // screen.
    if (effect) {
        view->toClip = GetGraphicsManager().effectWVP;
    } else {
        using plat::gfx::TransformType;
        view->toClip = plat::math::MatrixMultiply(plat::math::MatrixMultiply(device.GetTransform(TransformType::kWorld),
                                                                             device.GetTransform(TransformType::kView)),
                                                  device.GetTransform(TransformType::kProjection));
    }
    const plat::gfx::Viewport& vp = device.GetViewport();
    view->halfWidth = vp.width * 0.5;
    view->halfHeight = vp.height * 0.5;
    // With an empty viewport there is no screen area to judge faces by, so the caller sends them
    // unfiltered.
    return vp.width > 0 && vp.height > 0;
}

} // namespace

void PartBatch::Begin(Normals normals, uint64_t frame) {
    // Kept pieces are matched by pointers, vertex count and world, not by vertex contents.
    // Dropping them on a new frame limits how long a copy can live, so a mesh must not be changed
    // in place between passes of one frame.
    if (frame != frame_ || normals != normals_) {
        Truncate(0);
        frame_ = frame;
        normals_ = normals;
    }
    cursor_ = 0;
}

// Marks the calls as stale even when no piece is cut.
void PartBatch::Truncate(size_t pieces) {
    if (pieces < pieces_.size())
        pieces_.resize(pieces);
    builtFor_ = -1;
}

void PartBatch::Add(const ModelNode& part) {
    Add(part.mesh, part.world);
}

void PartBatch::Add(const Mesh* mesh, const plat::math::Matrix& world) {
    const MeshGeometry* geometry = mesh ? mesh->Drawable() : nullptr;
    // A part with nothing to draw takes no place in the list and leaves the cursor alone, so the
    // same parts line up again in the next pass.
    if (!geometry || geometry->vertices.empty())
        return;
    const size_t vertexCount = geometry->vertices.size();
    if (cursor_ < pieces_.size()) {
        const Piece& kept = pieces_[cursor_];
        // The matrices are compared bit by bit: 0.0 against -0.0 counts as a change, which costs a
        // rebuild but never keeps a wrong copy.
        if (kept.own == mesh && kept.geometry == geometry && kept.vertexCount == vertexCount &&
            std::memcmp(&kept.world, &world, sizeof kept.world) == 0) {
            ++cursor_;
            return;
        }
        // The first difference drops the rest of the list: if A, B, C is followed by A, D, C, then
        // B and C go, and D and C are added anew.
        Truncate(cursor_);
    }
    builtFor_ = -1;
    pieces_.push_back({mesh, geometry, world, NormalMatrix(world, normals_), vertexCount});
    ++cursor_;
}

void PartBatch::BuildCalls(uint32_t paletteCount) {
    // The list only grows, so the buffers of its calls are reused. Entries past paletteCount may
    // hold old data, and Draw does not read them.
    if (calls_.size() < paletteCount)
        calls_.resize(paletteCount);
    for (uint32_t i = 0; i < paletteCount; ++i) {
        Call& call = calls_[i];
        call.vertices.clear();
        call.narrow.clear();
        call.wide.clear();
        // The filtered faces index the old vertices, so they must be made again.
        call.shownValid = false;
        size_t total = 0;
        for (const Piece& piece : pieces_) {
            const std::vector<MeshGeometry::MaterialRun>& runs = piece.geometry->MaterialRuns();
            // A part with 3 materials under a palette of 8 adds to calls 0 to 2 only. The fill
            // loop below uses the same test, or the vertex array would not match its size.
            if (i < std::min(piece.own->materialCount, paletteCount) && i < runs.size())
                total += runs[i].vertices.size();
        }
        // 16-bit indices reach 65535, so 65536 vertices still fit and 65537 need the wide list.
        // The total is counted first because one call cannot mix the two widths.
        const bool narrow = total <= std::numeric_limits<uint16_t>::max() + size_t(1);
        call.vertices.resize(total);
        plat::xfile::Vertex* out = call.vertices.data();
        // A run's indices count from its own first vertex. Base moves them past the runs already
        // copied: after a run of 100 vertices, index 5 of the next becomes 105.
        uint32_t base = 0;
        // Part after part, each run's faces in file order, as the parts' own subsets hold them.
        for (const Piece& piece : pieces_) {
            const std::vector<MeshGeometry::MaterialRun>& runs = piece.geometry->MaterialRuns();
            if (i >= std::min(piece.own->materialCount, paletteCount) || i >= runs.size())
                continue;
            const MeshGeometry::MaterialRun& run = runs[i];
            const plat::math::Matrix& w = piece.world;
            const plat::math::Matrix& n = piece.normals;
            const plat::xfile::Vertex* source = piece.geometry->vertices.data();
            for (uint32_t v : run.vertices) {
                const plat::xfile::Vertex& in = source[v];
                // TransformNormal applies no translation, so the world's fourth row is added for
                // positions.
                out->position = plat::math::TransformNormal(in.position, w) + plat::math::RowVec3(w, 3);
                out->normal = plat::math::TransformNormal(in.normal, n);
                out->texCoord = in.texCoord;
                ++out;
            }
            if (narrow) {
                for (uint32_t index : run.indices)
                    call.narrow.push_back(static_cast<uint16_t>(base + index));
            } else {
                for (uint32_t index : run.indices)
                    call.wide.push_back(base + index);
            }
            base += static_cast<uint32_t>(run.vertices.size());
        }
    }
    builtFor_ = paletteCount;
}

void PartBatch::Draw(const Mesh* palette, Look look) {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Effect* effect = look == Look::kEffect ? gm.effect.get() : nullptr;
    if (cursor_ < pieces_.size())
        Truncate(cursor_); // fewer parts than last time
    if (!palette || !gm.device || pieces_.empty() || (look == Look::kEffect && !effect))
        return;
    // The smaller of the two counts keeps materials[i] in range. Textures may be fewer still and
    // are checked one by one.
    const uint32_t paletteCount = std::min(palette->materialCount, uint32_t(palette->materials.size()));
    // Compared as 64-bit signed values, so the stale mark -1 cannot equal a real count.
    if (builtFor_ != int64_t(paletteCount))
        BuildCalls(paletteCount);
    if (effect)
        gm.effectPasses = effect->Begin(); // inside the caller's Begin this only gives the pass count
    plat::gfx::Device& device = *gm.device;
    device.SetFvf(kMeshFvf);
    auto issue = [&device, effect](Call& call) {
        // BuildCalls fills just one of the two lists, so an empty narrow list means wide indices
        // or no faces at all.
        const bool narrow = !call.narrow.empty();
        const std::vector<uint16_t>* narrowFaces = &call.narrow;
        const std::vector<uint32_t>* wideFaces = &call.wide;
        FaceCullView view;
        if (CullView(device, effect != nullptr, &view)) {
            // Filtering starts from the full faces each time, never from an earlier result, so a
            // changed view can bring faces back. An equal view reuses the last result.
            if (!call.shownValid || !SameView(call.shownFor, view)) {
                if (narrow)
                    KeepFacesNotCulled(call.vertices, call.narrow, view, &call.shownNarrow);
                else
                    KeepFacesNotCulled(call.vertices, call.wide, view, &call.shownWide);
                call.shownValid = true;
                call.shownFor = view;
            }
            narrowFaces = &call.shownNarrow;
            wideFaces = &call.shownWide;
        }
        const size_t indices = narrow ? narrowFaces->size() : wideFaces->size();
        if (indices == 0)
            return;
        device.DrawIndexedUp(plat::gfx::PrimitiveType::kTriangleList, static_cast<int>(call.vertices.size()),
                             static_cast<int>(indices / 3),
                             narrow ? static_cast<const void*>(narrowFaces->data()) : wideFaces->data(), !narrow,
                             call.vertices.data(), sizeof(plat::xfile::Vertex));
    };
    for (uint32_t i = 0; i < paletteCount; ++i) {
        Call& call = calls_[i];
        if (call.vertices.empty())
            continue;
        Texture* texture = i < palette->textures.size() ? palette->textures[i] : nullptr;
        plat::gfx::GpuTexture* gpu = texture ? texture->GetGpuTexture() : nullptr;
        // Fixed-function looks need one call per material. The untextured look leaves stage 0 as
        // the caller set it.
        if (look != Look::kEffect) {
            device.SetMaterial(palette->materials[i]);
            if (look == Look::kTextured)
                device.SetTexture(0, gpu);
            issue(call);
            continue;
        }
        // Set once ahead of the passes, so each pass of this material draws with the same values.
        gm.SetEffectMaterial(palette->materials[i]);
        effect->SetTexture(gm.paramMeshTex, gpu);
        for (int pass = 0; pass < gm.effectPasses; ++pass) {
            if (!effect->BeginPass(pass))
                continue;
            issue(call);
            effect->EndPass();
        }
    }
    if (effect)
        effect->End();
}
