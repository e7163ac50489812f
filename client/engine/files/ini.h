// The small ini functions every reader and writer of Config.ini goes through.
#pragma once

#include <cstddef>
#include <cstdint>

// Callers hand 256-byte buffers; a value is read into at most that many bytes with its NUL.
constexpr size_t kIniValueSize = 256;

// Clears all size bytes of buffer, then reads the key's text (empty when the file or key is missing).
void IniReadString(const char* file, const char* section, const char* key, char* buffer, size_t size);
// The key's text converted like C atoi (leading blanks and sign, digits up to the first other byte, 0 without
// digits; out-of-range numbers stop at the int32 limits). A missing key gives 0.
int32_t IniReadInt(const char* file, const char* section, const char* key);
void IniWriteString(const char* file, const char* section, const char* key, const char* text);
void IniWriteInt(const char* file, const char* section, const char* key, int32_t value);
