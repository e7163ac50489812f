// Reading files named by the game's data: Windows-style names mapped to host paths, and a plain read handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat::os {

// Host form of a data path. A name that is not valid UTF-8 is taken as CP932 and converted; '\' becomes '/';
// a component missing in its exact case is matched ignoring ASCII case in its folder (the smallest name wins
// when several match). An unmatched path comes back mapped but otherwise unchanged, so opening it fails.
std::string HostPath(std::string_view gamePath);
// True for well-formed UTF-8; HostPath takes any other name as CP932.
bool IsValidUtf8(std::string_view text);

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
