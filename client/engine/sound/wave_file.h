// Reader of RIFF WAVE sounds from a file, a resource or an image in memory, for the sound loaders.
#pragma once

#include "platform/audio/wave_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WaveFile {
public:
    // The file of that name, else the resource of that name of type "WAVE", else "WAV"; the header is read.
    // 0 when none exists or its header is bad (error() tells which).
    int Open(const char* name);
    // Over a complete WAVE image that the caller keeps alive until Close; the header is read.
    int OpenMemory(const uint8_t* data, size_t size);
    int ReadHeader();
    // Finds the "data" chunk and rewinds to its first sample.
    int ResetToData();
    // Copies up to n sample bytes; *read gets the count.
    int Read(uint8_t* buffer, uint32_t n, uint32_t* read);
    void Close();

    const plat::audio::WaveFormat& GetFormat() const { return reader.format(); }
    // Bytes of samples in the "data" chunk, after ResetToData.
    uint32_t GetSize() const { return reader.dataSize(); }
    // Empty when the name was not found at all; otherwise what is wrong with the data.
    const std::string& GetError() const { return error; }

private:
    int Fail(const std::string& text);

    std::vector<uint8_t> image;
    plat::audio::WaveReader reader;
    bool open = false;
    std::string error;
};
