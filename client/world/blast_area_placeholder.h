// PLACEHOLDER until the field objects land: the blast area the missiles' explosions create, with the launch and
// the values a hit response reads, drawn as a drifting fire-ball sheet. It touches nothing. Delete this file pair
// when BlastArea arrives and include its header in drop_missiles.cpp and homing_missiles.cpp instead.
#pragma once

#include "client/world/effects_explosions.h"

class Combatant;

class BlastArea : public SheetEffect {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, Combatant* owner, float radius, int32_t damage, int32_t downValue,
                float force, int32_t modeBits, int32_t team);
    int32_t Update() override;

    Combatant* owner = nullptr;
    float radius = 0;
    int32_t damage = 0;
    int32_t downValue = 0;
    float force = 0;
    int32_t modeBits = 0;
    int32_t team = 0;
};
