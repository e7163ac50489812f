// The twenty render passes of a battle frame: tasks of key 1 that only draw, created in drawing order.
#pragma once

class BattleScene;

// Creates the passes in the scene's task list (after the tasks of key 1 made so far), fog first, bloom last.
void CreateRenderPassTasks(BattleScene& scene);
