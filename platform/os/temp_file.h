// Temporary files in the system's temporary folder ($TMPDIR, else /tmp).
#pragma once

#include <string>

namespace plat::os {

// Creates an empty file whose name starts with prefix and is unique; its path, or empty on failure.
std::string CreateTempFile(const char* prefix);
bool RemoveFile(const char* path);

} // namespace plat::os
