// Stances of the pose library. Angles in degrees; see Pose for the sign of each.
#include "tools/datagen/robots/robot_poses.h"

#include "platform/math/vector.h"

#include <cmath>

namespace robots {

using plat::math::Vec3;

namespace {

// Reflecting left to right keeps a pitch about x and reverses the turns about y and z.
Vec3 Flip(const Vec3& v) {
    return {v.x, -v.y, -v.z};
}

} // namespace

// Swaps the limbs of the two sides and flips each rotation. It reads from p throughout, because
// m's right side is already overwritten when the left is filled. Wings, pods and hip height carry
// over unchanged, so a grounded pose keeps its height, and mirroring twice restores the original.
Pose Poser::Mirror(const Pose& p) {
    Pose m = p;
    m.hip = {-p.hip.x, p.hip.y, p.hip.z};
    m.waist = Flip(p.waist);
    m.chest = Flip(p.chest);
    m.head = Flip(p.head);
    m.back = Flip(p.back);
    m.shoulderR = Flip(p.shoulderL);
    m.shoulderL = Flip(p.shoulderR);
    m.elbowR = Flip(p.elbowL);
    m.elbowL = Flip(p.elbowR);
    m.wristR = Flip(p.wristL);
    m.wristL = Flip(p.wristR);
    m.hipR = Flip(p.hipL);
    m.hipL = Flip(p.hipR);
    m.kneeR = Flip(p.kneeL);
    m.kneeL = Flip(p.kneeR);
    m.ankleR = Flip(p.ankleL);
    m.ankleL = Flip(p.ankleR);
    return m;
}

// The waist joint's height in the unposed skeleton, or 1.0 if there is no such joint. Poses that
// need a fixed waist height subtract it, because hip.y is an offset from this rest height.
float Poser::RestHip() const {
    const int waist = s_.Find("Body_d.x");
    return waist >= 0 ? s_.Joints()[size_t(waist)].offset.y : 1.0f;
}

// Grounding first makes h a clearance above the standing height of this particular leg bend. Set
// the legs before calling: a later bend is not taken into account.
Pose Poser::Lift(Pose p, float h) const {
    p = Ground(p);
    p.hip.y += h;
    return p;
}

// The starting point of most stances. Heavy() bends and widens it: the knees go from 16 degrees at
// h = 0 to 26 at h = 1, and the leg spread from 3 to 8. The result is not grounded; that is left
// to the callers. Right and left limbs take opposite signs in z.
Pose Poser::Base() const {
    const float h = Heavy();
    Pose p;
    p.waist = {3 + 3 * h, 0, 0};
    p.chest = {2, 0, 0};
    p.hipR = {-8 - 4 * h, 0, 3 + 5 * h};
    p.hipL = {-8 - 4 * h, 0, -3 - 5 * h};
    p.kneeR = {16 + 10 * h, 0, 0};
    p.kneeL = {16 + 10 * h, 0, 0};
    p.shoulderR = {-10, 0, 10 + 4 * h};
    p.elbowR = {-55, 0, 0};
    p.shoulderL = {-6, 0, -12 - 4 * h};
    p.elbowL = {-30, 0, 0};
    return p;
}

// breath moves the pose around its neutral value 0. The head pitches against the chest, -2 to
// +1.5, so the gaze stays nearly level, and the shoulders get opposite z signs so that both arms
// move outward together.
Pose Poser::Idle(float breath) const {
    Pose p = Base();
    p.chest.x += 1.5f * breath;
    p.head.x -= 2 * breath;
    p.shoulderR.z += 2 * breath;
    p.shoulderL.z -= 2 * breath;
    p.elbowL.x -= 4 * breath;
    return Ground(p);
}

// quarter picks one of four keys of the stride and indexes the tables unchecked, so it must be 0
// to 3.
Pose Poser::WalkKey(int quarter) const {
    const float h = Heavy();
    // Heavier robots take shorter strides: 34 degrees at h = 0, 26 at h = 1.
    const float a = 34 - 8 * h; // hip swing
    struct Leg {
        Vec3 hip, knee;
    };
    const Leg front = {{-a, 0, 0}, {8, 0, 0}}, back = {{a * 0.8f, 0, 0}, {30, 0, 0}};
    const Leg stance = {{-4, 0, 0}, {14, 0, 0}}, swing = {{-22, 0, 0}, {70 - 15 * h, 0, 0}};
    // The left leg runs the same cycle two quarters behind the right: at quarter 0 the right foot
    // is in front and the left behind, at quarter 2 the reverse.
    const Leg* r[4] = {&front, &stance, &back, &swing};
    const Leg* l[4] = {&back, &swing, &front, &stance};
    Pose p = Base();
    p.waist = {10 - 3 * h, 0, 0};
    p.chest = {4, 0, 0};
    p.head = {-8, 0, 0};
    p.hipR = r[quarter]->hip;
    p.kneeR = r[quarter]->knee;
    p.hipL = l[quarter]->hip;
    p.kneeL = l[quarter]->knee;
    // The spread is set after the copies above, which replace the whole hip rotation with one
    // whose z is 0.
    p.hipR.z = 3;
    p.hipL.z = -3;
    // Arms swing against the legs: the left arm comes forward with the right foot.
    const float s = quarter == 0 ? 1.0f : (quarter == 2 ? -1.0f : 0.0f);
    // At quarter 0 the left shoulder pitches to -30, which is forward, and the right to +10; at
    // quarter 2 they are at +14 and -18. The right arm, which holds the gun in Aim, swings through
    // the smaller arc. Chest and waist twist against each other.
    p.shoulderL = {-8 - 22 * s, 0, -12};
    p.elbowL = {-38 - 8 * s, 0, 0};
    p.shoulderR = {-4 + 14 * s, 0, 12};
    p.elbowR = {-55, 0, 0};
    p.chest.y = -10 * s;
    p.waist.y = 6 * s;
    return Ground(p);
}

// The bends are added to Base, so a heavy robot stays lower at any depth: at depth 1 the knees
// reach 78 degrees for h = 0 and 88 for h = 1. The arms are set outright, so depth 0 is not quite
// Base.
Pose Poser::Crouch(float depth) const {
    Pose p = Base();
    p.waist.x += 18 * depth;
    p.hipR.x -= 34 * depth;
    p.hipL.x -= 34 * depth;
    p.kneeR.x += 62 * depth;
    p.kneeL.x += 62 * depth;
    p.chest.x += 6 * depth;
    p.head.x -= 16 * depth;
    p.shoulderR = {18 * depth, 0, 14};
    p.shoulderL = {18 * depth, 0, -16};
    p.elbowR = {-45, 0, 0};
    p.elbowL = {-35, 0, 0};
    return Ground(p);
}

// An airborne pose, so it is not grounded and the hip keeps its default height. The legs trail
// unevenly with the toes pointed down.
Pose Poser::Rise() const {
    Pose p = Base();
    p.waist = {-4, 0, 0};
    p.chest = {-6, 0, 0};
    p.head = {-6, 0, 0};
    p.hipR = {6, 0, 4};
    p.hipL = {12, 0, -4};
    p.kneeR = {22, 0, 0};
    p.kneeL = {34, 0, 0};
    p.ankleR = {30, 0, 0};
    p.ankleL = {30, 0, 0};
    p.shoulderR = {-20, 0, 32};
    p.shoulderL = {-20, 0, -34};
    p.elbowR = {-40, 0, 0};
    p.elbowL = {-20, 0, 0};
    p.wings = 25;
    return p;
}

// Takes chest, head and elbows from Rise and replaces the rest. sway moves the thighs in opposite
// directions: -12 and -10 at +1, -24 and +2 at -1.
Pose Poser::Hover(float sway) const {
    Pose p = Rise();
    p.waist = {6, 0, 0};
    p.hipR = {-18 + 6 * sway, 0, 5};
    p.hipL = {-4 - 6 * sway, 0, -5};
    p.kneeR = {34, 0, 0};
    p.kneeL = {46, 0, 0};
    p.ankleR = {20, 0, 0};
    p.ankleL = {24, 0, 0};
    p.shoulderR = {-12, 0, 24};
    p.shoulderL = {-10, 0, -26};
    p.wings = 30;
    return p;
}

// Left ungrounded like Rise, with the arms spread wider, 55 degrees to each side.
Pose Poser::Falling() const {
    Pose p = Base();
    p.waist = {-6, 0, 0};
    p.chest = {-4, 0, 0};
    p.head = {10, 0, 0};
    p.hipR = {-14, 0, 6};
    p.hipL = {-6, 0, -6};
    p.kneeR = {20, 0, 0};
    p.kneeL = {28, 0, 0};
    p.ankleR = {10, 0, 0};
    p.ankleL = {10, 0, 0};
    p.shoulderR = {-30, 0, 55};
    p.shoulderL = {-30, 0, -55};
    p.elbowR = {-40, 0, 0};
    p.elbowL = {-40, 0, 0};
    return p;
}

// motion is the number of a step animation, kStepLeft to kStepBack; a number without a case gets
// the backward lean.
Pose Poser::StepLean(int motion) const {
    Pose p = Base();
    p.kneeR.x = 36;
    p.kneeL.x = 36;
    p.ankleR = {25, 0, 0};
    p.ankleL = {25, 0, 0};
    switch (motion) {
    case 9: // left
        p.waist = {8, 0, 22};
        p.chest = {0, -8, 4};
        p.hipR = {-6, 0, 14};
        p.hipL = {-10, 0, 4};
        p.shoulderR = {-10, 0, 40};
        p.shoulderL = {-20, 0, -10};
        break;
    case 10: // right
        // This case is the exact mirror of the left step, with the limbs swapped and y and z
        // reversed, so a change to one belongs in the other too.
        p.waist = {8, 0, -22};
        p.chest = {0, 8, -4};
        p.hipR = {-10, 0, -4};
        p.hipL = {-6, 0, -14};
        p.shoulderR = {-20, 0, 10};
        p.shoulderL = {-10, 0, -40};
        break;
    case 11: // front
        p.waist = {30, 0, 0};
        p.chest = {8, 0, 0};
        p.head = {-30, 0, 0};
        p.hipR = {22, 0, 4};
        p.hipL = {30, 0, -4};
        // These replace the 36 degree knees set before the switch, because here the legs trail
        // unevenly.
        p.kneeR.x = 40;
        p.kneeL.x = 55;
        p.shoulderR = {30, 0, 18};
        p.shoulderL = {30, 0, -18};
        break;
    default: // back
        p.waist = {-14, 0, 0};
        p.chest = {-4, 0, 0};
        p.head = {10, 0, 0};
        p.hipR = {-32, 0, 5};
        p.hipL = {-22, 0, -5};
        p.kneeR.x = 30;
        p.kneeL.x = 44;
        p.shoulderR = {-35, 0, 20};
        p.shoulderL = {-30, 0, -20};
        break;
    }
    p.wings = 35;
    return Lift(p, 0.12f);
}

// a scales the lean while knees and elbows stay fixed, so a = 0 is not Base. The head pitches back
// by 45 against 58 from waist and chest, which keeps the face to the front while the body dives.
Pose Poser::DashLean(float a) const {
    Pose p = Base();
    p.waist = {48 * a, 0, 0};
    p.chest = {10 * a, 0, 0};
    p.head = {-45 * a, 0, 0};
    p.hipR = {26 * a, 0, 5};
    p.hipL = {34 * a, 0, -5};
    p.kneeR = {30, 0, 0};
    p.kneeL = {42, 0, 0};
    p.ankleR = {35 * a, 0, 0};
    p.ankleL = {35 * a, 0, 0};
    p.shoulderR = {12 * a, 0, 18};
    p.elbowR = {-45, 0, 0};
    p.shoulderL = {28 * a, 0, -18};
    p.elbowL = {-30, 0, 0};
    p.wings = 45 * a;
    return Lift(p, 0.15f);
}

// The body lies almost flat at 78 degrees, and the head is bent back 62 so that it still looks
// ahead. There is no grounding, since the feet carry nothing.
Pose Poser::Flight() const {
    Pose p = Base();
    p.waist = {78, 0, 0};
    p.chest = {6, 0, 0};
    p.head = {-62, 0, 0};
    p.hipR = {8, 0, 4};
    p.hipL = {14, 0, -4};
    p.kneeR = {10, 0, 0};
    p.kneeL = {22, 0, 0};
    p.ankleR = {45, 0, 0};
    p.ankleL = {45, 0, 0};
    p.shoulderR = {-60, 0, 14};
    p.elbowR = {-20, 0, 0};
    p.shoulderL = {30, 0, -16};
    p.elbowL = {-20, 0, 0};
    p.wings = 55;
    return p;
}

// The reverse of a dash lean: the torso tips back and the legs reach forward, held 0.2 above the
// grounded height.
Pose Poser::Brake() const {
    Pose p = Base();
    p.waist = {-16, 0, 0};
    p.chest = {-6, 0, 0};
    p.head = {12, 0, 0};
    p.hipR = {-38, 0, 6};
    p.hipL = {-26, 0, -6};
    p.kneeR = {40, 0, 0};
    p.kneeL = {50, 0, 0};
    p.ankleR = {10, 0, 0};
    p.ankleL = {10, 0, 0};
    p.shoulderR = {-25, 0, 40};
    p.shoulderL = {-25, 0, -40};
    p.wings = 40;
    return Lift(p, 0.2f);
}

// a is the strength of the hit. Some bends have a fixed part, such as the 10 degrees in the
// shoulders, so a = 0 does not give back the starting stance.
Pose Poser::Stagger(bool air, float a) const {
    Pose p = air ? Hover(0) : Base();
    p.waist.x += -12 * a;
    p.chest = {-22 * a, 6 * a, 4 * a};
    p.head = {-25 * a, -10 * a, 0};
    p.shoulderR = {-35 * a, 0, 35 * a + 10};
    p.shoulderL = {-40 * a, 0, -38 * a - 10};
    p.elbowR = {-30, 0, 0};
    p.elbowL = {-20, 0, 0};
    // In the air both legs fly loose and the pose returns here, before the grounding that would
    // put the feet on the floor.
    if (air) {
        p.hipR = {-35 * a, 0, 8};
        p.hipL = {-10 * a, 0, -8};
        p.kneeR = {60 * a, 0, 0};
        p.kneeL = {40 * a, 0, 0};
        return p;
    }
    // On the ground only the right leg gives way, to -28 at the hip and 46 at the knee for a = 1;
    // the left stays as in Base.
    p.hipR = {-20 * a - 8, 0, 5};
    p.kneeR = {30 * a + 16, 0, 0};
    return Ground(p);
}

// Begins as the strongest ground stagger, keeps its arms and head, and replaces both legs before
// lifting clear of the floor.
Pose Poser::Thrown() const {
    Pose p = Stagger(false, 1);
    p.waist.x = -25;
    p.chest.x = -30;
    p.hipR = {-30, 0, 6};
    p.hipL = {-20, 0, -6};
    p.kneeR = {30, 0, 0};
    p.kneeL = {20, 0, 0};
    return Lift(p, 0.1f);
}

Pose Poser::FallingBack() const {
    Pose p = Thrown();
    p.waist.x = -58;
    p.chest.x = -12;
    p.head.x = 20;
    p.hipR = {-40, 0, 8};
    p.hipL = {-30, 0, -8};
    p.kneeR = {35, 0, 0};
    p.kneeL = {20, 0, 0};
    p.shoulderR = {-60, 0, 60};
    p.shoulderL = {-60, 0, -60};
    // Assigned, not added, so it discards the height Thrown left: the waist ends 0.55 above the
    // ground on a robot of any size. A rest height of 0.9 gives -0.35.
    p.hip.y = 0.55f - RestHip();
    return p;
}

// Starts from an empty pose because the weight-dependent bends of Base have no place in a body on
// its back.
Pose Poser::Lying() const {
    Pose p;
    p.waist = {-90, 0, 0};
    p.chest = {-3, 0, 0};
    p.head = {22, 10, 0};
    p.hipR = {-6, 0, 10};
    p.hipL = {-2, 0, -10};
    p.kneeR = {12, 0, 0};
    p.kneeL = {22, 0, 0};
    p.ankleR = {-30, 0, 0};
    p.ankleL = {-30, 0, 0};
    p.shoulderR = {-20, 0, 70};
    p.shoulderL = {-20, 0, -70};
    p.elbowR = {-30, 0, 0};
    p.elbowL = {-20, 0, 0};
    // Puts the waist at half the torso depth plus room for what is on the back. With torsoD 0.4,
    // backSize 1 and a rest height of 0.9 this is 0.2 + 0.18 - 0.9 = -0.52. Ground is not used, as
    // the feet do not carry the body.
    p.hip.y = d_.torsoD * 0.5f + 0.18f * d_.backSize - RestHip();
    return p;
}

// The waist tips back 25 degrees and the chest bends forward by the same amount, so the upper body
// stays upright over reclining hips.
Pose Poser::Sitting() const {
    Pose p;
    p.waist = {-25, 0, 0};
    p.chest = {25, 0, 0};
    p.head = {10, 0, 0};
    p.hipR = {-70, 0, 12};
    p.hipL = {-60, 0, -12};
    p.kneeR = {20, 0, 0};
    p.kneeL = {60, 0, 0};
    p.shoulderR = {40, 0, 25};
    p.shoulderL = {40, 0, -25};
    p.elbowR = {-10, 0, 0};
    p.elbowL = {-10, 0, 0};
    return Ground(p);
}

Pose Poser::Kneeling() const {
    Pose p = Base();
    p.waist = {12, 0, 0};
    p.chest = {8, 0, 0};
    p.hipR = {-85, 0, 6};
    p.kneeR = {88, 0, 0};
    p.hipL = {5, 0, -6};
    p.kneeL = {105, 0, 0};
    p.shoulderR = {-10, 0, 14};
    p.shoulderL = {-45, 0, -10};
    p.elbowL = {-40, 0, 0};
    // Grounded before the left ankle is turned, so that turn has no say in the height.
    p = Ground(p);
    // The left knee rests on the ground, the right foot flat.
    p.ankleL = {-20, 0, 0};
    return p;
}

// One of four tucked keys of a backward roll; k indexes the turn table unchecked, so it must be 0
// to 3. Key 0 has the -90 degree waist pitch of Lying, and key 3 stops 20 degrees short of a full
// turn, leaving the rest to the pose that follows.
Pose Poser::FlipKey(int k) const {
    Pose p = Crouch(0.8f);
    p.hipR = {-80, 0, 6};
    p.hipL = {-80, 0, -6};
    p.kneeR = {110, 0, 0};
    p.kneeL = {110, 0, 0};
    p.shoulderR = {-40, 0, 30};
    p.shoulderL = {-40, 0, -30};
    const float turn[4] = {-90, -180, -270, -340};
    p.waist.x = turn[k];
    p = Ground(p);
    // The middle keys are highest: keys 0 and 3 add 0.3 to the grounded height, keys 1 and 2 add
    // 0.8.
    p.hip.y += 0.3f + 0.5f * float(k == 1 || k == 2);
    return p;
}

// Keeps the head pitch of -36 and the wings at 36 from DashLean(0.8), then splits the legs and
// lifts again, since the new legs need a new height.
Pose Poser::RushLow() const {
    Pose p = DashLean(0.8f);
    p.waist.x = 38;
    p.hipR = {-10, 0, 4};
    p.hipL = {40, 0, -4};
    p.kneeR = {70, 0, 0};
    p.kneeL = {30, 0, 0};
    p.shoulderR = {40, 0, 20};
    p.shoulderL = {40, 0, -20};
    return Lift(p, 0.08f);
}

// a goes from 0, where the upper arms are pitched as in Base, to 1, the full guard. The terms with
// (1 - a) do the blend: at a = 0.5 the left shoulder is at -40 - 3 = -43 degrees.
Pose Poser::GuardPose(float a) const {
    Pose p = Base();
    p.kneeR.x += 16 * a;
    p.kneeL.x += 16 * a;
    p.hipR.x -= 8 * a;
    p.hipL.x -= 8 * a;
    p.waist.x += 8 * a;
    p.chest = {4, 16 * a, 0};
    // The forearm across the chest, the shield in front of it facing out.
    p.shoulderL = {-80 * a - 6 * (1 - a), 0, -12};
    p.elbowL = {-90 * a - 30 * (1 - a), -90 * a, 0};
    p.shoulderR = {8 * a - 10 * (1 - a), 0, 16};
    p.elbowR = {-50, 0, 0};
    return Ground(p);
}

// The shield arm stays as the full guard left it; the push comes from the waist, the chest turn
// and the split legs.
Pose Poser::ShieldBash() const {
    Pose p = GuardPose(1);
    p.waist.x = 24;
    p.chest.y = 24;
    p.hipR = {-40, 0, 4};
    p.kneeR = {50, 0, 0};
    p.hipL = {30, 0, -4};
    p.kneeL = {20, 0, 0};
    return Lift(p, 0.05f);
}

// side 0 aims ahead, 1 turns to negative yaw and any other value to positive. The waist takes a
// quarter of the twist and the chest the rest, while the head turns part of it back: side 1 gives
// -12, -36 and +14.4.
Pose Poser::Aim(int side, float recoil) const {
    Pose p = Base();
    p.hipR = {-22, 0, 8};
    p.hipL = {12, 0, -6};
    p.kneeR = {26, 0, 0};
    p.kneeL = {20, 0, 0};
    const float twist = side == 0 ? 14 : (side == 1 ? -48 : 52);
    p.waist.y = twist * 0.25f;
    p.chest = {0, twist * 0.75f, 0};
    p.head = {0, -twist * 0.3f, 0};
    // The gun arm straight at the target; recoil lifts it a little.
    p.shoulderR = {-84 - 12 * recoil, 0, side == 2 ? 14.0f : 4.0f};
    // At full recoil the shoulder rises 12 degrees, the elbow gives back 10 and the wrist adds 6,
    // so the hand tips up by 8 in all.
    p.elbowR = {-4 + 10 * recoil, 0, 0};
    p.wristR = {-6 * recoil, 0, 0};
    p.shoulderL = {-24, 0, -22};
    p.elbowL = {-50, 0, 0};
    return Ground(p);
}

// Only the left arm changes after Aim has grounded the pose, so no second grounding is needed.
Pose Poser::AimBothHands(int side) const {
    Pose p = Aim(side, 0);
    p.shoulderL = {-70, 0, 18};
    p.elbowL = {-40, -30, 0};
    return p;
}

// Waist and chest together turn the upper body 45 degrees over the crouched legs.
Pose Poser::TurnCrouch() const {
    Pose p = Crouch(0.5f);
    p.chest = {6, 30, 0};
    p.waist.y = 15;
    p.shoulderR = {-60, 0, 30};
    p.elbowR = {-20, 0, 0};
    return Ground(p);
}

// k = 0 is the wind-up, any other value the blow. Between them the torso swings from +34 degrees
// to -40, chest and waist together, while the right arm comes in from the side.
Pose Poser::Strike(int k) const {
    Pose p = Base();
    if (k == 0) {
        p.chest = {-4, 34, 0};
        p.shoulderR = {-30, 0, 60};
        p.elbowR = {-90, 0, 0};
        p.shoulderL = {-10, 0, -20};
    } else {
        p.chest = {10, -30, 0};
        p.waist = {10, -10, 0};
        p.shoulderR = {-95, 0, -10};
        p.elbowR = {-20, 0, 0};
        p.shoulderL = {10, 0, -25};
    }
    return Ground(p);
}

// At k = 0 the right hand reaches up and back over the shoulder. Any other k is the sword carry
// with the arm still raised, ready to settle into Swordify's stance.
Pose Poser::DrawSword(int k) const {
    Pose p = Base();
    if (k == 0) {
        p.chest = {0, -20, 0};
        p.shoulderR = {-150, 0, -20};
        p.elbowR = {-90, 0, 0};
    } else {
        p = Swordify(Idle(0));
        p.shoulderR = {-60, 0, 20};
    }
    return Ground(p);
}

// Keeps 30% of the incoming shoulder pitch and half of its spread, so breathing or a walk still
// shows in the sword arm, only weaker. Idle's -10 pitch becomes -31. Only the right arm changes,
// so the height of the input pose holds.
Pose Poser::Swordify(const Pose& in) const {
    Pose p = in;
    p.shoulderR = {-28 + 0.3f * in.shoulderR.x, 0, 14 + 0.5f * in.shoulderR.z};
    p.elbowR = {-62, 0, 0};
    p.wristR = {-24, 0, 0};
    return p;
}

Pose Poser::LungeRun() const {
    Pose p = DashLean(0.85f);
    p.waist.x = 34;
    p.hipR = {-35, 0, 4};
    p.kneeR = {50, 0, 0};
    p.hipL = {38, 0, -4};
    p.kneeL = {40, 0, 0};
    p.shoulderR = {40, 0, 30};
    p.elbowR = {-20, 0, 0};
    p.wristR = {40, 0, 0};
    p.shoulderL = {-30, 0, -20};
    p.elbowL = {-60, 0, 0};
    // The pose is written for a blade in the right hand. Mirroring after the lift is enough for
    // the left, because Mirror keeps hip.y.
    Pose out = Lift(p, 0.1f);
    return leftBlade_ ? Mirror(out) : out;
}

// k runs through wind-up (0), contact (1) and follow-through (any other value). The switch sets
// the blade path, fists then replace parts of the arm, and grounding and mirroring come last.
Pose Poser::Swing(int motion, int k) const {
    // Right-hand swings; the blade runs along the hand's forward axis.
    Pose p = Base();
    p.hipR = {-26, 0, 8};
    p.kneeR = {34, 0, 0};
    p.hipL = {14, 0, -8};
    p.kneeL = {26, 0, 0};
    p.waist.x = 12;
    p.shoulderL = {-30, 0, -30};
    p.elbowL = {-60, 0, 0};
    const bool fist = d_.melee.style == SwordStyle::kFist;
    // The blade runs along the hand's forward axis: a wrist pitched by about 85 degrees lays it along the arm.
    switch (motion) {
    case 131: // right to left
    case 141:
        if (k == 0) {
            // The chest carries the cut from +55 through -20 to -55. Most of that turn, 75 of 110
            // degrees, falls between wind-up and contact.
            p.chest = {0, 55, 0};
            p.shoulderR = {-70, 0, 60};
            p.elbowR = {-25, 0, 0};
        } else if (k == 1) {
            p.chest = {8, -20, 0};
            p.shoulderR = {-88, 0, 5};
            p.elbowR = {-5, 0, 0};
        } else {
            p.chest = {8, -55, 0};
            p.shoulderR = {-80, 0, -35};
            p.elbowR = {-20, 0, 0};
        }
        p.wristR = {85, k == 2 ? -20.0f : 0.0f, 0};
        // The side version of the same cut leans the waist over and moves the right leg out; 146
        // below does so with opposite signs and the left leg.
        if (motion == 141)
            p.waist.z = 14, p.hipR.z = 20;
        break;
    case 132: // left to right, backhand
    case 146:
        if (k == 0) {
            p.chest = {6, -50, 0};
            p.shoulderR = {-80, 0, -45};
            p.elbowR = {-60, 0, 0};
        } else if (k == 1) {
            p.chest = {6, 25, 0};
            p.shoulderR = {-88, 0, 25};
            p.elbowR = {-8, 0, 0};
        } else {
            p.chest = {4, 55, 0};
            p.shoulderR = {-60, 0, 75};
            p.elbowR = {-20, 0, 0};
        }
        p.wristR = {85, k == 0 ? 25.0f : 0.0f, 0};
        if (motion == 146)
            p.waist.z = -14, p.hipL.z = -20;
        break;
    case 133: // overhead
        if (k == 0) {
            // The arm comes down from -170 over -80 to -45 while the waist bends from 12 to 28, so
            // the body's weight follows the blade.
            p.chest = {-12, 10, 0};
            p.shoulderR = {-170, 0, 10};
            p.elbowR = {-60, 0, 0};
            p.wristR = {-20, 0, 0};
        } else if (k == 1) {
            p.chest = {20, 0, 0};
            p.waist.x = 26;
            p.shoulderR = {-80, 0, 5};
            p.elbowR = {-5, 0, 0};
            p.wristR = {80, 0, 0};
        } else {
            p.chest = {24, 0, 0};
            p.waist.x = 28;
            p.shoulderR = {-45, 0, 8};
            p.elbowR = {-10, 0, 0};
            p.wristR = {70, 0, 0};
        }
        break;
    case 136: // rising
        if (k == 0) {
            // The overhead path reversed: the arm rises from +15 to -165 while the chest goes from
            // bent forward to arched back.
            p.chest = {20, 20, 0};
            p.shoulderR = {15, 0, 25};
            p.elbowR = {-10, 0, 0};
            p.wristR = {60, 0, 0};
        } else if (k == 1) {
            p.chest = {-8, 0, 0};
            p.shoulderR = {-110, 0, 15};
            p.elbowR = {-10, 0, 0};
            p.wristR = {60, 0, 0};
        } else {
            p.chest = {-14, -10, 0};
            p.shoulderR = {-165, 0, 10};
            p.elbowR = {-20, 0, 0};
            p.wristR = {20, 0, 0};
        }
        break;
    default: // 151: a spinning slash, the blade held out to the side
        p.shoulderR = {-85, 0, 75};
        p.elbowR = {-10, 0, 0};
        p.wristR = {85, 0, 0};
        p.chest = {6, 0, 0};
        // The arm stays fixed and the waist alone turns the blade, a third of a turn per key: 0,
        // -120, -240.
        p.waist.y = -120.0f * float(k);
        p.hipR = {-20, 0, 10};
        p.hipL = {-20, 0, -10};
        break;
    }
    if (fist) {
        // Punches: the arm drives straight out instead of sweeping a blade.
        if (k == 0) {
            p.shoulderR = {10, 0, 25};
            p.elbowR = {-120, 0, 0};
        } else if (k == 1) {
            p.shoulderR = {-85, 0, motion == 132 ? 25.0f : 0.0f};
            p.elbowR = {-2, 0, 0};
        }
        // The wrist pitches above serve to lay a blade along the arm; a fist needs a straight
        // wrist at each key. At follow-through this is the only change, so shoulder and elbow keep
        // the blade's path.
        p.wristR = {};
    }
    Pose out = Ground(p);
    return leftBlade_ ? Mirror(out) : out;
}

// look is cast to FirePose unchecked, and a number without a case falls to the arm-out pose. k = 0
// is the ready key and any other value the firing key; kShoulder, kKneel and kArmOut look the same
// for both.
Pose Poser::Fire(int look, int k) const {
    Pose p = Base();
    switch (FirePose(look)) {
    case FirePose::kShoulder:
        // Crouch replaces Base here, and the shared Ground at the end settles it again after the
        // changes.
        p = Crouch(0.35f);
        p.chest.x = 12;
        p.shoulderR = {-20, 0, 24};
        p.shoulderL = {-20, 0, -24};
        p.pods = 40;
        break;
    case FirePose::kPods:
        p.chest.x = -6;
        p.head.x = -8;
        p.pods = k ? 55.0f : 30.0f;
        p.shoulderR = {-14, 0, 30};
        p.shoulderL = {-14, 0, -30};
        break;
    case FirePose::kThrow:
        // The left arm throws: its shoulder goes from +40 behind the body to -125 while the chest
        // turns from -35 to +30.
        if (k == 0) {
            p.chest = {-6, -35, 0};
            p.shoulderL = {40, 0, -30};
            p.elbowL = {-80, 0, 0};
        } else {
            p.chest = {10, 30, 0};
            p.waist.y = 10;
            p.shoulderL = {-125, 0, -8};
            p.elbowL = {-10, 0, 0};
        }
        p.hipR = {-24, 0, 6};
        p.kneeR = {30, 0, 0};
        break;
    case FirePose::kBothArms:
        p.chest.x = k ? 4.0f : -8.0f;
        // The arms go from spread wide, 85 degrees out, to pointing forward at 30.
        p.shoulderR = {k ? -80.0f : -20.0f, 0, k ? 30.0f : 85.0f};
        p.shoulderL = {k ? -80.0f : -20.0f, 0, k ? -30.0f : -85.0f};
        p.elbowR = {-10, 0, 0};
        p.elbowL = {-10, 0, 0};
        p.wings = 50;
        break;
    case FirePose::kRaise:
        p.chest.x = -10;
        p.head.x = -20;
        p.shoulderR = {k ? -170.0f : -100.0f, 0, 22};
        p.shoulderL = {k ? -170.0f : -100.0f, 0, -22};
        p.elbowR = {-10, 0, 0};
        p.elbowL = {-10, 0, 0};
        p.kneeR.x += 10;
        p.kneeL.x += 10;
        break;
    case FirePose::kChest:
        p.chest.x = k ? -10.0f : 8.0f;
        p.waist.x = -4;
        p.shoulderR = {-10, 0, 60};
        p.shoulderL = {-10, 0, -60};
        p.hipR = {-24, 0, 10};
        p.hipL = {14, 0, -10};
        p.kneeR.x = 30;
        break;
    case FirePose::kKneel:
        // Returns on its own because Kneeling has already grounded the pose and then set the left
        // ankle; the arms and pods do not affect the height.
        p = Kneeling();
        p.shoulderR = {-84, 0, 6};
        p.elbowR = {-4, 0, 0};
        p.pods = 50;
        return p;
    case FirePose::kSpin:
        // Waist and chest turn the same way, from +80 together to -90, so the outstretched gun arm
        // sweeps 170 degrees.
        p.waist.y = k ? -60.0f : 50.0f;
        p.chest = {4, k ? -30.0f : 30.0f, 0};
        p.shoulderR = {-80, 0, 10};
        p.elbowR = {-5, 0, 0};
        break;
    case FirePose::kWings:
        p.chest.x = -12;
        p.head.x = -10;
        p.shoulderR = {-30, 0, 70};
        p.shoulderL = {-30, 0, -70};
        p.wings = k ? 70.0f : 20.0f;
        break;
    case FirePose::kArmOut:
    default:
        // Already grounded inside Aim, so it skips the shared Ground below.
        p = AimBothHands(0);
        return p;
    }
    return Ground(p);
}

} // namespace robots
