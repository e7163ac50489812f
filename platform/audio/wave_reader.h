// Our own reader of RIFF WAVE images: walks the chunks of a complete file image held in memory.
#pragma once

#include "platform/audio/wave_format.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::audio {

class WaveReader {
public:
    // The image is not copied; it must outlive the reader.
    void SetImage(const uint8_t* data, size_t size);

    // Checks "RIFF" of form "WAVE" and reads the "fmt " chunk. False with error() set on bad data.
    bool ReadHeader();
    // Finds the "data" chunk and puts the read position at its start. False with error() set when absent or cut.
    bool ResetToData();
    // Copies up to n sample bytes from the read position; returns how many were copied.
    uint32_t Read(uint8_t* buffer, uint32_t n);

    const WaveFormat& format() const { return format_; }
    uint32_t dataSize() const { return dataSize_; }
    const std::string& error() const { return error_; }

private:
    struct Chunk {
        uint32_t id = 0;
        size_t offset = 0; // of the chunk's contents
        uint32_t size = 0;
    };

    // Looks for a chunk inside the RIFF form, from its first sub-chunk on.
    bool FindChunk(uint32_t id, Chunk* chunk);
    bool ParseFmt(const Chunk& chunk);
    bool Fail(const char* text);

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t riffEnd_ = 0;
    bool headerRead_ = false;
    WaveFormat format_;
    size_t dataStart_ = 0;
    uint32_t dataSize_ = 0;
    uint32_t readPos_ = 0;
    std::string error_;
};

} // namespace plat::audio
