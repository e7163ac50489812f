// The selection scene's turning preview and its glow: the preview drawn by its robot's technique, drawn again
// into a window-sized target (only its highlights for fixed-function robots), blurred by four passes on 128-pixel
// targets and added over the window.
#include "client/engine/app/app.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/render/graphics_manager.h"
#include "client/frontend/select/chara_select_scene.h"
#include "client/frontend/select/chara_select_tasks.h"
#include "platform/gfx/device.h"

using plat::gfx::RenderState;

namespace {

// Draws the preview and its glow in four tasks that depend on their order. The model task draws to
// the window and fills the depth buffer, the target task binds and clears the glow target, the
// glow model task draws into it, and the bloom task blurs the result, returns to the window and
// adds it. Render states set by one task stay in force for the next, and the bloom task puts them
// back. The last three do nothing while the App's hdr flag is off.
constexpr int kBloomPasses = 4;
constexpr int kBloomSamples = 3;
// Three samples of this weight sum to 1.05, slightly more than one.
constexpr float kSampleWeight = 0.35f;
constexpr float kSampleSpread = 0.007f;
constexpr float kSampleShift = 0.005f;
constexpr float kBloomSize = 128;
constexpr uint32_t kGlowClear = 0xFF000000u;
constexpr int kReflectionTechnique = 1;

const RobotSelectRecord& ShownRecord(const CharaSelectScene& scene) {
    static const RobotSelectRecord kEmpty;
    // An index outside the records gets a default record; being static, it stays valid for the
    // returned reference.
    if (scene.robotIndex < 0 || scene.robotIndex >= kSelectPictures)
        return kEmpty;
    return scene.robotRecords[scene.robotIndex];
}

void SetFog(int on) {
    if (plat::gfx::Device* device = GetGraphicsManager().device.get())
        device->SetRenderState(RenderState::kFogEnable, uint32_t(on));
}

void DrawReflecting(CharaSelectScene& scene, float reflection) {
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Effect* effect = gm.effect.get();
    if (!effect)
        return;
    effect->SetTechnique(gm.techniques[kReflectionTechnique]);
    effect->SetFloat(gm.paramReflection, reflection);
    Texture* env = GetApp().envCubeMap;
    // Without a cube map the parameter is set to null, so a texture from an earlier draw does not
    // stay in it.
    effect->SetTexture(gm.paramEnvTex, env ? env->GetGpuTexture() : nullptr);
    effect->Begin();
    scene.previewModel.DrawEffect();
    effect->End();
}

// Only the specular highlights: the root mesh's materials blacked out in the scene's scratch list, which stands in
// for the mesh's own while it draws. A model with more materials than the scratch holds draws no glow.
void DrawHighlights(CharaSelectScene& scene) {
    Mesh* palette = scene.previewModel.root ? scene.previewModel.root->mesh : nullptr;
    // Checked before anything is copied or swapped, so leaving here does not disturb the mesh.
    if (!palette || palette->materials.size() > size_t(kSelectGlowMaterials))
        return;
    scene.glowMaterials.assign(palette->materials.begin(), palette->materials.end());
    for (plat::gfx::Material& m : scene.glowMaterials)
        m.diffuse = m.ambient = m.emissive = {0, 0, 0, 1};
    // Swapping exchanges the two lists without copying materials. The second swap below must be
    // reached, otherwise the mesh would keep its blackened materials and the normal preview would
    // draw with them.
    palette->materials.swap(scene.glowMaterials);
    scene.previewModel.DrawUntextured();
    palette->materials.swap(scene.glowMaterials);
}

} // namespace

void CharaSelectModelTask::Draw3D() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    if (!scene)
        return;
    SetFog(0);
    const RobotSelectRecord& record = ShownRecord(*scene);
    if (record.technique == kPreviewFixedFunction)
        scene->previewModel.Draw();
    else if (record.technique == kPreviewReflection)
        DrawReflecting(*scene, record.reflection);
    SetFog(1);
}

