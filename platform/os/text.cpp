// CP932 <-> UTF-8 through glibc's iconv, one converter per call so any thread may convert.
#include "platform/os/text.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace plat::os {

namespace {

// Bytes an unconvertible input character takes, so the conversion can step over it.
using SkipWidth = size_t (*)(const char* at, size_t left);

// Works out how far Convert moves on after iconv has refused a character. A lead byte followed by
// a possible trail byte counts as one character of two bytes; in other cases one byte is dropped
// and the next gets its own chance to convert.
size_t SkipCp932(const char* at, size_t left) {
    // The length test keeps at[1] from being read when the lead byte is the last byte of the
    // input.
    if (!IsCp932LeadByte(static_cast<unsigned char>(*at)) || left < 2)
        return 1;
    const unsigned char t = static_cast<unsigned char>(at[1]);
    // 0x81 0x0A skips only the 0x81, so the line feed after it survives.
    return t >= 0x40 && t <= 0xFC && t != 0x7F ? 2 : 1;
}

size_t SkipUtf8(const char* at, size_t left) {
    const unsigned char c = static_cast<unsigned char>(*at);
    // The high bits of the lead byte give the length: 0xE3 >> 4 is 14, so three bytes. A stray
    // continuation byte matches no pattern and counts as one.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A cut-off sequence counts as one bad character: its lead byte and the continuation bytes it has.
    size_t i = 1;
    while (i < len && i < left && (static_cast<unsigned char>(at[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Converts in pieces of up to 256 bytes and puts replacement in place of each character that iconv
// refuses. The replacement is appended as it stands, so it must already be in the target encoding.
std::string Convert(const char* to, const char* from, const std::string& in, const char* replacement,
                    SkipWidth skipWidth) {
    iconv_t cd = iconv_open(to, from);
    // Without a converter the text comes back unconverted rather than empty.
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
        // iconv moves src and srcLeft past what it consumed, and on an error leaves src at the
        // offending character. E2BIG only means that buf is full, so the loop goes round again
        // with the rest.
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: replace the offending character and go on after it.
            out += replacement;
            // The skip is at least 1 and at most srcLeft, so the loop ends and srcLeft cannot wrap
            // below zero.
            const size_t skip = skipWidth(src, srcLeft);
            src += skip;
            srcLeft -= skip;
            // A call without buffers puts the converter back in its initial state before it goes
            // on.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Cp932ToUtf8(const std::string& cp932) {
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", SkipCp932);
}

std::string Utf8ToCp932(const std::string& utf8) {
    return Convert("CP932", "UTF-8", utf8, "?", SkipUtf8);
}

// Has to walk from the start, since a trail byte can have the value of a lead byte and looking
// back from the cut would not tell them apart. With bytes 41 82 A0 and maxBytes 2, n stops at 1.
size_t Cp932PrefixLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text.size();
    size_t n = 0;
    while (n < maxBytes) {
        const size_t width = IsCp932LeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
        if (n + width > maxBytes)
            break;
        n += width;
    }
    return n;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte is at i + extra, so a sequence cut off by the end of the text
        // is refused before it is read.
        if (i + extra >= text.size())
            return false;
        // Keeps the payload bits of the lead byte: mask 0x1F, 0x0F or 0x07 for one, two or three
        // continuation bytes.
        uint32_t cp = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The minimum refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes
        // must reach.
        if (cp < min || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

} // namespace plat::os
