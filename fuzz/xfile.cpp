// Feeds arbitrary bytes to the X file reader: it must refuse or accept, never crash or run away.
#include "platform/xfile/x_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::xfile::MeshData mesh;
    std::string error;
    if (plat::xfile::ReadXMemory(data, size, &mesh, &error)) {
        // Whatever is accepted must be internally consistent.
        for (uint32_t index : mesh.indices) {
            if (index >= mesh.vertices.size())
                __builtin_trap();
        }
        for (uint32_t attribute : mesh.attributes) {
            if (attribute >= mesh.materials.size())
                __builtin_trap();
        }
        if (mesh.indices.size() != mesh.attributes.size() * 3)
            __builtin_trap();
    }
    return 0;
}
