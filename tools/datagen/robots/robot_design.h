// What makes one robot itself: proportions, the style of each part, colours, loadout and way of moving. The
// fourteen designs are data (robot_designs.cpp); the builders turn one into meshes, motions and scripts.
#pragma once

#include "tools/datagen/robots/robot_geometry.h"

#include <string>
#include <vector>

namespace robots {

enum class HeadStyle { kFin, kMonoEye, kKnight, kSensor, kHorn, kGoggle, kCrown, kNinja, kDome };
enum class ChestStyle { kBlock, kVee, kBarrel, kSlim, kPlated };
enum class ShoulderStyle { kBlock, kRound, kSpike, kLayered, kSmall, kCannonMount };
enum class LegStyle { kStandard, kHeavy, kSlim, kSkirted };
enum class BackStyle { kTwin, kWings, kPods, kCannon, kBoosters, kFins, kHalo, kTank };
enum class GunStyle { kRifle, kBazooka, kGatling, kLong, kPistol, kLance, kClaw, kStaff, kArmCannon };
enum class ShieldStyle { kRound, kKite, kRect, kSmall, kTower };
enum class SwordStyle { kBeam, kKatana, kGreat, kAxe, kDagger, kClaw, kFist };

// A weapon a motion fires: a procedure with its ten words and the attack values in force when it runs.
struct Shot {
    int proc = -1;
    int words[10] = {};
    int power = 0, down = 0;
    float force = 0;
    int flags = 0;
    int sound = -1;        // sound at the shot, besides the procedure's own
    int count = 1;         // repeats, a few frames apart
    int interval = 4;      // frames between repeats
    int costVariable = -1; // script variable holding the energy cost, -1: the cost is written out
};

// What a sub-weapon motion looks like while it fires.
enum class FirePose { kShoulder, kPods, kThrow, kBothArms, kRaise, kChest, kKneel, kSpin, kWings, kArmOut };

struct SubWeapon {
    std::vector<Shot> shots; // fired one after another
    FirePose pose = FirePose::kShoulder;
    int delay = 60;    // reload frames (the attack delay of its slot)
    int windup = 8;    // frames before the first shot
    std::string label; // the selection screen's weapon line (UTF-8)
    int camEffect = 0; // the camera shot while it fires (1 right side, 2 left side, 3 orbit)
};

struct Melee {
    SwordStyle style = SwordStyle::kBeam;
    int power = 30, down = 60;
    float force = 0.35f, lift = 0;             // lift: the fourth ATTACK2 value, raising the victim
    float reach = 1.6f;                        // blade length
    int bladeTexture = 12, ribbonTexture = 13; // -1: a solid blade without the beam effect
    bool combos = true;                        // the swings chain into further swings
    bool lunge = true;                         // has the forward lunge (130, 136)
    bool sideSwings = true;                    // has the left, right and back swings
    int hitStop = 4;
};

struct Colour {
    float r, g, b;
};

struct RobotDesign {
    std::string folder; // "KD-05"
    std::string name;   // display name, UTF-8 (written as CP932)
    std::string motto;  // the picture caption
    unsigned seed = 1;

    // Proportions, in world units (a robot is about two units tall).
    float thigh = 0.46f, shin = 0.48f, legGap = 0.16f, legThick = 0.17f;
    float footLen = 0.34f, footW = 0.16f;
    float torsoW = 0.5f, torsoD = 0.32f, torsoH = 0.42f, waistH = 0.16f, waistW = 0.3f;
    float upperArm = 0.34f, foreArm = 0.34f, armThick = 0.12f;
    float neck = 0.08f, headSize = 0.23f;
    float backSize = 1.0f;

    HeadStyle head = HeadStyle::kFin;
    ChestStyle chest = ChestStyle::kBlock;
    ShoulderStyle shoulder = ShoulderStyle::kBlock;
    LegStyle legs = LegStyle::kStandard;
    BackStyle back = BackStyle::kTwin;
    GunStyle gun = GunStyle::kRifle;
    ShieldStyle shield = ShieldStyle::kRound;

    // Colour set 0; the other sets are made from it and the team colours.
    Colour main, second, trim, frame = {0.25f, 0.26f, 0.3f}, metal = {0.45f, 0.46f, 0.5f}, eye = {0.2f, 1, 0.4f},
                               visor = {0.1f, 0.15f, 0.2f};
    int shader = 0; // colour set 0's technique (1: reflecting)
    float reflection = 0.4f;

    // Settings.
    int hp = 1000, score = 1000, restBody = 3, lockDist = 80, generator = 1000, energy = 1000;
    int aiKind = 50;
    float aiDistance = 40;

    // Movement.
    // The walk's wished speed; its cadence follows from it and the stride, and the speed is matched to both.
    float walkSpeed = 0.14f, stepSpeed = 0.5f, dashSpeed = 0.75f, flightLift = 0.02f;
    float heavy = 0;         // 0 light to 1 heavy: slower, lower stances
    bool hasDashEnds = true; // motions 24 and 26 (else the dash ends fall back to 8)
    bool hasFreeFlight = true;
    int boostDashMode = 0; // 1: the dash arm shot uses poses 113-115

    // Weapons.
    Shot armShot;
    std::string armLabel;
    int armDelay = 30, armCharge = 1; // the arm shot's reload frames
    std::vector<SubWeapon> subs;      // up to three: sub 1, 2, 3
    std::vector<int> dashSubs;        // which subs fire during a boost dash (indices into subs), in button order
    Melee melee;
    std::string meleeLabel;
    bool swordMode = false;     // draws a sword (18) and holsters it (68)
    bool startsInSword = false; // starts every stand in sword mode
    Shot swordShot;             // the sword-mode arm shot (68)
    int guardKind = 1;          // ShildGuard value
    int laserReflect = 0;
    bool guardRush = true;
    bool hasStrike = false;      // the gun-mode strike 18 (a bash), for robots without sword mode
    std::vector<int> flourishes; // effect procedures (53, 54, 56, 58) shown in dashes and guards

    // Extra meshes (LoadXFile), by index.
    // Meshes that weapons launch or throw; kArm, kArm2, kShuriken and kSword are the robot's own parts (the nodes
    // of weapon points 11, 12 and 15) coloured as the robot.
    enum class Extra {
        kMissile,
        kBigMissile,
        kBomb,
        kRocket,
        kShell,
        kShuriken,
        kArm,
        kArm2,
        kDroneBeam,
        kDroneJitter,
        kDroneMissile,
        kDroneSupport,
        kDroneCarrier,
        kSword
    };
    std::vector<Extra> extras;
};

// The fourteen robots in the order of the client's robot folder list.
const std::vector<RobotDesign>& RobotDesigns();

} // namespace robots
