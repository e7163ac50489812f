// Conversion between the game's CP932 (Shift-JIS) texts and UTF-8 at the edges of the platform layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::os {

// Bytes that are not valid CP932 become U+FFFD; never fails.
std::string Cp932ToUtf8(const std::string& cp932);
// Characters with no CP932 form become '?'; never fails.
std::string Utf8ToCp932(const std::string& utf8);

// A byte that starts a two-byte CP932 character. Its trail byte may look like ASCII ('\', ']', 'v'...) and must
// never be read as one.
inline bool IsCp932LeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Bytes of the longest prefix of text of at most maxBytes that does not end inside a two-byte character.
size_t Cp932PrefixLength(std::string_view text, size_t maxBytes);

// True for well-formed UTF-8; names that fail it are taken as CP932.
bool IsValidUtf8(std::string_view text);

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Byte-wise equality with ASCII letters in either case, as Windows compares names.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace plat::os
