// The robot's settings script (Script.spt, CP932 with CR LF lines) and its selection record (charaselect.sdt).
#pragma once

#include "tools/datagen/robots/robot_body.h"
#include "tools/datagen/robots/robot_extras.h"

#include <string>
#include <vector>

namespace robots {

std::string SettingsScript(const RobotDesign& design, const BuiltRobot& body, const std::vector<ExtraMesh>& extras,
                           const std::string& gameFolder);
std::string SelectRecord(const RobotDesign& design);

} // namespace robots
