// Windows text-mode line reading and writing over stdio in binary mode.
#include "platform/os/text_mode_file.h"

#include <cstdio>

namespace plat::os {

namespace {

constexpr int kCtrlZ = 0x1A;

} // namespace

bool ReadFirstLineTextMode(const std::string& path, int maxBytes, std::string* line) {
    line->clear();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // The limit counts stored bytes, so a CR LF pair uses up one. With maxBytes 0 nothing is read,
    // yet an existing file still gives true.
    while (static_cast<int>(line->size()) < maxBytes) {
        int c = std::fgetc(f);
        if (c == EOF || c == kCtrlZ)
            break;
        if (c == '\r') {
            // A CR is dropped only before LF. Any other byte is pushed back for the next round, so
            // a lone CR stays in the line.
            const int next = std::fgetc(f);
            if (next == '\n')
                c = '\n';
            else if (next != EOF)
                std::ungetc(next, f);
        }
        line->push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    std::fclose(f);
    return true;
}

namespace {
// Every '\n' is written as CR LF, as Windows text mode writes it.
bool PutTextMode(const std::string& path, const std::string& text, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f)
        return false;
    bool ok = true;
    for (char c : text) {
        // The text should hold bare LFs: a CR LF already in it would come out as CR CR LF.
        if (c == '\n' && std::fputc('\r', f) == EOF)
            ok = false;
        if (std::fputc(c, f) == EOF)
            ok = false;
    }
    // Buffered bytes may reach the disk only here, so a full disk can first show as a failing
    // fclose.
    if (std::fclose(f) != 0)
        ok = false;
    return ok;
}
} // namespace

bool WriteTextMode(const std::string& path, const std::string& text) {
    return PutTextMode(path, text, "wb");
}

bool AppendTextMode(const std::string& path, const std::string& text) {
    return PutTextMode(path, text, "ab");
}

} // namespace plat::os
