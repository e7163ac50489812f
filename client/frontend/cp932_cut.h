// Cutting Shift-JIS (CP932) text to a byte bound without splitting a two-byte character; both programs use it.
#pragma once

#include <cstdint>

inline bool IsCp932LeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The length of text (stopping at its first NUL within n bytes) kept when it may hold at most maxBytes: a
// two-byte character that would straddle the bound is left out whole. A lead byte with nothing after it
// counts as one byte.
inline int Cp932FitLength(const char* text, int n, int maxBytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    int end = 0;
    while (end < n && p[end] != 0)
        ++end;
    int i = 0;
    while (i < end) {
        const int len = IsCp932LeadByte(p[i]) && i + 1 < end ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return i;
}
