// The drawing pieces robots' and battleships' cockpit displays share.
#include "client/robots/unit_hud.h"

#include "client/engine/app/app.h"
#include "client/engine/render/sprite_draw.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;

namespace {

constexpr int32_t kColumnHeight = 600;
constexpr int32_t kColumnWidth = 28;
constexpr uint32_t kHpDigits = 0xC8FF742Fu;

// The part of a column gauge that is empty, in texels from its top (0 full, 600 empty).
int32_t EmptyTexels(int32_t value, int32_t capacity) {
    // The cast cuts the fraction off, so a filled share of 0.25 gives 0.75 x 600 = 450 empty
    // texels, and a full gauge gives 0.
    const float filled = FillFraction(value, capacity);
    return int32_t((1.0f - filled) * float(kColumnHeight));
}

} // namespace

const plat::gfx::Rect kHudFaceRect = {0, 0, 200, 150};

// The pointer leads into the App's own picture table, so the caller must not free it. A negative
// number is a legal way to say there is no pilot.
Texture* PilotFace(int32_t pilot) {
    if (pilot < 0 || pilot >= kPilotResourceSets)
        return nullptr;
    // The address of an array element is never null, so only HasImage can tell an empty entry from
    // a loaded one.
    Texture* face = &GetApp().pilots.sets[pilot].pictures[0];
    return face->HasImage() ? face : nullptr;
}

// The result is a bare number, not yet shifted into the top byte of an ARGB colour. At 6 degrees a
// frame, frame 0 gives 128, frame 15 (90 degrees) gives 192 and frame 45 (270 degrees) gives 64.
uint32_t BlinkAlpha(uint32_t frame, double degreesPerFrame) {
    const double degrees = std::fmod(double(frame) * degreesPerFrame, 360.0);
    return uint32_t((std::sin(degrees * 3.14159265358979323846 / 180.0) * 0.5 + 1.0) * 128.0);
}

// Draws the name and the bar only; the face comes from DrawSmallFace, which uses the same -16 and
// -40 offsets and so lines up when given the same x and y.
void DrawUnitCaption(BattleScene& scene, const Combatant& unit, float x, float y, uint32_t nameColour) {
    const App& app = GetApp();
    const plat::gfx::Rect nameRect = {int(x - 16), int(y - 55), app.width, app.height};
    DrawWindowText(scene, 0, unit.displayName, nameRect, plat::gfx::kTextLeft, nameColour);
    // The red bar goes down at full length first and the green covers its left part, so at half
    // the hit points 50 pixels of red stay visible. In the other order red would hide the green.
    DrawWindowQuad(scene, x - 16, y - 40, kHudBarLength, kHudBarHeight, kHudRed);
    DrawWindowQuad(scene, x - 16, y - 40, FillFraction(unit.hp, unit.hpMax) * kHudBarLength, kHudBarHeight, kHudGreen);
}

void DrawSmallFace(BattleScene& scene, const Combatant& unit, float x, float y) {
    Texture* face = PilotFace(unit.pilot);
    if (!face)
        return;
    const App& app = GetApp();
    constexpr float kFaceScale = 0.2f;
    // The 200 x 150 face at scale 0.2 is 40 x 30 before the window scale, so moving it by just
    // that much puts its lower right corner on the upper left corner of the HP bar.
    SetSpriteWorld(scene, MatrixScaling(kFaceScale * app.scaleX, kFaceScale * app.scaleY, 1) *
                              MatrixTranslation(x - 16 - 40 * app.scaleX, y - 40 - 30 * app.scaleY, 0));
    DrawSpritePicture(face, &kHudFaceRect, nullptr, kHudWhite);
}

void DrawRing(BattleScene& scene, int slot, float x, float y, float scale, uint32_t argb) {
    // The order matters: the first shift puts the picture's middle at the origin, so the scaling
    // grows it evenly around (x, y). At scale 2 the upper left corner lands at (x - 64, y - 64).
    SetSpriteWorld(scene, MatrixTranslation(-32, -32, 0) * MatrixScaling(scale, scale, 1) * MatrixTranslation(x, y, 0));
    DrawSpritePicture(&scene.hudTextures[slot], nullptr, nullptr, argb);
}

void DrawColumn(BattleScene& scene, int fillSlot, float x, int32_t value, int32_t capacity) {
    DrawLayoutPicture(scene, kHudGaugeFrame, nullptr, x - 2, 100, kHudGaugeTint);
    // The source rectangle and the drawing position both move down by e, which keeps the foot of
    // the fill at 715. With e = 450 the texels 450 to 600 appear from 565 to 715. An empty gauge
    // leaves just the frame.
    const int32_t e = EmptyTexels(value, capacity);
    if (e >= kColumnHeight)
        return;
    const plat::gfx::Rect rect = {0, e, kColumnWidth, kColumnHeight};
    DrawLayoutPicture(scene, fillSlot, &rect, x, float(e + 115), kHudGaugeTint);
}

void DrawStripPart(BattleScene& scene, int slot, float u, float x, float y, uint32_t argb) {
    const Texture& t = scene.hudTextures[slot];
    // The width is cut to whole texels, so a small share can round down to 0, and then nothing is
    // drawn.
    const int32_t width = int32_t(u * float(t.info.width));
    if (width <= 0)
        return;
    const plat::gfx::Rect rect = {0, 0, width, int(t.info.height)};
    DrawLayoutPicture(scene, slot, &rect, x, y, argb);
}

void DrawLockRings(BattleScene& scene, float x, float y, float s, uint32_t argb, float distance) {
    DrawRing(scene, kHudReticle, x, y, s, argb);
    // The ring's scale runs from 6 at s = 0 through 3.5 at s = 0.5 towards 1 at s = 1, where it
    // would meet the reticle and is left out.
    if (s < 1.0f)
        DrawRing(scene, kHudLockRing, x, y, 6.0f - 5.0f * s, argb);
    const App& app = GetApp();
    char text[32];
    std::snprintf(text, sizeof text, "%.2fm", double(distance) * 10.0);
    // To the window's corner rather than the layout's, so a wide window keeps the text at its right edge.
    const plat::gfx::Rect rect = {int(x + 36), int(y + 10), std::max(app.width, 1024), std::max(app.height, 768)};
    DrawWindowText(scene, 0, text, rect, plat::gfx::kTextLeft, kHudGreen);
}

void DrawWarningArrows(BattleScene& scene, const uint8_t* warningKind, const WarningArrow* arrows, uint32_t kindOne,
                       uint32_t otherKinds) {
    // Both arrays are indexed by side, so each must hold at least kWarningSides entries in the
    // same order.
    for (int e = 0; e < kWarningSides; ++e) {
        if (warningKind[e] != 0)
            DrawLayoutPicture(scene, arrows[e].slot, nullptr, arrows[e].x, arrows[e].y,
                              warningKind[e] == 1 ? kindOne : otherKinds);
    }
}

void DrawHpPanel(BattleScene& scene, int32_t hp) {
    const plat::gfx::Rect panel = {0, 0, 313, 129};
    DrawLayoutPicture(scene, kHudPanel, &panel, 8, 638, kHudWhite);
    scene.DrawNumber(hp, 154, 650, 1.0f, -10, kHpDigits);
}
