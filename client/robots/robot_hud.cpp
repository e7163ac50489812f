// The cockpit display, the lock-on marker, name tags and the radar of the viewed robot.
#include "client/robots/robot.h"

#include "client/engine/app/app.h"
#include "client/engine/assets/model_node.h"
#include "client/engine/render/sprite_draw.h"
#include "client/world/battle_scene.h"
#include "client/world/battle_ui_tasks.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using plat::math::Matrix;
using plat::math::MatrixScaling;
using plat::math::MatrixTranslation;
using plat::math::Vec3;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGaugeTint = 0xC8FFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kAllyName = 0xFF0000C0u;
constexpr uint32_t kEnemyName = 0xFFC00000u;
constexpr uint32_t kSpecialBack = 0xFF481200u;
constexpr uint32_t kSpecialFront = 0xFFFF541Au;
constexpr uint32_t kHpDigits = 0xC8FF742Fu;
constexpr uint32_t kFaceTint = 0xC0FFFFFFu;
constexpr uint32_t kHalo = 0x80FFFFFFu;

constexpr float kBarLength = 100.0f;
constexpr float kBarHeight = 4.0f;
constexpr float kSpecialFull = 10000.0f;
constexpr float kChargeFull = 300.0f;
constexpr int32_t kColumnHeight = 600;
constexpr int32_t kColumnWidth = 28;
constexpr float kReloadLength = 50.0f;
constexpr float kReloadScale = 0.05f;
constexpr float kRadarCentreX = 908.0f;
constexpr float kRadarCentreY = 110.0f;
constexpr float kRadarReach = 100.0f;
constexpr float kRadarUnitsPerPixel = 0.5f;
constexpr int32_t kRadarInvisible = 100;
const plat::gfx::Rect kFaceRect = {0, 0, 200, 150};
const plat::gfx::Rect kBlipRect = {201, 0, 206, 5};

// Radar colours by radar colour index 0-19; index 100 is an invisible blip.
constexpr uint32_t kRadarColours[kTeamColourCount] = {
    0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF1EB439u,
    0xFFFFFFFFu, 0xFF8000FFu, 0xFF80FF80u, 0xFF0080FFu, 0xFFFF8000u, 0xFF00FF80u, 0xFFFFFF80u,
    0xFF80FFFFu, 0xFFFF80FFu, 0xFF808080u, 0xFFFF36A0u, 0xFF8080FFu, 0xFF000000u,
};

// false for an index the table does not hold: such a unit gets no blip at all.
bool RadarColour(int32_t index, uint32_t* argb) {
    if (index == kRadarInvisible) {
        *argb = 0;
        return true;
    }
    if (index < 0 || index >= kTeamColourCount)
        return false;
    *argb = kRadarColours[index];
    return true;
}

// Picture 0 of the pilot's set, or null without a pilot or a picture.
Texture* PilotFace(int32_t pilot) {
    if (pilot < 0 || pilot >= kPilotResourceSets)
        return nullptr;
    Texture* face = &GetApp().pilots.sets[pilot].pictures[0];
    return face->HasImage() ? face : nullptr;
}

// Blink alpha of a sine of the frame count at this many degrees a frame: 64 to 192.
uint32_t BlinkAlpha(uint32_t frame, double degreesPerFrame) {
    const double degrees = std::fmod(double(frame) * degreesPerFrame, 360.0);
    return uint32_t((std::sin(degrees * 3.14159265358979323846 / 180.0) * 0.5 + 1.0) * 128.0);
}

// Name, HP bar and pilot face over a unit at window point (x, y).
void DrawUnitCaption(BattleScene& scene, const Combatant& unit, float x, float y, uint32_t nameColour) {
    const App& app = GetApp();
    const plat::gfx::Rect nameRect = {int(x - 16), int(y - 55), app.width, app.height};
    DrawWindowText(scene, 0, unit.displayName, nameRect, plat::gfx::kTextLeft, nameColour);
    DrawWindowQuad(scene, x - 16, y - 40, kBarLength, kBarHeight, kRed);
    DrawWindowQuad(scene, x - 16, y - 40, FillFraction(unit.hp, unit.hpMax) * kBarLength, kBarHeight, kGreen);
}

void DrawSmallFace(BattleScene& scene, const Combatant& unit, float x, float y) {
    Texture* face = PilotFace(unit.pilot);
    if (!face)
        return;
    const App& app = GetApp();
    constexpr float kFaceScale = 0.2f;
    SetSpriteWorld(scene, MatrixScaling(kFaceScale * app.scaleX, kFaceScale * app.scaleY, 1) *
                              MatrixTranslation(x - 16 - 40 * app.scaleX, y - 40 - 30 * app.scaleY, 0));
    DrawSpritePicture(face, &kFaceRect, nullptr, kWhite);
}

