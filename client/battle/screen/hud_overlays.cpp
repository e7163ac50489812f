// The viewed unit's cockpit display and radar, the name tags over the others and their chat balloons.
#include "client/battle/screen/hud_overlays.h"

#include "client/battle/screen/chat_overlays.h"
#include "client/engine/render/sprite_draw.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"

#include <algorithm>

namespace {

// Draws what the player sees around the viewed unit, leaving the cockpit, radar and name tags to
// that unit's own methods and drawing the chat balloons here. Each of the three tasks looks up the
// battle and viewed unit afresh and draws nothing without a battle or while it is paused.
// CreateViewOverlays adds them to the battle together with the two chat overlays.
constexpr uint32_t kBalloonColour = 0x80000000u;
constexpr uint32_t kBalloonText = 0xFFFFFFFFu;
constexpr int32_t kBalloonWrap = 200;
constexpr int32_t kBalloonLine = 12;

bool Paused(const BattleScene& scene) {
    return scene.paused == 1;
}

void DrawBalloon(BattleScene& scene, const Combatant& unit) {
    // The negated comparison also skips a position that is not a number.
    if (unit.chatFrames <= 0 || !(unit.screenPosition[2] > 0))
        return;
    int w = 0, h = 0;
    MeasureSpriteText(0, unit.chatText, -1, &w, &h);
    const BalloonBox box = ChatBalloonBox(w);
    const float x = unit.screenPosition[0], y = unit.screenPosition[1];
    SetSpriteWorld(scene, plat::math::MatrixScaling(float(box.width), float(box.height), 1) *
                              plat::math::MatrixTranslation(x + 15, y - 11, 0));
    DrawSpritePicture(&scene.hudTextures[kHudDot], nullptr, nullptr, kBalloonColour);
    // The text starts one pixel inside the box and wraps at 200 pixels, the same width as
    // kBalloonWrap. Changing one without the other would make the box size wrong for the wrapped
    // lines.
    const plat::gfx::Rect rect = {int(x + 16), int(y - 10), int(x + 216), int(y + 62)};
    DrawWindowText(scene, 0, unit.chatText, rect, plat::gfx::kTextWordBreak, kBalloonText);
}

} // namespace

Combatant* ViewedUnit(BattleScene& scene) {
    // A slot within range is returned as it stands, null included, so callers have to test the
    // result.
    if (scene.viewedUnit < 0 || scene.viewedUnit >= kBattleUnits)
        return nullptr;
    return scene.units[scene.viewedUnit];
}

Combatant* OwnUnit(BattleScene& scene) {
    if (scene.ownUnit < 0 || scene.ownUnit >= kBattleUnits)
        return nullptr;
    return scene.units[scene.ownUnit];
}

BalloonBox ChatBalloonBox(int32_t textWidth) {
    const int32_t w = std::max(textWidth, 0);
    // A text 450 wide gives a box 202 wide and 2 * 12 + 14 = 38 high. At exactly 200 the height
    // already allows for a second line, 26.
    return {std::min(w + 2, kBalloonWrap + 2), w / kBalloonWrap * kBalloonLine + 14};
}

void CockpitHud::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || Paused(*scene))
        return;
    if (Combatant* viewed = ViewedUnit(*scene))
        viewed->DrawHud();
}

void RadarOverlay::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || Paused(*scene))
        return;
    if (Combatant* viewed = ViewedUnit(*scene))
        viewed->DrawRadar();
}

void NameTags::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || Paused(*scene))
        return;
    Combatant* viewed = ViewedUnit(*scene);
    for (WorldObject* o = scene->combatants.First(); !scene->combatants.IsEnd(o); o = o->next) {
        Combatant* unit = static_cast<Combatant*>(o);
        // Without a viewed unit there are no tags, but balloons are still drawn. They also appear
        // for the viewed unit and its lock target, which get no tag here.
        if (viewed && unit != viewed && unit != viewed->lockTarget)
            viewed->DrawNameTag(unit);
        DrawBalloon(*scene, *unit);
    }
}

void CreateViewOverlays(BattleScene& scene) {
    scene.tasks.CreateOf<CockpitHud>(kCockpitHudKey);
    scene.tasks.CreateOf<RadarOverlay>(kRadarOverlayKey);
    scene.tasks.CreateOf<NameTags>(kNameTagsKey);
    scene.tasks.CreateOf<ChatInputLine>(kChatOverlayKey);
    scene.tasks.CreateOf<ChatLogOverlay>(kChatOverlayKey);
}
