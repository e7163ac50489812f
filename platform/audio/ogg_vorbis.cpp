// Decoding never trusts the stated length: the buffer grows as samples come, up to the voice limit.
#include "platform/audio/ogg_vorbis.h"

#include "platform/audio/data_source.h"
#include "platform/audio/wave_format.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::audio {

namespace {

// Turns Ogg Vorbis bytes into 16-bit PCM and PCM back into Ogg Vorbis, wholly in memory.
// DecodeOggFile loads a file and hands it to DecodeOggMemory, which opens libvorbisfile on a
// MemoryStream through the Mem callbacks and lets DecodeAll pull blocks until the stream ends or
// fails a check. In the other direction EncodeOggVorbis feeds the analyser through WriteSamples,
// DrainPackets moves finished packets into the Ogg stream, and FlushPages appends its pages to the
// output. The encoder's library objects build on one another, so they are cleared in the reverse
// order of their setup.
constexpr int kReadBlock = 4096;
// A gap in the pages (a lost page, or the seam of a chained stream read unseekably) is skipped, but not forever.
constexpr int kMaxHoles = 64;
constexpr size_t kEncodeBlock = 1024;

// The callbacks' view of bytes the caller owns. MemRead and MemSeek keep pos within 0..size, so
// size - pos cannot wrap.
struct MemoryStream {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemoryStream*>(source);
    if (size == 0)
        return 0;
    // Only whole items are copied, as fread does: with 10 bytes left and items of 4, at most 2 go
    // out. Returning 0 tells libvorbisfile that the data has ended.
    const size_t n = std::min(count, (s->size - s->pos) / size);
    std::memcpy(ptr, s->data + s->pos, n * size);
    s->pos += n * size;
    return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = ogg_int64_t(s->pos);
    else if (whence == SEEK_END)
        base = ogg_int64_t(s->size);
    // A target outside 0..size is refused and pos stays put; size itself is allowed, because
    // libvorbisfile seeks to the end to learn the length.
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(s->size))
        return -1;
    s->pos = size_t(to);
    return 0;
}

long MemTell(void* source) {
    return long(static_cast<MemoryStream*>(source)->pos);
}

uint64_t EstimateBytes(OggVorbis_File* vf, const vorbis_info* info) {
    const double seconds = ov_time_total(vf, -1);
    // For an unseekable stream ov_time_total returns a negative error code, which becomes 0 here.
    if (seconds <= 0)
        return 0;
    // Two bytes per sample: 1.5 seconds of stereo at 44100 Hz give 1.5 x 2 x 44100 x 2 = 264600
    // bytes.
    return uint64_t(std::ceil(seconds * info->channels * info->rate * 2));
}

OggResult DecodeAll(OggVorbis_File* vf, DecodedOgg* out) {
    const vorbis_info* first = ov_info(vf, -1);
    if (!first || first->channels <= 0 || first->rate <= 0)
        return OggResult::kNotVorbis;
    out->channels = uint16_t(first->channels);
    out->rate = uint32_t(first->rate);
    out->estimatedBytes = EstimateBytes(vf, first);
    out->pcm.clear();
    // The estimate is only a hint, so it is capped before memory is reserved; the extra block
    // leaves room for the resize ahead of the last read.
    out->pcm.reserve(size_t(std::min<uint64_t>(out->estimatedBytes, kMaxSampleBytes)) + kReadBlock);
    int holes = 0;
    for (;;) {
        const size_t have = out->pcm.size();
        out->pcm.resize(have + kReadBlock);
        int link = 0;
        const long n = ov_read(vf, reinterpret_cast<char*>(out->pcm.data() + have), kReadBlock, 0, 2, 1, &link);
        out->pcm.resize(have + size_t(std::max(n, 0L)));
        if (n == 0)
            return OggResult::kOk;
        // Gaps are counted over the whole stream, and the 65th falls through to the decode error
        // below.
        if (n == OV_HOLE && ++holes <= kMaxHoles)
            continue;
        if (n < 0)
            return OggResult::kDecodeError;
        const vorbis_info* now = ov_info(vf, link);
        // An unseekable stream has one info record that the next link overwrites: compare with the copies.
        if (!now || now->channels != out->channels || uint32_t(now->rate) != out->rate)
            return OggResult::kFormatChanged;
        if (out->pcm.size() > kMaxSampleBytes)
            return OggResult::kTooLong;
    }
}

} // namespace

