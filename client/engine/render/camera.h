// The viewer: a tracked transform whose inverse world matrix becomes the device's and the manager's view.
#pragma once

#include "client/engine/render/transform.h"

class Camera : public TrackedTransform {
public:
    // The camera's slot of SetWorld sets the view instead.
    void SetWorld() override { SetView(); }
    // view = inverse of the world matrix (kept when the world matrix is singular), handed to the device and
    // to GraphicsManager::view.
    void SetView();

    plat::math::Matrix view;
};
