// The subsystems that start-up brings up and tear-down releases, called through one table so that start-up
// can be tested with fakes; DefaultAppServices gives the game's own.
#pragma once

namespace plat::window {
class Window;
}
class Scene;

struct AppServices {
    int (*inputInit)(); // 1 ok, 0 failed (start-up goes on)
    void (*inputRelease)();
    int (*settingsDialog)();                   // 0 start the game, 1 quit
    int (*soundInit)(plat::window::Window* w); // 1 ok, 0 failed (start-up goes on silent)
    void (*soundRelease)();
    void (*attachIme)(plat::window::Window* w);
    void (*releaseIme)();
    void (*loadScoreTable)(const char* path);
    Scene* (*titleScene)();
    Scene* (*netLoginScene)(); // the first scene when a test run asks for the online login
    // The character select scene, opened first when a test run asks for it (null: never).
    Scene* (*charaSelectScene)();
};

AppServices DefaultAppServices();
