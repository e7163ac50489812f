// The map: the pieces and buildings of the cells around the camera (shadowed near it), the water in two
// scrolling layers, the sinking wrecks, and the buildings the camera stands inside, drawn last and half clear.
#include "client/battle/render/map_batch.h"
#include "client/battle/render/render_pass_list.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::gfx::RenderState;
using plat::gfx::SamplerState;
using plat::math::Matrix;
using plat::math::Vec3;
using plat::math::operator+;
using plat::math::operator-;

namespace {

constexpr uint32_t kMapAlphaRef = 200;
constexpr float kWaterAlpha = 0.5f;
constexpr float kNearObjectAlpha = 0.5f;
constexpr uint32_t kNearObjectKey = 1;

Matrix Placed(const Vec3& at) {
    return plat::math::MatrixTranslation(at.x, at.y, at.z);
}

void MapAlphaTest(plat::gfx::Device& d) {
    d.SetRenderState(RenderState::kAlphaTestEnable, 1);
    d.SetRenderState(RenderState::kAlphaRef, kMapAlphaRef);
    d.SetRenderState(RenderState::kAlphaFunc, plat::gfx::kCmpGreaterEqual);
}

// What one frame of the map pass draws with.
struct MapView {
    BattleScene& scene;
    plat::gfx::Device& device;
    Vec3 eye;
    int32_t row = 0, column = 0;
    bool shadows = false;
    Matrix scrollA = {}, scrollB = {};
    // What waits to be drawn together: fixed-function, and through the shadowed scene's technique.
    MapBatch& plain;
    MapBatch& shadowed;
};

// Kept between frames so that a frame allocates nothing.
MapBatch& PlainBatch() {
    static MapBatch batch(PartBatch::Look::kTextured);
    return batch;
}

MapBatch& ShadowedBatch() {
    static MapBatch batch(PartBatch::Look::kEffect);
    return batch;
}

void FlushBatches(MapView& v) {
    v.plain.Flush();
    if (!v.shadowed.Empty()) {
        SetShadowedMatrices(v.scene, plat::math::MatrixIdentity());
        v.shadowed.Flush();
    }
}

// A building or wreck with its own materials: shadowed through the effect, or fixed-function.
void DrawBuilding(MapView& v, Mesh* mesh, const Vec3& at, bool shadowed) {
    const Matrix w = Placed(at);
    if (shadowed) {
        SetShadowedMatrices(v.scene, w);
        mesh->DrawEffect();
    } else {
        v.device.SetTransform(plat::gfx::TransformType::kWorld, w);
        mesh->Draw();
    }
}

void DrawPieces(MapView& v, MapCell& cell, bool near) {
    Mesh* palette = &v.scene.stage.materialMesh;
    for (Mesh* m : cell.drawMeshes) {
        if (!m || v.scene.frustum.TestBox(m->boxMin + cell.origin, m->boxMax + cell.origin) < 0)
            continue;
        MapBatch& batch = near && v.shadows ? v.shadowed : v.plain;
        batch.Add(m, palette, cell.origin);
    }
}

void DrawBuildings(MapView& v, MapCell& cell, bool near) {
    const bool shadowed = near && v.shadows;
    for (BuildingNode* b = cell.buildings.First(); !cell.buildings.IsEnd(b); b = b->next) {
        if (b->state != kBuildingUp || !b->drawMesh)
            continue;
        const Vec3 c = b->drawMesh->sphereCentre + b->position;
        const float r = b->drawMesh->sphereRadius;
        if (!v.scene.frustum.TestSphere(c.x, c.y, c.z, r))
            continue;
        if (plat::math::Length(v.eye - c) <= r) {
            // Seen from inside it would hide the view: drawn half clear after everything else.
            v.scene.nearMapObjects.CreateOf<WreckEntry>(kNearObjectKey)->building = b;
        } else {
            (shadowed ? v.shadowed : v.plain).Add(b->drawMesh, b->drawMesh, b->position);
        }
    }
}

// The water: an opaque layer scrolling one way under a half-clear one scrolling the other.
void DrawWater(MapView& v, const MapCell& cell) {
    plat::gfx::Device& d = v.device;
    Mesh& water = v.scene.stage.waterMesh;
    d.SetRenderState(RenderState::kAlphaTestEnable, 0);
    d.SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
    d.SetTextureStageState(0, plat::gfx::StageState::kTransformFlags, plat::gfx::kTexTransformCount2);
    d.SetRenderState(RenderState::kZWriteEnable, 0);
    d.SetTransform(plat::gfx::TransformType::kTexture0, v.scrollA);
    d.SetTransform(plat::gfx::TransformType::kWorld,
                   plat::math::MatrixTranslation(cell.origin.x, cell.waterHeight, cell.origin.z));
    water.Draw();
    d.SetRenderState(RenderState::kZWriteEnable, 1);
    d.SetTransform(plat::gfx::TransformType::kTexture0, v.scrollB);
    water.DrawAlpha(kWaterAlpha);
    d.SetTextureStageState(0, plat::gfx::StageState::kTransformFlags, plat::gfx::kTexTransformOff);
    d.SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
    MapAlphaTest(d);
}

} // namespace

