// A task that draws a stage as the battle's map passes do (fog, map pieces with the palette's materials,
// standing buildings, water twice, the sky, the whole-map mesh added on top), and keeps the frame it drew.
#pragma once

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <vector>

namespace worldtest {

using plat::math::operator+;

// Draws the block of cells around the camera, then the sky and the whole-map mesh, and copies the
// back buffer into frame. Draw3D sets the states shared by the cells and calls DrawCell for each
// one inside the grid; DrawCell changes some of them for water and must put them back for the next
// cell. The scene pointer has to be set before the first draw, and the scene's camera and frustum
// must already fit the view.
class StageView : public Task {
public:
    void Draw3D() override {
        App& app = GetApp();
        GraphicsManager& gm = GetGraphicsManager();
        plat::gfx::Device* d = gm.device.get();
        using plat::gfx::RenderState;
        StageRecord& stage = scene->stage;
        const plat::math::Vec3 eye = scene->camera.Position();
        // With far at 5 the fog runs from 90 to 150 units. The drawn block reaches at least 5
        // cells of 30 beyond the camera's cell, so its edge is hidden in full fog.
        gm.SetFog(float(app.far) * 18, float(app.far) * 30, stage.clearColour);
        d->SetRenderState(RenderState::kAlphaTestEnable, 1);
        // Pixels with alpha below 200 are dropped, so see-through parts of textures leave holes
        // instead of writing depth.
        d->SetRenderState(RenderState::kAlphaRef, 200);
        d->SetRenderState(RenderState::kAlphaFunc, plat::gfx::kCmpGreaterEqual);
        // An eye at x 1628 is in column 54, so with far 5 columns 49 to 59 are drawn.
        const int column = int(eye.x / kCellSize), row = int(eye.z / kCellSize);
        for (int z = row - app.far; z <= row + app.far; ++z) {
            for (int x = column - app.far; x <= column + app.far; ++x) {
                // Near the map's edge part of the block lies off the grid, where the index would
                // run into another row or out of the array.
                if (x < 0 || z < 0 || x >= kMapCells || z >= kMapCells)
                    continue;
                DrawCell(scene->cells[z * kMapCells + x]);
            }
        }
        d->SetRenderState(RenderState::kAlphaTestEnable, 0);
        // The sky follows the camera, unlit and unfogged.
        d->SetRenderState(RenderState::kLighting, 0);
        d->SetRenderState(RenderState::kFogEnable, 0);
        // Scaled first and then moved. It follows the eye in x and z only, so its height stays the
        // same as the camera rises.
        d->SetTransform(plat::gfx::TransformType::kWorld,
                        plat::math::MatrixScaling(350, 350, 350) * plat::math::MatrixTranslation(eye.x, -20, eye.z));
        stage.skyMesh.Draw();
        // The whole-map mesh, added over what is there.
        d->SetRenderState(RenderState::kZWriteEnable, 0);
        // Both sides of the walls are drawn, as the camera stands inside them. With depth writes
        // off they cover nothing drawn later.
        d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
        d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendOne);
        d->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixTranslation(kMapCentre, 0, kMapCentre));
        stage.hitMesh.Draw();
        // From here the states changed since the sky are put back, as the next draw expects
        // blending, culling, depth writes, light and fog to be normal.
        d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
        d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
        d->SetRenderState(RenderState::kZWriteEnable, 1);
        d->SetRenderState(RenderState::kLighting, 1);
        d->SetRenderState(RenderState::kFogEnable, 1);
        // Comes before the read so that the copy holds everything drawn above.
        d->Finish();
        frame = d->ReadBackBuffer();
    }

    // Overwritten by each draw, so it holds the latest frame only.
    std::vector<uint32_t> frame;
    BattleScene* scene = nullptr;

private:
    void DrawCell(MapCell& cell) {
        plat::gfx::Device* d = GetGraphicsManager().device.get();
        using plat::gfx::RenderState;
        const plat::math::Matrix at = plat::math::MatrixTranslation(cell.origin.x, cell.origin.y, cell.origin.z);
        for (Mesh* m : cell.drawMeshes) {
            // Empty slots are null. The mesh's box is local to the cell, so the origin is added
            // before the test; a negative result means it is out of view.
            if (!m || scene->frustum.TestBox(m->boxMin + cell.origin, m->boxMax + cell.origin) < 0)
                continue;
            d->SetTransform(plat::gfx::TransformType::kWorld, at);
            // Pieces are loaded without pictures of their own and take their materials from the
            // stage's shared palette.
            m->DrawWithMaterialsOf(&scene->stage.materialMesh);
        }
        for (BuildingNode* b = cell.buildings.First(); !cell.buildings.IsEnd(b); b = b->next) {
            // Sinking and gone buildings stay in the list but are not drawn here.
            if (b->state != kBuildingUp)
                continue;
            const Mesh* m = b->drawMesh;
            // Building positions are already in world space, so the cell's origin is not added.
            const plat::math::Vec3 c = m->sphereCentre + b->position;
            // Unlike the box test above, this one reports a sphere out of view with zero.
            if (!scene->frustum.TestSphere(c.x, c.y, c.z, m->sphereRadius))
                continue;
            d->SetTransform(plat::gfx::TransformType::kWorld,
                            plat::math::MatrixTranslation(b->position.x, b->position.y, b->position.z));
            b->drawMesh->Draw();
        }
        if (cell.waterHeight > kNoWater) {
            // Left on, the alpha test would throw the second pass away: an alpha of 0.5 is about
            // 128, below the limit of 200.
            d->SetRenderState(RenderState::kAlphaTestEnable, 0);
            d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
            d->SetRenderState(RenderState::kZWriteEnable, 0);
            // The water height stands in for the origin's y, so it is a world height and not one
            // above the cell's ground.
            d->SetTransform(plat::gfx::TransformType::kWorld,
                            plat::math::MatrixTranslation(cell.origin.x, cell.waterHeight, cell.origin.z));
            scene->stage.waterMesh.Draw();
            // Only the second, half-transparent pass writes depth. If the first did, the second
            // would have to pass the depth test against the same surface.
            d->SetRenderState(RenderState::kZWriteEnable, 1);
            scene->stage.waterMesh.DrawAlpha(0.5f);
            // Put back for the next cell, whose pieces rely on culling and the alpha test.
            d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
            d->SetRenderState(RenderState::kAlphaTestEnable, 1);
        }
    }
};

} // namespace worldtest
