// Token reader over the text of a robot, stage or pilot script, with the scripts' 100 float variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

constexpr int kScriptVariableCount = 100;
// Longest token text that the number readers convert.
constexpr int kScriptTokenMaxChars = 99;
// Every caller's string buffer; the text read is cut to one less.
constexpr size_t kScriptStringBytes = 256;

class ScriptReader {
public:
    // Reads the file and unscrambles it with the key (0 for plain files); 1, or 0 when it cannot be read.
    int32_t Open(std::string_view fileName, uint32_t key);
    // The same over bytes already in memory (tools and tests).
    int32_t OpenBytes(const uint8_t* bytes, size_t count, uint32_t key);

    // Past the next CR LF pair, or to the end of the text when none follows.
    void NextLine();
    void SkipBlanks();

    // A token runs to ')' or '=' (left for the caller), ',' or ';' (stepped over), a CR LF pair or the end.
    // "@N" reads variable N; an N outside 0 to 99 reads 0.
    int32_t ReadInt();
    float ReadFloat();
    // The token's text with its inner and trailing blanks, cut to 255 characters; returns the buffer.
    char* ReadString(std::span<char, kScriptStringBytes> buffer);

    std::unique_ptr<char[]> text;
    // Always inside the text, at worst on its closing NUL; null until a text is open.
    char* cursor = nullptr;
    float variables[kScriptVariableCount] = {};

private:
    struct Token {
        const char* begin;
        const char* end;
    };
    Token NextToken();
    bool ReadVariable(const Token& token, float* value) const;
};
