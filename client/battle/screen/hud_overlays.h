// The overlays of the viewed unit: its cockpit display, its radar, and the name tags and chat balloons over the
// other units. The battle set-up creates one of each (CockpitHud and NameTags with key 1, RadarOverlay 20000).
#pragma once

#include "client/engine/app/task.h"
#include "platform/gfx/types.h"

#include <cstdint>

class BattleScene;
class Combatant;

constexpr uint32_t kCockpitHudKey = 1;
constexpr uint32_t kNameTagsKey = 1;
constexpr uint32_t kRadarOverlayKey = 20000;

// Frames a chat line stays over its speaker.
constexpr int32_t kChatBalloonFrames = 600;

// The viewed unit of the battle (BattleScene::units at viewedUnit), or null.
Combatant* ViewedUnit(BattleScene& scene);
// The own unit (BattleScene::units at ownUnit), or null.
Combatant* OwnUnit(BattleScene& scene);

// The box under a chat balloon whose text is this many pixels wide: one 12-pixel line per 200 pixels, at most
// 202 wide.
struct BalloonBox {
    int32_t width;
    int32_t height;
};
BalloonBox ChatBalloonBox(int32_t textWidth);

class CockpitHud : public Task {
public:
    void Draw2D() override;
};

class RadarOverlay : public Task {
public:
    void Draw2D() override;
};

class NameTags : public Task {
public:
    void Draw2D() override;
};

// The overlays of every battle in the order the set-up makes them.
void CreateViewOverlays(BattleScene& scene);
