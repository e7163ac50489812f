// The robot's animations and the event records that drive them.
#include "tools/datagen/robots/robot_motions.h"

#include "platform/math/vector.h"
#include "tools/datagen/robots/robot_poses.h"

#include <algorithm>
#include <cstdio>

namespace robots {

using plat::math::RowVec3;

namespace {

// The number written is the burner's index in body.burners, even when lower ones are skipped: with
// upper burners at 0 and 2 and a leg burner at 1, upperOnly gives BURNER(0) and BURNER(2). A body
// without burners gives an empty string, which adds nothing to a record.
std::string Burners(const BuiltRobot& body, bool upperOnly = false) {
    std::string s;
    for (size_t i = 0; i < body.burners.size(); ++i) {
        if (upperOnly && !body.burners[i].upper)
            continue;
        s += "BURNER(" + std::to_string(i) + ")\r\n";
    }
    return s;
}

std::string UpperBurners(const BuiltRobot& body) {
    std::string s;
    for (size_t i = 0; i < body.burners.size(); ++i) {
        if (body.burners[i].upper)
            s += "BURNER(" + std::to_string(i) + ")\r\n";
    }
    return s;
}

// BURNER2 with UP lights a booster for the lower channel only (value 3).
std::string LegBurnersForLowerChannel(const BuiltRobot& body) {
    std::string s;
    for (size_t i = 0; i < body.burners.size(); ++i) {
        // Takes exactly the burners that UpperBurners leaves out, so the two strings joined name
        // each burner of the body once.
        if (!body.burners[i].upper)
            s += "BURNER2(" + std::to_string(i) + ",UP)\r\n";
    }
    return s;
}

// The slot is written as given, so callers keep the numbers apart: the guard rush and gun strike
// areas use 0, the blade 1, the melee hit 2, Fire 2 to 17, the wing effect 18 and the flourishes
// 19.
std::string RunProc(int slot, int proc, int value, const char* layer) {
    return "RunProc(" + std::to_string(slot) + "," + std::to_string(proc) + "," + std::to_string(value) + "," + layer +
           ")\r\n";
}

// Taking the array by reference to ten ints makes a list of the wrong length a compile error, so
// the statement cannot come out with a word too few.
std::string RunProc2(int slot, int proc, const int (&w)[10], const char* layer) {
    std::string s = "RunProc2(" + std::to_string(slot) + "," + std::to_string(proc);
    for (int v : w)
        s += "," + std::to_string(v);
    return s + "," + layer + ")\r\n";
}

std::string Snd(int n, const char* layer) {
    return "Snd(" + std::to_string(n) + "," + layer + ")\r\n";
}

std::string Voice(const char* kind, const char* layer) {
    // The std::string is needed here: adding a literal to the kind pointer would be pointer
    // arithmetic and would not compile.
    return std::string("Voice(") + kind + "," + layer + ")\r\n";
}

// Slot 0 is the arm and sword shots' delay, slot 1 the close attacks' (strike, drawing the sword,
// lunge, swings), and sub weapon k uses k + 2.
std::string Delay(int slot, int frames) {
    return "AttackDelay(" + std::to_string(slot) + "," + std::to_string(frames) + ")\r\n";
}

std::string Lock(const char* keyword, float a, float b) {
    return std::string(keyword) + "(" + Num(a) + "," + Num(b) + ")\r\n";
}

// Procedures without energy or weapon point (the effects) run from the lower channel, so they show whatever the
// upper body is doing.
std::string Flourish(int proc, const char* layer = "DOWN") {
    return RunProc(19, proc, 0, layer);
}

// Builds the clips of one robot into a table indexed by motion number. It keeps references to the
// design and the body, so both must outlive it.
class Motions {
public:
    Motions(const RobotDesign& d, const BuiltRobot& b) : d_(d), b_(b), p_(d, b) {
        // The blade hand must be set before the first pose is asked for, since the poser serves
        // all the motions below.
        p_.SetLeftBlade(b.bladeInLeftHand);
        // Sized up front so that Put can write by motion number. A number that no method fills
        // keeps an empty clip, whose Exists() is false.
        clips_.resize(200);
    }

    // SwordTwins copies finished clips, so it has to come last: a motion built after it would get
    // no twin.
    std::vector<Clip> Build() {
        Movement();
        Dashes();
        Reactions();
        Guard();
        ArmShots();
        SubWeapons();
        Melee();
        if (d_.swordMode)
            SwordTwins();
        return clips_;
    }

private:
    // A later Put for the same number replaces the earlier clip, which ArmShots relies on for
    // kStrike. The index is not checked, so it must stay below the table's 200 entries.
    void Put(int motion, const MotionBuilder& m) { clips_[size_t(motion)] = m.Build(); }
    bool Has(int flourish) const {
        return std::find(d_.flourishes.begin(), d_.flourishes.end(), flourish) != d_.flourishes.end();
    }
    int StepFrames() const { return int(10 + 8 * d_.heavy); }

