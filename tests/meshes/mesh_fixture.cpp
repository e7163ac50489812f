// The shared window and graphics manager of the mesh tests.
#include "mesh_fixture.h"

#include "platform/window/window.h"

#include <memory>

namespace meshtest {

bool EnsureGraphics() {
    static std::unique_ptr<plat::window::Window> window;
    static const bool up = [] {
        window = plat::window::Window::Create("mesh test", 0, 0, kWidth, kHeight, 0);
        return window && GetGraphicsManager().Init(window.get(), kWidth, kHeight, false) == 1;
    }();
    return up;
}

} // namespace meshtest
