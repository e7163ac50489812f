// Where the server's views are shown: ncurses panes on a terminal, or plain lines on a pipe or file.
// Texts come in CP932 and are shown as UTF-8. Callers serialise every call (the window's view lock).
#pragma once

#include "server/text_view.h"

#include <memory>
#include <string>
#include <vector>

enum ViewId { kLogView, kMemberView, kViewCount };

class ConsoleScreen {
public:
    virtual ~ConsoleScreen() = default;
    virtual void SetTitle(const std::string& cp932) = 0;
    // added is the text just appended to the view; replaced views pass their whole text.
    virtual void ViewAppended(ViewId id, const TextView& view, const std::string& added) = 0;
    virtual void ViewReplaced(ViewId id, const TextView& view) = 0;
    // Takes the keys typed so far; finished operator lines (CP932) are added to lines. Plain screens have
    // no keys of their own (their lines are read from standard input as they are).
    virtual void ReadKeys(std::vector<std::string>* lines) = 0;
    virtual bool ReadsKeys() const = 0;
};

// Panes when both standard input and output are terminals, plain lines otherwise.
std::unique_ptr<ConsoleScreen> OpenConsoleScreen();
std::unique_ptr<ConsoleScreen> OpenPlainScreen();
// A title shown on one line: its line breaks become spaces.
std::string OneLineTitle(const std::string& cp932);
