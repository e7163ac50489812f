// Where sound data comes from: whole files named the Windows way, and named blobs standing in for the
// executable's resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::audio {

// Reads the whole file, its name mapped by plat::os::HostPath. False, with bytes untouched, when it cannot be
// opened or read.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* bytes);

// Resources are registered by the program at start-up; the lookup ignores ASCII case as Windows does.
void RegisterResource(const std::string& name, const std::string& type, const uint8_t* data, size_t size);
void ClearResources();
// Copies the resource's bytes; false when there is none of that name and type.
bool FindResource(const std::string& name, const std::string& type, std::vector<uint8_t>* bytes);

} // namespace plat::audio
