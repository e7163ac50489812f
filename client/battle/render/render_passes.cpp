// The pass table in drawing order, and the pieces several passes share.
#include "client/battle/render/render_passes.h"

#include "client/battle/render/render_pass_list.h"
#include "client/battle/render/render_pass_task.h"
#include "client/engine/app/app.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/effect.h"
#include "platform/math/matrix.h"

namespace {

struct PassEntry {
    const char* name;
    RenderPassTask::Pass pass;
};

constexpr PassEntry kPasses[] = {
    {"FogPass", FogPass},
    {"ShadowMapBegin", ShadowMapBegin},
    {"RobotShadowPass", RobotShadowPass},
    {"MapShadowPass", MapShadowPass},
    {"ShadowMapEnd", ShadowMapEnd},
    {"MapPass", MapPass},
    {"RobotPass", RobotPass},
    {"SkyPass", SkyPass},
    {"DrawQueuePass", DrawQueuePass},
    {"BloomBegin", BloomBegin},
    {"RobotGlowPass", RobotGlowPass},
    {"QueueGlowPass", QueueGlowPass},
    {"BloomBlur", BloomBlur},
    {"BackdropPass", BackdropPass},
    {"TranslucentBegin", TranslucentBegin},
    {"EffectPass", EffectPass},
    {"AttackObjectPass", AttackObjectPass},
    {"TranslucentEnd", TranslucentEnd},
    {"NearMapObjectPass", NearMapObjectPass},
    {"BloomComposite", BloomComposite},
};
static_assert(sizeof kPasses / sizeof kPasses[0] == 20, "a battle frame is drawn by twenty passes");

constexpr uint32_t kPassKey = 1;

} // namespace

void CreateRenderPassTasks(BattleScene& scene) {
    // The creation order is the only thing that carries the table's order over to the task list,
    // since all the tasks share one key. Both scene and pass must be filled in, because a task's
    // Draw3D does nothing while either is null.
    for (const PassEntry& e : kPasses) {
        RenderPassTask* t = scene.tasks.CreateOf<RenderPassTask>(kPassKey);
        t->scene = &scene;
        t->pass = e.pass;
        t->name = e.name;
    }
}

int32_t CellIndex(float coordinate) {
    // The cast drops the fraction, so everything less than one cell to either side of zero lands
    // in cell 0: minus half a cell gives 0, not -1. The result is not limited to the map, so a
    // caller that indexes cells with it checks the bounds itself, as MapPass does.
    return int32_t(coordinate / kCellSize);
}

bool ShadowsActive(BattleScene& scene) {
    // A positive size belongs to the answer because BeginShadowedScene divides by it.
    return scene.shadowsOn != 0 && scene.shadowSize > 0 && scene.shadowDepth && scene.shadowTarget.GetGpuTexture();
}

bool BloomActive(BattleScene& scene) {
    if (GetApp().hdr == 0 || !scene.screenTarget.GetGpuTexture())
        return false;
    // A single glow target without a texture turns the whole bloom off, so passes that ask here
    // need not test the targets one by one.
    for (Texture& t : scene.bloomTargets) {
        if (!t.GetGpuTexture())
            return false;
    }
    return true;
}

void BeginShadowedScene(const BattleScene& scene) {
    plat::gfx::Effect* fx = GetGraphicsManager().effect.get();
    if (!fx || scene.shadowSize <= 0)
        return;
    fx->SetTechnique("ShadowMapScene");
    // The share of the texture's width that one texel takes: a size of 1024 gives 1/1024, about
    // 0.00098.
    fx->SetFloat("ShadowTexel", 1.0f / float(scene.shadowSize));
    fx->SetInt("SHADOW_TEX_SIZE", scene.shadowSize);
}

void SetShadowedMatrices(const BattleScene& scene, const plat::math::Matrix& world) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.effect)
        return;
    // The product of world and light is built once and used twice: as it stands, and carried on
    // through lightViewProjBias. Both depend on the object's world, so this has to be called again
    // before each mesh that is placed differently.
    const plat::math::Matrix lightWvp = plat::math::MatrixMultiply(world, scene.lightViewProj);
    gm.effect->SetMatrix("mLightWVP", lightWvp);
    gm.effect->SetMatrix("mLightWVPB", plat::math::MatrixMultiply(lightWvp, scene.lightViewProjBias));
    gm.SetEffectMatrices(world);
}
