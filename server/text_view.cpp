// Line bookkeeping of a view's text; lines end with CR LF (a bare LF counts as well).
#include "server/text_view.h"

#include <algorithm>

// Holds the text as one string and finds its lines by scanning for LF at each call, so no line
// index has to be kept in step.
void TextView::AppendText(const std::string& cp932) {
    text_ += cp932;
}

void TextView::AppendLog(const std::string& cp932) {
    // One line goes per call: single lines ending in a break settle at 301 counted, the last one
    // empty.
    if (LineCount() > kLogViewLineLimit)
        DeleteFirstLine();
    AppendText(cp932);
}

int TextView::LineCount() const {
    return static_cast<int>(std::count(text_.begin(), text_.end(), '\n')) + 1;
}

void TextView::DeleteFirstLine() {
    const size_t eol = text_.find('\n');
    text_.erase(0, eol == std::string::npos ? text_.size() : eol + 1);
}

std::vector<std::string> TextView::LastLines(int n) const {
    std::vector<std::string> lines;
    size_t end = text_.size();
    while (static_cast<int>(lines.size()) < n) {
        // At end 0, end - 1 would wrap and search the whole text again.
        const size_t start = end == 0 ? std::string::npos : text_.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = text_.substr(from, end - from);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
        if (start == std::string::npos)
            break;
        // "a\r\nb\r\n" yields "", "b", "a" before the reversal.
        end = start;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}
