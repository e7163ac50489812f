// The cockpit display, the lock-on marker, name tags and the radar of the viewed robot.
#include "client/robots/robot.h"
#include "client/robots/unit_hud.h"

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

// Draws the viewed robot's display over the battle picture, reading the robot and the current
// scene without assigning to any robot field. DrawHud starts with the lock marker, so the gauges
// and panels that follow are painted over it. Name tags and the radar are separate calls. Markers
// on other units rely on screenPosition, which must already hold this frame's projection. Most
// positions are given in layout units, but those taken from screenPosition go to the window
// drawing calls.
constexpr uint32_t kAllyName = 0xFF0000C0u;
constexpr uint32_t kEnemyName = 0xFFC00000u;
constexpr uint32_t kSpecialBack = 0xFF481200u;
constexpr uint32_t kSpecialFront = 0xFFFF541Au;
constexpr uint32_t kFaceTint = 0xC0FFFFFFu;
constexpr uint32_t kHalo = 0x80FFFFFFu;

constexpr float kSpecialFull = 10000.0f;
constexpr float kChargeFull = 300.0f;
constexpr float kReloadLength = 50.0f;
constexpr float kReloadScale = 0.05f;
constexpr float kRadarCentreX = 908.0f;
constexpr float kRadarCentreY = 110.0f;
constexpr float kRadarReach = 100.0f;
// Multiplied onto world distances, so a unit 60 away lies 30 pixels from the centre, and the reach
// of 100 pixels covers 200 world units.
constexpr float kRadarUnitsPerPixel = 0.5f;
constexpr int32_t kRadarInvisible = 100;
const plat::gfx::Rect kBlipRect = {201, 0, 206, 5};

// Radar colours by radar colour index 0-19; index 100 is an invisible blip.
constexpr uint32_t kRadarColours[kTeamColourCount] = {
    0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFF1EB439u,
    0xFFFFFFFFu, 0xFF8000FFu, 0xFF80FF80u, 0xFF0080FFu, 0xFFFF8000u, 0xFF00FF80u, 0xFFFFFF80u,
    0xFF80FFFFu, 0xFFFF80FFu, 0xFF808080u, 0xFFFF36A0u, 0xFF8080FFu, 0xFF000000u,
};

// false for an index the table does not hold: such a unit gets no blip at all.
bool RadarColour(int32_t index, uint32_t* argb) {
    // Tested before the range check because 100 lies outside the table. The result is true with a
    // fully transparent colour, so an ally with this index still gets its halo.
    if (index == kRadarInvisible) {
        *argb = 0;
        return true;
    }
    if (index < 0 || index >= kTeamColourCount)
        return false;
    *argb = kRadarColours[index];
    return true;
}

} // namespace

void Robot::DrawNameTag(Combatant* other) {
    BattleScene* scene = CurrentBattleScene();
    // A depth that is not above 0 has no usable screen point. Written as a negated comparison, the
    // test also turns away a NaN.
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
    // The kind is tested first because the cast is valid only for a robot; other units never count
    // as invulnerable here.
    const bool invulnerable = robotTarget && static_cast<Robot*>(target)->invulnerableFrames != 0;
    const uint32_t k = invulnerable ? kHudYellow : kHudRed;
    // The distance shown is the length of toTarget, which UpdateAim keeps equal to the distance to
    // the target even while the facing is still turning.
    DrawLockRings(*scene, x, y, lockRamp, k, plat::math::Length(toTarget));
    DrawUnitCaption(*scene, *target, x, y, kHudWhite);
    if (robotTarget) {
        const Robot* r = static_cast<Robot*>(target);
        // The full-length back goes first and the filled part is drawn over it from the same
        // corner.
        DrawWindowQuad(*scene, x - 16, y - 36, kHudBarLength, kHudBarHeight, kSpecialBack);
        DrawWindowQuad(*scene, x - 16, y - 36, FillFraction(r->specialGauge, kSpecialFull) * kHudBarLength,
                       kHudBarHeight, kSpecialFront);
    }
    DrawSmallFace(*scene, *target, x, y);
}

