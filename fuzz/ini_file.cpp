// Any bytes as Config.ini: reads stay inside their buffers, and a written value always reads back.
#include "platform/os/ini_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The process id in the name keeps fuzzers running side by side off each other's file. The string
// is static, so a pointer from c_str() stays valid for the whole run.
const std::string& TempPath() {
    static const std::string path = "/tmp/fuzz_ini_" + std::to_string(getpid()) + ".ini";
    return path;
}

void CheckRead(const char* section, const char* key) {
    char buf[17];
    std::memset(buf, 'x', sizeof buf);
    // The call is told 16 bytes while the array has 17, so the last 'x' is a guard: a longest
    // result of 15 characters puts its NUL at buf[15] and leaves buf[16] alone.
    const size_t n = plat::os::IniGetString(TempPath().c_str(), section, key, "", buf, 16);
    if (n > 15 || buf[n] != '\0' || buf[16] != 'x')
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = TempPath().c_str();
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CheckRead("Window", "w");
    CheckRead("GameSetting", "JOY_\x83W\x83\x83\x83\x93\x83v");
    // This comes after the reads above, so those see the raw input before any rewrite.
    if (!plat::os::IniSetString(path, "GameSetting", "JOY_\x83W\x83\x83\x83\x93\x83v", "12"))
        return 0;
    char buf[8];
    plat::os::IniGetString(path, "GameSetting", "JOY_\x83W\x83\x83\x83\x93\x83v", "", buf, sizeof buf);
    if (std::strcmp(buf, "12") != 0)
        std::abort();
    std::remove(path);
    return 0;
}
