// STAND-IN until the render passes land: a battle frame draws only its 2D tasks. The merge deletes this file.
#include "client/battle/render_passes.h"

void CreateRenderPassTasks(BattleScene& scene) {
    (void)scene;
}
