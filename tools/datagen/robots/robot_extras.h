// Meshes that weapons launch: missiles, bombs, shells, drones, and the robot's own parts that fly off (remote
// arms, thrown blades). They draw with their own materials, so each carries the robot's colours.
#pragma once

#include "tools/datagen/robots/robot_body.h"
#include "tools/datagen/robots/robot_palette.h"

namespace robots {

struct ExtraMesh {
    std::string file; // bare file name in the robot folder
    datagen::XMesh mesh;
    int renderMode = 0; // LoadXFile's value: 1 draws it reflecting
};

ExtraMesh BuildExtra(RobotDesign::Extra kind, const RobotDesign& design, const BuiltRobot& body, int index);
// A part mesh with one material per slot in the colours of a colour set (glowing slots emit).
datagen::XMesh Coloured(const PartMesh& mesh, const ColourSetDef& colours);

} // namespace robots
