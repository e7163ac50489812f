// A robot-like data folder for the tests and benchmarks of robot types: a palette root and nineteen part nodes
// of a humanoid with the part names the robots are searched by, meshes of a few hundred triangles each, the two
// hit meshes, a settings script and an animation file of 200 blocks, some of them keyed and with events.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct RobotFolderSpec {
    int keyedAnimations = 25;
    int keysPerAnimation = 12;
    // Around the part meshes: triangles = 2 x segments x (rings + 1).
    int segments = 16;
    int rings = 8;
    bool binaryMeshes = true;
};

// The part names in tree order (depth-first), palette root first.
const std::vector<std::string>& RobotFolderNodeNames();
// Every file the folder holds, relative to it.
std::vector<std::string> RobotFolderFiles();

// Writes the folder (made when missing); false when a file cannot be written.
bool WriteRobotFolder(const std::string& folder, const RobotFolderSpec& spec = {});

// The settings script and the event texts the folder carries, in plain text (CR LF line ends).
std::string RobotFolderSettingsScript();

} // namespace testsupport
