// Reads ROBOT_START_SCENE.
#include "platform/os/start_scene.h"

#include <cstdlib>
#include <cstring>

namespace plat::os {

// The match is exact and case-sensitive, so "Login", an empty value and an unset variable all lead
// to the title.
StartScene RequestedStartScene() {
    const char* value = std::getenv("ROBOT_START_SCENE");
    if (value && std::strcmp(value, "login") == 0)
        return StartScene::kNetLogin;
    if (value && std::strcmp(value, "select") == 0)
        return StartScene::kCharaSelect;
    return StartScene::kTitle;
}

} // namespace plat::os
