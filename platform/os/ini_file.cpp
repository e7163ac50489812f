// Ini files read and written as raw bytes: CP932 names and values pass through untouched, line ends are kept.
#include "platform/os/ini_file.h"

#include "platform/os/paths.h"
#include "platform/os/text.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plat::os {

namespace {

constexpr size_t kNotFound = std::string_view::npos;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Finds an ASCII byte outside double-byte characters.
size_t FindChar(std::string_view s, char c) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] == c)
            return i;
    }
    return kNotFound;
}

// ASCII letters match either case; double-byte characters match only byte for byte.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
                return false;
            ++i;
        } else if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

struct Line {
    size_t begin; // first byte of the line
    size_t end;   // one past its last byte before the line end
    size_t next;  // start of the following line (end when the file stops without a line end)
};

// Lines end at CR LF, LF or a lone CR, as Windows accepts all three.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed and unquoted
    size_t nameEnd = 0;     // offset in the line just past the key name
};

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

ParsedLine ParseLine(std::string_view line) {
    ParsedLine parsed;
    const std::string_view body = Trim(line);
    if (body.empty() || body.front() == ';')
        return parsed;
    if (body.front() == '[') {
        std::string_view inner = body.substr(1);
        const size_t close = FindChar(inner, ']');
        if (close != kNotFound)
            inner = inner.substr(0, close);
        parsed.kind = LineKind::Section;
        parsed.name = Trim(inner);
        return parsed;
    }
    const size_t eq = FindChar(line, '=');
    if (eq == kNotFound)
        return parsed;
    parsed.name = Trim(line.substr(0, eq));
    if (parsed.name.empty())
        return parsed;
    parsed.kind = LineKind::Key;
    parsed.nameEnd = static_cast<size_t>(parsed.name.data() + parsed.name.size() - line.data());
    parsed.value = Unquote(Trim(line.substr(eq + 1)));
    return parsed;
}

enum class FileState { kRead, kMissing, kUnreadable };

FileState ReadWholeFile(const char* path, std::string* text) {
    FILE* f = std::fopen(HostPath(path ? path : "").c_str(), "rb");
    if (!f)
        return errno == ENOENT || errno == ENOTDIR ? FileState::kMissing : FileState::kUnreadable;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok ? FileState::kRead : FileState::kUnreadable;
}

bool WriteTo(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return (std::fclose(f) == 0) && wrote;
}

// Writes beside the file and renames over it, so a failed write never leaves half a Config.ini behind. The
// temporary name is the writer's own: two clients writing at once must not interleave in one temporary file.
bool WriteWholeFile(const char* gamePath, const std::string& text) {
    static std::atomic<uint32_t> writes{0};
    const std::string path = HostPath(gamePath ? gamePath : "");
    const std::string temp =
        path + ".new." + std::to_string(static_cast<long>(getpid())) + "." + std::to_string(writes.fetch_add(1));
    if (WriteTo(temp, text) && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return WriteTo(path, text);
}

struct Document {
    std::string text;
    std::vector<Line> lines;

    std::string_view LineText(size_t i) const {
        return std::string_view(text).substr(lines[i].begin, lines[i].end - lines[i].begin);
    }
    ParsedLine Parse(size_t i) const { return ParseLine(LineText(i)); }

    size_t FindSection(std::string_view section) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            const ParsedLine p = Parse(i);
            if (p.kind == LineKind::Section && NamesEqual(p.name, section))
                return i;
        }
        return kNotFound;
    }
    // One past the last line of the section whose header is line header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && Parse(i).kind != LineKind::Section)
            ++i;
        return i;
    }
    size_t FindKey(size_t header, std::string_view key) const {
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            const ParsedLine p = Parse(i);
            if (p.kind == LineKind::Key && NamesEqual(p.name, key))
                return i;
        }
        return kNotFound;
    }
    // The line end new lines get: that of the first line, CR LF when there is none.
    std::string LineEnd() const {
        for (const Line& l : lines) {
            if (l.next > l.end)
                return text.substr(l.end, l.next - l.end);
        }
        return "\r\n";
    }
};

Document Load(const char* path, FileState* state) {
    Document doc;
    *state = ReadWholeFile(path, &doc.text);
    if (*state != FileState::kRead)
        doc.text.clear();
    doc.lines = SplitLines(doc.text);
    return doc;
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string s(key);
    s += '=';
    s += value;
    return s;
}

std::string WithNewSection(const Document& doc, std::string_view section, std::string_view keyLine) {
    const std::string eol = doc.LineEnd();
    std::string out = doc.text;
    if (!doc.lines.empty() && doc.lines.back().next == doc.lines.back().end)
        out += eol;
    out += '[';
    out += section;
    out += ']';
    out += eol;
    out += keyLine;
    out += eol;
    return out;
}

// A new key goes after the last key of its section, ahead of the blank lines and notes that end it.
std::string WithNewKey(const Document& doc, size_t header, std::string_view keyLine) {
    size_t last = header;
    const size_t end = doc.SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (doc.Parse(i).kind == LineKind::Key)
            last = i;
    }
    const Line& at = doc.lines[last];
    const std::string eol = doc.LineEnd();
    std::string out = doc.text.substr(0, at.next);
    if (at.next == at.end)
        out += eol;
    out += keyLine;
    out += eol;
    out += doc.text.substr(at.next);
    return out;
}

std::string WithReplacedValue(const Document& doc, size_t index, std::string_view value) {
    const Line& at = doc.lines[index];
    const ParsedLine p = doc.Parse(index);
    std::string out = doc.text.substr(0, at.begin + p.nameEnd);
    out += '=';
    out += value;
    out += doc.text.substr(at.end);
    return out;
}

} // namespace

size_t IniGetString(const char* path, const char* section, const char* key, const char* defaultText, char* out,
                    size_t size) {
    if (size == 0)
        return 0;
    std::string_view value = defaultText ? defaultText : "";
    FileState state;
    const Document doc = Load(path, &state);
    if (state == FileState::kRead && section && key) {
        const size_t header = doc.FindSection(section);
        const size_t line = header == kNotFound ? kNotFound : doc.FindKey(header, key);
        if (line != kNotFound)
            value = doc.Parse(line).value;
    }
    const size_t n = Cp932PrefixLength(value, size - 1);
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

bool IniSetString(const char* path, const char* section, const char* key, const char* value) {
    if (!section || !key || !*key)
        return false;
    std::string_view v = value ? value : "";
    v = v.substr(0, std::min(v.find('\r'), v.find('\n')));
    FileState state;
    const Document doc = Load(path, &state);
    // Writing what could be read of a file that exists would throw away the rest of it.
    if (state == FileState::kUnreadable)
        return false;
    const size_t header = doc.FindSection(section);
    if (header == kNotFound)
        return WriteWholeFile(path, WithNewSection(doc, section, KeyLine(key, v)));
    const size_t line = doc.FindKey(header, key);
    if (line == kNotFound)
        return WriteWholeFile(path, WithNewKey(doc, header, KeyLine(key, v)));
    return WriteWholeFile(path, WithReplacedValue(doc, line, v));
}

} // namespace plat::os
