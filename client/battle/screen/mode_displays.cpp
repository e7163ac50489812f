// Lives icons, the timer in the digit font and the team scores of the time rule.
#include "client/battle/screen/mode_displays.h"

#include "client/battle/battle_texts.h"
#include "client/battle/screen/hud_overlays.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Draws three displays straight from the current battle and keeps nothing between calls: a column
// of icons for the viewed unit's lives, the timer in seconds, and a score line for each team that
// started with units. Lives and timer vanish while the battle is paused; the scores do not test
// for it and stay.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kShadow = 0xFF000000u;
constexpr uint32_t kTimerColour = 0xC8FFFFFFu;
constexpr int32_t kFramesPerSecond = 60;
// Icons below the layout's bottom would not be seen.
constexpr int32_t kMaxLivesIcons = (768 - 100) / 32 + 1;
constexpr int kTeamsPerColumn = 10;

} // namespace

void LivesIconsTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || scene->paused == 1)
        return;
    const Combatant* viewed = ViewedUnit(*scene);
    if (!viewed)
        return;
    // The limit works out at 20 + 1 = 21 icons, the last one at y 740. Zero or negative lives draw
    // none.
    const int32_t icons = std::min(viewed->lives, kMaxLivesIcons);
    for (int32_t i = 0; i < icons; ++i)
        DrawLayoutPicture(*scene, kHudLives, nullptr, 100, float(100 + 32 * i), kWhite);
}

void TimerDisplayTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || scene->paused == 1)
        return;
    char text[16];
    // The timer counts frames and part seconds are dropped, so 3599 shows as 059.
    std::snprintf(text, sizeof text, "%03d", int(scene->timer / kFramesPerSecond));
    scene->DrawDigitText(text, int32_t(std::strlen(text)), 270, 9, 0.5f, -10, kTimerColour);
}

void TeamScoreTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene)
        return;
    const Combatant* own = OwnUnit(*scene);
    const plat::gfx::Rect rect = {0, 0, 1024, 768};
    int line = 0;
    for (int t = 0; t < kTeamColourCount; ++t) {
        if (!scene->teamStartUnits[t])
            continue;
        const float x = float(330 + 230 * (line / kTeamsPerColumn));
        const float y = float(12 * (line % kTeamsPerColumn));
        ++line;
        char text[64];
        std::snprintf(text, sizeof text, battletexts::kTeamScoreFormat, t, int(scene->teamScores[t]));
        DrawLayoutText(*scene, 0, text, x + 1, y + 4, rect, plat::gfx::kTextLeft, kShadow);
        // Without an own unit every team is drawn in white.
        DrawLayoutText(*scene, 0, text, x, y + 3, rect, plat::gfx::kTextLeft, own && own->team == t ? kYellow : kWhite);
    }
}