void CharaSelectGlowTargetTask::Draw3D() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    plat::gfx::Device* device = GetGraphicsManager().device.get();
    // The bloom task tests the same three things. They have to stay alike, because it is the one
    // that restores the target and depth writing changed here.
    if (!scene || !device || !GetApp().hdr)
        return;
    // The depth surface stays the default one: it holds the preview's depth.
    scene->targets[0].SetAsRenderTarget();
    // Clears colour only, keeping the depth the preview has just written. Opaque black adds
    // nothing to the window later, so an empty target gives no glow.
    device->Clear(plat::gfx::kClearTarget, kGlowClear, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetRenderState(RenderState::kAlphaBlendEnable, 0);
    device->SetRenderState(RenderState::kZWriteEnable, 0);
}

void CharaSelectGlowModelTask::Draw3D() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    // With no model loaded, the target simply stays black.
    if (!scene || !GetApp().hdr || !scene->previewModel.root)
        return;
    SetFog(0);
    const RobotSelectRecord& record = ShownRecord(*scene);
    if (record.technique == kPreviewFixedFunction)
        DrawHighlights(*scene);
    else if (record.technique == kPreviewReflection)
        DrawReflecting(*scene, record.reflection);
    SetFog(1);
}

void CharaSelectBloomTask::Draw3D() {
    CharaSelectScene* scene = CurrentCharaSelectScene();
    GraphicsManager& gm = GetGraphicsManager();
    plat::gfx::Device* device = gm.device.get();
    if (!scene || !device || !GetApp().hdr)
        return;
    device->SetRenderState(RenderState::kAlphaBlendEnable, 1);
    device->SetRenderState(RenderState::kZWriteEnable, 0);
    if (plat::gfx::Effect* effect = gm.effect.get()) {
        effect->SetTechnique("Bloom");
        const int passes = effect->Begin();
        const float weights[kBloomSamples] = {kSampleWeight, kSampleWeight, kSampleWeight};
        for (int i = 0; i < kBloomPasses; ++i) {
            effect->SetFloatArray("SampleWeight", weights, kBloomSamples);
            plat::math::Vec4 offsets[kBloomSamples];
            for (int j = 0; j < kBloomSamples; ++j) {
                // For j = 0, 1, 2 this gives -0.007, 0 and 0.007; with the shift the offsets are
                // -0.002, 0.005 and 0.012. Even passes spread along x and odd ones along y, so the
                // blur works in both directions.
                const float d = float(j - 1) * kSampleSpread;
                offsets[j] = i % 2 == 0 ? plat::math::Vec4{d + kSampleShift, kSampleShift, 0, 0}
                                        : plat::math::Vec4{kSampleShift, d + kSampleShift, 0, 0};
            }
            effect->SetVectorArray("SampleOffset", offsets, kBloomSamples);
            // Pass i reads target i and writes target i + 1. The first pass therefore also shrinks
            // the window-sized picture to 128 pixels, and the fourth leaves the result in target
            // 4.
            effect->SetTexture("InputTex", scene->targets[i].GetGpuTexture());
            scene->targets[i + 1].SetAsRenderTarget();
            device->Clear(plat::gfx::kClearTarget, kGlowClear, 1.0f, 0);
            for (int p = 0; p < passes; ++p) {
                if (!effect->BeginPass(p))
                    continue;
                gm.DrawRect(0, 0, kBloomSize, kBloomSize, 0xFFFFFFFFu);
                effect->EndPass();
            }
        }
        effect->End();
    }
    // Must come before the final draw: target 4 was the last one written and is about to be used
    // as the source.
    gm.RestoreDefaultTarget();
    device->SetRenderState(RenderState::kZWriteEnable, 1);
    const App& app = GetApp();
    SetFog(0);
    gm.SetAdditiveBlend();
    // Stretches the small blurred picture over the whole window; the blend set above adds it to
    // what is there.
    scene->targets[4].Draw2D(0, 0, float(app.width), float(app.height), 1, 1, 1, 1);
    // Puts back ordinary alpha blending, so that later draws are not added as well.
    device->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    device->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    SetFog(1);
}
