// Robot drawing: which life states and places are drawn by the main, glow and shadow operations, hidden parts,
// the shader values, and the colour set's materials lent to the model only while it draws.
#include "render_pass_fixture.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/mesh.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/assets/texture.h"
#include "client/robots/robot.h"
#include "platform/gfx/effect.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace passtest {
namespace {

using plat::math::operator+;
using testsupport::BattleView;
using testsupport::BattleViewOptions;

struct Counts {
    uint64_t draw, glow, shadow;
};

class RobotDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureBattleDevice());
        BattleViewOptions o;
        o.stageFolder = nullptr;
        view = std::make_unique<BattleView>(o);
    }
    void TearDown() override {
        view.reset();
        GetApp().disableShader = 0;
    }
    BattleScene& Scene() { return view->Scene(); }

    Robot* Spawn(int32_t colourSet = 0) {
        Robot* r = view->AddRobot(0, 1500, 1500, 0, colourSet);
        // Seen from 8 units in front of the lower body.
        const plat::math::Vec3 body = Body(*r);
        PlaceCamera(Scene(), body + plat::math::Vec3{0, 0, 8}, body);
        return r;
    }
    static plat::math::Vec3 Body(const Robot& r) { return plat::math::RowVec3(r.lowerBodyNode->world, 3); }

    // What each of the three operations drew, by a counter of the device (draw calls or primitives).
    template <class Counter> static Counts CountWith(Robot& r, Counter count) {
        GraphicsManager& gm = GetGraphicsManager();
        Counts c{};
        c.draw = count([&] { EXPECT_EQ(r.Draw(), 0); });
        c.glow = count([&] { EXPECT_EQ(r.DrawGlow(), 0); });
        gm.effect->SetTechnique("ShadowMap");
        c.shadow = count([&] { EXPECT_EQ(r.DrawShadow(), 0); });
        return c;
    }
    static Counts Count(Robot& r) {
        return CountWith(r, [](auto f) { return CountDraws(f); });
    }
    // Every face, the ones a cull mode would leave out before sending them too.
    static Counts CountTriangles(Robot& r) {
        Device().SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullNone);
        const Counts c = CountWith(r, [](auto f) { return CountPrimitives(f); });
        Device().SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullCcw);
        return c;
    }

    std::unique_ptr<BattleView> view;
};

TEST_F(RobotDrawing, OnlyLivingAndDyingRobotsAreDrawn) {
    Robot* r = Spawn();
    ASSERT_TRUE(r->lowerBodyNode);
    const struct {
        int32_t lifeState;
        bool drawn;
    } cases[] = {
        {kLifeAlive, true}, {kLifeDying, true}, {kLifeWreck, false}, {kLifeGone, false}, {kLifeSpectator, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifeState);
        r->lifeState = c.lifeState;
        const Counts n = Count(*r);
        EXPECT_EQ(n.draw > 0, c.drawn);
        EXPECT_EQ(n.glow > 0, c.drawn);
        EXPECT_EQ(n.shadow > 0, c.drawn);
    }
}

TEST_F(RobotDrawing, ARobotMoreThanTwoUnitsOutsideTheViewCastsNoShadowEither) {
    Robot* r = Spawn();
    const plat::math::Vec3 body = Body(*r);
    // Looking away along +z from d units in front of the body: it lies d behind the apex, the near plane 0.1
    // beyond, so it counts as seen up to d = 1.9.
    for (const auto& [d, drawn] : {std::pair{1.85f, true}, std::pair{1.95f, false}, std::pair{30.0f, false}}) {
        SCOPED_TRACE(d);
        Transform cam;
        cam.world = plat::math::MatrixTranslation(body.x, body.y, body.z + d);
        Scene().frustum.Build(60.0f, 4.0f / 3.0f, 0.1f, 150.0f, cam.world);
        const Counts n = Count(*r);
        EXPECT_EQ(n.draw > 0, drawn);
        EXPECT_EQ(n.glow > 0, drawn);
        EXPECT_EQ(n.shadow > 0, drawn);
    }
}

