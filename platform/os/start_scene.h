// The scene a headless test run asks the client to open first (ROBOT_START_SCENE), in place of the title.
#pragma once

namespace plat::os {

enum class StartScene { kTitle, kNetLogin, kCharaSelect };

// ROBOT_START_SCENE=login opens the network login scene, =select the character select scene; anything else (or
// nothing) the title.
StartScene RequestedStartScene();

} // namespace plat::os
