// Unique temporary files through mkstemp.
#include "platform/os/temp_file.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace plat::os {

std::string CreateTempFile(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && dir[0] ? dir : "/tmp") + "/" + (prefix ? prefix : "") + "XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    close(fd);
    return path;
}

bool RemoveFile(const char* path) {
    return path && std::remove(path) == 0;
}

} // namespace plat::os