TEST_F(RobotDrawing, HiddenPartsAreSkippedByAllThree) {
    Robot* r = Spawn();
    ModelNode* part = nullptr;
    for (int32_t i = 0; i < r->partCount && !part; ++i) {
        ModelNode* p = r->parts[i];
        // A leaf: hiding a node hides what hangs from it too.
        if (!p->hidden && p->mesh && p->mesh->materialCount > 0 && p->mesh->faceCount > 0 && !FirstChildFrom(p, 0))
            part = p;
    }
    ASSERT_TRUE(part);
    const Counts shown = CountTriangles(*r);
    part->SetHidden(1);
    const Counts hidden = CountTriangles(*r);
    part->SetHidden(0);
    // Every face of the part that a material of the palette draws goes, in each pass.
    const Mesh* palette = r->lowerModel.root->mesh;
    const uint32_t materials =
        std::min({part->mesh->materialCount, palette->materialCount, uint32_t(palette->materials.size())});
    uint32_t faces = 0;
    for (uint32_t a : part->mesh->mesh->attributes)
        faces += a < materials ? 1 : 0;
    ASSERT_GT(faces, 0u);
    EXPECT_EQ(shown.draw - hidden.draw, faces);
    EXPECT_EQ(shown.glow - hidden.glow, faces);
    EXPECT_EQ(shown.shadow - hidden.shadow, faces);
    // Drawn again, it is back.
    EXPECT_EQ(CountTriangles(*r).draw, shown.draw);
}

TEST_F(RobotDrawing, ShaderValueChoosesThePathAndOthersDrawOnlyTheShadow) {
    Robot* r = Spawn();
    GraphicsManager& gm = GetGraphicsManager();
    const Counts fixed = Count(*r);
    r->technique = 1;
    gm.effect->SetTechnique("Basic");
    const Counts reflective = Count(*r);
    r->technique = 1;
    gm.effect->SetTechnique("Basic");
    r->Draw();
    EXPECT_EQ(gm.effect->TechniqueName(gm.effect->GetTechnique()), "Reflection");
    r->technique = 2;
    const Counts other = Count(*r);
    EXPECT_GT(fixed.draw, 0u);
    EXPECT_EQ(reflective.draw, fixed.draw);
    EXPECT_EQ(reflective.glow, fixed.draw);
    EXPECT_EQ(other.draw, 0u);
    EXPECT_EQ(other.glow, 0u);
    EXPECT_EQ(other.shadow, fixed.shadow);
}

TEST_F(RobotDrawing, WithShadersDisabledTheLacqueredSetDrawsFixedFunction) {
    GetApp().disableShader = 1;
    // Colour set 8 is the lacquered one that reflects through the effect.
    Robot* r = Spawn(8);
    EXPECT_EQ(r->technique, 0);
    GraphicsManager& gm = GetGraphicsManager();
    gm.effect->SetTechnique("Basic");
    EXPECT_GT(CountDraws([&] { r->Draw(); }), 0u);
    EXPECT_EQ(gm.effect->TechniqueName(gm.effect->GetTechnique()), "Basic");
}

TEST_F(RobotDrawing, TheColourSetIsLentToTheModelOnlyWhileItDraws) {
    Robot* r = Spawn(1);
    Mesh* palette = r->lowerModel.root->mesh;
    ASSERT_GT(palette->materials.size(), 1u);
    ASSERT_EQ(r->materials.size(), palette->materials.size());
    const plat::gfx::Material own = r->materials[0];
    const plat::gfx::Material model = palette->materials[0];
    ASSERT_NE(own.diffuse.r, model.diffuse.r);
    const Counts n = Count(*r);
    ASSERT_GT(n.draw, 0u);
    EXPECT_EQ(palette->materials[0].diffuse.r, model.diffuse.r);
    EXPECT_EQ(r->materials[0].diffuse.r, own.diffuse.r);
    EXPECT_EQ(r->materials.size(), palette->materials.size());
    // The glow pass's copies are black but for the highlights.
    const plat::gfx::Material& glow = Scene().glowMaterials[0];
    EXPECT_EQ(glow.diffuse.r + glow.ambient.g + glow.emissive.b, 0.0f);
    EXPECT_EQ(glow.specular.r, own.specular.r);
    EXPECT_EQ(glow.power, own.power);
}

// The back buffer after draw ran in a scene of its own on a black, cleared target.
template <class F> std::vector<uint32_t> Picture(F&& draw) {
    plat::gfx::Device& d = Device();
    EXPECT_TRUE(d.BeginScene());
    d.Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
    draw();
    d.EndScene();
    return d.ReadBackBuffer();
}

struct Difference {
    int lit = 0;     // pixels either picture draws
    int changed = 0; // of those, pixels whose colours differ by more than a rounding
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if ((a[i] & 0xFFFFFF) == 0 && (b[i] & 0xFFFFFF) == 0)
            continue;
        ++d.lit;
        for (int shift = 0; shift < 24; shift += 8) {
            const int x = int(a[i] >> shift & 0xFF), y = int(b[i] >> shift & 0xFF);
            if (std::abs(x - y) > 8) {
                ++d.changed;
                break;
            }
        }
    }
    return d;
}

