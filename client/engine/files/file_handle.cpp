// Thin game-side wrapper of the platform's read handle.
#include "client/engine/files/file_handle.h"

int32_t FileHandle::Open(std::string_view fileName) {
    name.assign(fileName);
    return file.Open(fileName) ? 1 : 0;
}

int32_t FileHandle::Read(void* buffer, int32_t n) {
    if (n < 0)
        return -1;
    return static_cast<int32_t>(file.Read(buffer, n));
}
