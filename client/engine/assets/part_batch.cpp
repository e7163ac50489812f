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

const MeshGeometry* GeometryOf(const Mesh* mesh) {
    if (!mesh)
        return nullptr;
    return mesh->mesh ? mesh->mesh.get() : mesh->progressiveMesh.get();
}

// The 3 x 3 part of a world with no translation, as the device builds it before inverting it.
plat::math::Matrix NormalMatrix(const plat::math::Matrix& world, PartBatch::Normals normals) {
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

} // namespace

void PartBatch::Begin(Normals normals, uint64_t frame) {
    if (frame != frame_ || normals != normals_) {
        Truncate(0);
        frame_ = frame;
        normals_ = normals;
    }
    cursor_ = 0;
}

void PartBatch::Truncate(size_t pieces) {
    if (pieces < pieces_.size()) {
        world_.resize(pieces_[pieces].firstVertex);
        pieces_.resize(pieces);
    }
    builtFor_ = -1;
}

void PartBatch::Add(const ModelNode& part) {
    const MeshGeometry* geometry = GeometryOf(part.mesh);
    if (!geometry || geometry->vertices.empty())
        return;
    const uint32_t vertexCount = static_cast<uint32_t>(geometry->vertices.size());
    if (cursor_ < pieces_.size()) {
        const Piece& kept = pieces_[cursor_];
        if (kept.own == part.mesh && kept.geometry == geometry && kept.vertexCount == vertexCount &&
            std::memcmp(&kept.world, &part.world, sizeof kept.world) == 0) {
            ++cursor_;
            return;
        }
        Truncate(cursor_);
    }
    builtFor_ = -1;
    const uint32_t first = static_cast<uint32_t>(world_.size());
    pieces_.push_back({part.mesh, geometry, part.world, first, vertexCount});
    ++cursor_;
    const plat::math::Matrix& w = part.world;
    const plat::math::Matrix n = NormalMatrix(w, normals_);
    world_.resize(first + vertexCount);
    plat::xfile::Vertex* out = world_.data() + first;
    for (const plat::xfile::Vertex& v : geometry->vertices) {
        const plat::math::Vec3& p = v.position;
        out->position = {p.x * w.m[0][0] + p.y * w.m[1][0] + p.z * w.m[2][0] + w.m[3][0],
                         p.x * w.m[0][1] + p.y * w.m[1][1] + p.z * w.m[2][1] + w.m[3][1],
                         p.x * w.m[0][2] + p.y * w.m[1][2] + p.z * w.m[2][2] + w.m[3][2]};
        out->normal = plat::math::TransformNormal(v.normal, n);
        out->texCoord = v.texCoord;
        ++out;
    }
}

void PartBatch::BuildCalls(uint32_t paletteCount) {
    for (std::vector<uint32_t>& b : buckets_)
        b.clear();
    if (buckets_.size() < paletteCount)
        buckets_.resize(paletteCount);
    // Faces by material, part after part and in each part in file order, as the subsets hold them.
    for (const Piece& piece : pieces_) {
        const uint32_t count = std::min(piece.own->materialCount, paletteCount);
        const std::vector<uint32_t>& attributes = piece.geometry->attributes;
        const std::vector<uint32_t>& indices = piece.geometry->indices;
        const size_t faces = std::min(attributes.size(), indices.size() / 3);
        for (size_t f = 0; f < faces; ++f) {
            const uint32_t a = attributes[f];
            const uint32_t* corner = &indices[3 * f];
            if (a >= count || corner[0] >= piece.vertexCount || corner[1] >= piece.vertexCount ||
                corner[2] >= piece.vertexCount)
                continue;
            std::vector<uint32_t>& bucket = buckets_[a];
            for (int k = 0; k < 3; ++k)
                bucket.push_back(piece.firstVertex + corner[k]);
        }
    }
    if (calls_.size() < paletteCount)
        calls_.resize(paletteCount);
    for (uint32_t i = 0; i < paletteCount; ++i)
        Pack(buckets_[i], &calls_[i]);
    builtFor_ = paletteCount;
}

// Only the vertices the faces use go to the device.
void PartBatch::Pack(const std::vector<uint32_t>& faces, Call* call) {
    if (stamp_.size() < world_.size()) {
        stamp_.assign(world_.size(), 0);
        remap_.resize(world_.size());
        stampNow_ = 0;
    }
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampNow_ = 1;
    }
    call->vertices.clear();
    call->wide.clear();
    call->narrow.clear();
    for (uint32_t v : faces) {
        if (stamp_[v] != stampNow_) {
            stamp_[v] = stampNow_;
            remap_[v] = static_cast<uint32_t>(call->vertices.size());
            call->vertices.push_back(world_[v]);
        }
        call->wide.push_back(remap_[v]);
    }
    if (call->vertices.size() <= std::numeric_limits<uint16_t>::max() + size_t(1)) {
        call->narrow.assign(call->wide.begin(), call->wide.end());
        call->wide.clear();
    }
}

void PartBatch::Draw(const Mesh* palette, Look look) {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Effect* effect = look == Look::kEffect ? gm.effect.get() : nullptr;
    if (cursor_ < pieces_.size())
        Truncate(cursor_); // fewer parts than last time
    if (!palette || !gm.device || pieces_.empty() || (look == Look::kEffect && !effect))
        return;
    const uint32_t paletteCount = std::min(palette->materialCount, uint32_t(palette->materials.size()));
    if (builtFor_ != int64_t(paletteCount))
        BuildCalls(paletteCount);
    if (effect)
        gm.effectPasses = effect->Begin(); // inside the caller's Begin this only gives the pass count
    plat::gfx::Device& device = *gm.device;
    device.SetFvf(kMeshFvf);
    auto issue = [&device](const Call& call) {
        const bool narrow = !call.narrow.empty();
        const size_t indices = narrow ? call.narrow.size() : call.wide.size();
        device.DrawIndexedUp(plat::gfx::PrimitiveType::kTriangleList, static_cast<int>(call.vertices.size()),
                             static_cast<int>(indices / 3),
                             narrow ? static_cast<const void*>(call.narrow.data()) : call.wide.data(), !narrow,
                             call.vertices.data(), sizeof(plat::xfile::Vertex));
    };
    for (uint32_t i = 0; i < paletteCount; ++i) {
        const Call& call = calls_[i];
        if (call.vertices.empty())
            continue;
        Texture* texture = i < palette->textures.size() ? palette->textures[i] : nullptr;
        plat::gfx::GpuTexture* gpu = texture ? texture->GetGpuTexture() : nullptr;
        if (look != Look::kEffect) {
            device.SetMaterial(palette->materials[i]);
            if (look == Look::kTextured)
                device.SetTexture(0, gpu);
            issue(call);
            continue;
        }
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