// The parts one by one with their own world, as the model's nodes draw themselves.
void DrawPartsOneByOne(Robot& r) {
    GraphicsManager& gm = GetGraphicsManager();
    std::swap(r.lowerModel.root->mesh->materials, r.materials);
    if (r.technique == 1) {
        gm.effect->SetTechnique("Reflection");
        gm.effect->SetFloat(gm.paramReflection, r.shaderParams[0]);
        Texture* env = GetApp().envCubeMap;
        gm.effect->SetTexture(gm.paramEnvTex, env ? env->GetGpuTexture() : nullptr);
        gm.effectPasses = gm.effect->Begin();
    }
    for (int32_t i = 0; i < r.partCount; ++i) {
        ModelNode* part = r.parts[i];
        if (part->hidden)
            continue;
        if (r.technique == 1) {
            gm.SetEffectMatrices(part->world);
            part->DrawEffectWithMaterialsOf(r.lowerModel.root);
        } else {
            Device().SetTransform(plat::gfx::TransformType::kWorld, part->world);
            part->DrawWithMaterialsOf(r.lowerModel.root);
        }
    }
    if (r.technique == 1)
        gm.effect->End();
    std::swap(r.lowerModel.root->mesh->materials, r.materials);
}

TEST_F(RobotDrawing, PartsDrawnTogetherLookAsPartsDrawnOneByOne) {
    Robot* r = Spawn();
    // The spawn's camera with a projection, and no fog (this stage has none).
    GraphicsManager& gm = GetGraphicsManager();
    gm.projection = plat::math::MatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.1f, 150.0f);
    Device().SetTransform(plat::gfx::TransformType::kProjection, gm.projection);
    Device().SetRenderState(plat::gfx::RenderState::kFogEnable, 0);
    gm.effect->SetVector("vFog", {1, 0, 0, 0});
    // A white light from above and the side, as a frame sets it.
    const plat::math::Vec3 light = plat::math::Normalize({0.3f, -0.7f, 0.5f});
    gm.SetDirectionalLight(0, light, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {1, 1, 1, 1});
    const float lightArray[3] = {light.x, light.y, light.z};
    gm.effect->SetFloatArray("LightDir", lightArray, 3);
    const plat::math::Vec3 eye = Scene().camera.Position();
    gm.effect->SetVector("Eyepos", {eye.x, eye.y, eye.z, 0});
    for (uint8_t technique : {0, 1}) {
        SCOPED_TRACE(int(technique));
        r->technique = technique;
        const std::vector<uint32_t> together = Picture([&] { r->Draw(); });
        const std::vector<uint32_t> oneByOne = Picture([&] { DrawPartsOneByOne(*r); });
        const Difference d = Compare(together, oneByOne);
        EXPECT_GT(d.lit, 5000);
        // Only where two parts meet at the same depth may the other order show.
        EXPECT_LT(d.changed, d.lit / 200);
        // The faces turned away were left out before they were sent.
        const uint64_t sent = CountPrimitives([&] { r->Draw(); });
        Device().SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullNone);
        const uint64_t all = CountPrimitives([&] { r->Draw(); });
        Device().SetRenderState(plat::gfx::RenderState::kCullMode, plat::gfx::kCullCcw);
        EXPECT_LT(sent, all * 3 / 4);
    }
}

TEST_F(RobotDrawing, APartThatMovesBetweenTwoDrawsOfOneFrameIsDrawnWhereItIsNow) {
    Robot* r = Spawn();
    view->Draw();
    ModelNode* body = r->lowerBodyNode;
    const plat::math::Matrix was = body->world;
    std::vector<uint32_t> moved;
    Picture([&] {
        r->Draw();
        body->world.m[3][0] += 1.5f;
        Device().Clear(plat::gfx::kClearTarget | plat::gfx::kClearZBuffer, 0xFF000000, 1.0f, 0);
        r->Draw();
    });
    moved = Device().ReadBackBuffer();
    const std::vector<uint32_t> fresh = Picture([&] { r->Draw(); }); // a new frame: nothing is kept
    body->world = was;
    const std::vector<uint32_t> before = Picture([&] { r->Draw(); });
    EXPECT_EQ(Compare(moved, fresh).changed, 0);
    EXPECT_GT(Compare(moved, before).changed, 100);
}

} // namespace
} // namespace passtest