void MapPass(BattleScene& scene) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.device)
        return;
    plat::gfx::Device& d = *gm.device;
    MapView v{scene, d, scene.camera.Position(), 0, 0, false, {}, {}, PlainBatch(), ShadowedBatch()};
    v.row = CellIndex(v.eye.z);
    v.column = CellIndex(v.eye.x);
    v.shadows = ShadowsActive(scene) && gm.effect;

    d.SetSamplerStateF(0, SamplerState::kMipLodBias, scene.mapLodBias);
    scene.nearMapObjects.Reset();
    if (v.shadows)
        BeginShadowedScene(scene);
    v.scrollA = plat::math::MatrixTranslation(scene.scroll[0], scene.scroll[1], 0);
    v.scrollB = plat::math::MatrixTranslation(-scene.scroll[0], -scene.scroll[1], 0);
    MapAlphaTest(d);

    const int32_t far = EffectiveFar(GetApp());
    for (int32_t z = v.row - far; z <= v.row + far; ++z) {
        for (int32_t x = v.column - far; x <= v.column + far; ++x) {
            if (x < 0 || z < 0 || x >= kMapCells || z >= kMapCells)
                continue;
            MapCell& cell = scene.cells[z * kMapCells + x];
            const bool near = z >= v.row - 1 && z <= v.row + 1 && x >= v.column - 1 && x <= v.column + 1;
            DrawPieces(v, cell, near);
            DrawBuildings(v, cell, near);
            if (cell.waterHeight > kNoWater) {
                // What lies under the water shows through its clear layer only when drawn before it.
                FlushBatches(v);
                DrawWater(v, cell);
            }
        }
    }
    FlushBatches(v);

    d.SetRenderState(RenderState::kAlphaTestEnable, 0);
    // A sinking wreck is drawn wherever it stands.
    for (WreckEntry* e = scene.wrecks.First(); !scene.wrecks.IsEnd(e); e = e->next) {
        if (e->building && e->building->drawMesh)
            DrawBuilding(v, e->building->drawMesh, e->building->position, v.shadows);
    }
    d.SetSamplerStateF(0, SamplerState::kMipLodBias, 0.0f);
}

void NearMapObjectPass(BattleScene& scene) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.device)
        return;
    const bool shadows = ShadowsActive(scene) && gm.effect;
    if (shadows)
        BeginShadowedScene(scene);
    WreckEntry* e = scene.nearMapObjects.First();
    while (!scene.nearMapObjects.IsEnd(e)) {
        BuildingNode* b = e->building;
        if (b && b->drawMesh) {
            const Matrix w = Placed(b->position);
            if (shadows) {
                SetShadowedMatrices(scene, w);
                b->drawMesh->DrawEffectAlpha(kNearObjectAlpha);
            } else {
                gm.device->SetTransform(plat::gfx::TransformType::kWorld, w);
                b->drawMesh->DrawAlpha(kNearObjectAlpha);
            }
        }
        e = scene.nearMapObjects.Erase(e);
    }
}
