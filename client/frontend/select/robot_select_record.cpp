// Reading "charaselect.sdt" as a Windows text-mode stream reads it: CR LF is one line break and Ctrl-Z ends it.
#include "client/frontend/select/robot_select_record.h"

#include "client/engine/files/file_buffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Bytes of a line read into a 99-byte buffer: 98 and the NUL.
constexpr size_t kLineLimit = 98;
constexpr char kEndOfText = 0x1A;

std::string TextModeBytes(const FileBuffer& file) {
    std::string text;
    text.reserve(size_t(file.size));
    for (int32_t i = 0; i < file.size; ++i) {
        const char c = char(file.data[size_t(i)]);
        if (c == kEndOfText)
            break;
        if (c == '\r' && i + 1 < file.size && file.data[size_t(i) + 1] == '\n')
            continue;
        text.push_back(c);
    }
    return text;
}

// As fgets: up to the line break (kept) or the limit; nothing when the text is used up.
void ReadLine(const std::string& text, size_t* at, char* out) {
    size_t n = 0;
    while (*at < text.size() && n < kLineLimit) {
        const char c = text[(*at)++];
        out[n++] = c;
        if (c == '\n')
            break;
    }
    out[n] = '\0';
}

// "%d,%f" as scanf reads it: what fails to match stays as it was.
void ReadTechnique(const char* rest, RobotSelectRecord* record) {
    char* end = nullptr;
    const long technique = std::strtol(rest, &end, 10);
    if (end == rest)
        return;
    record->technique = int32_t(technique);
    if (*end != ',')
        return;
    const char* number = end + 1;
    const float reflection = std::strtof(number, &end);
    if (end != number)
        record->reflection = reflection;
}

} // namespace

int32_t ReadRobotSelectRecord(const char* fileName, uint8_t disableShader, RobotSelectRecord* record) {
    *record = RobotSelectRecord();
    FileBuffer file;
    int32_t read = 0;
    if (fileName && file.Load(fileName)) {
        read = 1;
        const std::string text = TextModeBytes(file);
        size_t at = 0;
        ReadLine(text, &at, record->name);
        for (char* weapon : record->weapons)
            ReadLine(text, &at, weapon);
        ReadTechnique(text.c_str() + at, record);
    }
    if (disableShader == 1)
        record->technique = kPreviewFixedFunction;
    return read;
}
