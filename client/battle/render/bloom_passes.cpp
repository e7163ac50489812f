// The bloom: what glows is drawn into the screen-sized target (only near the camera), blurred down into the four
// 128-pixel targets, and added over the frame at the end.
#include "client/battle/render/render_pass_list.h"

#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/draw2d.h"
#include "platform/gfx/effect.h"

using plat::gfx::RenderState;

namespace {

// Opaque black is the neutral background here, since black adds nothing when the result is added
// over the frame.
constexpr uint32_t kGlowClear = 0xFF000000;
// Glow is drawn only for what lies this close to the camera.
constexpr float kGlowFar = 30.0f;
// Three samples a step apart, centred on the shift: the offsets along the blurred axis are -0.002,
// 0.005 and 0.012.
constexpr int kBlurSamples = 3;
constexpr float kBlurStep = 0.007f;
constexpr float kBlurShift = 0.005f;
// The three weights add up to 1.05, slightly more than 1, so a change to the sample count or the
// weight also changes the brightness.
constexpr float kBlurWeight = 0.35f;

} // namespace

// Opens the glow drawing: the glow passes draw into whatever target is bound, so they belong
// between this and BloomBlur. BloomBlur undoes the target, the depth writing and the shortened
// view distance, so BloomActive has to give the same answer in both within a frame.
void BloomBegin(BattleScene& scene) {
    if (!BloomActive(scene))
        return;
    plat::gfx::Device& d = *GetGraphicsManager().device;
    // The scene's depth stays bound, so only what is seen glows.
    scene.screenTarget.SetAsRenderTarget();
    d.Clear(plat::gfx::kClearTarget, kGlowClear, 1.0f, 0);
    d.SetTexture(0, nullptr);
    d.SetRenderState(RenderState::kAlphaBlendEnable, 0);
    // With depth writing off, the glow is tested against the scene's depth without altering it.
    d.SetRenderState(RenderState::kZWriteEnable, 0);
    // The frustum belongs to the scene and is shared, so its far distance is saved for BloomBlur
    // to put back. Calling this twice without the blur between would save 30 as the original
    // value.
    scene.savedFrustumFar = scene.frustum.farDistance;
    scene.frustum.farDistance = kGlowFar;
}

// Objects marked removed can still be in the list and are skipped. The kind is tested before the
// cast because the list also holds combatants that are not robots.
void RobotGlowPass(BattleScene& scene) {
    if (!BloomActive(scene))
        return;
    for (WorldObject* o = scene.combatants.First(); !scene.combatants.IsEnd(o); o = o->next) {
        // A battleship has no glow.
        if (!o->removed && o->Kind() == kKindRobot)
            static_cast<Robot*>(o)->DrawGlow();
    }
}

void QueueGlowPass(BattleScene& scene) {
    if (BloomActive(scene))
        scene.GlowDrawQueue();
}

// Runs a chain: the screen target is blurred into target 0, that into target 1, and so on, and
// BloomComposite shows the last one.
void BloomBlur(BattleScene& scene) {
    if (!BloomActive(scene))
        return;
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device& d = *gm.device;
    // Restored ahead of the effect check, so the normal view distance returns even when there is
    // no effect to blur with.
    scene.frustum.farDistance = scene.savedFrustumFar;
    d.SetRenderState(RenderState::kAlphaBlendEnable, 1);
    d.SetRenderState(RenderState::kZWriteEnable, 0);
    plat::gfx::Effect* fx = gm.effect.get();
    if (fx) {
        fx->SetTechnique("Bloom");
        const float weights[kBlurSamples] = {kBlurWeight, kBlurWeight, kBlurWeight};
        fx->SetFloatArray("SampleWeight", weights, kBlurSamples);
        const int passes = fx->Begin();
        for (int i = 0; i < kBloomTargets; ++i) {
            plat::math::Vec4 offsets[kBlurSamples];
            for (int k = 0; k < kBlurSamples; ++k) {
                const float o = float(k - 1) * kBlurStep;
                // Even targets are blurred along x and odd ones along y, so two neighbouring steps
                // together spread the glow both ways. The other axis gets just the constant shift.
                offsets[k] = i % 2 == 0 ? plat::math::Vec4{o + kBlurShift, kBlurShift, 0, 0}
                                        : plat::math::Vec4{kBlurShift, o + kBlurShift, 0, 0};
            }
            fx->SetVectorArray("SampleOffset", offsets, kBlurSamples);
            // The input is the target finished in the step before, so a texture is never read
            // while it is being drawn to.
            Texture& input = i == 0 ? scene.screenTarget : scene.bloomTargets[i - 1];
            fx->SetTexture("InputTex", input.GetGpuTexture());
            scene.bloomTargets[i].SetAsRenderTarget();
            d.Clear(plat::gfx::kClearTarget, kGlowClear, 1.0f, 0);
            for (int p = 0; p < passes; ++p) {
                // A pass that did not begin is skipped whole, so EndPass is not called for it.
                if (!fx->BeginPass(p))
                    continue;
                plat::gfx::DrawScreenQuad(d, nullptr, 0, 0, float(kBloomTargetSize), float(kBloomTargetSize),
                                          0xFFFFFFFF);
                fx->EndPass();
            }
        }
        fx->End();
    }
    // Later passes expect the normal target and depth writing, so both come back whether or not
    // the blur ran.
    gm.RestoreDefaultTarget();
    d.SetRenderState(RenderState::kZWriteEnable, 1);
}

void BloomComposite(BattleScene& scene) {
    if (!BloomActive(scene))
        return;
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device& d = *gm.device;
    const App& app = GetApp();
    // A width or height of 0 in the app falls back to the back buffer's, so the small target is
    // still stretched over the whole frame.
    const float w = float(app.width > 0 ? app.width : d.BackBufferWidth());
    const float h = float(app.height > 0 ? app.height : d.BackBufferHeight());
    // Fog is off for the overlay, which is a flat picture with no distance of its own, and is
    // switched on again at the end.
    d.SetRenderState(RenderState::kFogEnable, 0);
    gm.SetAdditiveBlend();
    scene.bloomTargets[kBloomTargets - 1].Draw2D(0, 0, w, h, 1, 1, 1, 1);
    // Puts the destination factor back to inverse source alpha, so what is drawn next is blended
    // rather than added.
    d.SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    d.SetRenderState(RenderState::kFogEnable, 1);
}
