// The battle's drawing: the twenty render passes, made once by the set-up.
#pragma once

class BattleScene;

// Creates the twenty render-pass tasks of the scene, key 1 each, in their drawing order.
void CreateRenderPassTasks(BattleScene& scene);
