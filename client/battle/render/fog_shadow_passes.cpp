// The fog of the viewed unit's cell, and the shadow map: the light's camera over the near view volume, and the
// robots and near buildings drawn into it as depth.
#include "client/battle/render/map_batch.h"
#include "client/battle/render/render_pass_list.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/shadow_camera.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace {

constexpr uint32_t kUnderwaterFog = 0xFF1D4E77;
constexpr float kUnderwaterFogEnd = 15.0f;
// The fog distances are factors of the effective far value: with a far of 2, fog starts at 36 and
// ends at 60.
constexpr float kFogStart = 18.0f;
constexpr float kFogEnd = 30.0f;
// The view volume the shadow map covers: the camera's own, cut at 40 units.
constexpr float kShadowFov = 1.0472f;
constexpr float kShadowNear = 0.1f;
constexpr float kShadowFar = 40.0f;
constexpr uint32_t kShadowClear = 0xFFFFFFFF;
constexpr float kShadowMargin = 0.001f;

// Not of unit length (about 0.91), so ShadowMapBegin normalizes it before use. The negative y
// makes the light shine downwards.
const plat::math::Vec3 kLightDirection{0.3f, -0.7f, 0.5f};

// A window without a width or height counts as square, which avoids a division by zero.
float WindowAspect() {
    const App& app = GetApp();
    return app.width > 0 && app.height > 0 ? float(app.width) / float(app.height) : 1.0f;
}

} // namespace

// With no valid viewed unit, or a unit without a matrix, it returns early and sets no new fog.
void FogPass(BattleScene& scene) {
    const int32_t unit = scene.viewedUnit;
    if (unit < 0 || unit >= kBattleUnits || !scene.units[unit])
        return;
    const plat::math::Matrix* at = scene.units[unit]->TargetMatrix();
    if (!at)
        return;
    const float far = float(EffectiveFar(GetApp()));
    float start = far * kFogStart;
    float end = far * kFogEnd;
    uint32_t colour = scene.stage.clearColour;
    int column = 0, row = 0;
    // The cell is found from the unit's x and z, but the water level there is compared with the
    // camera's height: the fog turns to water when the camera is below the surface. The cell is
    // looked up only if MapCellOf succeeds, as column and row are not to be relied on otherwise.
    if (MapCellOf(at->m[3][0], at->m[3][2], &column, &row) &&
        scene.cells[row * kMapCells + column].waterHeight > scene.camera.world.m[3][1]) {
        start = 0;
        end = far * kUnderwaterFogEnd;
        colour = kUnderwaterFog;
    }
    GraphicsManager& gm = GetGraphicsManager();
    gm.SetFog(start, end, colour);
    // The two numbers make x + y * distance run from 1 at the start to 0 at the end. With a far of
    // 1 they are 30 / 12 = 2.5 and -1 / 12: distance 18 gives 1, and distance 30 gives 0.
    if (gm.effect)
        gm.effect->SetVector("vFog", {end / (end - start), -1.0f / (end - start), 0, 0});
}

// Fits the light's camera around the corners of the near view volume, then binds and clears the
// shadow target. The robot and map shadow passes draw into that target, so they must come after
// this and before ShadowMapEnd.
void ShadowMapBegin(BattleScene& scene) {
    if (!ShadowsActive(scene))
        return;
    GraphicsManager& gm = GetGraphicsManager();
    PointList corners;
    PointListFromFrustum(&corners, gm.view, kShadowFov, WindowAspect(), kShadowNear, kShadowFar);
    ShadowCamera light;
    light.lightDirection = plat::math::Normalize(kLightDirection);
    light.viewDirection = plat::math::Normalize(plat::math::RowVec3(scene.camera.world, 2));
    light.position = scene.camera.Position();
    // Vectors are rows here, so the view stands left of the projection. If no matrix can be built,
    // the scene keeps the one from before.
    if (BuildShadowMatrix(&light, corners))
        scene.lightViewProj = plat::math::MatrixMultiply(light.lightView, light.projection);
    gm.SetRenderTexture(scene.shadowTarget.GetGpuTexture(), scene.shadowDepth.get());
    // Colour and depth are both cleared to their highest value, so nothing from the last frame's
    // map remains.
    gm.device->Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, kShadowClear, 1.0f, 0);
    if (!gm.effect)
        return;
    gm.effect->SetTexture("ShadowTex", scene.shadowTarget.GetGpuTexture());
    gm.effect->SetFloat("Margin", kShadowMargin);
    gm.effect->SetTechnique("ShadowMap");
}

// Draws with the target and technique ShadowMapBegin left set. Removed objects are passed over,
// and the kind check is what makes the cast to Robot valid.
void RobotShadowPass(BattleScene& scene) {
    if (!ShadowsActive(scene))
        return;
    for (WorldObject* o = scene.combatants.First(); !scene.combatants.IsEnd(o); o = o->next) {
        // A battleship casts no shadow.
        if (!o->removed && o->Kind() == kKindRobot)
            static_cast<Robot*>(o)->DrawShadow();
    }
}

// Collects the standing buildings of the camera's cell and its eight neighbours, then draws them
// together as one batch.
void MapShadowPass(BattleScene& scene) {
    if (!ShadowsActive(scene))
        return;
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.effect)
        return;
    // Set again so that this pass does not depend on the technique the robots' drawing left
    // behind.
    gm.effect->SetTechnique("ShadowMap");
    // Kept between frames so that a frame allocates nothing.
    static MapBatch batch(PartBatch::Look::kEffect);
    const int32_t row = CellIndex(scene.camera.world.m[3][2]);
    const int32_t column = CellIndex(scene.camera.world.m[3][0]);
    for (int32_t z = row - 1; z <= row + 1; ++z) {
        for (int32_t x = column - 1; x <= column + 1; ++x) {
            // Neighbours beyond the map's edge are skipped before the index is formed; with the
            // camera in cell (0, 0), four of the nine remain. Without this, x = -1 would land in
            // the row before.
            if (x < 0 || z < 0 || x >= kMapCells || z >= kMapCells)
                continue;
            MapCell& cell = scene.cells[z * kMapCells + x];
            for (BuildingNode* b = cell.buildings.First(); !cell.buildings.IsEnd(b); b = b->next) {
                if (b->state != kBuildingUp || !b->drawMesh)
                    continue;
                batch.Add(b->drawMesh, b->drawMesh, b->position);
            }
        }
    }
    // The world matrix is the identity because the buildings' own positions were already handed to
    // the batch. It has to be set before the flush.
    SetShadowedMatrices(scene, plat::math::MatrixIdentity());
    batch.Flush();
}

// Gives the normal target back; without it the drawing that follows would go into the shadow map.
void ShadowMapEnd(BattleScene& scene) {
    if (!ShadowsActive(scene))
        return;
    GetGraphicsManager().RestoreDefaultTarget();
}
