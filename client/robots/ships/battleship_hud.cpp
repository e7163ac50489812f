// The cockpit display of a viewed battleship: steady warning arrows, the engine and weapon gauges in the robot's
// columns, HP, the empty special frame, the weapon reloads, kills and score; and its lock-on marker.
#include "client/robots/ships/battleship.h"

#include "client/robots/robot.h"
#include "client/robots/unit_hud.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/math/vector.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kHpDigits = 0xC8FF742Fu;
constexpr float kReloadLength = 50.0f;
constexpr float kReloadScale = 0.05f;

} // namespace

void Battleship::DrawLockMarker() {
    BattleScene* scene = CurrentBattleScene();
    Combatant* target = lockTarget;
    if (!scene || !target || !(target->screenPosition[2] > 0))
        return;
    const float x = target->screenPosition[0], y = target->screenPosition[1];
    const bool invulnerable = target->Kind() == kKindRobot && static_cast<Robot*>(target)->invulnerableFrames != 0;
    DrawLockRings(*scene, x, y, lockScale, invulnerable ? kHudYellow : kHudRed, plat::math::Length(targetVector));
    DrawUnitCaption(*scene, *target, x, y, kHudWhite);
}

void Battleship::DrawHud() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    DrawLockMarker();

    struct Arrow {
        int slot;
        float x, y;
    };
    static const Arrow kArrows[kWarningSides] = {
        {kHudArrowLeft, 0, 352}, {kHudArrowFront, 480, 0}, {kHudArrowRight, 960, 352}, {kHudArrowRear, 480, 704}};
    for (int e = 0; e < kWarningSides; ++e) {
        if (warningKind[e] != 0)
            DrawLayoutPicture(*scene, kArrows[e].slot, nullptr, kArrows[e].x, kArrows[e].y,
                              warningKind[e] == 1 ? kHudYellow : kHudRed);
    }

    DrawColumn(*scene, kHudBoostFill, 32, engineGauge, engineCapacity);
    DrawColumn(*scene, kHudEnergyFill, 72, weaponGauge, weaponMax);

    const plat::gfx::Rect panel = {0, 0, 313, 129};
    DrawLayoutPicture(*scene, kHudPanel, &panel, 8, 638, kHudWhite);
    scene->DrawNumber(hp, 154, 650, 1.0f, -10, kHpDigits);
    DrawLayoutPicture(*scene, kHudSpecialFrame, nullptr, 196, 742, kHudWhite);

    // The weapon cooldowns run on the lower channel: the heavy shells, the two paired groups and the salvo.
    struct Reload {
        int counter;
        float x, y;
    };
    static const Reload kReloads[] = {{kCooldownShells, 32, 737},
                                      {kCooldownPairedA, 32, 759},
                                      {kCooldownPairedB, 119, 737},
                                      {kCooldownSalvo, 119, 759}};
    for (const Reload& r : kReloads) {
        DrawLayoutQuad(*scene, r.x, r.y, kReloadLength, kHudBarHeight, kHudYellow);
        DrawLayoutQuad(*scene, r.x, r.y, float(channelState[0].attackDelay[r.counter]) * kReloadScale, kHudBarHeight,
                       kHudRed);
    }

    const plat::gfx::Rect window = {0, 0, 256, 90};
    DrawLayoutPicture(*scene, kHudScorePanel, &window, 10, 10, kHudWhite);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", int(kills));
    scene->DrawDigitText(digits, 2, 18, 34, 0.8f, -10, kHudGaugeTint);
    std::snprintf(digits, sizeof digits, "%09d", int(score));
    scene->DrawDigitText(digits, int32_t(std::strlen(digits)), 90, 34, 0.5f, -10, kHudGaugeTint);
}
