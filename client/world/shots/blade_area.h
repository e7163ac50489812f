// A blade's hit area: a field object that follows a robot part for the swing, keeps the last few positions of
// the blade as segments, and freezes while its robot is in hit-stop. PartAttachedArea grows and flickers as the
// drawn blade; PartAttachedArea2 takes the part's whole pose, draws nothing and touches the units.
#pragma once

#include "client/world/shots/field_object.h"
#include "client/world/trail_part.h"

class Combatant;

constexpr int32_t kBladeSegments = 5;
// A life of this many frames or more never runs out.
constexpr int32_t kBladeEndlessLife = 999999999;

class PartAttachedArea : public FieldObject {
public:
    void Launch(const plat::math::Vec3& position, float fullLength, int32_t blend, Texture* texture,
                Texture* ribbonTexture, uint32_t colour, int32_t team, int32_t life, Combatant* robot,
                const plat::math::Matrix* followed, int32_t hitStopValue, int32_t rehitFrames);
    int32_t Update() override;
    int32_t Draw() override;
    int32_t Kind() override { return kKindPartArea; }
    uint64_t Digest(uint64_t h) const override;

    // The blade's forward axis and base, now and a frame ago.
    plat::math::Vec3 Forward() const;
    plat::math::Vec3 PreviousForward() const;
    plat::math::Vec3 PreviousPosition() const;

    TrailPart trail;
    Combatant* robot = nullptr;
    plat::math::Vec3 direction;
    const plat::math::Matrix* followed = nullptr;
    float length = 0;
    float fullLength = 0;
    // The robot's hit-stop, written by the robot every frame.
    int32_t holdFrames = 0;
    // Hit-stop frames a hit gives the attacker and the victim.
    int32_t hitStopValue = 0;
    plat::math::Matrix previous;
    int32_t life = 0;

protected:
    // The common steps: previous pose, life, the robot's removal; 2 when the area goes.
    int32_t Age();
    void Follow(bool wholePose);
    void RecordSegment();
};

class PartAttachedArea2 : public PartAttachedArea {
public:
    void Launch(const plat::math::Vec3& position, float length, int32_t blend, Texture* texture, Texture* ignored,
                uint32_t colour, int32_t team, int32_t life, Combatant* robot, const plat::math::Matrix* followed,
                int32_t hitStopValue, int32_t rehitFrames);
    int32_t Update() override;
    int32_t Draw() override { return 0; }
    // Units only; the hit list ages only while the robot is not in hit-stop.
    void Collide() override;
};
