// Drawing helpers of the battle's 2D displays: the slots of the HUD picture table, pictures and stretched dot quads
// placed in the 1024 x 768 layout or in window pixels, texts, bar fill fractions and the team colours.
#pragma once

#include "platform/gfx/types.h"
#include "platform/math/types.h"

#include <cstdint>

class BattleScene;

// Slots of BattleScene::hudTextures.
enum HudTexture : int {
    kHudSight = 0,
    kHudLockRing = 1,
    kHudBoostFill = 2,
    kHudGaugeFrame = 3,
    kHudPanel = 4,
    kHudWarningPlate = 5,
    kHudReticle = 6,
    kHudDot = 7,
    kHudComplete = 8,
    kHudFailed = 9,
    kHudRadar = 10,
    kHudArrowLeft = 11,
    kHudArrowFront = 12,
    kHudArrowRight = 13,
    kHudArrowRear = 14,
    kHudEnergyFill = 15,
    kHudDigits = 16,
    kHudScorePanel = 17,
    kHudFont = 18,
    kHudRankCursor = 19,
    kHudLives = 20,
    kHudSpecialFill = 21,
    kHudSpecialFrame = 22,
    kHudSpecialCharge = 23,
};

constexpr int kTeamColourCount = 20;

// Colour of a team's rows in the lists and the scoreboard: teams 0-19 by the table, spectators (100) black; any
// other number is black too.
uint32_t TeamColour(int32_t team);

// The fraction v / capacity in 0..1, divided in floating point; a capacity of 0 or less gives 0.
float FillFraction(double value, double capacity);

// The sprite transform of the following draws.
void SetSpriteWorld(BattleScene& scene, const plat::math::Matrix& world);

// A HUD picture (the whole one when source is null) with its top-left corner at layout point (x, y).
void DrawLayoutPicture(BattleScene& scene, int slot, const plat::gfx::Rect* source, float x, float y, uint32_t argb);
// The dot stretched to a w x h rectangle of the layout at (x, y); nothing when either side is not above 0.
void DrawLayoutQuad(BattleScene& scene, float x, float y, float w, float h, uint32_t argb);
// The dot stretched to w x h layout units with its top-left corner at window pixel (x, y).
void DrawWindowQuad(BattleScene& scene, float x, float y, float w, float h, uint32_t argb);
// A text of font slot 0-9 in the rectangle, placed at layout point (x, y).
void DrawLayoutText(BattleScene& scene, int font, const char* textCp932, float x, float y, const plat::gfx::Rect& rect,
                    uint32_t format, uint32_t argb);
// A text in window pixels (the sprite transform is identity).
void DrawWindowText(BattleScene& scene, int font, const char* textCp932, const plat::gfx::Rect& rect, uint32_t format,
                    uint32_t argb);
