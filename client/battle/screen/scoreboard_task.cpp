// The online scoreboard shown over the battle.
#include "client/battle/screen/scoreboard_task.h"

#include "client/battle/battle_texts.h"
#include "client/engine/app/app.h"
#include "client/engine/input/key_repeat.h"
#include "client/engine/render/graphics_manager.h"
#include "client/engine/render/sprite_draw.h"
#include "client/robots/combatant.h"
#include "client/world/battle_scene.h"
#include "client/world/hud_draw.h"
#include "platform/gfx/device.h"
#include "platform/gfx/font.h"
#include "platform/math/matrix.h"
#include "platform/window/key_map.h"

#include <cstdio>

namespace {

// Draws a table of the units over the battle, which Tab shows and hides. Update only flips
// visible; Draw2D darkens the window and calls DrawRow for each slot, reading the units and
// App::players afresh so that nothing has to be kept in step. Rows stand in slot order, not by
// score.
constexpr uint32_t kDim = 0x96000000u;
constexpr uint32_t kOwnBar = 0xC8646464u;
constexpr uint32_t kTextShadow = 0xFFB4B4B4u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kTabRepeatMs = 1000;
constexpr int kFont = 1;

// Texts are drawn twice: a grey copy one pixel right and down, then the row's colour.
void DrawRowText(BattleScene& scene, const char* text, float x, float y, uint32_t colour) {
    const plat::gfx::Rect rect = {0, 0, 1024, 768};
    DrawLayoutText(scene, kFont, text, x + 1, y + 1, rect, plat::gfx::kTextLeft, kTextShadow);
    DrawLayoutText(scene, kFont, text, x, y, rect, plat::gfx::kTextLeft, colour);
}

// Sets the source factor too, so the result does not rest on what was drawn before. The flush
// first sends queued sprites out under the old factors.
void SetBlend(uint32_t destination) {
    FlushSprite();
    if (plat::gfx::Device* d = GetGraphicsManager().device.get()) {
        d->SetRenderState(plat::gfx::RenderState::kSrcBlend, plat::gfx::kBlendSrcAlpha);
        d->SetRenderState(plat::gfx::RenderState::kDestBlend, destination);
    }
}

} // namespace

int ScoreboardTask::Update() {
    BattleScene* scene = CurrentBattleScene();
    // The key is read even while the battle is paused, when the board is not drawn, so a Tab press
    // then shows its effect after the pause.
    if (scene && KeyPressed(scene->keys, plat::window::vk::kTab, kTabRepeatMs))
        visible = !visible;
    return kTaskKeep;
}

void ScoreboardTask::Draw2D() {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || !visible || scene->paused == 1)
        return;
    const App& app = GetApp();
    SetSpriteWorld(*scene, plat::math::MatrixScaling(float(app.width), float(app.height), 1));
    DrawSpritePicture(&scene->hudTextures[kHudDot], nullptr, nullptr, kDim);
    for (int i = 0; i < kScoreboardRows; ++i)
        DrawRow(*scene, i);
}

void ScoreboardTask::DrawRow(BattleScene& scene, int slot) {
    const Combatant* unit = scene.units[slot];
    if (!unit)
        return;
    const App& app = GetApp();
    // The position depends on the slot alone, so an empty slot leaves a gap. Slot 3 has y = 180,
    // with its first line at 230 and its second at 254.
    const float y = float(60 * slot);
    const uint32_t colour = TeamColour(unit->team);
    if (slot == app.lobby.ownSlot) {
        // The own row's bar is added to the picture behind it; the normal factor returns before
        // the texts are drawn.
        SetBlend(plat::gfx::kBlendOne);
        DrawLayoutQuad(scene, 0, y + 50, 1024, 50, kOwnBar);
        SetBlend(plat::gfx::kBlendInvSrcAlpha);
    }
    // The one text buffer serves each column in turn, so a text has to be drawn before the next is
    // formatted. Slots are shown counting from 1.
    std::snprintf(text, sizeof text, battletexts::kSlotNameFormat, slot + 1, unit->displayName);
    DrawRowText(scene, text, 50, y + 50, colour);
    std::snprintf(text, sizeof text, battletexts::kTypeFormat, unit->typeName);
    DrawRowText(scene, text, 400, y + 50, colour);
    // Frame rate and ping are shown only for units controlled over the network.
    if (unit->controlSource == kControlNetwork) {
        const PlayerEntry& e = app.players[slot];
        // The wait appears only once the counter reaches the threshold, and the integer division
        // drops the remainder: 57 is shown as 5.
        if (e.waitCounter >= kScoreboardWaitShown)
            std::snprintf(text, sizeof text, battletexts::kFpsPingWaitFormat, int(e.frameRate), int(e.ping),
                          int(e.waitCounter / 10));
        else
            std::snprintf(text, sizeof text, battletexts::kFpsPingFormat, int(e.frameRate), int(e.ping));
        DrawRowText(scene, text, 740, y + 50, colour);
    }
    std::snprintf(text, sizeof text, battletexts::kHpLivesFormat, int(unit->lives));
    DrawRowText(scene, text, 80, y + 74, colour);
    // The red bar is always 100 wide and the green one covers its left part, so the red left over
    // is the lost share: a fraction of 0.25 leaves 75 red. The order of the two calls matters.
    DrawLayoutQuad(scene, 120, y + 86, 100, 4, kRed);
    DrawLayoutQuad(scene, 120, y + 86, 100 * FillFraction(unit->hp, unit->hpMax), 4, kGreen);
}

ScoreboardTask* CreateScoreboard(BattleScene& scene) {
    ScoreboardTask* board = scene.tasks.CreateOf<ScoreboardTask>(kScoreboardKey);
    scene.scoreboard = board;
    return board;
}
