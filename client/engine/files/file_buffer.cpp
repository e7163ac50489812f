// Whole-file reads for the data loaders.
#include "client/engine/files/file_buffer.h"

#include "client/engine/files/file_handle.h"
#include "client/engine/files/scramble.h"

#include <limits>

int32_t FileBuffer::Load(std::string_view fileName) {
    Free();
    FileHandle file;
    if (!file.Open(fileName))
        return 0;
    const int64_t fileSize = file.GetSize();
    if (fileSize < 0 || fileSize > std::numeric_limits<int32_t>::max())
        return 0;
    if (fileSize > 0) {
        auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(fileSize));
        // A short or failed read would hand the loaders bytes that were never in the file.
        if (file.Read(bytes.get(), static_cast<int32_t>(fileSize)) != fileSize)
            return 0;
        data = std::move(bytes);
    }
    size = static_cast<int32_t>(fileSize);
    cursor = data.get();
    return 1;
}

void FileBuffer::Unscramble(uint32_t key) {
    ScrambleBytes(data.get(), static_cast<size_t>(size), key);
}

void FileBuffer::Free() {
    data.reset();
    cursor = nullptr;
    size = 0;
}
