// Temporary files in the system's temporary folder ($TMPDIR, else /tmp).
#pragma once

#include <cstddef>
#include <string>

namespace plat::os {

// Creates an empty file whose name starts with prefix and is unique; its path, or empty on failure.
std::string CreateTempFile(const char* prefix);
bool RemoveFile(const char* path);
// Replaces the file's content with the bytes, opened for binary writing; false when it cannot be written whole.
bool WriteBinaryFile(const std::string& path, const void* bytes, size_t n);

} // namespace plat::os
