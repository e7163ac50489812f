// Tokenisers of the two X file formats.
#include "platform/xfile/x_lexer.h"

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace plat::xfile {

// Binary lists are copied as they lie.
static_assert(std::endian::native == std::endian::little, "X files are little-endian");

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
    kBinFirstPunctuation = 0x0c, // ( ) [ ] < > .
    kBinComma = 0x13,
    kBinSemicolon = 0x14,
    kBinTemplate = 0x1f,
    kBinFirstKeyword = 0x28, // WORD DWORD FLOAT DOUBLE CHAR UCHAR SWORD SDWORD VOID LPSTR UNICODE CSTRING ARRAY
    kBinLastKeyword = 0x34,
};

constexpr size_t kMaxNameLength = 4096;

bool IsNameStart(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameChar(uint8_t c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsNumberStart(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}

bool IsNumberChar(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

Token Simple(TokenKind kind) {
    Token t;
    t.kind = kind;
    return t;
}

} // namespace

Lexer::Lexer(const uint8_t* data, size_t size, bool binary, int floatBytes)
    : data_(data), size_(size), binary_(binary), floatBytes_(floatBytes) {}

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
    if (!error_.empty())
        return Simple(TokenKind::kError);
    return binary_ ? ReadBinary() : ReadText();
}

// Blanks, comments and separators before the next token of a text file.
void Lexer::SkipTextBetweenNumbers() {
    for (;;) {
        while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' ||
                                data_[pos_] == '\n' || data_[pos_] == 0 || data_[pos_] == ',' || data_[pos_] == ';'))
            ++pos_;
        if (pos_ >= size_)
            return;
        const bool slashComment = data_[pos_] == '/' && pos_ + 1 < size_ && data_[pos_ + 1] == '/';
        if (data_[pos_] != '#' && !slashComment)
            return;
        while (pos_ < size_ && data_[pos_] != '\n')
            ++pos_;
    }
}

// A text number converted in place. Anything out of the ordinary (a '+' sign, a value out of range, a malformed
// number) is left to the token reader, which converts or reports it.
bool Lexer::TakeTextNumber(Number* out) {
    SkipTextBetweenNumbers();
    if (pos_ >= size_)
        return false;
    const uint8_t c = data_[pos_];
    const bool digitNext = pos_ + 1 < size_ && data_[pos_ + 1] >= '0' && data_[pos_ + 1] <= '9';
    if (!IsNumberStart(c) || c == '+' || (c == '.' && !digitNext))
        return false;
    size_t end = pos_;
    bool isFloat = false;
    while (end < size_ && IsNumberChar(data_[end])) {
        isFloat = isFloat || data_[end] == '.' || data_[end] == 'e' || data_[end] == 'E';
        ++end;
    }
    const char* first = reinterpret_cast<const char*>(data_ + pos_);
    const char* last = reinterpret_cast<const char*>(data_ + end);
    if (last - first > 64)
        return false;
    if (isFloat) {
        double d = 0;
        const std::from_chars_result r = std::from_chars(first, last, d, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr != last)
            return false;
        out->value = d;
        out->isFloat = true;
    } else {
        long long v = 0;
        const std::from_chars_result r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            return false;
        out->value = static_cast<double>(v);
        out->integer = static_cast<uint32_t>(v);
        out->isFloat = false;
    }
    pos_ = end;
    return true;
}

bool Lexer::NextNumber(Number* out) {
    if (!peeked_ && error_.empty() && !binary_ && TakeTextNumber(out))
        return true;
    for (;;) {
        if (!peeked_ && error_.empty() && binary_ && listLeft_ > 0) {
            // The common case of a binary file: straight from the list.
            --listLeft_;
            uint32_t bits = 0;
            if (!listIsFloat_) {
                if (!ReadU32(&out->integer)) {
                    Fail("integer list runs past the end");
                    return false;
                }
                out->value = out->integer;
                out->isFloat = false;
                return true;
            }
            if (floatBytes_ == 4) {
                if (!ReadU32(&bits)) {
                    Fail("float list runs past the end");
                    return false;
                }
                float f;
                std::memcpy(&f, &bits, 4);
                out->value = f;
                out->isFloat = true;
                return true;
            }
            ++listLeft_;
        }
        Token t = Next();
        if (t.kind == TokenKind::kSeparator)
            continue;
        if (t.kind != TokenKind::kInteger && t.kind != TokenKind::kFloat) {
            peek_ = std::move(t);
            peeked_ = true;
            return false;
        }
        out->value = t.number;
        out->integer = t.integer;
        out->isFloat = t.kind == TokenKind::kFloat;
        return true;
    }
}

