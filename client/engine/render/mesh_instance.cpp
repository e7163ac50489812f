// Drawing of a placed mesh through its Mesh.
#include "client/engine/render/mesh_instance.h"

#include "client/engine/assets/mesh.h"

void MeshInstance::Draw() {
    if (mesh)
        mesh->Draw();
}

void MeshInstance::DrawEffect() {
    if (mesh)
        mesh->DrawEffect();
}
