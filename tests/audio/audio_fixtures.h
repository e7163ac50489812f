// Small WAV images, tones and temporary folders for the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace audio_test {

// Builds little-endian WAV images and sine samples in memory and moves bytes to and from disk for
// the sound tests. The Put helpers append to a byte vector, MakeWav strings them together into a
// whole file image, and the tone generators supply either its sample bytes or the 16-bit frames
// that an encoder takes.
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Reads exactly four characters, so shorter ids need padding, as in "fmt " with its trailing
// space.
inline void PutId(std::vector<uint8_t>& b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(id[i]));
}

// The defaults describe plain mono 16-bit PCM. fmtSize is written as given and not derived from
// fmtTail, so a spec with a two-byte tail must also set it to 18.
struct WavSpec {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t fmtSize = 16;        // as written in the chunk header
    std::vector<uint8_t> fmtTail; // bytes behind the 16 common ones
};

// A RIFF WAVE image: "fmt " as the WavSpec says, then "data" with the samples.
inline std::vector<uint8_t> MakeWav(const WavSpec& spec, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    // Holds the place of the RIFF size, which is filled in once the total length is known.
    Put32(b, 0);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    Put32(b, spec.fmtSize);
    const uint16_t block = uint16_t(spec.channels * spec.bits / 8);
    Put16(b, spec.formatTag);
    Put16(b, spec.channels);
    Put32(b, spec.rate);
    Put32(b, spec.rate * block);
    Put16(b, block);
    Put16(b, spec.bits);
    b.insert(b.end(), spec.fmtTail.begin(), spec.fmtTail.end());
    PutId(b, "data");
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    const uint32_t riff = uint32_t(b.size() - 8);
    for (size_t i = 0; i < 4; ++i)
        b[4 + i] = uint8_t(riff >> (8 * i));
    return b;
}

// Mono 16-bit sine samples.
inline std::vector<uint8_t> Tone16(double hz, double seconds, uint32_t rate, double amplitude = 0.5) {
    std::vector<uint8_t> b;
    const size_t n = size_t(seconds * rate);
    for (size_t i = 0; i < n; ++i)
        Put16(b, uint16_t(int16_t(std::lround(amplitude * 32767 * std::sin(6.283185307 * hz * double(i) / rate)))));
    return b;
}

// Interleaved frames in which channel c carries (c + 1) times hz, so stereo sides differ: 440
// gives 440 on the left and 880 on the right.
inline std::vector<int16_t> ToneFrames(double hz, size_t frames, int channels, uint32_t rate) {
    std::vector<int16_t> pcm(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            pcm[i * size_t(channels) + size_t(c)] =
                int16_t(std::lround(12000 * std::sin(6.283185307 * hz * (c + 1) * double(i) / rate)));
    }
    return pcm;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh folder under /tmp, removed by the test's fixture.
inline std::string MakeTempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. A failure
    // comes back as an empty string.
    char pattern[] = "/tmp/sound_test_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

} // namespace audio_test
