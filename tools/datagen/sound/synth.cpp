// Clip helpers and the WAV writer of the synthesiser.
#include "tools/datagen/sound/synth.h"

#include <algorithm>
#include <cstring>

namespace synth {

namespace {

// Finishes mixed clips and encodes them. The level helpers change a Clip in place, while the PCM
// and WAV functions only read it and clamp what lies outside -1..1, so levels have to be set
// first. WavImage builds the whole RIFF file in memory, low byte first, and fills in the outer
// size once the length is known.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(id[i]));
}

int16_t ToPcm16(float v) {
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

} // namespace

void Normalise(Clip& c, float peak) {
    float m = 0;
    for (float v : c.s)
        m = std::max(m, std::fabs(v));
    // A silent clip has no peak to scale by, and dividing by it would give NaN.
    if (m <= 0)
        return;
    for (float& v : c.s)
        v *= peak / m;
}

void FadeOut(Clip& c, double seconds) {
    const size_t frames = c.Frames(), n = std::min(frames, size_t(seconds * c.rate));
    // Counts back from the last frame, which is multiplied by 0. If n is 0 the loop is skipped, so
    // nothing divides by it.
    for (size_t i = 0; i < n; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            c.s[(frames - 1 - i) * size_t(c.channels) + size_t(ch)] *= float(i) / float(n);
}

void Saturate(Clip& c, float drive) {
    // Dividing by tanh(drive) maps an input of 1 to 1. A drive of 0 would divide zero by zero.
    const float norm = std::tanh(drive);
    for (float& v : c.s)
        v = std::tanh(v * drive) / norm;
}

std::vector<int16_t> Pcm16(const Clip& c) {
    std::vector<int16_t> out(c.s.size());
    for (size_t i = 0; i < c.s.size(); ++i)
        out[i] = ToPcm16(c.s[i]);
    return out;
}

std::vector<uint8_t> WavImage(const Clip& c, const WavOptions& o) {
    const uint16_t channels = uint16_t(c.channels);
    const uint16_t block = uint16_t(channels * o.bits / 8);
    std::vector<uint8_t> data;
    for (float v : c.s) {
        // 8-bit WAV samples are unsigned around 128: -1, 0 and 1 become 1, 128 and 255.
        if (o.bits == 8)
            data.push_back(uint8_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f) + 128));
        else
            Put16(data, uint16_t(ToPcm16(v)));
    }
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    // Placeholder for the RIFF size, patched at the end.
    Put32(b, 0);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, channels);
    Put32(b, uint32_t(c.rate));
    Put32(b, uint32_t(c.rate) * block);
    Put16(b, block);
    Put16(b, uint16_t(o.bits));
    if (o.listChunk) {
        // An odd-sized chunk, so the reader also steps over its pad byte.
        static const char kInfo[] = "INFOISFT\x07\0\0\0datagen";
        PutId(b, "LIST");
        // The size is 19, without the string's terminator or the pad byte.
        Put32(b, sizeof kInfo - 1);
        for (size_t i = 0; i + 1 < sizeof kInfo; ++i)
            b.push_back(uint8_t(kInfo[i]));
        b.push_back(0);
    }
    PutId(b, "data");
    Put32(b, uint32_t(data.size()));
    const size_t at = b.size();
    b.resize(at + data.size());
    if (!data.empty())
        std::memcpy(b.data() + at, data.data(), data.size());
    if (data.size() & 1)
        b.push_back(0);
    const uint32_t riffSize = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riffSize, 4); // little-endian host
    return b;
}

} // namespace synth