    // --- legs -----------------------------------------------------------------------------------------------
    void Movement() {
        {
            MotionBuilder m("stand");
            // Loop brings the pose back to the first key, so the repeat that AnimeLoop asks for
            // starts where the clip ended.
            m.Key(p_.Idle(0), 45).Key(p_.Idle(1), 45).Loop(45);
            m.Always(Int("AnimeLoop", 1) + Flt("ShotTurnAng", 8));
            // A robot that fights with its sword takes it up whenever it stands (and so at its spawn).
            if (d_.startsInSword)
                m.At(0, "ChangeWeapon(SWORD)\r\n");
            Put(kStand, m);
        }
        {
            // A running walk: four keys a cycle, a footfall at each contact. The stance foot travels from the front
            // to the back of the stride in half a cycle; the cadence is chosen so the body moves by as much, and
            // the feet do not slide.
            const int foot = b_.skeleton.Find("FootR.x");
            // Keys 0 and 2 are half a cycle apart, so the difference of the right foot's z between
            // them is the length of one stride. Both matrices come from the same skeleton, so no
            // body travel is included.
            const float stride = RowVec3(b_.skeleton.WorldMatrices(p_.WalkKey(0))[size_t(foot)], 3).z -
                                 RowVec3(b_.skeleton.WorldMatrices(p_.WalkKey(2))[size_t(foot)], 3).z;
            // Frames between keys, rounded to the nearest whole number. With a stride of 1.0 and a
            // wanted speed of 0.12, 1.0 / 0.24 + 0.5 is 4.67, so q is 4. The clamp keeps the
            // cadence between 4 and 9 even for very short or long strides.
            const int q = std::clamp(int(stride / (2 * d_.walkSpeed) + 0.5f), 4, 9);
            // The speed is worked out again from the rounded q, because the wanted speed no longer
            // fits it: in the same example 1.0 / 8 gives 0.125 instead of 0.12. Using walkSpeed
            // from the design here would make the feet slide.
            walkSpeed_ = stride / float(2 * q);
            MotionBuilder m("walk");
            for (int k = 0; k < 4; ++k)
                m.Key(p_.WalkKey(k), q);
            m.Loop(q);
            m.Always(Int("AnimeLoop", 1) + Flt("ShotTurnAng", 0));
            m.At(0, MoveS(0, 0, walkSpeed_) + Snd(1, "DOWN"));
            // Half a cycle is two keys of q frames, so this is the other foot's contact.
            m.At(2 * q, Snd(1, "DOWN"));
            Put(kWalk, m);
        }
        {
            MotionBuilder m("jump squat");
            m.Key(p_.Idle(0), 6).Key(p_.Crouch(1), 0).Hold(1);
            m.Always(Flt("ShotTurnAng", 4));
            m.At(0, Snd(2, "DOWN"));
            Put(kJumpSquat, m);
        }
        // The jump and the flight: a kick upward, then short records of lift, so that steering (motion 4, whose
        // records line up with these) takes over within a few frames.
        for (int motion : {kJumpRise, kAirSteer}) {
            MotionBuilder m(motion == kJumpRise ? "jump rise" : "air steer");
            // Both motions share these keys and the cuts below, which is what makes their records
            // line up. A key or cut added to one of them alone would break the change from one to
            // the other.
            m.Key(p_.Crouch(0.6f), 5).Key(p_.Rise(), 12).Key(p_.Hover(1), 30).Key(p_.Hover(-1), 30).Key(p_.Hover(0), 0);
            m.Hold(220);
            m.Always(Burners(b_) + Int("GvEnable", 1));
            // The kick weakens with weight: 0.05 at heavy 0 and 0.045 at heavy 1. From frame 6 the
            // steady flightLift takes over.
            m.Until(6, ForceS(0, 0.045f + 0.005f * (1 - d_.heavy), 0));
            m.From(6, ForceS(0, d_.flightLift, 0));
            if (motion == kAirSteer) {
                m.Always(Flt("ShotTurnAng", 3));
                // Uses the speed found for the walk, so the walk block has to run before this
                // loop.
                m.From(6, MoveS(0, 0, walkSpeed_ * 1.4f));
            }
            // Cuts at 6, 11, 16 and so on, in addition to those at the key poses.
            m.Every(6, 5);
            // Frame 0 starts a record anyway, so the effect adds no cut to the jump and the
            // records still match those of the steering.
            if (Has(53) && motion == kJumpRise)
                m.At(0, Flourish(53));
            Put(motion, m);
        }
        {
            MotionBuilder m("fall");
            m.Key(p_.Hover(0), 16).Key(p_.Falling(), 0).Hold(30);
            m.Always(ForceS(0, 0, 0) + Int("GvEnable", 1));
            Put(kFall, m);
        }
        {
            MotionBuilder m("landing");
            m.Key(p_.Crouch(1.15f), 6).Key(p_.Crouch(0.7f), 8).Key(p_.Idle(0), 0);
            m.Always(ForceS(0, 0, 0) + Flt("ShotTurnAng", 4));
            // The impact is a record of its own that leads straight on into the landing.
            m.Chain(0, Snd(2, "DOWN") + (Has(56) ? Flourish(56) : std::string()));
            Put(kLanding, m);
        }
        {
            MotionBuilder m("stop");
            m.Key(p_.Crouch(0.45f), 8).Key(p_.Idle(0), 0);
            m.Always(ForceS(0, 0, 0) + Flt("ShotTurnAng", 6));
            m.At(0, Snd(1, "DOWN"));
            Put(kStop, m);
        }
    }

