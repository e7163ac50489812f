// Every animation a robot's states play, with the event records that move it, fire its weapons and switch its
// weapon mode: movement (0-12), dashes (22-27), reactions (13-20), guard (19, 21), weapons (18, 68, 100-118),
// melee (130-151) and, for robots with a sword mode, the sword-holding twins 50-77 of the state motions.
#pragma once

#include "tools/datagen/robots/robot_body.h"
#include "tools/datagen/robots/robot_motion.h"

#include <vector>

namespace robots {

// Motion numbers the states play.
enum Motion {
    kStand = 0,
    kWalk = 1,
    kJumpSquat = 3,
    kAirSteer = 4,
    kLanding = 5,
    kStop = 6,
    kJumpRise = 7,
    kFall = 8,
    kStepLeft = 9,
    kStepRight = 10,
    kStepFront = 11,
    kStepBack = 12,
    kStagger = 13,
    kStaggerAir = 14,
    kKnockDown = 15,
    kGetUp = 16,
    kRecover = 17,
    kStrike = 18,
    kGuard = 19,
    kQuickRise = 20,
    kGuardRush = 21,
    kBoostDash = 22,
    kBoostDashEnd = 24,
    kFreeFlight = 25,
    kFreeFlightEnd = 26,
    kRecoveryMove = 27,
    kSwordOffset = 50,
    kSwordShot = 68,
    kArmShotFront = 100,
    kArmShotSideA = 101,
    kArmShotSideB = 102,
    kTurnFire = 103,
    kSub1 = 104,
    kSub2 = 105,
    kDashShotFront = 106,
    kDashShotSideA = 107,
    kDashShotSideB = 108,
    kSub3 = 109,
    kDashSub1 = 110,
    kDashSub2 = 111,
    kDashSub3 = 112,
    kDashShot2Front = 113,
    kDashShot2SideA = 114,
    kDashShot2SideB = 115,
    kFlightSub1 = 116,
    kFlightSub2 = 117,
    kFlightSub3 = 118,
    kLunge = 130,
    kSwing = 131,
    kSwing2 = 132,
    kSwing3 = 133,
    kLungeSwing = 136,
    kSwingLeft = 141,
    kSwingRight = 146,
    kSwingBack = 151,
};

// Script variables the settings script sets for the event texts.
constexpr int kArmCostVariable = 1;
constexpr int kMeleePowerVariable = 2;

// The 200 animations of the robot (empty clips for the slots it does not use).
std::vector<Clip> RobotMotions(const RobotDesign& design, const BuiltRobot& body);

// A statement running one weapon shot (WeaponAttack or WeaponAttack2 by the words it needs) in a slot.
std::string ShotStatement(const Shot& shot, int slot, const char* layer);
// The attack values of a shot (ATTACK with its power, down value and knock-back) and its mode flags.
std::string AttackValues(const Shot& shot);

} // namespace robots
