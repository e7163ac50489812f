// The fade to black that ends a battle for the title (key 1): both connections close and the title comes.
#pragma once

#include "client/engine/app/task.h"

#include <cstdint>

class ScreenFadeTask;

constexpr uint32_t kReturnToTitleKey = 1;

class ReturnToTitleTask : public Task {
public:
    void Init();
    int Update() override;

    int32_t alpha = 0;
    ScreenFadeTask* fade = nullptr;
};

class BattleScene;
ReturnToTitleTask* CreateReturnToTitle(BattleScene& scene);
