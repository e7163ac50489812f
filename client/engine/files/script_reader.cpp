// Token rules of the script texts. Every loop stops at the text's closing NUL, whatever the text holds.
#include "client/engine/files/script_reader.h"

#include "client/engine/files/file_buffer.h"
#include "client/engine/files/scramble.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The C library's idea of white space, which its conversions skip.
bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal integer as the C library reads one, saturated to 32 bits instead of overflowing.
int32_t ParseInt(const char* s, const char* end) {
    while (s < end && IsCSpace(*s))
        ++s;
    bool negative = false;
    if (s < end && (*s == '+' || *s == '-'))
        negative = *s++ == '-';
    int64_t value = 0;
    const int64_t limit =
        negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
    for (; s < end && *s >= '0' && *s <= '9'; ++s) {
        value = value * 10 + (*s - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// Decimal float by the C library's rules in the "C" locale, whatever locale the process runs in.
float ParseFloat(const char* terminated) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return strtof_l(terminated, nullptr, cLocale);
}

int32_t TruncateToInt(float v) {
    if (v != v)
        return 0;
    if (v >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

int32_t ScriptReader::Open(std::string_view fileName, uint32_t key) {
    cursor = nullptr;
    text.reset();
    std::memset(variables, 0, sizeof variables);
    FileBuffer file;
    if (!file.Load(fileName))
        return 0;
    file.Unscramble(key);
    return OpenBytes(file.data.get(), static_cast<size_t>(file.size), 0);
}

int32_t ScriptReader::OpenBytes(const uint8_t* bytes, size_t count, uint32_t key) {
    cursor = nullptr;
    std::memset(variables, 0, sizeof variables);
    text = std::make_unique<char[]>(count + 1);
    if (count > 0)
        std::memcpy(text.get(), bytes, count);
    ScrambleBytes(reinterpret_cast<uint8_t*>(text.get()), count, key);
    text[count] = '\0';
    cursor = text.get();
    return 1;
}

void ScriptReader::NextLine() {
    if (!cursor)
        return;
    while (*cursor) {
        if (cursor[0] == '\r' && cursor[1] == '\n') {
            cursor += 2;
            return;
        }
        ++cursor;
    }
}

void ScriptReader::SkipBlanks() {
    if (!cursor)
        return;
    while (IsBlank(*cursor))
        ++cursor;
}

ScriptReader::Token ScriptReader::NextToken() {
    static const char kEmpty[] = "";
    if (!cursor)
        return {kEmpty, kEmpty};
    SkipBlanks();
    const char* begin = cursor;
    for (;;) {
        const char c = *cursor;
        if (c == '\0' || c == ')' || c == '=')
            return {begin, cursor};
        if (c == ',' || c == ';') {
            ++cursor;
            return {begin, cursor - 1};
        }
        // c is not the NUL, so the byte after it is still inside the text.
        if (c == '\r' && cursor[1] == '\n')
            return {begin, cursor};
        ++cursor;
    }
}

bool ScriptReader::ReadVariable(const Token& token, float* value) const {
    if (token.begin == token.end || *token.begin != '@')
        return false;
    const int32_t index = ParseInt(token.begin + 1, token.end);
    *value = (index >= 0 && index < kScriptVariableCount) ? variables[index] : 0.0f;
    return true;
}

namespace {

// The token's first n characters, n counting only what is neither blank nor '@', cut to the longest token.
const char* NumberText(const char* begin, const char* end, char (&out)[kScriptTokenMaxChars + 1]) {
    int counted = 0;
    for (const char* p = begin; p < end; ++p) {
        if (!IsBlank(*p) && *p != '@')
            ++counted;
    }
    const int n = counted < kScriptTokenMaxChars ? counted : kScriptTokenMaxChars;
    std::memcpy(out, begin, static_cast<size_t>(n));
    out[n] = '\0';
    return out + n;
}

} // namespace

int32_t ScriptReader::ReadInt() {
    const Token token = NextToken();
    float variable = 0.0f;
    if (ReadVariable(token, &variable))
        return TruncateToInt(variable);
    char buffer[kScriptTokenMaxChars + 1];
    const char* end = NumberText(token.begin, token.end, buffer);
    return ParseInt(buffer, end);
}

float ScriptReader::ReadFloat() {
    const Token token = NextToken();
    float variable = 0.0f;
    if (ReadVariable(token, &variable))
        return variable;
    char buffer[kScriptTokenMaxChars + 1];
    NumberText(token.begin, token.end, buffer);
    return ParseFloat(buffer);
}

char* ScriptReader::ReadString(std::span<char, kScriptStringBytes> buffer) {
    const Token token = NextToken();
    size_t n = static_cast<size_t>(token.end - token.begin);
    if (n > kScriptStringBytes - 1)
        n = kScriptStringBytes - 1;
    std::memcpy(buffer.data(), token.begin, n);
    buffer[n] = '\0';
    return buffer.data();
}
