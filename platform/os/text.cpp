// CP932 <-> UTF-8 through glibc's iconv, one converter per call so any thread may convert.
#include "platform/os/text.h"

#include <cerrno>
#include <iconv.h>

namespace plat::os {

namespace {

std::string Convert(const char* to, const char* from, const std::string& in, const char* badInput,
                    size_t badWidthHint) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return in;
    std::string out;
    out.reserve(in.size() * 2);
    char buf[256];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace the offending bytes and go on after them.
            out += badInput;
            const size_t skip = srcLeft < badWidthHint ? srcLeft : badWidthHint;
            src += skip;
            srcLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Cp932ToUtf8(const std::string& cp932) {
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToCp932(const std::string& utf8) {
    // Skip a whole UTF-8 sequence for one unconvertible character.
    std::string out;
    size_t i = 0;
    std::string chunk;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > utf8.size())
            len = utf8.size() - i;
        chunk.assign(utf8, i, len);
        std::string converted = Convert("CP932", "UTF-8", chunk, "?", len);
        out += converted;
        i += len;
    }
    return out;
}

} // namespace plat::os
