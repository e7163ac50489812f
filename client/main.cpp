// Entry point of the game client: start-up, main loop, tear-down. Takes no command-line arguments.
#include "client/engine/app/app.h"
#include "client/engine/app/registry_psgp.h"
#include "platform/os/run_options.h"
#include "platform/window/event_pump.h"

int main() {
    // Before anything reads the clock.
    plat::os::InstallFastClockIfRequested();
    // The application object is the first static, so it is the last destroyed.
    App& app = GetApp();
    plat::window::InstallCloseSignals();
    if (!app.Init()) {
        RegistryRestorePsgp();
        return 0;
    }
    return app.Run();
}
