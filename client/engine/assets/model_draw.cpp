// Drawing a model's parts with the palette root's materials and textures: fixed-function, untextured,
// progressive and through the effect, and single nodes with another node's materials.
#include "client/engine/render/graphics_manager.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model.h"

#include <algorithm>

namespace {

enum class Look { kTextured, kUntextured, kEffect };

// Subsets 0 up to the smaller of the two material counts, each with the material (and texture) of that index of
// the source mesh. The effect path expects the caller's Begin or makes its own.
void DrawSubsetsWith(MeshGeometry* geometry, const Mesh* own, const Mesh* source, Look look) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!geometry || !own || !source || !gm.device)
        return;
    const uint32_t count = std::min({own->materialCount, source->materialCount, uint32_t(source->materials.size())});
    plat::gfx::Effect* effect = look == Look::kEffect ? gm.effect.get() : nullptr;
    if (look == Look::kEffect) {
        if (!effect)
            return;
        gm.effectPasses = effect->Begin(); // inside the caller's Begin this only gives the pass count
    }
    for (uint32_t i = 0; i < count; ++i) {
        Texture* texture = i < source->textures.size() ? source->textures[i] : nullptr;
        plat::gfx::GpuTexture* gpu = texture ? texture->GetGpuTexture() : nullptr;
        if (look != Look::kEffect) {
            gm.device->SetMaterial(source->materials[i]);
            if (look == Look::kTextured)
                gm.device->SetTexture(0, gpu);
            geometry->DrawSubset(i);
            continue;
        }
        gm.SetEffectMaterial(source->materials[i]);
        effect->SetTexture(gm.paramMeshTex, gpu);
        for (int pass = 0; pass < gm.effectPasses; ++pass) {
            if (!effect->BeginPass(pass))
                continue;
            geometry->DrawSubset(i);
            effect->EndPass();
        }
    }
    if (effect)
        effect->End();
}

// A progressive mesh drawn at full quality is the whole mesh, so it stands in once the mesh is released.
MeshGeometry* Geometry(const Mesh* mesh) {
    if (!mesh)
        return nullptr;
    return mesh->mesh ? mesh->mesh.get() : mesh->progressiveMesh.get();
}

MeshGeometry* Progressive(const Mesh* mesh) {
    return mesh ? mesh->progressiveMesh.get() : nullptr;
}

const Mesh* MeshOf(const ModelNode* node) {
    return node ? node->mesh : nullptr;
}

} // namespace

void ModelNode::DrawWithMaterialsOf(const ModelNode* other) {
    DrawSubsetsWith(Geometry(mesh), mesh, MeshOf(other), Look::kTextured);
}

void ModelNode::DrawProgressiveWithMaterialsOf(const ModelNode* other) {
    DrawSubsetsWith(Progressive(mesh), mesh, MeshOf(other), Look::kTextured);
}

void ModelNode::DrawEffectWithMaterialsOf(const ModelNode* other) {
    DrawSubsetsWith(Geometry(mesh), mesh, MeshOf(other), Look::kEffect);
}

void ModelNode::DrawEffectProgressiveWithMaterialsOf(const ModelNode* other) {
    DrawSubsetsWith(Progressive(mesh), mesh, MeshOf(other), Look::kEffect);
}

void Model::DrawTree(ModelNode* top, DrawKind kind) {
    GraphicsManager& gm = GetGraphicsManager();
    const Mesh* palette = root->mesh;
    // Children are visited under a hidden node too.
    WalkTree(top, [&gm, palette, kind](ModelNode* node) {
        if (node->hidden)
            return TreeWalk::kInto;
        if (kind == DrawKind::kEffect)
            gm.SetEffectMatrices(node->world);
        else
            gm.device->SetTransform(plat::gfx::TransformType::kWorld, node->world);
        // The palette root only lends its materials.
        if (node->partFlag <= 0)
            return TreeWalk::kInto;
        switch (kind) {
        case DrawKind::kTextured:
            DrawSubsetsWith(Geometry(node->mesh), node->mesh, palette, Look::kTextured);
            break;
        case DrawKind::kUntextured:
            DrawSubsetsWith(Geometry(node->mesh), node->mesh, palette, Look::kUntextured);
            break;
        case DrawKind::kProgressive:
            DrawSubsetsWith(Progressive(node->mesh), node->mesh, palette, Look::kUntextured);
            break;
        case DrawKind::kEffect:
            DrawSubsetsWith(Geometry(node->mesh), node->mesh, palette, Look::kEffect);
            break;
        }
        return TreeWalk::kInto;
    });
}

void Model::Draw() {
    if (root && GetGraphicsManager().device)
        DrawTree(root, DrawKind::kTextured);
}

void Model::DrawUntextured() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!root || !gm.device)
        return;
    gm.device->SetTexture(0, nullptr);
    DrawTree(root, DrawKind::kUntextured);
}

void Model::DrawProgressive() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!root || !gm.device)
        return;
    gm.device->SetTexture(0, nullptr);
    DrawTree(root, DrawKind::kProgressive);
}

void Model::DrawEffect() {
    GraphicsManager& gm = GetGraphicsManager();
    if (root && gm.device && gm.effect)
        DrawTree(root, DrawKind::kEffect);
}
