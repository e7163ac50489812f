// Effects that ride on something else: burner flames and glows on a burner's matrix, a light on an object, wings
// on a robot's part. Each lets go of what it follows as soon as that is removed (or, for a unit, no longer
// alive), keeps its last place and lives out its own count: a freed or rebuilt matrix is never read.
#pragma once

#include "client/world/effects/effect.h"

class Combatant;

// Whether a followed object must be let go: it is removed, or it is a unit that is no longer alive.
bool FollowedObjectGone(WorldObject* object);

// A flame standing on a burner for 11 updates, drawn as two crossed quads.
class BurnerFlame : public Effect {
public:
    // followed: the burner's matrix, owned by holder (the missile or unit it burns on); a null holder means a
    // matrix that outlives the flame.
    void Launch(const plat::math::Vec3& position, float width, float length, int32_t blend, Texture* texture,
                uint32_t colour, const plat::math::Matrix* followed, int32_t side, WorldObject* holder);
    int32_t Update() override;
    int32_t Draw() override { return DrawCrossed(radius); }

    const plat::math::Matrix* followed = nullptr;
    WorldObject* holder = nullptr;
    int32_t side = 0;
    float width = 0;
    float radius = 0;
    int32_t count = 0;
};

// A glow at an offset from a parent matrix that shrinks for its life.
class BurnerGlow : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& offset, int32_t blend,
                Texture* texture, uint32_t colour, const plat::math::Matrix* parent, int32_t life, WorldObject* holder);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    plat::math::Vec3 offset;
    const plat::math::Matrix* parent = nullptr;
    WorldObject* holder = nullptr;
    int32_t life = 0;
};

// A light that sits on an object's target point, grows and fades.
class AttachedLight : public Effect {
public:
    void Launch(const plat::math::Vec3& position, float size, int32_t blend, Texture* texture, uint32_t colour,
                int32_t fadeStep, float growth, WorldObject* followed);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }

    WorldObject* followed = nullptr;
    int32_t fadeStep = 0;
    float growth = 0;
    int32_t count = 0;
};

// Wings of light on a robot's part for a number of frames; they go when the robot is no longer alive.
class WingEffect : public Effect {
public:
    void Launch(const plat::math::Matrix& start, float width, float height, int32_t blend, Texture* texture,
                uint32_t colour, Combatant* robot, const plat::math::Matrix* followed, int32_t life);
    int32_t Update() override;
    int32_t Draw() override { return DrawOriented(radius); }

    Combatant* robot = nullptr;
    const plat::math::Matrix* followed = nullptr;
    int32_t life = 0;
    float radius = 0;
};
