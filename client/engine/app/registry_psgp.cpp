// Setting and restoring the Direct3D values through the registry stand-in.
#include "client/engine/app/registry_psgp.h"

#include "platform/os/registry.h"

// Moves both values one way and back: missing or 0 becomes 1, and later 1 becomes 0, so a value
// that was missing before ends as 0.
void RegistryDisablePsgp() {
    auto key = plat::os::RegistryKey::Open(kDirect3DKey);
    if (!key)
        return;
    for (const char* name : kPsgpValueNames) {
        uint32_t value = 0;
        const plat::os::RegistryRead read = key->ReadDword(name, &value);
        // A read that gives neither kMissing nor kDword writes nothing, and a DWORD of 2 stays 2.
        if (read == plat::os::RegistryRead::kMissing || (read == plat::os::RegistryRead::kDword && value == 0))
            key->WriteDword(name, 1);
    }
}

void RegistryRestorePsgp() {
    auto key = plat::os::RegistryKey::Open(kDirect3DKey);
    if (!key)
        return;
    for (const char* name : kPsgpValueNames) {
        uint32_t value = 0;
        if (key->ReadDword(name, &value) == plat::os::RegistryRead::kDword && value == 1)
            key->WriteDword(name, 0);
    }
}
