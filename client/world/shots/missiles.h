// Missiles: attack objects with a mesh body, a smoke ribbon and burner flames that can be shot down and explode on
// contact. HomingMissile is the family's full member; SplittingMissile coasts and releases a swarm of 35 homing
// missiles; DropLaunchMissile falls before it ignites and ends in a large, damaging blast; SmokeTrailMissile
// ignites almost at once and ends in a smoke blast. Launched with Launch (or LaunchHittable) and then LaunchMesh,
// and the class's setter where it has one.
#pragma once

#include "client/world/attack_object.h"

class Mesh;

// The release of the splitting missile: ages 141 to 210, on even ages.
constexpr int32_t kSplitFirstRelease = 141;
constexpr int32_t kSplitLastRelease = 210;
constexpr int32_t kSplitChildren = (kSplitLastRelease - kSplitFirstRelease + 1) / 2;
// The drop classes end at this age (an explosion sets it).
constexpr int32_t kDropMissileEndAge = 500;

class Missile : public AttackObject {
protected:
    // A burner flame and glow on the own matrix (effects, key 1).
    void LaunchBurners(float flameWidth, float flameLength, float glowSize);
};

class HomingMissile : public Missile {
public:
    int32_t Update() override;

    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override {
        (void)unit;
        OnHitMap(point, node);
    }
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override {
        (void)unit;
        (void)shield;
        OnHitMap(shieldPosition, node);
    }
    // The explosion: a blast flash and the blast sound, and the missile shrinks away. A spent missile does not
    // explode.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }
    void OnShotDown(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }
};

// lifetime is its age, counting up from the launch value.
class SplittingMissile : public Missile {
public:
    int32_t Update() override;
    uint64_t Digest(uint64_t h) const override;
    // The released missiles' mesh and damage.
    int32_t SetChild(Mesh* mesh, int32_t damage);

    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override {
        (void)unit;
        OnHitMap(point, node);
    }
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override {
        (void)unit;
        (void)shield;
        OnHitMap(shieldPosition, node);
    }
    // Five harmless blast areas and the blast sound; the missile ends at its next update. Nothing past age 299.
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }
    void OnShotDown(const plat::math::Vec3& point) override { OnHitMap(point, nullptr); }

    int32_t childDamage = 0;
    Mesh* childMesh = nullptr;

private:
    // One homing missile off the own matrix, turned by up to 15 degrees each way (three draws).
    void ReleaseChild();
};

// What sets the two drop classes apart.
struct DropProfile {
    int32_t dropFrames; // the drop lasts while the age is below it; the burners start at it
    float gravity;
    float puffSize;
    int16_t puffAlphaStep;
    float flameWidth, flameLength, glowSize;
};

// lifetime is its age, counting up from the launch value.
class DropLaunchMissile : public Missile {
public:
    int32_t Update() override;
    uint64_t Digest(uint64_t h) const override;
    int32_t SetDropVelocity(const plat::math::Vec3& velocity);

    // Each blasts at the point once (not past age 500) and ends the missile; a missile that was shot at ends only
    // once it has no hit points left.
    void OnHitRobot(const plat::math::Vec3& point, TrailPoint* node, Combatant* unit) override;
    void OnBlocked(const plat::math::Vec3& shieldPosition, TrailPoint* node, Combatant* unit,
                   const plat::math::Matrix* shield) override;
    void OnHitMap(const plat::math::Vec3& point, TrailPoint* node) override;
    void OnHitAttack(const plat::math::Vec3& point) override;
    void OnShotDown(const plat::math::Vec3& point) override;

    plat::math::Vec3 dropVelocity;

protected:
    virtual const DropProfile& Profile() const;
    // The large blast: sixteen harmless blast areas, one damaging one, five big explosions, the sound and the
    // camera shake (82 draws).
    virtual void Blast(const plat::math::Vec3& point);
    // The part both blasts share: the harmless areas (size base + extra x r, velocity scale), big explosions about
    // the own position, the sound and the shake.
    void BlastAround(const plat::math::Vec3& point, float sizeBase, float sizeExtra, float velocityScale, bool damaging,
                     int bigExplosions);

private:
    void EndWithBlast(const plat::math::Vec3& point, bool ends);
    void Drop(int32_t age);
    void Fly(int32_t age);
};

class SmokeTrailMissile : public DropLaunchMissile {
protected:
    const DropProfile& Profile() const override;
    // The smoke blast: smaller harmless areas, no damaging one, three big explosions (73 draws).
    void Blast(const plat::math::Vec3& point) override;
};
