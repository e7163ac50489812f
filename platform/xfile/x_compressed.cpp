// Unpacking of compressed X files with zlib's raw inflate. Each chunk is a complete deflate stream whose back
// references may reach up to 32 KiB into the output before it, so that output is handed over as its dictionary.
#include "platform/xfile/x_compressed.h"

#include <zlib.h>

#include <algorithm>

namespace plat::xfile {

namespace {

// Unpacks what follows the file header into one growing buffer. The data starts with a 32-bit
// total, then come chunks that each carry their sizes, a signature and a deflate stream. Each
// chunk is checked before it is unpacked, and one decompressor serves them all, reset for each and
// given the tail of the output so far. Chunks must therefore be unpacked in file order, and at the
// end the output length is compared with the total.
constexpr size_t kHeaderBytes = 16;
constexpr size_t kChunkHeaderBytes = 4; // uncompressed size, compressed size
constexpr size_t kSignatureBytes = 2;   // "CK", counted in the compressed size
// Caps the total at 1 GiB. As output may not grow past the total, this also bounds the memory a
// file can claim.
constexpr uint32_t kMaxTotal = 1u << 30;

uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Each byte is widened before its shift; a top byte of 0x80 or more shifted by 24 as a plain int
// would not fit.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// Owns one zlib stream for its lifetime. It cannot be copied, since two copies would both end the
// same zlib state.
class Inflater {
public:
    // Negative window bits select raw deflate, without zlib's header and checksum, with the
    // largest window.
    Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_)
            inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ok() const { return ok_; }

    // One chunk's deflate stream into exactly outSize bytes of out.
    bool Chunk(const uint8_t* in, size_t inSize, const uint8_t* dictionary, size_t dictionarySize, uint8_t* out,
               size_t outSize) {
        if (inflateReset(&stream_) != Z_OK)
            return false;
        // The reset above dropped the window, so the history is set again for each chunk; the
        // first chunk has none.
        if (dictionarySize > 0 && inflateSetDictionary(&stream_, dictionary, uInt(dictionarySize)) != Z_OK)
            return false;
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = uInt(inSize);
        stream_.next_out = out;
        stream_.avail_out = uInt(outSize);
        const int result = inflate(&stream_, Z_FINISH);
        // Both tests are needed: a stream that ends early leaves output space, and one that holds
        // more than outSize never reaches its end.
        return result == Z_STREAM_END && stream_.avail_out == 0;
    }

private:
    z_stream stream_ = {};
    bool ok_ = false;
};

} // namespace

bool InflateXBody(const uint8_t* data, size_t size, std::vector<uint8_t>* body, std::string* error) {
    body->clear();
    if (size < 4)
        return Fail(error, "compressed X file without its size");
    // The total counts the 16 header bytes; writers that leave them out are read too.
    const uint32_t total = U32(data);
    if (total > kMaxTotal)
        return Fail(error, "compressed X file of an impossible size " + std::to_string(total));
    Inflater inflater;
    if (!inflater.ok())
        return Fail(error, "cannot start the decompressor");
    size_t at = 4;
    while (at < size) {
        // Offsets in messages count from the start of the file, hence the added header bytes.
        if (size - at < kChunkHeaderBytes + kSignatureBytes)
            return Fail(error, "compressed chunk header cut off at byte " + std::to_string(at + kHeaderBytes));
        const size_t unpacked = U16(data + at), packed = U16(data + at + 2);
        const uint8_t* sig = data + at + kChunkHeaderBytes;
        if (sig[0] != 'C' || sig[1] != 'K')
            return Fail(error, "compressed chunk without its signature at byte " + std::to_string(at + kHeaderBytes));
        // A size below 2 would wrap when the signature is subtracted later. The right-hand side
        // cannot wrap, as the header check left at least 6 bytes.
        if (packed < kSignatureBytes || packed > size - at - kChunkHeaderBytes)
            return Fail(error, "compressed chunk runs past the end at byte " + std::to_string(at + kHeaderBytes));
        if (unpacked == 0 || unpacked > kCompressedChunkMax)
            return Fail(error, "compressed chunk of an impossible size at byte " + std::to_string(at + kHeaderBytes));
        const size_t start = body->size();
        if (start + unpacked > total)
            return Fail(error, "compressed X file unpacks to more than its size");
        // Growing may move the buffer, so the history and output pointers are taken only
        // afterwards.
        body->resize(start + unpacked);
        const size_t history = std::min(start, kCompressedChunkMax);
        if (!inflater.Chunk(sig + kSignatureBytes, packed - kSignatureBytes, body->data() + start - history, history,
                            body->data() + start, unpacked)) {
            body->clear();
            return Fail(error, "damaged compressed chunk at byte " + std::to_string(at + kHeaderBytes));
        }
        // The packed size includes the signature: 100 means 98 deflate bytes and a step of 104.
        at += kChunkHeaderBytes + packed;
    }
    // For 1000 unpacked bytes, a total of 1000 or 1016 is accepted.
    if (body->size() != total && body->size() + kHeaderBytes != total) {
        const size_t got = body->size();
        body->clear();
        return Fail(error,
                    "compressed X file unpacks to " + std::to_string(got) + " bytes, not " + std::to_string(total));
    }
    return true;
}

} // namespace plat::xfile