// A ring picture of 64 x 64 centred on window point (x, y), scaled in window pixels.
void DrawRing(BattleScene& scene, int slot, float x, float y, float scale, uint32_t argb) {
    SetSpriteWorld(scene, MatrixTranslation(-32, -32, 0) * MatrixScaling(scale, scale, 1) * MatrixTranslation(x, y, 0));
    DrawSpritePicture(&scene.hudTextures[slot], nullptr, nullptr, argb);
}

// The part of a column gauge that is empty, in texels from its top (0 full, 600 empty).
int32_t EmptyTexels(int32_t value, int32_t capacity) {
    const float filled = FillFraction(value, capacity);
    return int32_t((1.0f - filled) * float(kColumnHeight));
}

void DrawColumn(BattleScene& scene, int fillSlot, float x, int32_t value, int32_t capacity) {
    DrawLayoutPicture(scene, kHudGaugeFrame, nullptr, x - 2, 100, kGaugeTint);
    const int32_t e = EmptyTexels(value, capacity);
    if (e >= kColumnHeight)
        return;
    const plat::gfx::Rect rect = {0, e, kColumnWidth, kColumnHeight};
    DrawLayoutPicture(scene, fillSlot, &rect, x, float(e + 115), kGaugeTint);
}

// The left part of a strip picture, u of its width.
void DrawStripPart(BattleScene& scene, int slot, float u, float x, float y, uint32_t argb) {
    const Texture& t = scene.hudTextures[slot];
    const int32_t width = int32_t(u * float(t.info.width));
    if (width <= 0)
        return;
    const plat::gfx::Rect rect = {0, 0, width, int(t.info.height)};
    DrawLayoutPicture(scene, slot, &rect, x, y, argb);
}

} // namespace

void Robot::DrawNameTag(Combatant* other) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !other || !(other->screenPosition[2] > 0) || other->lifeState != kLifeAlive)
        return;
    const float x = other->screenPosition[0], y = other->screenPosition[1];
    DrawUnitCaption(*scene, *other, x, y, other->team == team ? kAllyName : kEnemyName);
    DrawSmallFace(*scene, *other, x, y);
}

void Robot::DrawLockMarker() {
    BattleScene* scene = CurrentBattleScene();
    Combatant* target = lockTarget;
    if (!scene || !target || !(target->screenPosition[2] > 0))
        return;
    const float x = target->screenPosition[0], y = target->screenPosition[1];
    const bool robotTarget = target->Kind() == kKindRobot;
    const bool invulnerable = robotTarget && static_cast<Robot*>(target)->invulnerableFrames != 0;
    const uint32_t k = invulnerable ? kYellow : kRed;
    const float s = lockRamp;
    DrawRing(*scene, kHudReticle, x, y, s, k);
    if (s < 1.0f)
        DrawRing(*scene, kHudLockRing, x, y, 6.0f - 5.0f * s, k);

    const App& app = GetApp();
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.2fm", double(plat::math::Length(toTarget)) * 10.0);
    // To the window's corner rather than the layout's, so a wide window keeps the text at its right edge.
    const plat::gfx::Rect distanceRect = {int(x + 36), int(y + 10), std::max(app.width, 1024),
                                          std::max(app.height, 768)};
    DrawWindowText(*scene, 0, distance, distanceRect, plat::gfx::kTextLeft, kGreen);
    DrawUnitCaption(*scene, *target, x, y, kWhite);
    if (robotTarget) {
        const Robot* r = static_cast<Robot*>(target);
        DrawWindowQuad(*scene, x - 16, y - 36, kBarLength, kBarHeight, kSpecialBack);
        DrawWindowQuad(*scene, x - 16, y - 36, FillFraction(r->specialGauge, kSpecialFull) * kBarLength, kBarHeight,
                       kSpecialFront);
    }
    DrawSmallFace(*scene, *target, x, y);
}

