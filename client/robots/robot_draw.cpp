// Robot drawing: the parts with the colour set's materials (fixed-function or the reflection technique), the
// specular-only glow for the bloom, and the shadow casters.
#include "client/robots/robot.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/assets/part_batch.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/battle_scene.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "platform/math/matrix.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr float kDrawRadius = 2.0f;
constexpr uint8_t kShaderFixed = 0;
constexpr uint8_t kShaderReflection = 1;
// Enough for every robot of a battle in each of its lists.
constexpr int kCachedPartLists = 64;

// The mesh whose materials every part draws with; null while the robot has no model.
Mesh* PaletteMesh(Robot& r) {
    return r.lowerModel.root ? r.lowerModel.root->mesh : nullptr;
}

// The robot's own materials stand in the palette while it lives: swapped, never copied.
class OwnMaterials {
public:
    explicit OwnMaterials(Robot& r) : robot_(r), palette_(PaletteMesh(r)) {
        if (palette_)
            std::swap(palette_->materials, robot_.materials);
    }
    ~OwnMaterials() {
        if (palette_)
            std::swap(palette_->materials, robot_.materials);
    }
    OwnMaterials(const OwnMaterials&) = delete;
    OwnMaterials& operator=(const OwnMaterials&) = delete;

private:
    Robot& robot_;
    Mesh* palette_;
};

// The technique of a shader value: its entry of the manager's list.
void SelectTechnique(GraphicsManager& gm, uint8_t shader) {
    if (shader < kEffectTechniques)
        gm.effect->SetTechnique(gm.techniques[shader]);
}

// Alive or dying, with the lower body's point within the draw radius of the camera's view volume.
bool Visible(Robot& r) {
    if (r.lifeState != kLifeAlive && r.lifeState != kLifeDying)
        return false;
    const BattleScene* scene = CurrentBattleScene();
    if (!scene || !r.lowerBodyNode)
        return false;
    const plat::math::Matrix& at = r.lowerBodyNode->world;
    return scene->frustum.TestSphere(at.m[3][0], at.m[3][1], at.m[3][2], kDrawRadius) != 0;
}

// A robot's parts in world space, kept for the frame's other passes: the part list (shown parts in list order)
// or the lower model's visible nodes, for each way of turning normals. Both lists share the robot's slot: they
// mostly name the same parts, and where they differ the parts after the first difference are made again.
enum class PartSource { kPartList, kLowerTree };

PartBatch& ShownParts(Robot& r, PartBatch::Normals normals, PartSource source = PartSource::kPartList) {
    struct Slot {
        uint64_t frame = ~uint64_t(0);
        uint32_t robot = 0;
        PartBatch::Normals normals = PartBatch::Normals::kWorld;
        PartBatch batch;
    };
    static Slot slots[kCachedPartLists];
    const uint64_t frame = GetGraphicsManager().device->SceneCount();
    Slot* slot = nullptr;
    for (Slot& s : slots) {
        if (s.frame == frame && s.robot == r.id && s.normals == normals) {
            slot = &s;
            break;
        }
        if (!slot && s.frame != frame)
            slot = &s; // free this frame; taken unless the robot's own comes later
    }
    if (!slot)
        slot = &slots[0]; // more robots than slots: the first is made again
    slot->frame = frame;
    slot->robot = r.id;
    slot->normals = normals;
    PartBatch& batch = slot->batch;
    batch.Begin(normals, frame);
    if (source == PartSource::kPartList) {
        for (int32_t i = 0; i < r.partCount; ++i) {
            if (!r.parts[i]->hidden)
                batch.Add(*r.parts[i]);
        }
    } else if (r.lowerModel.root) {
        // A hidden node's children still count; the root only lends the materials.
        WalkTree(r.lowerModel.root, [&batch](ModelNode* node) {
            if (!node->hidden && node->partFlag > 0)
                batch.Add(*node);
            return TreeWalk::kInto;
        });
    }
    return batch;
}

