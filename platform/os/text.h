// Conversion between the game's CP932 (Shift-JIS) texts and UTF-8 at the edges of the platform layer.
#pragma once

#include <string>

namespace plat::os {

// Bytes that are not valid CP932 become U+FFFD; never fails.
std::string Cp932ToUtf8(const std::string& cp932);
// Characters with no CP932 form become '?'; never fails.
std::string Utf8ToCp932(const std::string& utf8);

} // namespace plat::os
