// Stand-in for the system registry: named 32-bit values under key paths, kept in one small text file
// ($XDG_CONFIG_HOME/korranth/registry, else ~/.config/korranth/registry) so that values set at start-up and
// restored at exit survive between runs as they would on Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::os {

enum class RegistryRead {
    kMissing,
    kDword,
    kOther, // present but not a 32-bit number
};

class RegistryKey {
public:
    // Opens a key such as "HKEY_LOCAL_MACHINE\\software\\Microsoft\\Direct3D" for reading and writing; null when
    // the store can be neither read nor written (the caller then leaves the values alone).
    static std::unique_ptr<RegistryKey> Open(const char* keyPath);

    RegistryRead ReadDword(const char* name, uint32_t* value) const;
    // Written through to the file at once; false when it cannot be written.
    bool WriteDword(const char* name, uint32_t value);

private:
    RegistryKey() = default;
    bool Load();
    bool Save() const;
    int FindLine(const char* name) const;

    std::string file_;
    std::string key_;
    std::vector<std::string> lines_;
};

// The store's file as the environment gives it now.
std::string RegistryFilePath();

} // namespace plat::os
