// The blast that damages what it reaches for one collision pass and then burns out, and the thrown grenade that
// sticks to what it touches and ends in such a blast.
#pragma once

#include "client/world/shots/field_object.h"

class BlastArea : public FieldObject {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, Combatant* owner, float radius, int32_t damage, int32_t downValue,
                float force, int32_t modeBits, int32_t team);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
    // Only once it has been updated: a blast made during the collision pass waits for its first update, so every
    // blast touches in exactly one pass.
    void Collide() override;
};

class Grenade : public FieldObject {
public:
    void Launch(const plat::math::Vec3& position, float size, const plat::math::Vec3& velocity, int32_t blend,
                Texture* texture, uint32_t colour, int32_t fuse, Combatant* owner, float radius, int32_t damage,
                int32_t downValue, float force, int32_t modeBits, int32_t team, int32_t blastDamage, float glowSize);
    int32_t Update() override;
    int32_t Draw() override { return DrawBillboard(); }
    // Sticks at the point and goes off on its next update.
    void OnTouch(const plat::math::Vec3& point, Combatant* robot) override;
    int32_t Bounce(const plat::math::Vec3& push) override;
    uint64_t Digest(uint64_t h) const override;

    int32_t fuse = 0;
    int32_t blastDamage = 0;
    float glowSize = 0;

private:
    void Explode();
};

// The explosion sheet every blast plays.
constexpr int32_t kBlastTexture = 3;
