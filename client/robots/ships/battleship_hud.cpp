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

    static const WarningArrow kArrows[kWarningSides] = {
        {kHudArrowLeft, 0, 352}, {kHudArrowFront, 480, 0}, {kHudArrowRight, 960, 352}, {kHudArrowRear, 480, 704}};
    DrawWarningArrows(*scene, warningKind, kArrows, kHudYellow, kHudRed);

    DrawColumn(*scene, kHudBoostFill, 32, engineGauge, engineCapacity);
    DrawColumn(*scene, kHudEnergyFill, 72, weaponGauge, weaponMax);

    DrawHpPanel(*scene, hp);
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
