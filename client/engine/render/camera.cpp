// View matrix hand-over.
#include "client/engine/render/camera.h"

#include "client/engine/render/graphics_manager.h"
#include "platform/math/matrix.h"

// Inverts the camera's world matrix into view and stores it in the manager even without a device.
void Camera::SetView() {
    plat::math::MatrixInverse(&view, world);
    GraphicsManager& gm = GetGraphicsManager();
    if (gm.device)
        gm.device->SetTransform(plat::gfx::TransformType::kView, view);
    gm.view = view;
}