// Steps over separators to the list that comes next, when nothing of the present list is left.
bool Lexer::OpenNextList() {
    while (listLeft_ == 0) {
        if (size_ - pos_ < 2)
            return false;
        const uint16_t code = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        if (code == kBinComma || code == kBinSemicolon) {
            pos_ += 2;
            continue;
        }
        if ((code != kBinIntegerList && code != kBinFloatList) || size_ - pos_ < 6)
            return false;
        const uint32_t count = static_cast<uint32_t>(data_[pos_ + 2]) | static_cast<uint32_t>(data_[pos_ + 3]) << 8 |
                               static_cast<uint32_t>(data_[pos_ + 4]) << 16 |
                               static_cast<uint32_t>(data_[pos_ + 5]) << 24;
        const size_t width = code == kBinFloatList ? static_cast<size_t>(floatBytes_) : 4;
        // A list that runs past the end is left for the token reader to report.
        if (count > (size_ - pos_ - 6) / width)
            return false;
        pos_ += 6;
        listLeft_ = count;
        listIsFloat_ = code == kBinFloatList;
    }
    return true;
}

bool Lexer::TakeFloats(float* out, size_t n) {
    if (peeked_ || !error_.empty() || !binary_ || (listLeft_ == 0 && !OpenNextList()) || !listIsFloat_ || listLeft_ < n)
        return false;
    if (floatBytes_ == 4) {
        std::memcpy(out, data_ + pos_, n * 4);
        pos_ += n * 4;
    } else {
        for (size_t i = 0; i < n; ++i) {
            double d;
            std::memcpy(&d, data_ + pos_ + 8 * i, 8);
            out[i] = static_cast<float>(d);
        }
        pos_ += n * 8;
    }
    listLeft_ -= uint32_t(n);
    return true;
}

bool Lexer::TakeUints(uint32_t* out, size_t n) {
    if (peeked_ || !error_.empty() || !binary_ || (listLeft_ == 0 && !OpenNextList()) || listIsFloat_ || listLeft_ < n)
        return false;
    std::memcpy(out, data_ + pos_, n * 4);
    pos_ += n * 4;
    listLeft_ -= uint32_t(n);
    return true;
}

size_t Lexer::PeekUints(const uint8_t** data) {
    if (peeked_ || !error_.empty() || !binary_ || (listLeft_ == 0 && !OpenNextList()) || listIsFloat_)
        return 0;
    *data = data_ + pos_;
    return listLeft_;
}

void Lexer::SkipUints(size_t n) {
    pos_ += n * 4;
    listLeft_ -= uint32_t(n);
}

size_t Lexer::Remaining() const {
    return size_ - pos_ + listLeft_;
}

Token Lexer::Fail(const char* reason) {
    if (error_.empty())
        error_ = std::string(reason) + " at byte " + std::to_string(pos_ + 16);
    return Simple(TokenKind::kError);
}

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
        const void* end = std::memchr(data_ + pos_ + 1, '"', size_ - pos_ - 1);
        if (!end)
            return Fail("unterminated string");
        const size_t stop = static_cast<const uint8_t*>(end) - data_;
        Token t = Simple(TokenKind::kString);
        t.text.assign(reinterpret_cast<const char*>(data_ + pos_ + 1), stop - pos_ - 1);
        pos_ = stop + 1;
        return t;
    }
    if (c == '<') {
        const void* end = std::memchr(data_ + pos_, '>', size_ - pos_);
        if (!end)
            return Fail("unterminated GUID");
        pos_ = static_cast<const uint8_t*>(end) - data_ + 1;
        return Simple(TokenKind::kGuid);
    }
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
    char buf[72];
    std::memcpy(buf, data_ + start, pos_ - start);
    buf[pos_ - start] = 0;
    char* end = nullptr;
    Token t = Simple(isFloat ? TokenKind::kFloat : TokenKind::kInteger);
    if (isFloat) {
        t.number = std::strtod(buf, &end);
    } else {
        const long long v = std::strtoll(buf, &end, 10);
        t.number = static_cast<double>(v);
        t.integer = static_cast<uint32_t>(v);
    }
    if (end != buf + (pos_ - start))
        return Fail("malformed number");
    return t;
}

Token Lexer::PendingNumber() {
    --listLeft_;
    if (listIsFloat_) {
        Token t = Simple(TokenKind::kFloat);
        if (floatBytes_ == 8) {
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
        if (count > (size_ - pos_) / width)
            return Fail("list runs past the end");
        listLeft_ = count;
        listIsFloat_ = code == kBinFloatList;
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
        if ((code >= kBinFirstPunctuation && code < kBinComma) || (code >= kBinFirstKeyword && code <= kBinLastKeyword))
            return Simple(TokenKind::kOther);
        return Fail("unknown binary token");
    }
}

} // namespace plat::xfile
