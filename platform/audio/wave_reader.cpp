// RIFF WAVE chunk walking over a memory image; every size is checked against the image before use.
#include "platform/audio/wave_reader.h"

#include <algorithm>
#include <cstring>

namespace plat::audio {

namespace {

// Walks the chunks of a RIFF WAVE image in memory and hands out its sample bytes, and decides
// which formats are playable. SetImage comes first, then ReadHeader, which finds and parses the
// format chunk, then ResetToData, which locates the samples, and then Read as often as needed.
// FindChunk does the searching for both steps and starts from the first chunk each time, so the
// order of the chunks in the file does not matter. Failures go through Fail, which stores the text
// that error() returns.
constexpr uint32_t FourCc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

constexpr uint32_t kRiff = FourCc("RIFF");
constexpr uint32_t kWave = FourCc("WAVE");
constexpr uint32_t kFmt = FourCc("fmt ");
constexpr uint32_t kData = FourCc("data");
constexpr size_t kChunkHeader = 8;
constexpr uint32_t kPcmFmtSize = 16;

uint16_t Read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Read32(const uint8_t* p) {
    // Each byte is widened before its shift; a top byte of 0x80 or more shifted as an int would
    // reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool IsPlayableFormat(const WaveFormat& format, bool spatial) {
    if (format.formatTag != kFormatPcm)
        return false;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return false;
    if (format.channels != 1 && (format.channels != 2 || spatial))
        return false;
    if (format.samplesPerSec == 0 || format.samplesPerSec > kMaxSampleRate)
        return false;
    // One frame must be exactly channels x bits / 8 bytes: 16-bit stereo needs 4. The average byte
    // rate is not checked.
    return format.blockAlign == format.channels * format.bitsPerSample / 8;
}

void WaveReader::SetImage(const uint8_t* data, size_t size) {
    *this = WaveReader();
    data_ = data;
    size_ = size;
}

// The text stays until the next failure or SetImage, so it means something only right after a
// false result.
bool WaveReader::Fail(const char* text) {
    error_ = text;
    return false;
}

bool WaveReader::ReadHeader() {
    headerRead_ = false;
    // Twelve bytes are needed: the 8-byte chunk header and the 4-byte form type read below.
    if (!data_ || size_ < kChunkHeader + 4)
        return Fail("too short for a RIFF header");
    if (Read32(data_) != kRiff || Read32(data_ + 8) != kWave)
        return Fail("not a RIFF WAVE file");
    // The RIFF size is not trusted either way: streaming writers leave it too large, and some files carry one
    // that is short of their content by a chunk header or more. The chunks are walked to the image's end.
    riffEnd_ = size_;
    Chunk fmt;
    if (!FindChunk(kFmt, &fmt))
        return false;
    if (!ParseFmt(fmt))
        return false;
    headerRead_ = true;
    return true;
}

bool WaveReader::FindChunk(uint32_t id, Chunk* chunk) {
    size_t at = kChunkHeader + 4;
    while (at + kChunkHeader <= riffEnd_) {
        const uint32_t chunkId = Read32(data_ + at);
        const uint32_t chunkSize = Read32(data_ + at + 4);
        const size_t contents = at + kChunkHeader;
        // The loop condition keeps contents within riffEnd_, so the subtraction cannot wrap. A
        // chunk of another id that overruns also ends the search, since nothing behind it can be
        // located.
        if (chunkSize > riffEnd_ - contents)
            return Fail(chunkId == id ? "chunk runs past the end of the file"
                                      : "a chunk runs past the end of the file");
        if (chunkId == id) {
            *chunk = {chunkId, contents, chunkSize};
            return true;
        }
        // An odd size is followed by a pad byte: contents at 20 with size 5 put the next chunk at
        // 26.
        at = contents + chunkSize + (chunkSize & 1); // chunks are word-aligned
    }
    return Fail(id == kFmt ? "no \"fmt \" chunk" : "no \"data\" chunk");
}

bool WaveReader::ParseFmt(const Chunk& chunk) {
    if (chunk.size < kPcmFmtSize)
        return Fail("\"fmt \" chunk shorter than 16 bytes");
    const uint8_t* p = data_ + chunk.offset;
    format_ = WaveFormat();
    format_.formatTag = Read16(p);
    format_.channels = Read16(p + 2);
    format_.samplesPerSec = Read32(p + 4);
    format_.avgBytesPerSec = Read32(p + 8);
    format_.blockAlign = Read16(p + 12);
    format_.bitsPerSample = Read16(p + 14);
    if (format_.formatTag == kFormatPcm)
        return true;
    // Other formats carry a size and that many extra bytes behind the common fields.
    if (chunk.size < kPcmFmtSize + 2)
        return Fail("\"fmt \" chunk lacks the extra size of a non-PCM format");
    const uint16_t extraSize = Read16(p + kPcmFmtSize);
    // The check above guarantees at least 18 bytes, so this cannot wrap; a 40-byte chunk leaves
    // room for 22 extra bytes.
    if (extraSize > chunk.size - kPcmFmtSize - 2)
        return Fail("\"fmt \" extra size runs past its chunk");
    format_.extra.assign(p + kPcmFmtSize + 2, p + kPcmFmtSize + 2 + extraSize);
    return true;
}

bool WaveReader::ResetToData() {
    // FindChunk needs the riffEnd_ that ReadHeader sets. Calling this again later rewinds to the
    // first sample.
    if (!headerRead_)
        return Fail("header not read");
    Chunk chunk;
    if (!FindChunk(kData, &chunk))
        return false;
    dataStart_ = chunk.offset;
    dataSize_ = chunk.size;
    readPos_ = 0;
    return true;
}

uint32_t WaveReader::Read(uint8_t* buffer, uint32_t n) {
    // readPos_ never passes dataSize_, so a read at the end yields 0, as does one before the data
    // chunk was found.
    const uint32_t count = std::min(n, dataSize_ - readPos_);
    if (count)
        std::memcpy(buffer, data_ + dataStart_ + readPos_, count);
    readPos_ += count;
    return count;
}

} // namespace plat::audio