    void Dashes() {
        const std::string lift = Int("GvEnable", 0) + ForceS(0, 0, 0);
        // The name is picked by the distance from kStepLeft, so the four constants must stay
        // consecutive in the order left, right, front, back.
        for (int motion : {kStepLeft, kStepRight, kStepFront, kStepBack}) {
            static const char* const kNames[] = {"step left", "step right", "step front", "step back"};
            MotionBuilder m(kNames[motion - kStepLeft]);
            m.Key(p_.Idle(0), 4).Key(p_.StepLean(motion), 0).Hold(62);
            m.Always(Burners(b_) + Int("GvEnable", 0));
            // The force with kZeroIt clears the vertical part at the start of the step. The
            // From(1) that follows cuts the record after one frame and writes a plain zero force
            // from there on. The other dashes begin the same way.
            m.At(0, MoveS(0, 0, d_.stepSpeed) + ForceS(0, kZeroIt, 0) + Snd(6, "DOWN"));
            m.From(1, ForceS(0, 0, 0));
            if (Has(54) && motion == kStepFront)
                m.At(2, Flourish(54));
            Put(motion, m);
        }
        {
            MotionBuilder m("boost dash");
            m.Key(p_.DashLean(0.4f), 6).Key(p_.DashLean(1), 30).Key(p_.DashLean(0.9f), 30).Key(p_.DashLean(1), 0);
            m.Hold(260);
            // Odd robots light their leg boosters through the second burner form (for the lower channel).
            m.Always((d_.seed % 2 ? UpperBurners(b_) + LegBurnersForLowerChannel(b_) : Burners(b_)) +
                     Int("GvEnable", 0) + Int("BoostDashMode", d_.boostDashMode) + Flt("ShotTurnAng", 0));
            // The dash starts at 70 percent of its speed and gets the full speed at frame 6, when
            // the key with the full lean is reached.
            m.At(0, MoveS(0, 0, d_.dashSpeed * 0.7f) + ForceS(0, kZeroIt, 0) + Snd(6, "DOWN"));
            m.From(1, ForceS(0, 0, 0));
            m.At(6, MoveS(0, 0, d_.dashSpeed) + Int("CamEffect", 0));
            if (Has(53))
                m.At(6, Flourish(53));
            // The effect is tied to the right wing point, so a body without that point gets none
            // even if the design lists it.
            if (Has(58) && b_.HasPoint(kWpWingR)) {
                const int w[10] = {kWpWingR, 30, 0, 0, 0, 0, 0, 0, 0, 0};
                m.At(8, RunProc2(18, 58, w, "DOWN"));
            }
            Put(kBoostDash, m);
        }
        if (d_.hasDashEnds) {
            for (int motion : {kBoostDashEnd, kFreeFlightEnd}) {
                MotionBuilder m(motion == kBoostDashEnd ? "dash end" : "flight end");
                // Both endings share the braking and falling keys and differ in the first, which
                // matches the pose of the motion they end: the dash lean or the flight pose.
                m.Key(motion == kBoostDashEnd ? p_.DashLean(0.8f) : p_.Flight(), 8)
                    .Key(p_.Brake(), 14)
                    .Key(p_.Falling(), 0);
                m.Hold(6);
                m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0));
                // The upper burners and the factor stop at frame 10, two frames into the braking
                // segment, which runs from 8 to 22.
                m.Until(10, Burners(b_, true) + Flt("vF_Multi", 0.96f));
                Put(motion, m);
            }
        }
        if (d_.hasFreeFlight) {
            MotionBuilder m("free flight");
            m.Key(p_.DashLean(1), 10).Key(p_.Flight(), 0).Hold(380);
            m.Always(Burners(b_) + Int("GvEnable", 0) + Int("BoostDashMode", d_.boostDashMode) + Int("CamEffect", 0));
            m.At(0, MoveS(0, 0, d_.dashSpeed * 1.15f) + ForceS(0, kZeroIt, 0));
            m.From(1, ForceS(0, 0, 0));
            Put(kFreeFlight, m);
        }
        {
            MotionBuilder m("recovery move");
            m.Key(p_.Crouch(0.5f), 4).Key(p_.RushLow(), 18).Key(p_.Crouch(0.4f), 0);
            m.Always(Burners(b_) + Int("GvEnable", 0));
            m.At(0, MoveS(0, 0, d_.stepSpeed * 1.2f) + ForceS(0, kZeroIt, 0) + Snd(6, "DOWN"));
            m.From(1, ForceS(0, 0, 0));
            // The rush pose is left from frame 4 to 22; the speed drops from 1.2 to 0.3 times the
            // step speed at 18, so the last four frames are slow.
            m.At(18, MoveS(0, 0, d_.stepSpeed * 0.3f));
            Put(kRecoveryMove, m);
        }
    }

