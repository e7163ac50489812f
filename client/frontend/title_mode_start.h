// Where the title's menu goes for an offline mode (App::gameMode is already set): the robot, pilot and stage
// selection.
#pragma once

class Scene;

// The next scene (the caller has deleted the title and stores the result as App::scene).
Scene* GetOfflineModeScene();
