// Tokenisers of the two X file formats.
#include "platform/xfile/x_lexer.h"

#include <cstdlib>
#include <cstring>

namespace plat::xfile {

namespace {

// Token codes of the binary format.
enum BinaryToken : uint16_t {
    kBinName = 1,
    kBinString = 2,
    kBinInteger = 3,
    kBinGuid = 5,
    kBinIntegerList = 6,
    kBinFloatList = 7,
    kBinOpenBrace = 0x0a,
    kBinCloseBrace = 0x0b,
    // From here up to, but not including, kBinComma, the codes are reported as kOther. Comma and
    // semicolon are tested by their own cases because the parser treats them as separators.
    kBinFirstPunctuation = 0x0c, // ( ) [ ] < > .
    kBinComma = 0x13,
    kBinSemicolon = 0x14,
    kBinTemplate = 0x1f,
    kBinFirstKeyword = 0x28, // WORD DWORD FLOAT DOUBLE CHAR UCHAR SWORD SDWORD VOID LPSTR UNICODE CSTRING ARRAY
    kBinLastKeyword = 0x34,
};

// Applies to names in both formats. Strings are limited only by the input itself.
constexpr size_t kMaxNameLength = 4096;

// Bytes from 0x80 up count as letters, so names with non-ASCII characters stay in one piece
// whatever their encoding.
bool IsNameStart(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

// Digits, '-' and '.' may continue a name but not begin one: "Box-01.a" is a single name, while
// "01" is a number.
bool IsNameChar(uint8_t c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsNumberStart(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

// Deliberately loose: a sign is accepted anywhere, and the conversion in ReadTextNumber decides
// whether the whole run is a number.
bool IsNumberChar(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

Token Simple(TokenKind kind) {
    Token t;
    t.kind = kind;
    return t;
}

} // namespace

// Both formats produce the same tokens, so the parser need not know which one it reads. pos_ is
// the next unread byte and never exceeds size_, which the unsigned subtractions size_ - pos_
// depend on. The binary format also keeps listLeft_ and listIsFloat_, because one list token in
// the input is handed out as many number tokens.
Lexer::Lexer(const uint8_t* data, size_t size, bool binary, int floatBytes)
    : data_(data), size_(size), binary_(binary), floatBytes_(floatBytes) {}

// Looks one token ahead. The input position has already moved past the stored token, and the
// following Next hands it out instead of reading.
Token Lexer::Peek() {
    if (!peeked_) {
        peek_ = Next();
        peeked_ = true;
    }
    return peek_;
}

Token Lexer::Next() {
    if (peeked_) {
        peeked_ = false;
        return peek_;
    }
    // An error is final: once one is recorded, no more input is read and each further read gives
    // kError.
    if (!error_.empty())
        return Simple(TokenKind::kError);
    return binary_ ? ReadBinary() : ReadText();
}

// An upper bound on how many numbers can still follow, not an exact byte count. Numbers pending in
// a binary list are counted on top of their bytes: ten 4-byte integers in the last 40 bytes give
// 50.
size_t Lexer::Remaining() const {
    return size_ - pos_ + listLeft_;
}

// The 16 added is the length of the file header, which the lexer's data does not include.
Token Lexer::Fail(const char* reason) {
    if (error_.empty())
        error_ = std::string(reason) + " at byte " + std::to_string(pos_ + 16);
    return Simple(TokenKind::kError);
}

// Built byte by byte, low byte first, so the result does not depend on the machine's byte order:
// 14 00 in hex reads as 0x14, a semicolon. If too few bytes remain, nothing is consumed.
bool Lexer::ReadU16(uint16_t* v) {
    if (size_ - pos_ < 2)
        return false;
    *v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
}

bool Lexer::ReadU32(uint32_t* v) {
    if (size_ - pos_ < 4)
        return false;
    *v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
         static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
}

Token Lexer::ReadText() {
    // Loops because blanks and comments can alternate. Zero bytes count as blanks, and both '#'
    // and "//" start a comment that runs to the end of the line.
    for (;;) {
        while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' ||
                                data_[pos_] == '\n' || data_[pos_] == 0))
            ++pos_;
        if (pos_ >= size_)
            return Simple(TokenKind::kEnd);
        const uint8_t c = data_[pos_];
        const bool slashComment = c == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/';
        if (c != '#' && !slashComment)
            break;
        while (pos_ < size_ && data_[pos_] != '\n')
            ++pos_;
    }
    const uint8_t c = data_[pos_];
    if (c == '{' || c == '}' || c == ';' || c == ',') {
        ++pos_;
        return Simple(c == '{' ? TokenKind::kOpenBrace : c == '}' ? TokenKind::kCloseBrace : TokenKind::kSeparator);
    }
    if (c == '"') {
        // The string ends at the next quote and has no escapes, so backslashes in a path are kept
        // as written. With quotes at 10 and 13 the text is 13 - 10 - 1 = 2 bytes long and reading
        // resumes at 14.
        const void* end = std::memchr(data_ + pos_ + 1, '"', size_ - pos_ - 1);
        if (!end)
            return Fail("unterminated string");
        const size_t stop = static_cast<const uint8_t*>(end) - data_;
        Token t = Simple(TokenKind::kString);
        t.text.assign(reinterpret_cast<const char*>(data_ + pos_ + 1), stop - pos_ - 1);
        pos_ = stop + 1;
        return t;
    }
    // The contents are not looked at; the parser only needs to know that a GUID stood here.
    if (c == '<') {
        const void* end = std::memchr(data_ + pos_, '>', size_ - pos_);
        if (!end)
            return Fail("unterminated GUID");
        pos_ = static_cast<const uint8_t*>(end) - data_ + 1;
        return Simple(TokenKind::kGuid);
    }
    // A point starts a number only when a digit follows, as in ".5". The points of "[...]" in a
    // template come out as kOther tokens instead.
    const bool digitNext = pos_ + 1 < size_ && data_[pos_ + 1] >= '0' && data_[pos_ + 1] <= '9';
    if (IsNumberStart(c) && (c != '.' || digitNext))
        return ReadTextNumber();
    if (IsNameStart(c)) {
        const size_t start = pos_;
        while (pos_ < size_ && IsNameChar(data_[pos_]))
            ++pos_;
        if (pos_ - start > kMaxNameLength)
            return Fail("name too long");
        Token t = Simple(TokenKind::kName);
        t.text.assign(reinterpret_cast<const char*>(data_ + start), pos_ - start);
        // The keyword is matched in lower case only; any other spelling remains an ordinary name.
        if (t.text == "template")
            t.kind = TokenKind::kTemplate;
        return t;
    }
    if (c == '[' || c == ']' || c == '(' || c == ')' || c == '.' || c == '>') {
        ++pos_;
        return Simple(TokenKind::kOther);
    }
    return Fail("unexpected character");
}

Token Lexer::ReadTextNumber() {
    const size_t start = pos_;
    bool isFloat = false;
    while (pos_ < size_ && IsNumberChar(data_[pos_])) {
        if (data_[pos_] == '.' || data_[pos_] == 'e' || data_[pos_] == 'E')
            isFloat = true;
        ++pos_;
    }
    if (pos_ - start > 64)
        return Fail("number too long");
    // The digits are copied because strtod and strtoll need a terminating zero, which the input
    // does not provide. The limit of 64 characters leaves room for it.
    char buf[72];
    std::memcpy(buf, data_ + start, pos_ - start);
    buf[pos_ - start] = 0;
    char* end = nullptr;
    Token t = Simple(isFloat ? TokenKind::kFloat : TokenKind::kInteger);
    if (isFloat) {
        t.number = std::strtod(buf, &end);
    } else {
        // A negative value wraps in integer but keeps its sign in number, and a value too large
        // for 32 bits likewise shows only in number. Range checks therefore have to use number.
        const long long v = std::strtoll(buf, &end, 10);
        t.number = static_cast<double>(v);
        t.integer = static_cast<uint32_t>(v);
    }
    // The conversion must use up the whole run: "3-4" stops after the 3 and is refused, as is a
    // lone sign.
    if (end != buf + (pos_ - start))
        return Fail("malformed number");
    return t;
}

// Hands out one number of the open list. Call it only while listLeft_ is above zero, since the
// count is lowered before anything else.
Token Lexer::PendingNumber() {
    --listLeft_;
    if (listIsFloat_) {
        Token t = Simple(TokenKind::kFloat);
        if (floatBytes_ == 8) {
            // The low half of a double comes first in the file. The bits are copied with memcpy,
            // as reading them through a cast pointer would break the aliasing rules.
            uint32_t lo = 0, hi = 0;
            if (!ReadU32(&lo) || !ReadU32(&hi))
                return Fail("float list runs past the end");
            const uint64_t bits = static_cast<uint64_t>(hi) << 32 | lo;
            double d;
            std::memcpy(&d, &bits, 8);
            t.number = d;
        } else {
            uint32_t bits = 0;
            if (!ReadU32(&bits))
                return Fail("float list runs past the end");
            float f;
            std::memcpy(&f, &bits, 4);
            t.number = f;
        }
        return t;
    }
    Token t = Simple(TokenKind::kInteger);
    if (!ReadU32(&t.integer))
        return Fail("integer list runs past the end");
    t.number = t.integer;
    return t;
}

Token Lexer::ReadBinary() {
    // Inside a list the next bytes are raw values without token codes, so this must be tested
    // before a code is read.
    if (listLeft_ > 0)
        return PendingNumber();
    if (pos_ >= size_)
        return Simple(TokenKind::kEnd);
    uint16_t code = 0;
    if (!ReadU16(&code))
        return Fail("truncated token");
    switch (code) {
    case kBinName:
    case kBinString: {
        uint32_t count = 0;
        // The length is compared with the bytes left before the text is copied, so a false length
        // cannot cause a large allocation.
        if (!ReadU32(&count) || count > size_ - pos_)
            return Fail("text runs past the end");
        if (code == kBinName && count > kMaxNameLength)
            return Fail("name too long");
        Token t = Simple(code == kBinName ? TokenKind::kName : TokenKind::kString);
        t.text.assign(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        // The separator after a string is an ordinary token of its own; the parser skips it like any other.
        return t;
    }
    case kBinInteger: {
        Token t = Simple(TokenKind::kInteger);
        if (!ReadU32(&t.integer))
            return Fail("truncated integer");
        t.number = t.integer;
        return t;
    }
    case kBinGuid:
        if (size_ - pos_ < 16)
            return Fail("truncated GUID");
        pos_ += 16;
        return Simple(TokenKind::kGuid);
    case kBinIntegerList:
    case kBinFloatList: {
        uint32_t count = 0;
        if (!ReadU32(&count))
            return Fail("truncated list");
        const size_t width = code == kBinFloatList ? static_cast<size_t>(floatBytes_) : 4;
        // Dividing avoids an overflow that count * width could have on a 32-bit size_t. With 100
        // bytes left and 8-byte floats, at most 12 entries fit.
        if (count > (size_ - pos_) / width)
            return Fail("list runs past the end");
        listLeft_ = count;
        listIsFloat_ = code == kBinFloatList;
        // The list header is no token of its own; the caller gets the first number straight away.
        return ReadBinary();
    }
    case kBinOpenBrace:
        return Simple(TokenKind::kOpenBrace);
    case kBinCloseBrace:
        return Simple(TokenKind::kCloseBrace);
    case kBinComma:
    case kBinSemicolon:
        return Simple(TokenKind::kSeparator);
    case kBinTemplate:
        return Simple(TokenKind::kTemplate);
    default:
        // Punctuation and type keywords turn up in template declarations, which the parser skips,
        // so they share one kind. A code outside the known ranges ends the reading, because its
        // length is unknown and the next token could not be found.
        if ((code >= kBinFirstPunctuation && code < kBinComma) || (code >= kBinFirstKeyword && code <= kBinLastKeyword))
            return Simple(TokenKind::kOther);
        return Fail("unknown binary token");
    }
}

} // namespace plat::xfile