void Robot::DrawHud() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    DrawLockMarker();
    const uint32_t f = scene->frameCounter;
    // The shift binds tighter than the OR, so the blink value lands in the alpha byte above the
    // fixed colour.
    const uint32_t slowYellow = BlinkAlpha(f, 5) << 24 | 0xFFFF00u;
    const uint32_t fastRed = BlinkAlpha(f, 20) << 24 | 0xFF0000u;

    static const WarningArrow kArrows[kWarningSides] = {
        {kHudArrowLeft, 0, 256}, {kHudArrowFront, 384, 0}, {kHudArrowRight, 960, 256}, {kHudArrowRear, 384, 704}};
    DrawWarningArrows(*scene, warningKind, kArrows, slowYellow, fastRed);

    DrawColumn(*scene, kHudBoostFill, 32, boost, boostMax);
    DrawColumn(*scene, kHudEnergyFill, 72, energy, energyMax);

    DrawHpPanel(*scene, hp);

    DrawLayoutPicture(*scene, kHudSpecialFrame, nullptr, 196, 742, kHudWhite);
    const float u = FillFraction(specialGauge, kSpecialFull);
    DrawStripPart(*scene, kHudSpecialFill, u, 196, 742, kHudWhite);
    // Left out on every third frame, which makes the charge strip flicker over the steady fill.
    if (f % 3 != 0) {
        // Hold counters start at button 1, hence the index less one. The longest hold among the
        // shot and the three sub buttons sets the charge.
        const int32_t held = std::max({holdFrames[kButtonShot - 1], holdFrames[kButtonSub1 - 1],
                                       holdFrames[kButtonSub2 - 1], holdFrames[kButtonSub3 - 1]});
        // Capped by the special gauge's own fraction, so the charge strip cannot reach past the
        // filled part.
        const float c = std::min(FillFraction(held, kChargeFull), u);
        DrawStripPart(*scene, kHudSpecialCharge, c, 196, 742, kHudGaugeTint);
    }

    struct Reload {
        int counter;
        float x, y;
    };
    static const Reload kReloads[] = {{0, 32, 737}, {2, 32, 759}, {3, 119, 737}, {4, 119, 759}};
    for (const Reload& r : kReloads) {
        DrawLayoutQuad(*scene, r.x, r.y, kReloadLength, kHudBarHeight, kHudYellow);
        // Red covers the yellow bar in proportion to the remaining attack delay: 400 gives 400 *
        // 0.05 = 20 of the 50 units, and 1000 covers it all.
        DrawLayoutQuad(*scene, r.x, r.y, float(channelState[1].attackDelay[r.counter]) * kReloadScale, kHudBarHeight,
                       kHudRed);
    }

    const plat::gfx::Rect window = {0, 0, 256, 90};
    DrawLayoutPicture(*scene, kHudScorePanel, &window, 10, 10, kHudWhite);
    // Room for any 32-bit value with its sign and terminator, so neither number is cut off.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", int(kills));
    scene->DrawDigitText(digits, 3, 18, 34, 0.6f, -10, kHudGaugeTint);
    std::snprintf(digits, sizeof digits, "%09d", int(score));
    // The length is measured because %09d sets only a minimum width, and a larger score prints
    // more digits.
    scene->DrawDigitText(digits, int32_t(std::strlen(digits)), 90, 34, 0.5f, -10, kHudGaugeTint);

    if (Texture* face = PilotFace(pilot)) {
        // The translation stands before the layout scaling, so 814 and 608 are layout units and
        // scale with the window.
        SetSpriteWorld(*scene, MatrixTranslation(814, 608, 0) * LayoutScaling());
        DrawSpritePicture(face, &kHudFaceRect, nullptr, kFaceTint);
    }
    const plat::gfx::Rect nameRect = {0, 0, 400, 30};
    DrawLayoutText(*scene, 1, displayName, 624, 738, nameRect, plat::gfx::kTextRight, kHudWhite);
}

void Robot::DrawRadar() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const plat::gfx::Rect scope = {0, 0, 200, 200};
    DrawLayoutPicture(*scene, kHudRadar, &scope, 808, 10, kHudWhite);

    Vec3 ahead = facing;
    // Flattened and made unit length again, so looking up or down does not shorten the distances
    // on the radar.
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
        // Projecting onto the level ahead and right vectors turns the map with the robot and
        // ignores height. A unit 100 ahead and 40 to the right gives fwd 50 and side 20, which is
        // the point (928, 60).
        const float fwd = plat::math::Dot(d, ahead) * kRadarUnitsPerPixel;
        const float side = plat::math::Dot(d, right) * kRadarUnitsPerPixel;
        // The limit applies to each axis separately, so the covered area is a square.
        if (side < -kRadarReach || side > kRadarReach || fwd < -kRadarReach || fwd > kRadarReach)
            continue;
        uint32_t colour = 0;
        if (!RadarColour(unit->radarColour, &colour))
            continue;
        if (unit->team == team) {
            // Scaling comes first, so it enlarges the 5-pixel blip to 10 without doubling its
            // position. The offset of 4 instead of 2 keeps the halo centred on the blip to within
            // half a pixel, and the blip is drawn on top.
            SetSpriteWorld(*scene, MatrixScaling(2, 2, 1) *
                                       MatrixTranslation(kRadarCentreX + side - 4, kRadarCentreY - fwd - 4, 0) *
                                       LayoutScaling());
            DrawSpritePicture(&scene->hudTextures[kHudRadar], &kBlipRect, nullptr, kHalo);
        }
        // Screen y grows downward, so the forward distance is subtracted to put units ahead at the
        // top.
        DrawLayoutPicture(*scene, kHudRadar, &kBlipRect, kRadarCentreX + side - 2, kRadarCentreY - fwd - 2, colour);
    }
}
