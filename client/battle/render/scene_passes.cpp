// The world between the map and the glow: combatants, the sky, queued meshes, the scrolling backdrop over the
// whole map, and the translucent effects and attack objects with their states around them.
#include "client/battle/render/render_pass_list.h"

#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

using plat::gfx::RenderState;

namespace {

// Robots draw their textures a mip level sharper than the map.
constexpr float kRobotLodBias = -1.0f;

plat::gfx::Device* Device() {
    return GetGraphicsManager().device.get();
}

} // namespace

void RobotPass(BattleScene& scene) {
    plat::gfx::Device* d = Device();
    if (!d)
        return;
    // The bias is a state of sampler 0 and not of the robots, so it is put back to 0 below; left
    // at -1 it would also sharpen whatever is drawn after them.
    d->SetSamplerStateF(0, plat::gfx::SamplerState::kMipLodBias, kRobotLodBias);
    DrawWorldList(scene.combatants);
    d->SetSamplerStateF(0, plat::gfx::SamplerState::kMipLodBias, 0.0f);
}

void SkyPass(BattleScene& scene) {
    plat::gfx::Device* d = Device();
    if (!d)
        return;
    // Both states belong to the device and are switched on again after the sky, otherwise the
    // queued meshes of the next pass would be drawn unlit and without fog.
    d->SetRenderState(RenderState::kLighting, 0);
    d->SetRenderState(RenderState::kFogEnable, 0);
    scene.sky.SetWorld();
    scene.sky.Draw();
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetRenderState(RenderState::kFogEnable, 1);
}

void DrawQueuePass(BattleScene& scene) {
    scene.RenderDrawQueue();
}

void BackdropPass(BattleScene& scene) {
    plat::gfx::Device* d = Device();
    if (!d)
        return;
    d->SetRenderState(RenderState::kLighting, 0);
    d->SetRenderState(RenderState::kFogEnable, 0);
    // The backdrop is blended over the scene and must not enter the depth buffer, or it could hide
    // the translucent effects drawn after it.
    d->SetRenderState(RenderState::kZWriteEnable, 0);
    d->SetTransform(plat::gfx::TransformType::kTexture0, plat::math::MatrixTranslation(0, scene.scroll[2], 0));
    // The scroll matrix acts only while this flag is set. It is cleared after the draw so that
    // later meshes keep their own texture coordinates.
    d->SetTextureStageState(0, plat::gfx::StageState::kTransformFlags, plat::gfx::kTexTransformCount2);
    // Not undone at the end of this pass: TranslucentBegin, next in the table, wants the same
    // mode, and TranslucentEnd returns to kCullCcw.
    d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
    GetGraphicsManager().SetAdditiveBlend();
    scene.spriteTransform.world = plat::math::MatrixTranslation(kMapCentre, 0, kMapCentre);
    scene.spriteTransform.SetWorld();
    scene.stage.hitMesh.Draw();
    d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    d->SetTextureStageState(0, plat::gfx::StageState::kTransformFlags, plat::gfx::kTexTransformOff);
    d->SetRenderState(RenderState::kZWriteEnable, 1);
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetRenderState(RenderState::kFogEnable, 1);
}

// Opens a bracket that TranslucentEnd closes. EffectPass and AttackObjectPass set no states of
// their own and rely on running between the two, so the four entries must keep their order in
// kPasses.
void TranslucentBegin(BattleScene&) {
    plat::gfx::Device* d = Device();
    if (!d)
        return;
    d->SetRenderState(RenderState::kLighting, 0);
    d->SetRenderState(RenderState::kFogEnable, 0);
    d->SetRenderState(RenderState::kZWriteEnable, 0);
    d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
}

void EffectPass(BattleScene& scene) {
    // With depth writes off, the drawing order decides what blends over what: field objects come
    // over effects, and the attack objects of the next pass over both.
    DrawWorldList(scene.effects);
    DrawWorldList(scene.fieldObjects);
}

void AttackObjectPass(BattleScene& scene) {
    DrawWorldList(scene.attackObjects);
}

void TranslucentEnd(BattleScene&) {
    plat::gfx::Device* d = Device();
    if (!d)
        return;
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetRenderState(RenderState::kFogEnable, 1);
    d->SetRenderState(RenderState::kZWriteEnable, 1);
    // TranslucentBegin leaves the blend factors alone, but the objects drawn since may have chosen
    // others. They are set to plain alpha blending here because NearMapObjectPass draws its
    // half-clear buildings next.
    d->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
}
