// Drawing of a placed mesh through its Mesh.
#include "client/engine/mesh_instance.h"

#include "client/engine/mesh.h"

void MeshInstance::Draw() {
    if (mesh)
        mesh->Draw();
}

void MeshInstance::DrawEffect() {
    if (mesh)
        mesh->DrawEffect();
}
