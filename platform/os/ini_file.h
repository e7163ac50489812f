// Windows-style ini files (Config.ini): sections of key=value lines, names and values as CP932 bytes.
// Reads and writes behave like the Windows private-profile calls, so a file moved between systems reads the same.
#pragma once

#include <cstddef>

namespace plat::os {

// Copies the value of key in section into out, cut to size - 1 bytes (never splitting a double-byte character),
// NUL-terminated, and returns its length. A missing file, section or key gives defaultText (null means empty).
// Section and key names match without regard to ASCII case; blanks around the value and one pair of surrounding
// quotes are removed. With size 0 nothing is written and 0 is returned.
size_t IniGetString(const char* path, const char* section, const char* key, const char* defaultText, char* out,
                    size_t size);

// Sets key in section to value, creating the file, the section or the key as needed. The first matching key line
// is replaced in place; every other line keeps its bytes and its line end. New lines end like the file's first
// line (CR LF in a new file). A value ends at its first CR or LF so it cannot add lines. Returns false, leaving
// the file alone, when it exists but cannot be read, and false when it cannot be written.
bool IniSetString(const char* path, const char* section, const char* key, const char* value);

} // namespace plat::os
