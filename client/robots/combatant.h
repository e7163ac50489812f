// The fighting units' shared part: controls, team, life state, lock-on target, armour, score and the pilot's
// lines. Robots and battleships derive from it.
#pragma once

#include "client/world/world_object.h"
#include "protocol/control_input.h"

#include <cstdint>

class Model;

constexpr int kCombatantKeys = 12;
constexpr int kPressLatches = 11;
constexpr int kHoldCounters = 9;
constexpr int kWarningSides = 4;
constexpr int kCombatantTextBytes = 100;
constexpr int kCombatantNameBytes = 256;
constexpr uint8_t kNoSpeech = 255;
constexpr int32_t kCombatantNoPilot = -1;

enum LifeState : int32_t { kLifeGone = 0, kLifeAlive = 1, kLifeDying = 2, kLifeWreck = 3, kLifeSpectator = 4 };
enum ControlSource : uint8_t { kControlLocal = 0, kControlComputer = 1, kControlNetwork = 100 };

class Combatant : public WorldObject {
public:
    // Every field at its reset value, and netInput neutral.
    Combatant();
    ~Combatant() override = default;

    // ---- virtual operations every unit has, in slot order after the world object's own
    // The lower-body model's world matrix (the ship's hull), or null without one.
    const plat::math::Matrix* WorldMatrix() override;
    // The shared fields back to their defaults; netInput is left as it is.
    virtual void Reset();
    // The glow and shadow passes; 0 for a unit that casts neither.
    virtual int32_t DrawGlow() { return 0; }
    virtual int32_t DrawShadow() { return 0; }
    // The 2D displays of the viewed unit, drawn inside the sprite pass: its cockpit display (which draws the
    // lock-on marker first), the marker over its target, the name tag over another unit and the radar. A unit
    // without a display of its own draws nothing.
    virtual void DrawHud() {}
    virtual void DrawLockMarker() {}
    virtual void DrawNameTag(Combatant* other) { (void)other; }
    virtual void DrawRadar() {}
    // Places the battle camera on the viewed unit; the result is not used.
    virtual int32_t UpdateCamera() { return 0; }
    // The unit's armour is gone: its dying sequence starts.
    virtual void Die() {}

    void ClearControls() { input = ControlInput{}; }
    void ClearSendControls() { sendInput = ControlInput{}; }
    // input from a 256-byte key state through the key map: the direction from the four arrow entries (left wins
    // over right; unchanged when none is held), and flags 1-8 set for the keys held (never cleared here).
    void ReadControls(const uint8_t* keys);
    // The same into sendInput, starting from the neutral direction.
    void ReadControlsForSend(const uint8_t* keys);
    // The hold counter of every button 1-8 not held this frame back to 0.
    void ClearReleasedHolds(const uint8_t* keys);

    uint8_t keyMap[kCombatantKeys] = {};
    ControlInput input;
    ControlInput sendInput;
    ControlInput netInput;
    uint8_t pressLatch[kPressLatches] = {};
    int32_t holdReserved = 0;
    int32_t holdFrames[kHoldCounters] = {};
    int32_t uniqueId = 0;
    int32_t team = 0;
    int32_t radarColour = 0;
    int32_t lifeState = kLifeGone;
    uint8_t warningKind[kWarningSides] = {};
    uint8_t warningFrames[kWarningSides] = {};
    uint8_t active = 0;
    uint8_t controlSource = kControlLocal;
    float screenPosition[3] = {};
    Combatant* lockTarget = nullptr;
    float nearestThreat[3] = {};
    char chatText[kCombatantTextBytes] = {};
    int32_t chatFrames = 0;
    int32_t pilot = kCombatantNoPilot;
    uint8_t pendingSpeech = kNoSpeech;
    char speechText[kCombatantTextBytes] = {};
    int32_t hp = 0;
    int32_t hpMax = 0;
    int32_t typeIndex = 0;
    char displayName[kCombatantNameBytes] = {};
    char typeName[kCombatantNameBytes] = {};
    int32_t score = 0;
    int16_t kills = 0;
    uint8_t madeKill = 0;
    int32_t lives = 0;

protected:
    // The model whose world matrix is the unit's (the robot's lower-body model, the ship's model).
    virtual Model* LowerModel() { return nullptr; }

    // Lock-on helpers. An eligible unit is of another team, alive, with a body matrix (as this unit has) at most
    // range from this unit's body.
    bool Eligible(Combatant* unit, float range);
    // The first eligible unit after `from` in the combatant list (wrapping past its end), stopping when the walk
    // comes back to `from`; null when none.
    Combatant* NextEligible(Combatant* from, float range);
    // The same walk for the first living unit whose own target is this one.
    Combatant* NextTargetingMe(Combatant* from);
    // The first eligible unit of the combatant list; null when none.
    Combatant* FirstEligible(float range);
};
