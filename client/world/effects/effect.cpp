// The effect base: launch placement, fades and the draw variants with their view-volume culls.
#include "client/world/effects/effect.h"

#include "client/engine/assets/texture.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

using plat::math::Vec3;

// Gives effects a shared path: a launch fills and places the quad, an update lowers or steps its
// alpha and passes back 1 when the effect is to go, and a draw variant asks BeginDraw first.
// BeginDraw either returns null, which skips the draw, or leaves the device blending set for the
// quad that is drawn next. The world transform is set after that, right before the quad is drawn.
BattleScene* EffectScene() {
    return CurrentBattleScene();
}

Texture* EffectTexture(int32_t n) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || n < 0 || n >= kBattleTextures)
        return nullptr;
    return &scene->effectTextures[n];
}

void Effect::Place(const Vec3& position, Texture* texture) {
    quad.texture = texture;
    quad.TranslateXYZ(position.x, position.y, position.z);
}

// An alpha equal to k is still enough: with k 15, an alpha of 30 goes to 15, then to 0, and the
// third call returns 1.
int32_t Effect::Fade(int32_t k) {
    const int32_t alpha = quad.Alpha();
    if (alpha < k)
        return 1;
    quad.SetAlpha(alpha - k);
    return 0;
}

int32_t Effect::StepAlpha(int32_t step) {
    const int32_t alpha = quad.Alpha() + step;
    if (alpha < 0)
        return 1;
    quad.SetAlpha(alpha);
    return 0;
}

BattleScene* Effect::BeginDraw(float radius) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !quad.texture || !quad.texture->HasImage())
        return nullptr;
    if (blendMode != kEffectAlpha && blendMode != kEffectAdditive)
        return nullptr;
    const Vec3 p = Position();
    // The cull comes before the blend states are touched, so a skipped effect leaves the device as
    // it was.
    if (!scene->frustum.TestSphere(p.x, p.y, p.z, radius))
        return nullptr;
    GraphicsManager& gm = GetGraphicsManager();
    if (blendMode == kEffectAdditive) {
        gm.SetAdditiveBlend();
    } else if (plat::gfx::Device* device = gm.device.get()) {
        device->SetRenderState(plat::gfx::RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
        device->SetRenderState(plat::gfx::RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    }
    return scene;
}

int32_t Effect::DrawBillboard() {
    BattleScene* scene = BeginDraw(quad.Width() * kHalfDiagonal);
    if (!scene)
        return 0;
    quad.SetWorldBillboard(scene->camera.world);
    quad.Draw();
    return 1;
}

int32_t Effect::DrawSheet() {
    return DrawBillboard();
}

int32_t Effect::DrawAlongMotion(float radius, const Vec3& direction) {
    BattleScene* scene = BeginDraw(radius);
    if (!scene)
        return 0;
    quad.SetWorldFacing(scene->camera.world, direction);
    quad.Draw();
    return 1;
}

int32_t Effect::DrawCrossed(float radius) {
    if (!BeginDraw(radius))
        return 0;
    quad.SetWorld();
    quad.Draw();
    // The turn is the left factor, so it acts in the quad's own space before quad.world places it.
    // Only the device transform changes; quad.world keeps the unturned matrix.
    if (plat::gfx::Device* device = GetGraphicsManager().device.get())
        device->SetTransform(plat::gfx::TransformType::kWorld,
                             plat::math::MatrixRotationY(90.0f * plat::math::kDegToRad) * quad.world);
    quad.Draw();
    return 1;
}

int32_t Effect::DrawOriented(float radius) {
    if (!BeginDraw(radius))
        return 0;
    quad.SetWorld();
    quad.Draw();
    return 1;
}