void Robot::DrawHud() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    DrawLockMarker();
    const uint32_t f = scene->frameCounter;
    const uint32_t slowYellow = BlinkAlpha(f, 5) << 24 | 0xFFFF00u;
    const uint32_t fastRed = BlinkAlpha(f, 20) << 24 | 0xFF0000u;

    struct Arrow {
        int slot;
        float x, y;
    };
    static const Arrow kArrows[kWarningSides] = {
        {kHudArrowLeft, 0, 256}, {kHudArrowFront, 384, 0}, {kHudArrowRight, 960, 256}, {kHudArrowRear, 384, 704}};
    for (int e = 0; e < kWarningSides; ++e) {
        if (warningKind[e] != 0)
            DrawLayoutPicture(*scene, kArrows[e].slot, nullptr, kArrows[e].x, kArrows[e].y,
                              warningKind[e] == 1 ? slowYellow : fastRed);
    }

    DrawColumn(*scene, kHudBoostFill, 32, boost, boostMax);
    DrawColumn(*scene, kHudEnergyFill, 72, energy, energyMax);

    const plat::gfx::Rect panel = {0, 0, 313, 129};
    DrawLayoutPicture(*scene, kHudPanel, &panel, 8, 638, kWhite);
    scene->DrawNumber(hp, 154, 650, 1.0f, -10, kHpDigits);

    DrawLayoutPicture(*scene, kHudSpecialFrame, nullptr, 196, 742, kWhite);
    const float u = FillFraction(specialGauge, kSpecialFull);
    DrawStripPart(*scene, kHudSpecialFill, u, 196, 742, kWhite);
    if (f % 3 != 0) {
        const int32_t held = std::max({holdFrames[kButtonShot - 1], holdFrames[kButtonSub1 - 1],
                                       holdFrames[kButtonSub2 - 1], holdFrames[kButtonSub3 - 1]});
        const float c = std::min(FillFraction(held, kChargeFull), u);
        DrawStripPart(*scene, kHudSpecialCharge, c, 196, 742, kGaugeTint);
    }

    struct Reload {
        int counter;
        float x, y;
    };
    static const Reload kReloads[] = {{0, 32, 737}, {2, 32, 759}, {3, 119, 737}, {4, 119, 759}};
    for (const Reload& r : kReloads) {
        DrawLayoutQuad(*scene, r.x, r.y, kReloadLength, kBarHeight, kYellow);
        DrawLayoutQuad(*scene, r.x, r.y, float(channelState[1].attackDelay[r.counter]) * kReloadScale, kBarHeight,
                       kRed);
    }

    const plat::gfx::Rect window = {0, 0, 256, 90};
    DrawLayoutPicture(*scene, kHudScorePanel, &window, 10, 10, kWhite);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", int(kills));
    scene->DrawDigitText(digits, 3, 18, 34, 0.6f, -10, kGaugeTint);
    std::snprintf(digits, sizeof digits, "%09d", int(score));
    scene->DrawDigitText(digits, int32_t(std::strlen(digits)), 90, 34, 0.5f, -10, kGaugeTint);

    if (Texture* face = PilotFace(pilot)) {
        SetSpriteWorld(*scene, MatrixTranslation(814, 608, 0) * LayoutScaling());
        DrawSpritePicture(face, &kFaceRect, nullptr, kFaceTint);
    }
    const plat::gfx::Rect nameRect = {0, 0, 400, 30};
    DrawLayoutText(*scene, 1, displayName, 624, 738, nameRect, plat::gfx::kTextRight, kWhite);
}

void Robot::DrawRadar() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const plat::gfx::Rect scope = {0, 0, 200, 200};
    DrawLayoutPicture(*scene, kHudRadar, &scope, 808, 10, kWhite);

    Vec3 ahead = facing;
    ahead.y = 0;
    ahead = plat::math::Normalize(ahead);
    const Vec3 here = lowerBodyNode ? plat::math::RowVec3(lowerBodyNode->world, 3) : Position();
    for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
        Combatant* unit = static_cast<Combatant*>(o);
        if (unit == this || unit->removed || unit->lifeState != kLifeAlive)
            continue;
        const plat::math::Matrix* body = unit->TargetMatrix();
        if (!body)
            continue;
        const Vec3 d = plat::math::RowVec3(*body, 3) - here;
        const float fwd = plat::math::Dot(d, ahead) * kRadarUnitsPerPixel;
        const float side = plat::math::Dot(d, right) * kRadarUnitsPerPixel;
        if (side < -kRadarReach || side > kRadarReach || fwd < -kRadarReach || fwd > kRadarReach)
            continue;
        uint32_t colour = 0;
        if (!RadarColour(unit->radarColour, &colour))
            continue;
        if (unit->team == team) {
            SetSpriteWorld(*scene, MatrixScaling(2, 2, 1) *
                                       MatrixTranslation(kRadarCentreX + side - 4, kRadarCentreY - fwd - 4, 0) *
                                       LayoutScaling());
            DrawSpritePicture(&scene->hudTextures[kHudRadar], &kBlipRect, nullptr, kHalo);
        }
        DrawLayoutPicture(*scene, kHudRadar, &kBlipRect, kRadarCentreX + side - 2, kRadarCentreY - fwd - 2, colour);
    }
}
