// The pose library: a robot's stances for every state, shaped by its build (heavy robots stand lower and wider)
// and kept on the ground where the state stands on it.
#pragma once

#include "tools/datagen/robots/robot_body.h"

namespace robots {

class Poser {
public:
    Poser(const RobotDesign& design, const BuiltRobot& body) : d_(design), s_(body.skeleton) {}

    Pose Ground(Pose p) const { return s_.Grounded(p); }
    // Lifted off the ground by h after grounding.
    Pose Lift(Pose p, float h) const;

    Pose Idle(float breath) const;
    Pose WalkKey(int quarter) const; // 0 right foot forward, 1 passing, 2 left forward, 3 passing
    Pose Crouch(float depth) const;  // 0 to 1
    Pose Rise() const;
    Pose Hover(float sway) const;
    Pose Falling() const;
    Pose StepLean(int motion) const; // 9 left, 10 right, 11 front, 12 back
    Pose DashLean(float amount) const;
    Pose Flight() const;
    Pose Brake() const;
    Pose Stagger(bool air, float amount) const;
    Pose Thrown() const;
    Pose FallingBack() const;
    Pose Lying() const;
    Pose Sitting() const;
    Pose Kneeling() const;
    Pose FlipKey(int k) const; // 0-3 of a backward flip from lying
    Pose RushLow() const;
    Pose GuardPose(float amount) const;
    Pose ShieldBash() const;
    Pose Aim(int side, float recoil) const; // side 0 front, 1 target left, 2 target right
    Pose AimBothHands(int side) const;
    Pose TurnCrouch() const;
    Pose Strike(int k) const;    // a bash with the gun: 0 windup, 1 hit
    Pose DrawSword(int k) const; // 0 reach over, 1 drawn
    // Melee with the blade hand (mirrored for a left-hand blade): swing kinds 131, 132, 133, 136, 141, 146, 151.
    Pose Swing(int motion, int k) const;
    Pose LungeRun() const;
    // Sub weapon poses by their look.
    Pose Fire(int look, int k) const;

    // The sword-holding twin of a state pose.
    Pose Swordify(const Pose& p) const;
    static Pose Mirror(const Pose& p);
    bool LeftBlade() const { return leftBlade_; }
    void SetLeftBlade(bool v) { leftBlade_ = v; }

private:
    Pose Base() const;
    // The waist's height in the rest pose; pose hip offsets are measured from it.
    float RestHip() const;
    float Heavy() const { return d_.heavy; }
    const RobotDesign& d_;
    const Skeleton& s_;
    bool leftBlade_ = false;
};

} // namespace robots
