// Builds a robot's node tree and part meshes from its design, and names what the script refers to: attack arms,
// gun and sword parts, weapon points, boosters and extra points.
#pragma once

#include "tools/datagen/robots/robot_design.h"
#include "tools/datagen/robots/robot_skeleton.h"

#include <string>
#include <vector>

namespace robots {

// Weapon point numbers every robot uses the same way (a design fires from the ones its body has).
enum WeaponPoint {
    kWpMuzzle = 0,  // the hand gun's muzzle
    kWpBlade = 1,   // the melee blade's root, its z axis along the blade
    kWpShield = 2,  // the shield, facing out
    kWpHandL = 3,   // the left hand
    kWpLaunchR = 4, // back launchers
    kWpLaunchL = 5,
    kWpChest = 6, // a small gun in the head or chest
    kWpHead = 7,
    kWpWaist = 8,
    kWpFootR = 9,
    kWpFootL = 10,
    kWpThrow = 11, // a part that flies off: thrown blade, remote arm
    kWpThrow2 = 12,
    kWpWingR = 13,
    kWpWingL = 14,
    kWpSword = 15, // the sword-mode blade
    kWeaponPointSlots = 16
};

struct NamedPoint {
    int index;
    std::string part;
    bool upper; // UP: upper body, else DOWN
};

struct Burner {
    std::string part;
    float size;
    bool upper;
};

struct BuiltRobot {
    Skeleton skeleton;
    std::string attackArm[2];
    std::vector<std::string> gunParts, swordParts;
    std::vector<NamedPoint> weaponPoints;
    std::vector<Burner> burners;
    std::vector<NamedPoint> etcPoints;
    bool bladeInLeftHand = false;
    // Parts that flew off a weapon (remote arms, thrown parts) keep their mesh in the node's own axes for the
    // extra mesh the weapon draws.
    bool HasPoint(int index) const;
    const NamedPoint* Point(int index) const;
};

BuiltRobot BuildRobot(const RobotDesign& design);

// The node's mesh in its own axes (what its X file holds).
PartMesh NodeMesh(const Joint& joint);

} // namespace robots
