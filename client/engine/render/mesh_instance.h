// A placed mesh: its transform and the mesh it draws (the caller sets the world transform first).
#pragma once

#include "client/engine/render/transform.h"

class Mesh;

class MeshInstance : public Transform {
public:
    virtual void Draw();
    virtual void DrawEffect();

    Mesh* mesh = nullptr;
};
