// Unique temporary files through mkstemp.
#include "platform/os/temp_file.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace plat::os {

std::string CreateTempFile(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    // mkstemp needs the name to end in six X characters and overwrites them in place, so path
    // holds the real name afterwards.
    std::string path = std::string(dir && dir[0] ? dir : "/tmp") + "/" + (prefix ? prefix : "") + "XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    // The empty file stays on disk to reserve its name; removing it is left to the caller.
    close(fd);
    return path;
}

bool RemoveFile(const char* path) {
    return path && std::remove(path) == 0;
}

bool WriteBinaryFile(const std::string& path, const void* bytes, size_t n) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = n == 0 || std::fwrite(bytes, 1, n, f) == n;
    // Closing comes first so that it happens even after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace plat::os