    // --- hits, falls and getting up -------------------------------------------------------------------------
    void Reactions() {
        // Clears the sideways and forward motion that the robot had when it was hit. The middle
        // component is a plain 0, not the clearing value, so the vertical part is not cleared
        // here.
        const std::string stop = MoveS(kZeroIt, 0, kZeroIt);
        {
            MotionBuilder m("stagger");
            m.Key(p_.Idle(0), 3).Key(p_.Stagger(false, 1), 10).Key(p_.Stagger(false, 0.4f), 12).Key(p_.Idle(0), 0);
            m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0));
            m.At(0, stop + Voice("Damage", "BOTH"));
            Put(kStagger, m);
        }
        {
            MotionBuilder m("stagger air");
            m.Key(p_.Hover(0), 3).Key(p_.Stagger(true, 1), 12).Key(p_.Stagger(true, 0.3f), 12).Key(p_.Falling(), 0);
            m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0));
            m.At(0, stop + Voice("Damage", "DOWN"));
            Put(kStaggerAir, m);
        }
        {
            // Thrown back onto the ground in about twelve frames, then it lies there.
            MotionBuilder m("knock down");
            m.Key(p_.Thrown(), 5).Key(p_.FallingBack(), 7).Key(p_.Lying(), 0).Hold(48);
            m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0));
            m.At(0, stop + Voice("Damage", "BOTH"));
            // The thrown and falling segments last 5 + 7 frames, so the sound comes as the lying
            // pose is reached. Changing either length means moving this frame too.
            m.At(12, Snd(2, "DOWN"));
            Put(kKnockDown, m);
        }
        {
            MotionBuilder m("get up");
            // Starts from the pose in which the knock down ends and finishes on the crouch from
            // which the recover motion starts, so the three can follow one another without a jump
            // in the pose.
            m.Key(p_.Lying(), 12).Key(p_.Sitting(), 14).Key(p_.Kneeling(), 14).Key(p_.Crouch(0.6f), 0);
            m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0));
            m.At(0, Voice("Wake", "BOTH"));
            // Frame 26 is 12 + 14, the start of the kneeling key.
            m.At(26, Snd(1, "DOWN"));
            Put(kGetUp, m);
        }
        {
            MotionBuilder m("recover");
            m.Key(p_.Crouch(0.6f), 10).Key(p_.Crouch(0.2f), 10).Key(p_.Idle(0), 0);
            m.Always(Int("GvEnable", 1) + ForceS(0, 0, 0) + Int("AddEnergy", 3));
            Put(kRecover, m);
        }
        {
            MotionBuilder m("quick rise");
            m.Key(p_.FlipKey(0), 5)
                .Key(p_.FlipKey(1), 5)
                .Key(p_.FlipKey(2), 5)
                .Key(p_.FlipKey(3), 6)
                .Key(p_.Crouch(0.7f), 0);
            m.Hold(4);
            m.Always(Int("GvEnable", 1) + Burners(b_));
            m.At(0, ForceS(0, 0.03f, 0) + MoveS(0, 0, -0.12f));
            // Ends the upward push given at frame 0. Frame 8 is no key, so this event cuts the
            // second flip segment in two.
            m.At(8, ForceS(0, 0, 0));
            Put(kQuickRise, m);
        }
    }

    void Guard() {
        // Kept in Always below because the guard has to hold in every record, also in those cut by
        // the keys.
        const std::string shield = Int("ShildGuard", d_.guardKind) + Int("LaserReflect", d_.laserReflect);
        {
            MotionBuilder m("guard");
            m.Key(p_.Idle(0), 4).Key(p_.GuardPose(1), 0).Hold(400);
            m.Always(shield + Flt("ShotTurnAng", 6));
            m.At(0, Snd(12, "UP") + (Has(56) ? Flourish(56) : std::string()));
            Put(kGuard, m);
        }
        if (d_.guardRush) {
            MotionBuilder m("guard rush");
            m.Key(p_.GuardPose(1), 4).Key(p_.ShieldBash(), 20).Key(p_.GuardPose(1), 0);
            // The rush writes a guard kind of 1 whatever guardKind is, and hits with half the
            // melee power.
            m.Always(Int("ShildGuard", 1) + Int("AttackPow", d_.melee.power / 2) + Int("AttackDownF", 120) +
                     Flt("AttackForce", 0.6f) + Int("AttackFlag", 1) + Burners(b_, true));
            // The words have the layout of the hit in Melee: weapon point, reach, then the hit
            // stop in word 3 and the life in word 9. Started at frame 4, the area lasts 22 frames,
            // about as long as the bash segment of 20.
            const int area[10] = {kWpShield, 110, 0, 3, 20, 0, 0, 0, 0, 22};
            m.At(0, MoveS(0, 0, d_.stepSpeed) + Snd(6, "DOWN"));
            m.At(4, RunProc2(0, 57, area, "UP") + Voice("Attack", "UP"));
            Put(kGuardRush, m);
        }
    }

    // --- guns -----------------------------------------------------------------------------------------------
    void ArmShots() {
        // The arm shot's cost comes from a variable the settings script sets.
        Shot s = d_.armShot;
        // Set on a copy, so the design stays unchanged. ShotStatement then writes word 1 as a
        // reference to this variable instead of the number in the shot.
        s.costVariable = kArmCostVariable;
        const std::string aim = Lock("LockArm1Target", 20, 110) + Lock("LockBodyUpTarget", 25, 35);
        // The side is added to kArmShotFront and kDashShotFront, so in both groups the constants
        // must run front, left, right.
        for (int side = 0; side < 3; ++side) {
            MotionBuilder m(side == 0 ? "arm shot" : (side == 1 ? "arm shot left" : "arm shot right"));
            // The aim is reached at frame 7 and held to 9, when the shot fires; the recoil pose
            // follows at 12. The doubled aim keys hold the arm still, since two equal keys give no
            // movement between them.
            m.Key(p_.Idle(0), 7).Key(p_.Aim(side, 0), 2).Key(p_.Aim(side, 0), 3).Key(p_.Aim(side, 1), 5);
            m.Key(p_.Aim(side, 0), 12).Key(p_.Aim(side, 0), 8).Key(p_.Idle(0), 0);
            m.Always(Flt("ShotTurnAng", 10));
            m.Until(30, aim);
            // Heavy robots brace: the legs turn toward the target too.
            if (d_.heavy >= 0.7f)
                m.Until(30, Lock("LockBodyDownTarget", 15, 20));
            m.At(0, Delay(0, d_.armDelay));
            Fire(&m, s, 9, "UP");
            Put(kArmShotFront + side, m);
        }
        {
            MotionBuilder m("turn fire");
            m.Key(p_.Idle(0), 6)
                .Key(p_.TurnCrouch(), 8)
                .Key(p_.Aim(0, 0), 4)
                .Key(p_.Aim(0, 1), 6)
                .Key(p_.Aim(0, 0), 10)
                .Key(p_.Crouch(0.3f), 0);
            m.Always(Flt("ShotTurnAng", 22) + Flt("Sub_LRKey", 2));
            m.Until(30, aim);
            m.At(0, Delay(0, d_.armDelay) + MoveS(0, 0, 0.1f));
            // The turn needs 14 frames to come to the aiming pose, so the shot waits until 16,
            // still before the recoil key at 18.
            Fire(&m, s, 16, "UP");
            Put(kTurnFire, m);
        }
        // The dash arm shot: upper-body poses of a robot in flight.
        for (int side = 0; side < 3; ++side) {
            // Legs and left arm stay those of the dash; the chest and the right arm are taken over
            // from the aiming pose, so the robot aims without leaving its lean.
            Pose flying = p_.DashLean(1);
            const Pose aimPose = p_.Aim(side, 0);
            flying.chest = aimPose.chest;
            flying.shoulderR = aimPose.shoulderR;
            flying.elbowR = aimPose.elbowR;
            Pose recoil = flying;
            recoil.shoulderR.x -= 12;
            MotionBuilder m(side == 0 ? "dash shot" : "dash shot side");
            m.Key(p_.DashLean(1), 5).Key(flying, 3).Key(recoil, 6).Key(flying, 10).Key(p_.DashLean(1), 0);
            m.Until(20, aim);
            m.At(0, Delay(0, d_.armDelay));
            Fire(&m, s, 6, "UP");
            Put(kDashShotFront + side, m);
        }
        if (d_.boostDashMode == 1) {
            // Both hands on the gun, fired forward over the dash.
            for (int side = 0; side < 3; ++side) {
                Pose pose = p_.DashLean(0.6f);
                const Pose two = p_.AimBothHands(side);
                pose.chest = two.chest;
                pose.shoulderR = two.shoulderR;
                pose.elbowR = two.elbowR;
                pose.shoulderL = two.shoulderL;
                pose.elbowL = two.elbowL;
                MotionBuilder m("dash shot two hands");
                m.Key(p_.DashLean(1), 6).Key(pose, 16).Key(pose, 8).Key(p_.DashLean(1), 0);
                m.Until(24, Lock("LockArm1Target", 30, 90) + Lock("LockArm2Target", 30, 90));
                m.At(0, Delay(0, d_.armDelay));
                Shot twin = s;
                // The two-handed shot fires at least twice: a count of 1 becomes 2, a count of 3
                // stays 3. The copy keeps the raised count from the other clips.
                twin.count = std::max(2, s.count);
                Fire(&m, twin, 7, "UP");
                Put(kDashShot2Front + side, m);
            }
        }
        if (d_.hasStrike) {
            MotionBuilder m("gun strike");
            m.Key(p_.Idle(0), 6).Key(p_.Strike(0), 5).Key(p_.Strike(1), 10).Key(p_.Idle(0), 0);
            m.Always("ATTACK(" + std::to_string(d_.melee.power) + ",80,0.4)\r\n" + Int("AttackFlag", 0));
            const int area[10] = {kWpMuzzle, 70, 0, 3, 20, 0, 0, 0, 0, 8};
            m.At(0, Delay(1, 30));
            m.At(8, RunProc2(0, 57, area, "UP") + Snd(9, "UP"));
            Put(kStrike, m);
        }
        // Put replaces the gun strike stored just before, so a robot with both uses kStrike to
        // draw its sword.
        if (d_.swordMode && !d_.startsInSword) {
            MotionBuilder m("draw sword");
            m.Key(p_.Idle(0), 8).Key(p_.DrawSword(0), 8).Key(p_.DrawSword(1), 0).Hold(4);
            m.At(0, Delay(1, 24));
            // The weapon changes one frame after the hand reaches the first drawing pose at frame
            // 8.
            m.At(9, "ChangeWeapon(SWORD)\r\n" + Snd(17, "UP"));
            Put(kStrike, m);
            MotionBuilder g("holster and shoot");
            g.Key(p_.Swordify(p_.Idle(0)), 8)
                .Key(p_.Aim(0, 0), 4)
                .Key(p_.Aim(0, 1), 6)
                .Key(p_.Aim(0, 0), 12)
                .Key(p_.Idle(0), 0);
            g.At(0, "ChangeWeapon(GUN)\r\n" + Snd(17, "UP") + Delay(0, d_.armDelay));
            g.Until(28, Lock("LockArm1Target", 20, 110));
            // A negative proc means there is no shot of its own for the sword; the arm shot then
            // takes its place, together with its cost variable.
            Fire(&g, d_.swordShot.proc >= 0 ? d_.swordShot : s, 10, "UP");
            Put(kSwordShot, g);
        }
        if (d_.startsInSword) {
            MotionBuilder g("sword shot");
            g.Key(p_.Swordify(p_.Idle(0)), 6)
                .Key(p_.Swing(133, 0), 8)
                .Key(p_.Swing(133, 1), 6)
                .Key(p_.Swing(133, 2), 10)
                .Key(p_.Swordify(p_.Idle(0)), 0);
            g.At(0, Delay(0, d_.armDelay));
            // The swing passes its second key at 14, so the shot leaves one frame into the
            // follow-up. Without a sword shot Fire adds nothing, but the clip is still stored and
            // plays as a plain swing.
            Fire(&g, d_.swordShot, 15, "UP");
            Put(kSwordShot, g);
        }
    }

    // Fires a shot (and its repeats) from the frame on, with its attack values.
    void Fire(MotionBuilder* m, const Shot& s, int frame, const char* layer) {
        // A negative proc marks a shot that is not there. Callers rely on this and pass such shots
        // without testing them.
        if (s.proc < 0)
            return;
        for (int i = 0; i < std::max(1, s.count); ++i) {
            // Repeats take slots 2 to 17 in turn: the seventeenth (i = 16) is back at 2. This
            // leaves 18 and 19 to the wing effect and the flourishes. The attack values come
            // before the statement in the same record.
            std::string text = AttackValues(s) + ShotStatement(s, 2 + i % 16, layer);
            if (s.sound >= 0)
                text += Snd(s.sound, layer);
            // A count of 3 with an interval of 4 from frame 9 gives records at 9, 13 and 17. A
            // count of 0 still fires once.
            m->At(frame + i * s.interval, text);
        }
    }

    void SubWeapons() {
        static const int kMotion[3] = {kSub1, kSub2, kSub3};
        static const int kDash[3] = {kDashSub1, kDashSub2, kDashSub3};
        static const int kFlight[3] = {kFlightSub1, kFlightSub2, kFlightSub3};
        // The motion tables have three entries, so a fourth sub weapon and later ones are left
        // out.
        for (size_t k = 0; k < d_.subs.size() && k < 3; ++k) {
            const SubWeapon& w = d_.subs[k];
            const int look = int(w.pose);
            const int windup = std::max(2, w.windup);
            int fireLength = 0;
            // Counts as Fire does, with a count of 0 taken as 1. Three shots 4 frames apart
            // followed by one with an interval of 10 give 12 + 10 = 22 frames.
            for (const Shot& s : w.shots)
                fireLength += std::max(1, s.count) * s.interval;
            MotionBuilder m("sub weapon " + std::to_string(k + 1));
            // With a windup of 6 and a fireLength of 22 the keys lie at 0, 6, 10 and 36: the
            // firing pose lasts 22 + 4 frames, or at least 8 when the shots are over sooner.
            m.Key(p_.Idle(0), windup)
                .Key(p_.Fire(look, 0), 4)
                .Key(p_.Fire(look, 1), std::max(8, fireLength + 4))
                .Key(p_.Idle(0), 0);
            m.Always(Flt("ShotTurnAng", 12) + Flt("Sub_LRKey", 1.5f) + Int("CamEffect", w.camEffect));
            // Moves that fire nothing gather the special gauge while they last.
            if (std::all_of(w.shots.begin(), w.shots.end(), [](const Shot& s) { return s.proc >= 53; }))
                m.Always(Int("AddExGauge", 15));
            // Other poses have no arm to steer. The end, windup + fireLength + 8, is the clip's
            // last frame once fireLength is 4 or more.
            if (w.pose == FirePose::kArmOut || w.pose == FirePose::kThrow)
                m.Until(windup + fireLength + 8,
                        w.pose == FirePose::kThrow ? Int("LockArmTarget2", 0) : Lock("LockArm1Target", 20, 100));
            m.At(0, Delay(int(k) + 2, w.delay) + MoveS(kZeroIt, 0, kZeroIt) +
                        (k == 2 ? Voice("S_Attack", "UP") : Voice("Attack", "UP")));
            // The first shot leaves as the firing pose is reached; each later entry starts after
            // the repeats of the one before, at 10 and then 22 in the example above.
            int at = windup + 4;
            for (const Shot& s : w.shots) {
                Fire(&m, s, at, "UP");
                at += std::max(1, s.count) * s.interval;
            }
            Put(kMotion[k], m);
            // The same weapon from a boost dash and from free flight: events only (the dash poses show).
            if (std::find(d_.dashSubs.begin(), d_.dashSubs.end(), int(k)) == d_.dashSubs.end())
                continue;
            for (int motion : {kDash[k], kFlight[k]}) {
                MotionBuilder dm(motion == kDash[k] ? "dash sub weapon" : "flight sub weapon");
                // The hold adds the whole firing time behind the 16 frames of keys, so the shots
                // that start at frame 6 fit into the clip however many there are.
                dm.Key(p_.DashLean(1), 6).Key(p_.Fire(look, 1), 10).Key(p_.DashLean(1), 0).Hold(fireLength);
                dm.At(0, Delay(int(k) + 2, w.delay));
                int t = 6;
                for (const Shot& s : w.shots) {
                    Fire(&dm, s, t, "UP");
                    t += std::max(1, s.count) * s.interval;
                }
                Put(motion, dm);
            }
        }
    }

    // --- melee ----------------------------------------------------------------------------------------------
    void Melee() {
        const robots::Melee& w = d_.melee;
        // Either texture is enough for a drawn blade; a negative index means none.
        const bool beam = w.bladeTexture >= 0 || w.ribbonTexture >= 0;
        // Whole hundredths, cut off rather than rounded: a reach of 1.25 becomes 125. The hit area
        // below adds 20, so it extends a little past the drawn blade.
        const int reach = int(w.reach * 100);
        // Written as a variable reference, so the power is read from that variable by the script
        // and not fixed to the design's number here.
        const std::string power = "@" + std::to_string(kMeleePowerVariable);
        const std::string values =
            (w.lift != 0
                 ? "ATTACK2(" + power + "," + std::to_string(w.down) + "," + Num(w.force) + "," + Num(w.lift) + ")\r\n"
                 : "ATTACK(" + power + "," + std::to_string(w.down) + "," + Num(w.force) + ")\r\n");
        // Without a beam this returns an empty string, so callers can add it to a record
        // unconditionally.
        auto blade = [&](int life) {
            if (!beam)
                return std::string();
            const int v[10] = {kWpBlade, reach, w.bladeTexture, w.ribbonTexture, 0, 0, 0, 0, 0, life};
            return RunProc2(1, 55, v, "UP");
        };
        auto hit = [&](int life, int flags) {
            const int v[10] = {kWpBlade, reach + 20, 0, w.hitStop, 18, 0, 0, 0, 0, life};
            return Int("AttackFlag", flags) + RunProc2(2, 57, v, "UP");
        };
        // The lunge only carries the blade and the attack values; the hit area belongs to the
        // kLungeSwing entry below.
        if (w.lunge) {
            MotionBuilder m("lunge");
            m.Key(p_.Idle(0), 5).Key(p_.LungeRun(), 26).Key(p_.LungeRun(), 0);
            m.Always(values + Int("GvEnable", 0) + Burners(b_) + Int("SwordEnable", 1));
            m.At(0,
                 MoveS(0, 0, d_.dashSpeed * 1.05f) + ForceS(0, kZeroIt, 0) + blade(44) + Snd(10, "UP") + Delay(1, 12));
            m.From(1, ForceS(0, 0, 0));
            Put(kLunge, m);
        }
        // One swing: next is the motion it may be cancelled into, with 0 for none, and the last
        // four numbers are frames of its phases in order.
        struct SwingDef {
            int motion, next, flags;
            int windup, strike, follow, recover;
        };
        // Without combos next stays 0, because kSwing2 and kSwing3 are not built then and a cancel
        // would lead to an empty clip.
        std::vector<SwingDef> swings = {{kSwing, w.combos ? kSwing2 : 0, 0, 6, 4, 6, 12}};
        if (w.combos) {
            swings.push_back({kSwing2, kSwing3, 0, 5, 4, 6, 12});
            swings.push_back({kSwing3, 0, 8, 8, 5, 8, 16});
        }
        if (w.lunge)
            swings.push_back({kLungeSwing, w.combos ? kSwing2 : 0, 1, 4, 4, 8, 14});
        if (w.sideSwings) {
            swings.push_back({kSwingLeft, w.combos ? kSwing2 : 0, 0, 6, 4, 6, 12});
            swings.push_back({kSwingRight, w.combos ? kSwing3 : 0, 0, 6, 4, 6, 12});
            swings.push_back({kSwingBack, 0, 8, 4, 8, 8, 14});
        }
        for (const SwingDef& s : swings) {
            MotionBuilder m("swing " + std::to_string(s.motion));
            const int kind = s.motion == kSwing3 ? 133 : s.motion;
            // The swing to the back has a fourth pose before it returns to idle. The others go to
            // idle during the follow phase and stand there through the recovery.
            if (s.motion == kSwingBack) {
                m.Key(p_.Swing(kind, 0), s.windup)
                    .Key(p_.Swing(kind, 1), s.strike)
                    .Key(p_.Swing(kind, 2), s.follow)
                    .Key(p_.Swing(kind, 3), s.recover)
                    .Key(p_.Idle(0), 0);
            } else {
                m.Key(p_.Swing(kind, 0), s.windup)
                    .Key(p_.Swing(kind, 1), s.strike)
                    .Key(p_.Swing(kind, 2), s.follow)
                    .Key(p_.Idle(0), s.recover)
                    .Key(p_.Idle(0), 0);
            }
            const int total = s.windup + s.strike + s.follow + s.recover;
            m.Always(values + Int("SwordEnable", 1) + Flt("ShotTurnAng", 10));
            m.At(0, MoveS(0, 0, 0.22f + 0.08f * float(s.motion == kSwing3)) + blade(total) + Delay(1, 10));
            // The area starts with the strike and outlasts it by three frames. For kSwing, with a
            // windup of 6 and a strike of 4, it lives 7 frames, from 6 to 13.
            m.At(s.windup,
                 hit(s.strike + 3, s.flags) + Snd(9, "UP") + (s.flags == 8 ? Voice("Attack", "UP") : std::string()));
            // The cancel opens when the strike is over: for kSwing at 6 + 4 = frame 10, and it
            // stays open to the end of the clip at 28.
            if (s.next)
                m.From(s.windup + s.strike, Int("SwordCancel", s.next));
            if (s.motion == kSwingBack && Has(56))
                m.At(s.windup, Flourish(56));
            Put(s.motion, m);
        }
    }

    // Sword mode plays m + 50 with the events of m: the same keys with the sword held ready.
    void SwordTwins() {
        // Numbers that were not built are skipped, so their twins stay empty as well. kStrike gets
        // no twin.
        for (int m = 0; m <= 27; ++m) {
            if (m == kStrike || !clips_[size_t(m)].Exists())
                continue;
            Clip twin = clips_[size_t(m)];
            twin.name += " (sword)";
            // A range test, so the constants from kKnockDown to kRecover must stay together. These
            // motions and the quick rise keep their own arm poses.
            const bool down = m >= kKnockDown && m <= kRecover;
            if (!down && m != kQuickRise) {
                for (Pose& p : twin.keys)
                    p = p_.Swordify(p);
            }
            // The twin supplies keys alone; leaving the copied events in would give the table a
            // second set beside those of the base motion.
            twin.events.clear();
            clips_[size_t(m + kSwordOffset)] = std::move(twin);
        }
    }

    const RobotDesign& d_;
    const BuiltRobot& b_;
    Poser p_;
    std::vector<Clip> clips_;
    // The starting value is replaced in Movement before the air steering reads it.
    float walkSpeed_ = 0.1f; // the walk's speed, matched to its stride
};

} // namespace

