// Config.ini access over the platform's ini files; write failures are not reported, as the dialogs expect.
#include "client/engine/files/ini.h"

#include "platform/os/ini_file.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void IniReadString(const char* file, const char* section, const char* key, char* buffer, size_t size) {
    std::memset(buffer, 0, size);
    plat::os::IniGetString(file, section, key, "", buffer, std::min(size, kIniValueSize));
}

int32_t IniReadInt(const char* file, const char* section, const char* key) {
    char text[kIniValueSize];
    IniReadString(file, section, key, text, sizeof text);
    // strtol rather than atoi: atoi's overflow is undefined, and the Windows library clamps to the int limits.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void IniWriteString(const char* file, const char* section, const char* key, const char* text) {
    plat::os::IniSetString(file, section, key, text);
}

void IniWriteInt(const char* file, const char* section, const char* key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    plat::os::IniSetString(file, section, key, text);
}
