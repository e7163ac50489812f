// A plain operating-system file handle for reading, for readers that take a file in pieces.
#pragma once

#include "platform/os/file_io.h"

#include <cstdint>
#include <string>
#include <string_view>

class FileHandle {
public:
    // An existing file, read access, others may read it too; 1 or 0.
    int32_t Open(std::string_view fileName);
    // Bytes read, or -1 on failure (also when not open or n is negative).
    int32_t Read(void* buffer, int32_t n);
    // The file's size in bytes, -1 when not open.
    int64_t GetSize() const { return file.Size(); }
    void Close() { file.Close(); }
    // The name the file was opened by (readers find the files it names beside it).
    const std::string& Name() const { return name; }

private:
    plat::os::InputFile file;
    std::string name;
};
