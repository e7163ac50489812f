// A whole file read into memory, unscrambled in place on request.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class FileBuffer {
public:
    // Frees the previous data, then reads the whole file; 1, or 0 when it cannot be opened or read completely
    // (the buffer is then empty). An empty file gives null data and size 0.
    int32_t Load(std::string_view fileName);
    // Scrambling and unscrambling are the same operation; key 0 changes nothing.
    void Unscramble(uint32_t key);
    void Free();

    std::unique_ptr<uint8_t[]> data;
    uint8_t* cursor = nullptr;
    int32_t size = 0;
};
