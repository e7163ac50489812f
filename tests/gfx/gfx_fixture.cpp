// The shared window and device of the drawing tests.
#include "gfx_fixture.h"

namespace gfxtest {

Shared& GetShared() {
    static Shared s = [] {
        Shared r;
        r.window = plat::window::Window::Create("gfx test", 0, 0, kWidth, kHeight, 0);
        if (r.window)
            r.device = plat::gfx::Device::Create(*r.window, false);
        return r;
    }();
    return s;
}

} // namespace gfxtest
