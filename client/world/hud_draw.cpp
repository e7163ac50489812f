// The battle's 2D drawing helpers: layout and window placement of HUD pictures, quads and texts.
#include "client/world/hud_draw.h"

#include "client/engine/app/app.h"
#include "client/engine/render/sprite_draw.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "platform/math/matrix.h"

#include <algorithm>

using plat::math::Matrix;
using plat::math::MatrixIdentity;
using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;

namespace {

// Each drawing helper first sets the scene's sprite transform and then draws, so no call depends
// on the transform left by the one before. Layout helpers end with LayoutScaling, which scales
// position and size together, while window helpers take positions in pixels. TeamColour and
// FillFraction only compute values and touch no state.
constexpr uint32_t kTeamColours[kTeamColourCount] = {
    0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF1EB439u,
    0xFFFFFFFFu, 0xFF8000FFu, 0xFF80FF80u, 0xFF0080FFu, 0xFFFF8000u, 0xFF00FF80u, 0xFFFFFF80u,
    0xFF80FFFFu, 0xFFFF80FFu, 0xFF808080u, 0xFFFF36A0u, 0xFF8080FFu, 0xFF000000u,
};
constexpr uint32_t kSpectatorColour = 0xFF000000u;

} // namespace

uint32_t TeamColour(int32_t team) {
    if (team >= 0 && team < kTeamColourCount)
        return kTeamColours[team];
    return kSpectatorColour;
}

float FillFraction(double value, double capacity) {
    // Written as a negated test so that a NaN capacity also gives 0.
    if (!(capacity > 0))
        return 0;
    // The clamp keeps a bar within its frame: 150 of 100 gives 1, and -5 gives 0.
    return float(std::clamp(value / capacity, 0.0, 1.0));
}

void SetSpriteWorld(BattleScene& scene, const Matrix& world) {
    scene.spriteTransform.world = world;
    scene.spriteTransform.SetSpriteTransform();
}

void DrawLayoutPicture(BattleScene& scene, int slot, const plat::gfx::Rect* source, float x, float y, uint32_t argb) {
    // A slot outside the table is ignored, which keeps the index below within hudTextures.
    if (slot < 0 || slot >= kBattleTextures)
        return;
    SetSpriteWorld(scene, MatrixTranslation(x, y, 0) * LayoutScaling());
    DrawSpritePicture(&scene.hudTextures[slot], source, nullptr, argb);
}

void DrawLayoutQuad(BattleScene& scene, float x, float y, float w, float h, uint32_t argb) {
    if (!(w > 0) || !(h > 0))
        return;
    // Scaling comes before the translation; the other way round, w and h would also stretch x and
    // y.
    SetSpriteWorld(scene, MatrixScaling(w, h, 1) * MatrixTranslation(x, y, 0) * LayoutScaling());
    DrawSpritePicture(&scene.hudTextures[kHudDot], nullptr, nullptr, argb);
}

void DrawWindowQuad(BattleScene& scene, float x, float y, float w, float h, uint32_t argb) {
    if (!(w > 0) || !(h > 0))
        return;
    const App& app = GetApp();
    // Only the size takes the window scale: with scaleX at 1.5, a w of 50 covers 75 pixels while x
    // stays as given.
    SetSpriteWorld(scene, MatrixScaling(w * app.scaleX, h * app.scaleY, 1) * MatrixTranslation(x, y, 0));
    DrawSpritePicture(&scene.hudTextures[kHudDot], nullptr, nullptr, argb);
}

void DrawLayoutText(BattleScene& scene, int font, const char* textCp932, float x, float y, const plat::gfx::Rect& rect,
                    uint32_t format, uint32_t argb) {
    SetSpriteWorld(scene, MatrixTranslation(x, y, 0) * LayoutScaling());
    DrawSpriteText(font, textCp932, -1, rect, format, argb);
}

void DrawWindowText(BattleScene& scene, int font, const char* textCp932, const plat::gfx::Rect& rect, uint32_t format,
                    uint32_t argb) {
    SetSpriteWorld(scene, MatrixIdentity());
    DrawSpriteText(font, textCp932, -1, rect, format, argb);
}
