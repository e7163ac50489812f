// The text of one of the server's views (log or members), kept as an edit control would hold it.
#pragma once

#include <string>
#include <vector>

// More lines than this and the oldest goes before the next log line is added.
constexpr int kLogViewLineLimit = 300;

class TextView {
public:
    // Adds text at the end of the last line.
    void AppendText(const std::string& cp932);
    // Drops the first line while the view holds more than the limit, then adds the text.
    void AppendLog(const std::string& cp932);
    void SetText(const std::string& cp932) { text_ = cp932; }
    // Line breaks + 1, as an edit control counts its lines.
    int LineCount() const;
    const std::string& Text() const { return text_; }
    // The last n lines (without their line breaks), oldest first.
    std::vector<std::string> LastLines(int n) const;

private:
    void DeleteFirstLine();

    std::string text_;
};
