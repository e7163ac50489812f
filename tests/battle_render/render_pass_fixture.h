// Pieces the render-pass tests share: the passes found by name, a stand-in unit for the fog, a small stage made
// of boxes, and draw counting.
#pragma once

#include "tests/support/battle_view.h"
#include "world/world_fixture.h"

#include "client/battle/render/render_pass_task.h"
#include "client/battle/render/render_passes.h"
#include "client/engine/render/graphics_manager.h"
#include "client/robots/combatant.h"
#include "platform/gfx/device.h"
#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace passtest {

inline RenderPassTask* FindPass(BattleScene& scene, const char* name) {
    for (Task* t = scene.tasks.First(); !scene.tasks.IsEnd(t); t = t->next) {
        if (t->key != 1)
            continue;
        RenderPassTask* pass = static_cast<RenderPassTask*>(t);
        if (std::strcmp(pass->name, name) == 0)
            return pass;
    }
    return nullptr;
}

inline void RunPass(BattleScene& scene, const char* name) {
    RenderPassTask* pass = FindPass(scene, name);
    ASSERT_NE(pass, nullptr) << name;
    pass->Draw3D();
}

inline plat::gfx::Device& Device() {
    return *GetGraphicsManager().device;
}

// Draw calls the device issued while f ran.
template <class F> uint64_t CountDraws(F&& f) {
    const uint64_t before = Device().DrawCount();
    f();
    return Device().DrawCount() - before;
}

template <class F> uint64_t CountPrimitives(F&& f) {
    const uint64_t before = Device().PrimitiveCount();
    f();
    return Device().PrimitiveCount() - before;
}

// A unit that only has a place: what the fog pass looks at.
class StandInUnit : public Combatant {
public:
    const plat::math::Matrix* TargetMatrix() override { return &at; }
    plat::math::Matrix at;
};

// Looks at the target from the eye; the frustum as the frame step builds it.
inline void PlaceCamera(BattleScene& scene, const plat::math::Vec3& eye, const plat::math::Vec3& target,
                        float far = 150.0f) {
    scene.camera.world = plat::math::MatrixTranslation(eye.x, eye.y, eye.z);
    scene.camera.LookAt(target, {0, 1, 0});
    scene.camera.SetView();
    scene.frustum.Build(60.0f, 4.0f / 3.0f, 0.1f, far, scene.camera.world);
}

// A frustum that holds the whole map: from far below, looking up with a wide angle.
inline void SeeEverything(BattleScene& scene) {
    Transform below;
    below.world = plat::math::MatrixTranslation(1500, -100000, 1500);
    below.LookAt({1500, 0, 1500.01f}, {0, 0, 1});
    scene.frustum.Build(170.0f, 1.0f, 0.1f, 1e7f, below.world);
}

// A solid target the test reads back, filled with one colour.
inline void Fill(Texture& target, uint32_t argb) {
    plat::gfx::Device& d = Device();
    d.SetRenderTarget(target.GetGpuTexture());
    d.Clear(plat::gfx::kClearTarget, argb, 1.0f, 0);
    GetGraphicsManager().RestoreDefaultTarget();
}

inline std::vector<uint32_t> ReadTarget(Texture& target) {
    plat::gfx::GpuTexture* g = target.GetGpuTexture();
    std::vector<uint32_t> px(size_t(g->Width()) * size_t(g->Height()));
    Device().Finish();
    g->Read(px.data());
    return px;
}

} // namespace passtest
