// Sprite objects: the ribbon, the queued mesh and its glow, and the launch the streaks share.
#include "client/world/sprite_object.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"

#include <algorithm>

using plat::gfx::RenderState;

namespace {

constexpr float kReflection = 0.8f;

// Without a running battle the ribbon is drawn as seen from the origin.
plat::math::Vec3 CameraPosition() {
    const BattleScene* scene = CurrentBattleScene();
    return scene ? scene->camera.Position() : plat::math::Vec3{};
}

// Uses the mesh and the effect unchecked, so callers test both first. They also set the technique
// and its parameters beforehand, because the draw uses whatever is current.
void DrawWithEffect(Mesh* mesh, const plat::math::Matrix& world) {
    GraphicsManager& gm = GetGraphicsManager();
    gm.effect->Begin();
    gm.SetEffectMatrices(world);
    mesh->DrawEffect();
    gm.effect->End();
}

} // namespace

int32_t SpriteObject::Draw() {
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    if (blendMode != kRibbonAlpha && blendMode != kRibbonAdditive)
        return 0;
    if (device) {
        device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
        // Both modes weigh the ribbon by its alpha. The alpha mode dims what lies behind by the
        // remainder, while the additive mode keeps it in full, so overlapping ribbons grow
        // brighter.
        device->SetRenderState(RenderState::kDestBlend,
                               blendMode == kRibbonAlpha ? plat::gfx::kBlendInvSrcAlpha : plat::gfx::kBlendOne);
    }
    trail.Draw(CameraPosition(), halfWidth, colour);
    return 0;
}

void SpriteObject::Render() {
    if (!mesh)
        return;
    GraphicsManager& gm = GetGraphicsManager();
    if (renderMode == kRenderPlain) {
        trail.SetWorld();
        // The effect mode draws nothing while no effect is loaded; it does not fall back to the
        // plain draw.
        mesh->Draw();
    } else if (renderMode == kRenderEffect && gm.effect) {
        trail.SetWorld();
        gm.effect->SetTechnique("Reflection");
        gm.effect->SetFloat("Reflection", kReflection);
        Texture* env = GetApp().envCubeMap;
        gm.effect->SetTexture("EnvTex", env ? env->GetGpuTexture() : nullptr);
        DrawWithEffect(mesh, trail.world);
    }
}

void SpriteObject::DrawGlow() {
    if (!mesh)
        return;
    GraphicsManager& gm = GetGraphicsManager();
    if (renderMode == kRenderPlain) {
        trail.SetWorld();
        mesh->Draw();
        BattleScene* scene = CurrentBattleScene();
        if (!scene)
            return;
        // The scene's scratch materials keep the mesh's own while it draws once more blacked out.
        const size_t n = std::min(mesh->materials.size(), size_t(kGlowMaterials));
        // Saves and blacks out in one pass, never past the end of the scratch array.
        for (size_t i = 0; i < n; ++i) {
            scene->glowMaterials[i] = mesh->materials[i];
            plat::gfx::Material& m = mesh->materials[i];
            m.diffuse = m.ambient = m.emissive = {0, 0, 0, 1};
        }
        mesh->Draw();
        // The materials belong to the mesh, not to this object. Without putting them back, the
        // next draw of the mesh would come out black, so no return may slip in between the
        // blackout and this copy.
        std::copy_n(scene->glowMaterials, n, mesh->materials.begin());
    } else if (renderMode == kRenderEffect && gm.effect) {
        trail.SetWorld();
        gm.effect->SetTechnique("SpecluarOnly");
        DrawWithEffect(mesh, trail.world);
    }
}

// The first point is the translation row of the start matrix. Setting previous to the same matrix
// leaves no movement between the two poses at the start.
void SpriteObject::Launch(const plat::math::Matrix& start, float width, int32_t points, int32_t blend,
                          Texture* ribbonTexture, uint32_t argb) {
    trail.maxPoints = points;
    trail.texture = ribbonTexture;
    halfWidth = width;
    colour = argb;
    blendMode = blend;
    trail.world = start;
    trail.AddPoint({start.m[3][0], start.m[3][1], start.m[3][2]});
    trail.previous = start;
}