OggResult DecodeOggMemory(const uint8_t* data, size_t size, bool seekable, DecodedOgg* out) {
    MemoryStream stream{data, size, 0};
    // Without seek and tell callbacks libvorbisfile reads the source strictly forwards. There is
    // no close callback because the bytes stay the caller's.
    ov_callbacks callbacks{MemRead, seekable ? MemSeek : nullptr, nullptr, seekable ? MemTell : nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacks) != 0)
        return OggResult::kNotVorbis;
    const OggResult result = DecodeAll(&vf, out);
    ov_clear(&vf);
    // Assigning a fresh vector gives the memory back, where clear() would keep the capacity.
    if (result != OggResult::kOk)
        out->pcm = std::vector<uint8_t>();
    return result;
}

OggResult DecodeOggFile(const std::string& name, DecodedOgg* out) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, &bytes))
        return OggResult::kOpenFailed;
    return DecodeOggMemory(bytes.data(), bytes.size(), true, out);
}

const char* OggResultText(OggResult result) {
    switch (result) {
    case OggResult::kOk:
        return "decoded";
    case OggResult::kOpenFailed:
        return "cannot be read";
    case OggResult::kNotVorbis:
        return "not an Ogg Vorbis stream";
    case OggResult::kDecodeError:
        return "corrupt or cut Ogg Vorbis stream";
    case OggResult::kFormatChanged:
        return "chained stream changes channels or rate";
    case OggResult::kTooLong:
        return "decodes to more samples than a sound can hold";
    }
    return "unknown result";
}

namespace {

void FlushPages(ogg_stream_state* os, bool force, std::vector<uint8_t>* out) {
    ogg_page page;
    // Forced, a page is closed even when partly filled; otherwise libogg waits until one is full.
    // The page points into the stream's own buffers, so it is copied before the next call.
    while (force ? ogg_stream_flush(os, &page) : ogg_stream_pageout(os, &page)) {
        out->insert(out->end(), page.header, page.header + page.header_len);
        out->insert(out->end(), page.body, page.body + page.body_len);
    }
}

void DrainPackets(vorbis_dsp_state* vd, vorbis_block* vb, ogg_stream_state* os, std::vector<uint8_t>* out) {
    while (vorbis_analysis_blockout(vd, vb) == 1) {
        vorbis_analysis(vb, nullptr);
        vorbis_bitrate_addblock(vb);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(vd, &packet)) {
            ogg_stream_packetin(os, &packet);
            FlushPages(os, false, out);
        }
    }
}

void WriteSamples(vorbis_dsp_state* vd, const int16_t* samples, size_t frames, int channels) {
    // libvorbis wants one float array per channel, so the samples are split up and scaled: -32768
    // becomes -1.0 and 16384 becomes 0.5.
    float** buffer = vorbis_analysis_buffer(vd, int(frames));
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c)
            buffer[c][f] = float(samples[f * size_t(channels) + size_t(c)]) / 32768.0f;
    }
    vorbis_analysis_wrote(vd, int(frames));
}

} // namespace

bool EncodeOggVorbis(const int16_t* samples, size_t frames, int channels, int rate, float quality, int serial,
                     std::vector<uint8_t>* out) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    out->clear();
    // The three header packets are forced out here so that audio starts on a page of its own, as
    // the Vorbis mapping to Ogg demands.
    FlushPages(&os, true, out);
    for (size_t at = 0; at < frames; at += kEncodeBlock) {
        const size_t n = std::min(kEncodeBlock, frames - at);
        WriteSamples(&vd, samples + at * size_t(channels), n, channels);
        DrainPackets(&vd, &vb, &os, out);
        // Short pages: libvorbisfile mis-seeks a chained link whose audio fits in a single page.
        FlushPages(&os, true, out);
    }
    // Zero frames mark the end of the input; the analyser then releases the blocks it held back,
    // and the last packet carries the end-of-stream flag.
    vorbis_analysis_wrote(&vd, 0);
    DrainPackets(&vd, &vb, &os, out);
    FlushPages(&os, true, out);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

} // namespace plat::audio
