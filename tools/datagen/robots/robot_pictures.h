// The front end's pictures of a robot, drawn from its own model: the selection picture (select.png, 320 x 240),
// the login screen's picture (Select2.png, 1024 x 768, shown at a quarter), the ranking's face strip (face.png,
// 256 x 64) and the room's small face (face2.png, 48 x 40). All scrambled with the data-file key.
#pragma once

#include "tools/datagen/robots/robot_body.h"

#include <string>

namespace robots {

bool WriteRobotPictures(const RobotDesign& design, const BuiltRobot& body, const std::string& dir);

} // namespace robots
