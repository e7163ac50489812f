// Cutting Shift-JIS (CP932) text to a byte bound without splitting a two-byte character; both programs use it.
#pragma once

#include "platform/os/text.h"

#include <cstring>
#include <string_view>

// The length of text (stopping at its first NUL within n bytes) kept when it may hold at most maxBytes: a
// two-byte character that would straddle the bound is left out whole. A lead byte with nothing after it
// counts as one byte.
inline int Cp932FitLength(const char* text, int n, int maxBytes) {
    if (!text || n <= 0 || maxBytes <= 0)
        return 0;
    const std::string_view kept(text, strnlen(text, static_cast<size_t>(n)));
    return static_cast<int>(plat::os::Cp932PrefixLength(kept, static_cast<size_t>(maxBytes)));
}
