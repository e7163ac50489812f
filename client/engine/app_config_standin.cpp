// STAND-IN for the configuration issue's App::ReadConfig and App::UpdateKeyState: only the window size is read
// from Config.ini, and the key state is the keyboard's alone. The merge replaces this file.
#include "client/engine/app.h"

#include "platform/os/paths.h"
#include "platform/window/event_pump.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool EqualNoCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// As a private-profile integer read: the value's leading number, 0 when the file, section or key is missing.
int ReadIniInt(const std::string& file, const char* section, const char* key) {
    FILE* f = std::fopen(plat::os::ResolvePath(file.c_str()).c_str(), "rb");
    if (!f)
        return 0;
    char line[512];
    bool inSection = false;
    int value = 0;
    while (std::fgets(line, sizeof line, f)) {
        const std::string t = Trim(line);
        if (!t.empty() && t[0] == '[') {
            const size_t close = t.find(']');
            inSection = close != std::string::npos && EqualNoCase(Trim(t.substr(1, close - 1)), section);
            continue;
        }
        const size_t eq = t.find('=');
        if (inSection && eq != std::string::npos && EqualNoCase(Trim(t.substr(0, eq)), key)) {
            value = std::atoi(Trim(t.substr(eq + 1)).c_str());
            break;
        }
    }
    std::fclose(f);
    return value;
}

} // namespace

int App::ReadConfig() {
    const std::string file = std::string(startDirectory) + "/Config.ini";
    width = ReadIniInt(file, "Window", "w");
    height = ReadIniInt(file, "Window", "h");
    return 1;
}

void App::UpdateKeyState(uint8_t* keys) {
    plat::window::GetKeyboardState(keys);
}
