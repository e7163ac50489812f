// Pilot lines in cut-in windows: the robot's own window when it has one, else a new one beside the centre.
#include "client/robots/pilot/pilot_line.h"

#include "client/battle/screen/cut_in_window.h"
#include "client/engine/app/app.h"
#include "client/engine/app/random.h"
#include "client/robots/robot.h"
#include "client/world/battle_scene.h"

namespace {

// A new window stands 280-330 layout units left or right of the centre and 220-280 above or below it.
void PickWindowPlace(float* x, float* y) {
    const int32_t sx = RandomNextAux() % 10 < 5 ? -1 : 1;
    const int32_t sy = RandomNextAux() % 10 < 5 ? -1 : 1;
    const int32_t dx = int32_t(RandomNextAux() % 51);
    const int32_t dy = int32_t(RandomNextAux() % 61);
    *x = float(512 + sx * (280 + dx));
    *y = float(386 + sy * (220 + dy));
}

} // namespace

void ShowPilotLine(Robot& robot, int32_t line, const char* text, Sound* voice) {
    BattleScene* scene = CurrentBattleScene();
    if (!scene || robot.pilot < 0 || robot.pilot >= kPilotResourceSets)
        return;
    PlayerResourceSet& set = GetApp().pilots.sets[robot.pilot];
    float x = 0, y = 0;
    CutInWindow* window = FindCutInWindow(*scene, robot.uniqueId);
    if (window) {
        window->phase = kCutInClosing;
        x = window->x;
        y = window->y;
    } else {
        PickWindowPlace(&x, &y);
        window = CreateCutInWindow(*scene, robot.uniqueId);
    }
    if (set.kind == kPilotKindFixedFiles) {
        window->Show(&set.pictures[0], x, y, voice, robot.displayName, text, &robot);
    } else if (set.kind == kPilotKindScript) {
        if (line >= kPilotAnimationTables)
            window->Show(&set.pictures[0], x, y, voice, robot.displayName, text, &robot);
        else if (line >= 0 && !set.animations[line].empty())
            window->ShowSequence(&set, line, x, y, robot.displayName, text, &robot);
    }
}
