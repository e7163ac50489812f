// Drawing pieces the cockpit displays of robots and battleships share: the pilot's face, the blink of the warning
// arrows and the arrows themselves, the hit-point panel, the caption over a unit, the lock rings, the gauge columns and
// the strip gauges.
#pragma once

#include "platform/gfx/types.h"

#include <cstdint>

class BattleScene;
class Combatant;
class Texture;

constexpr uint32_t kHudWhite = 0xFFFFFFFFu;
constexpr uint32_t kHudGaugeTint = 0xC8FFFFFFu;
constexpr uint32_t kHudRed = 0xFFFF0000u;
constexpr uint32_t kHudGreen = 0xFF00FF00u;
constexpr uint32_t kHudYellow = 0xFFFFFF00u;
constexpr float kHudBarLength = 100.0f;
constexpr float kHudBarHeight = 4.0f;
extern const plat::gfx::Rect kHudFaceRect;

// Picture 0 of the pilot's set, or null without a pilot or a picture.
Texture* PilotFace(int32_t pilot);
// Blink alpha of a sine of the frame count at this many degrees a frame: 64 to 192.
uint32_t BlinkAlpha(uint32_t frame, double degreesPerFrame);
// Name, HP bar and pilot face over a unit at window point (x, y).
void DrawUnitCaption(BattleScene& scene, const Combatant& unit, float x, float y, uint32_t nameColour);
void DrawSmallFace(BattleScene& scene, const Combatant& unit, float x, float y);
// A ring picture of 64 x 64 centred on window point (x, y), scaled in window pixels.
void DrawRing(BattleScene& scene, int slot, float x, float y, float scale, uint32_t argb);
// The reticle at scale s over (x, y) and, while s is below 1, the lock ring shrinking onto it; then the distance
// in metres (the vector's length x 10) beside it.
void DrawLockRings(BattleScene& scene, float x, float y, float s, uint32_t argb, float distance);
// A gauge column at layout x: the frame, and the fill that empties from the top as the value falls.
void DrawColumn(BattleScene& scene, int fillSlot, float x, int32_t value, int32_t capacity);
// The left part of a strip picture, u of its width.
void DrawStripPart(BattleScene& scene, int slot, float u, float x, float y, uint32_t argb);

// A warning arrow's picture and where it stands on the layout, one a side.
struct WarningArrow {
    int slot;
    float x, y;
};
// The arrows of the sides a warning is raised on: kind 1 in the first colour, the others in the second.
void DrawWarningArrows(BattleScene& scene, const uint8_t* warningKind, const WarningArrow* arrows, uint32_t kindOne,
                       uint32_t otherKinds);
// The hit-point panel in the lower left with the hit points on it.
void DrawHpPanel(BattleScene& scene, int32_t hp);