// The parts through the effect with the technique of the shader value; the caller swapped the materials in.
void DrawPartsWithEffect(Robot& r, uint8_t shader) {
    GraphicsManager& gm = GetGraphicsManager();
    if (!gm.effect)
        return;
    SelectTechnique(gm, shader);
    gm.effect->SetFloat(gm.paramReflection, r.shaderParams[0]);
    Texture* env = GetApp().envCubeMap;
    gm.effect->SetTexture(gm.paramEnvTex, env ? env->GetGpuTexture() : nullptr);
    gm.effectPasses = gm.effect->Begin();
    PartBatch& batch = ShownParts(r, PartBatch::Normals::kWorld);
    gm.SetEffectMatrices(plat::math::MatrixIdentity());
    batch.Draw(PaletteMesh(r), PartBatch::Look::kEffect);
    gm.effect->End();
}

} // namespace

int32_t Robot::Draw() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!Visible(*this) || !gm.device)
        return 0;
    OwnMaterials own(*this);
    if (technique == kShaderFixed) {
        PartBatch& batch = ShownParts(*this, PartBatch::Normals::kInverseTranspose);
        gm.device->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixIdentity());
        batch.Draw(PaletteMesh(*this), PartBatch::Look::kTextured);
    } else if (technique == kShaderReflection) {
        DrawPartsWithEffect(*this, technique);
    }
    return 0;
}

int32_t Robot::DrawGlow() {
    GraphicsManager& gm = GetGraphicsManager();
    if (!Visible(*this) || !gm.device)
        return 0;
    if (technique == kShaderReflection) {
        OwnMaterials own(*this);
        DrawPartsWithEffect(*this, technique);
        return 0;
    }
    if (technique != kShaderFixed)
        return 0;
    BattleScene* scene = CurrentBattleScene();
    Mesh* palette = PaletteMesh(*this);
    if (!palette)
        return 0;
    // Only the highlights glow: every colour but the specular goes black.
    const size_t n = std::min({size_t(palette->materialCount), materials.size(), size_t(kGlowMaterials)});
    for (size_t i = 0; i < n; ++i) {
        plat::gfx::Material m = materials[i];
        m.diffuse = m.ambient = m.emissive = {0, 0, 0, 1};
        scene->glowMaterials[i] = m;
    }
    // The palette takes the scratch materials for the one draw (kept between frames so nothing is allocated).
    static std::vector<plat::gfx::Material> glow;
    glow.assign(scene->glowMaterials, scene->glowMaterials + n);
    std::swap(palette->materials, glow);
    PartBatch& batch = ShownParts(*this, PartBatch::Normals::kInverseTranspose, PartSource::kLowerTree);
    gm.device->SetTexture(0, nullptr);
    gm.device->SetTransform(plat::gfx::TransformType::kWorld, plat::math::MatrixIdentity());
    batch.Draw(palette, PartBatch::Look::kUntextured);
    std::swap(palette->materials, glow);
    return 0;
}

int32_t Robot::DrawShadow() {
    GraphicsManager& gm = GetGraphicsManager();
    BattleScene* scene = CurrentBattleScene();
    if (!Visible(*this) || !gm.effect)
        return 0;
    gm.effectPasses = gm.effect->Begin();
    // The shadow reads positions only: the parts as the main pass will want them are made here.
    const PartBatch::Normals normals =
        technique == kShaderFixed ? PartBatch::Normals::kInverseTranspose : PartBatch::Normals::kWorld;
    PartBatch& batch = ShownParts(*this, normals);
    gm.effect->SetMatrix("mLightWVP", scene->lightViewProj);
    gm.effect->SetMatrix("mLightWVPB", plat::math::MatrixMultiply(scene->lightViewProj, scene->lightViewProjBias));
    batch.Draw(PaletteMesh(*this), PartBatch::Look::kEffect);
    gm.effect->End();
    return 0;
}
