// A pilot's line shown over the battle: the cut-in window of the robot that speaks.
#pragma once

#include <cstdint>

class Robot;
class Sound;

// Shows the line in the robot's cut-in window, making the window when it has none. The text may be empty (the
// voice alone speaks) or the voice null (the text alone shows).
void ShowPilotLine(Robot& robot, int32_t line, const char* text, Sound* voice);
