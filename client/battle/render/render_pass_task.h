// A render pass of the battle: a task whose update does nothing and whose 3D step is the pass.
#pragma once

#include "client/engine/app/task.h"

class BattleScene;

class RenderPassTask : public Task {
public:
    using Pass = void (*)(BattleScene& scene);

    int Update() override { return kTaskKeep; }
    void Draw3D() override {
        if (scene && pass)
            pass(*scene);
    }

    BattleScene* scene = nullptr;
    Pass pass = nullptr;
    // The pass's name, for tests and profiles.
    const char* name = "";
};
