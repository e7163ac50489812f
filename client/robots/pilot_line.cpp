// Pilot lines in cut-in windows.
// PLACEHOLDER until the cut-in windows land: the line is taken and nothing is shown yet.
#include "client/robots/pilot_line.h"

void ShowPilotLine(Robot& robot, int32_t line, const char* text, Sound* voice) {
    (void)robot;
    (void)line;
    (void)text;
    (void)voice;
}
