// Reading files named by the game's data through a plain read handle; names are mapped by HostPath.
#pragma once

#include "platform/os/paths.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::os {

// One open file for reading. Only existing regular files open; others share the file freely.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { Close(); }

    // The name goes through HostPath first.
    bool Open(std::string_view gamePath);
    // Reads until n bytes or the end of the file; returns the bytes read, or -1 on an error.
    int64_t Read(void* buffer, int64_t n);
    // Size in bytes, -1 when not open.
    int64_t Size() const;
    void Close();
    bool IsOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace plat::os
