// The summon circle a fallen escort leaves behind: it turns, falls and bounces until its life runs out, and the
// first unit to touch it calls reinforcements to its own team.
#pragma once

#include "client/world/shots/field_object.h"

class SummonCircle : public FieldObject {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, int32_t life, int32_t team);
    int32_t Update() override;
    int32_t Draw() override { return DrawOriented(quad.Width() * kHalfDiagonal); }
    // Ends the circle; with a robot given, a squad joins the robot's team around it.
    void OnTouch(const plat::math::Vec3& point, Combatant* robot) override;
    int32_t Bounce(const plat::math::Vec3& push) override;
    uint64_t Digest(uint64_t h) const override;

    int32_t life = 0;
};

// One kind of reinforcement squad.
struct SummonSquad {
    int32_t size;        // robots; 0: one or two, drawn
    int32_t folder;      // index into the robot folders
    int32_t otherFolder; // when not -1, each robot takes folder or otherFolder, drawn
    float hpMultiplier;
    int32_t colourOffset; // colour set = team + offset, unless fixedColour is not -1
    int32_t fixedColour;
    int32_t level;
    const char* suffix; // appended to each display name (CP932), or null
    const char* name;   // replaces the display name (CP932), or null
};

constexpr int kSummonSquadKinds = 7;
// In the order the decision tries them; the last two are the common squad and the one left when its draw fails.
extern const SummonSquad kSummonSquads[kSummonSquadKinds];

// The squad the touch calls, from the draws of the decision (one draw a step, in the order of the steps).
const SummonSquad& PickSummonSquad();
// The colour set of a squad for the team, always one of the ten sets.
int32_t SquadColourSet(const SummonSquad& squad, int32_t team);
