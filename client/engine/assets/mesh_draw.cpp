// Mesh drawing: the device copy of the geometry (faces grouped by material) made at the first draw, and the
// fixed-function and effect draws per material.
#include "client/engine/render/device_thread.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/assets/mesh.h"

#include <algorithm>

// Keeps a mesh's geometry in plain arrays and turns it into device buffers when a draw first needs
// them. The draw calls of Mesh go through DrawMaterials, which sets a material and texture per
// slot and calls DrawSubset; that calls Upload, which does nothing more once both buffers exist.
// Code that edits the arrays must call Invalidate, or later draws show the old geometry.
// MaterialRuns is a separate grouping of the same faces that needs no device.
MeshGeometry::~MeshGeometry() {
    Invalidate();
}

void MeshGeometry::Invalidate() {
    ReleaseOnDeviceThread(std::move(vertexBuffer));
    ReleaseOnDeviceThread(std::move(indexBuffer));
    subsets.clear();
    runs_.clear();
    // No array can have this size, so the next MaterialRuns call rebuilds, even for a mesh with no
    // vertices.
    runsFor_[0] = runsFor_[1] = ~size_t(0);
}

const std::vector<MeshGeometry::MaterialRun>& MeshGeometry::MaterialRuns() const {
    // The cached runs are matched by these two counts alone; an edit that keeps both needs
    // Invalidate before it shows here.
    if (runsFor_[0] == vertices.size() && runsFor_[1] == indices.size())
        return runs_;
    runs_.clear();
    const uint32_t count = static_cast<uint32_t>(vertices.size());
    const size_t faces = std::min(attributes.size(), indices.size() / 3);
    std::vector<uint32_t> renumbered(vertices.size());
    std::vector<uint32_t> seenBy(vertices.size(), ~uint32_t(0));
    for (size_t f = 0; f < faces; ++f) {
        const uint32_t* corner = &indices[3 * f];
        // A face naming a vertex that is not there is left out, as a device draw would not show it either.
        if (corner[0] >= count || corner[1] >= count || corner[2] >= count)
            continue;
        const uint32_t a = attributes[f];
        if (a >= runs_.size())
            runs_.resize(size_t(a) + 1);
        MaterialRun& run = runs_[a];
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = corner[k];
            // seenBy holds the last material that met the vertex, so one array serves all runs
            // without clearing. With faces of materials 0, 1, 0 sharing vertex 5, the third face
            // finds 1 there and adds vertex 5 to run 0 again under a new number; both numbers lead
            // to the same vertex.
            if (seenBy[v] != a) {
                seenBy[v] = a;
                renumbered[v] = static_cast<uint32_t>(run.vertices.size());
                run.vertices.push_back(v);
            }
            run.indices.push_back(renumbered[v]);
        }
    }
    runsFor_[0] = vertices.size();
    runsFor_[1] = indices.size();
    return runs_;
}

// Device buffers, subsets and runs stay behind; the copy makes its own when they are first needed.
std::unique_ptr<MeshGeometry> MeshGeometry::Clone() const {
    auto copy = std::make_unique<MeshGeometry>();
    copy->vertices = vertices;
    copy->indices = indices;
    copy->attributes = attributes;
    copy->index32 = index32;
    return copy;
}

bool MeshGeometry::Upload() {
    if (vertexBuffer && indexBuffer)
        return true;
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (!device || vertices.empty() || attributes.empty())
        return false;
    MarkDeviceThread();
    FlushDeferredReleases();
    // Faces grouped by material, in their order within each group, so that each material is one draw.
    uint32_t groups = 0;
    for (uint32_t a : attributes)
        groups = std::max(groups, a + 1);
    // A counting sort: count the faces, turn counts into starts, then place. Attributes {1, 0, 1}
    // give counts 1 and 2 and starts 0 and 3, so face 1 lands at indices 0 to 2, face 0 at 3 to 5
    // and face 2 at 6 to 8.
    subsets.assign(groups, Subset{});
    for (uint32_t a : attributes)
        ++subsets[a].faceCount;
    for (uint32_t a = 1; a < groups; ++a)
        subsets[a].startIndex = subsets[a - 1].startIndex + subsets[a - 1].faceCount * 3;
    std::vector<uint32_t> cursor(groups);
    for (uint32_t a = 0; a < groups; ++a)
        cursor[a] = subsets[a].startIndex;
    std::vector<uint32_t> sorted(indices.size());
    for (uint32_t f = 0; f < FaceCount(); ++f) {
        uint32_t& at = cursor[attributes[f]];
        for (int k = 0; k < 3; ++k)
            sorted[at++] = indices[3 * f + k];
    }
    vertexBuffer = device->CreateVertexBuffer(vertices.size() * sizeof(plat::xfile::Vertex), vertices.data());
    // Without index32 the indices are cut to 16 bits, so it must be set when an index can exceed
    // 65535.
    if (index32) {
        indexBuffer = device->CreateIndexBuffer(sorted.size() * 4, true, sorted.data());
    } else {
        const std::vector<uint16_t> narrow(sorted.begin(), sorted.end());
        indexBuffer = device->CreateIndexBuffer(narrow.size() * 2, false, narrow.data());
    }
    if (!vertexBuffer || !indexBuffer) {
        // If one buffer was made and the other was not, both are given up, and the next draw tries
        // again from the start.
        Invalidate();
        return false;
    }
    return true;
}

