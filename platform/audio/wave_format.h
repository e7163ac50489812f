// Sample formats as RIFF WAVE files describe them, and the checks for formats the mixer can play.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::audio {

constexpr uint16_t kFormatPcm = 1;
// Largest sample block a voice may hold, as the original sound buffers allowed.
constexpr uint32_t kMaxSampleBytes = 0x0FFFFFFF;
constexpr uint32_t kMinSampleBytes = 4;
constexpr uint32_t kMaxSampleRate = 384000;

// The "fmt " chunk's fields; extra holds the bytes behind them for formats other than PCM.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    std::vector<uint8_t> extra;
};

// PCM, 8 or 16 bit, mono or stereo (mono only for voices placed in 3D), a rate in range and a matching block size.
bool IsPlayableFormat(const WaveFormat& format, bool spatial);

} // namespace plat::audio
