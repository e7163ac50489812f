// Ogg Vorbis through libvorbisfile and libvorbisenc: whole streams decoded to 16-bit PCM in memory, and the
// encoder the data generator and the tests use to make streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::audio {

enum class OggResult {
    kOk,
    kOpenFailed,    // no such file, or it cannot be read
    kNotVorbis,     // libvorbisfile refused the stream
    kDecodeError,   // the stream broke off or is corrupt
    kFormatChanged, // a chained stream switches channels or rate
    kTooLong,       // more samples than a voice can hold
};

struct DecodedOgg {
    uint16_t channels = 0;
    uint32_t rate = 0;
    // Signed 16-bit little-endian, interleaved.
    std::vector<uint8_t> pcm;
    // ceil(seconds x channels x rate x 2) from the stream's stated length; 0 when the stream cannot tell.
    uint64_t estimatedBytes = 0;
};

// A seekable source states its length up front; an unseekable one is decoded without knowing it.
OggResult DecodeOggMemory(const uint8_t* data, size_t size, bool seekable, DecodedOgg* out);
OggResult DecodeOggFile(const std::string& name, DecodedOgg* out);
const char* OggResultText(OggResult result);

// Interleaved 16-bit samples to an Ogg Vorbis stream at quality -0.1 .. 1.0; the serial number keeps it
// reproducible. False when the encoder refuses the parameters.
bool EncodeOggVorbis(const int16_t* samples, size_t frames, int channels, int rate, float quality, int serial,
                     std::vector<uint8_t>* out);

} // namespace plat::audio
