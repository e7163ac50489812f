// Arbitrary received bytes, cut into arbitrary reads, through the frame reassembly: it must never crash,
// never hold a complete frame after a cut, and deliver only frames within the length rule.
#include "protocol/receive_queue.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

int32_t LengthAt(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the read sizes, the rest is the stream.
    uint32_t step = data[0] % 64 + 1;
    ReceiveQueue q;
    size_t at = 1;
    while (at < size) {
        size_t n = std::min<size_t>(step, size - at);
        int result = q.AppendAndCut(data + at, int(n), nullptr, nullptr);
        at += n;
        step = step * 5 % 97 + 1;
        while (ReceivedMessage* m = q.PopFront()) {
            Check(m->payloadSize >= 1 && m->payloadSize <= kMaxFrameLength - 4);
            delete m;
        }
        if (result != 0) {
            // A broken stream leaves nothing behind for the holder, who closes the connection.
            Check(result == kExtractBadLength && q.buffer == nullptr && q.length == 0);
            break;
        }
        if (q.length >= 4) {
            int32_t l = LengthAt(q.buffer);
            Check(l >= kMinFrameLength && l <= kMaxFrameLength && l > q.length);
        }
    }
    Check(q.count == 0);
    return 0;
}
