// Token stream over the body of an X file, the same for the text and the binary format: the binary format's
// number lists are handed out one number at a time, so the parser never knows which format it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::xfile {

enum class TokenKind {
    kEnd,
    kName,
    kString,
    kInteger,
    kFloat,
    kGuid,
    kOpenBrace,
    kCloseBrace,
    kSeparator, // ';' or ','
    kTemplate,  // the keyword that starts a template declaration
    kOther,     // punctuation and type keywords, which only template declarations use
    kError,
};

struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::string text; // names and strings
    uint32_t integer = 0;
    double number = 0; // integers and floats alike
};

// A number as NextNumber hands it out.
struct Number {
    double value = 0;
    uint32_t integer = 0;
    bool isFloat = false;
};

class Lexer {
public:
    // data points past the 16-byte header; floatBytes is 4 or 8 (binary float lists).
    Lexer(const uint8_t* data, size_t size, bool binary, int floatBytes);

    Token Next();
    Token Peek();
    // The next number after any separators, as Next would give it but without building a token: the bulk path
    // of vertex, face and material lists. Anything else is left for Next and gives false.
    bool NextNumber(Number* out);
    // n numbers straight from the binary list being read, when it holds them all (and they are of that kind);
    // otherwise nothing is taken and false returned, for the caller to read them one by one.
    bool TakeFloats(float* out, size_t n);
    bool TakeUints(uint32_t* out, size_t n);
    // The numbers left in the binary integer list being read (the next one is opened when this one is used up),
    // in place as little-endian words; 0 when the next numbers are not such a list. SkipUints steps past n of
    // them, n no more than PeekUints gave.
    size_t PeekUints(const uint8_t** data);
    void SkipUints(size_t n);
    // Bytes of input not yet read plus numbers still pending from a binary list.
    size_t Remaining() const;
    size_t Offset() const { return pos_; }
    const std::string& Error() const { return error_; }

private:
    Token ReadText();
    Token ReadBinary();
    Token ReadTextNumber();
    Token PendingNumber();
    Token Fail(const char* reason);
    bool ReadU16(uint16_t* v);
    bool ReadU32(uint32_t* v);
    bool OpenNextList();
    void SkipTextBetweenNumbers();
    bool TakeTextNumber(Number* out);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool binary_;
    int floatBytes_;
    bool peeked_ = false;
    Token peek_;
    uint32_t listLeft_ = 0; // numbers still to hand out from a binary list
    bool listIsFloat_ = false;
    std::string error_;
};

} // namespace plat::xfile