void MeshGeometry::DrawSubset(uint32_t attribute) {
    if (!Upload() || attribute >= subsets.size() || subsets[attribute].faceCount == 0)
        return;
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    device->SetFvf(kMeshFvf);
    device->SetStreamSource(vertexBuffer.get(), 0, sizeof(plat::xfile::Vertex));
    device->SetIndices(indexBuffer.get());
    device->DrawIndexedPrimitive(plat::gfx::PrimitiveType::kTriangleList, 0, int(subsets[attribute].startIndex),
                                 int(subsets[attribute].faceCount));
}

MeshGeometry* Mesh::Drawable() const {
    // A progressive mesh drawn at full quality is the whole mesh: it stands in once the mesh is released.
    return mesh ? mesh.get() : progressiveMesh.get();
}

void Mesh::DrawMaterials(const Mesh& source, uint32_t count, float alphaFactor, bool withEffect) {
    MeshGeometry* geometry = Drawable();
    GraphicsManager& gm = GetGraphicsManager();
    if (!geometry || !gm.device)
        return;
    // The loop reads both lists at the same slot, so the count is held to the shorter one.
    count = std::min({count, uint32_t(source.materials.size()), uint32_t(source.textures.size())});
    plat::gfx::Effect* effect = withEffect ? gm.effect.get() : nullptr;
    if (withEffect) {
        if (!effect)
            return;
        gm.effectPasses = effect->Begin();
    }
    for (uint32_t i = 0; i < count; ++i) {
        plat::gfx::Material material = source.materials[i];
        // Scales a local copy; the source keeps its own alpha, so factors do not build up from
        // draw to draw.
        material.diffuse.a *= alphaFactor;
        Texture* texture = source.textures[i];
        plat::gfx::GpuTexture* gpu = texture ? texture->GetGpuTexture() : nullptr;
        if (!withEffect) {
            gm.device->SetMaterial(material);
            gm.device->SetTexture(0, gpu);
            geometry->DrawSubset(i);
            continue;
        }
        gm.SetEffectMaterial(material);
        effect->SetTexture(gm.paramMeshTex, gpu);
        for (int pass = 0; pass < gm.effectPasses; ++pass) {
            // A pass that does not begin is skipped whole, EndPass included, and the remaining
            // passes are still tried.
            if (!effect->BeginPass(pass))
                continue;
            geometry->DrawSubset(i);
            effect->EndPass();
        }
    }
    if (withEffect)
        effect->End();
}

void Mesh::Draw() {
    DrawMaterials(*this, materialCount, 1.0f, false);
}

void Mesh::DrawAlpha(float factor) {
    DrawMaterials(*this, materialCount, factor, false);
}

void Mesh::DrawEffect() {
    DrawMaterials(*this, materialCount, 1.0f, true);
}

void Mesh::DrawEffectAlpha(float factor) {
    DrawMaterials(*this, materialCount, factor, true);
}

// Pairs this mesh's faces with the other mesh's materials by slot number; slots past the smaller
// material count are not drawn.
void Mesh::DrawWithMaterialsOf(Mesh* other) {
    if (other)
        DrawMaterials(*other, std::min(materialCount, other->materialCount), 1.0f, false);
}

void Mesh::DrawEffectWithMaterialsOf(Mesh* other) {
    if (other)
        DrawMaterials(*other, std::min(materialCount, other->materialCount), 1.0f, true);
}