std::string AttackValues(const Shot& s) {
    return "ATTACK(" + std::to_string(s.power) + "," + std::to_string(s.down) + "," + Num(s.force) + ")\r\n" +
           Int("AttackFlag", s.flags);
}

std::string ShotStatement(const Shot& s, int slot, const char* layer) {
    // Effects without energy use the RunProc forms, weapons the WeaponAttack forms. RunProc sets word 0 only and
    // WeaponAttack words 0 and 1: any word past those needs the long form.
    const bool effect = s.proc >= 53;
    // A weapon with words 5, 30 and zeros after them fits the short form, as
    // WeaponAttack(2,12,5,30,UP) for slot 2 and proc 12. An effect with a nonzero word 1 already
    // needs the long form.
    bool extended = false;
    for (int i = effect ? 1 : 2; i < 10; ++i)
        extended = extended || s.words[i] != 0;
    const std::string slotProc = std::to_string(slot) + "," + std::to_string(s.proc);
    auto word = [&](int i) {
        // Only word 1 can come from a variable; a negative costVariable means the number in the
        // shot is used.
        return i == 1 && s.costVariable >= 0 ? "@" + std::to_string(s.costVariable) : std::to_string(s.words[i]);
    };
    if (!extended) {
        if (effect)
            return "RunProc(" + slotProc + "," + word(0) + "," + layer + ")\r\n";
        return "WeaponAttack(" + slotProc + "," + word(0) + "," + word(1) + "," + layer + ")\r\n";
    }
    std::string text = std::string(effect ? "RunProc2(" : "WeaponAttack2(") + slotProc;
    for (int i = 0; i < 10; ++i)
        text += "," + word(i);
    return text + "," + layer + ")\r\n";
}

std::vector<Clip> RobotMotions(const RobotDesign& design, const BuiltRobot& body) {
    // The builder is a temporary, which is fine because Build returns the clips by value and they
    // hold no reference to it.
    return Motions(design, body).Build();
}

} // namespace robots
