// What the tests that photograph a battle share.
#include "tests/support/battle_picture.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/texture.h"
#include "client/engine/files/scramble.h"
#include "client/engine/render/graphics_manager.h"
#include "client/world/map_cell.h"
#include "platform/gfx/device.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {

namespace {
// Prepares a scene for photographing and reads the picture back. StartPictureApp yields the game
// folder that LoadCity and LoadEffectPictures put in front of their file names, and the drawing
// then happens between BeginTranslucent and EndTranslucent. Both of these work on the one shared
// device, so a Begin needs its End before other passes draw.
constexpr uint32_t kNoFilter = 1;
}

// Collisions run after the update pass, on positions already moved this frame. scene starts as
// null and must be set before the task first runs.
int WorldStep::Update() {
    scene->UpdateWorldObjects();
    scene->CollideWorldObjects();
    return kTaskKeep;
}

const char* StartPictureApp(int width, int height) {
    App& app = GetApp();
    const char* game = std::getenv("GAME_DIR");
    if (!game)
        return nullptr;
    std::snprintf(app.startDirectory, kStartDirectorySize, "%s", game);
    app.width = width;
    app.height = height;
    app.far = 5;
    return game;
}

void LoadCity(BattleScene& scene, const std::string& game) {
    scene.stage.Reset();
    scene.stage.LoadMapScript((game + "/map/City/Script.spt").c_str(), kDataFileKey);
    // The grid is built from the stage's cells, so the script has to be loaded first.
    BuildMapGrid(scene);
}

std::string LoadEffectPictures(BattleScene& scene, const std::string& game,
                               const std::vector<EffectPicture>& pictures) {
    for (const auto& [slot, name] : pictures) {
        const std::string path = game + "/Texture/" + name;
        // Any result but 1 ends the loop, so the slots after the failed file are not loaded.
        if (scene.effectTextures[slot].LoadScrambledFile(path.c_str(), kTextureDefault, kTextureDefault, 1, 0,
                                                         plat::gfx::PixelFormat::kUnknown, kPoolManaged, kNoFilter,
                                                         kNoFilter, 0, nullptr, kDataFileKey) != 1)
            return name;
    }
    return "";
}

void BeginTranslucent(bool alphaBlend) {
    plat::gfx::Device* d = GetGraphicsManager().device.get();
    using plat::gfx::RenderState;
    d->SetRenderState(RenderState::kLighting, 0);
    d->SetRenderState(RenderState::kFogEnable, 0);
    d->SetRenderState(RenderState::kZWriteEnable, 0);
    d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullNone);
    if (alphaBlend)
        d->SetRenderState(RenderState::kAlphaBlendEnable, 1);
}

std::vector<uint32_t> EndTranslucent() {
    plat::gfx::Device* d = GetGraphicsManager().device.get();
    using plat::gfx::RenderState;
    d->SetRenderState(RenderState::kLighting, 1);
    d->SetRenderState(RenderState::kFogEnable, 1);
    d->SetRenderState(RenderState::kZWriteEnable, 1);
    // BeginTranslucent does not touch the blend factors; they are set here because the drawing in
    // between may have changed them.
    d->SetRenderState(RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
    d->SetRenderState(RenderState::kDestBlend, plat::gfx::kBlendInvSrcAlpha);
    d->SetRenderState(RenderState::kCullMode, plat::gfx::kCullCcw);
    d->Finish();
    return d->ReadBackBuffer();
}

} // namespace testsupport
