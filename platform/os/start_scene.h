// The scene a headless test run asks the client to open first (ROBOT_START_SCENE), in place of the title.
#pragma once

namespace plat::os {

enum class StartScene { kTitle, kCharaSelect };

// ROBOT_START_SCENE=select opens the character select scene; anything else (or nothing) the title.
StartScene RequestedStartScene();

} // namespace plat::os
