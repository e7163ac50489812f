// Drawing of a placed mesh through its Mesh.
#include "client/engine/mesh_instance.h"

// Meshes arrive with their own work; until client/engine/mesh.h exists an instance has nothing it could draw.
#if __has_include("client/engine/mesh.h")
#include "client/engine/mesh.h"
#define MESH_INSTANCE_HAS_MESH 1
#endif

void MeshInstance::Draw() {
#ifdef MESH_INSTANCE_HAS_MESH
    if (mesh)
        mesh->Draw();
#endif
}

void MeshInstance::DrawEffect() {
#ifdef MESH_INSTANCE_HAS_MESH
    if (mesh)
        mesh->DrawEffect();
#endif
}
