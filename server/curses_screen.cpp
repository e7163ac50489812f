// The server's window on a terminal: a title bar, the log pane, the member pane and the operator line.
#include "server/console_screen.h"

#include "platform/os/text.h"
#include "server/settings_dialog.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <ncurses.h>

namespace {

// Covers the terminal with four ncurses windows and redraws them from what CursesScreen holds: the
// title, pointers to the two views and the text typed so far. Open comes before any drawing, since
// it sets up the terminal and then calls Layout to create the windows; Layout runs again on a
// resize. The draw methods only stage their window, and Refresh sends the staged changes out
// together. Typed characters gather in input_ until Enter turns them into a CP932 line for the
// caller.
constexpr int kMemberRows = 12;
constexpr int kMaxOperatorLine = 255;
const char kPrompt[] = "> ";

// Takes wc as a whole code point: U+3042 falls in the three-byte branch and becomes E3 81 82.
void AppendUtf8(std::string* out, wchar_t wc) {
    const unsigned c = static_cast<unsigned>(wc);
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

class CursesScreen : public ConsoleScreen {
public:
    bool Open() {
        // newterm returns null on failure where initscr would end the program, so the caller can
        // still fall back to plain lines.
        term_ = newterm(nullptr, stdout, stdin);
        if (!term_)
            return false;
        set_term(term_);
        cbreak();
        noecho();
        keypad(stdscr, TRUE);
        // Makes wget_wch return ERR when no key is waiting; without it ReadKeys would block.
        nodelay(stdscr, TRUE);
        Layout();
        return true;
    }
    // The windows go while their screen still exists, and endwin restores the terminal before
    // delscreen frees the screen.
    ~CursesScreen() override {
        DeleteWindows();
        endwin();
        delscreen(term_);
    }

    void SetTitle(const std::string& cp932) override {
        title_ = plat::os::Cp932ToUtf8(OneLineTitle(cp932));
        // The terminal's own title too, as the window's title bar showed it.
        std::printf("\033]0;%s\007", title_.c_str());
        std::fflush(stdout);
        DrawTitle();
        Refresh();
    }
    void ViewAppended(ViewId id, const TextView& view, const std::string&) override { ViewReplaced(id, view); }
    void ViewReplaced(ViewId id, const TextView& view) override {
        // Keeps the address, not a copy: the view must outlive its use here, because a resize
        // draws from it again.
        views_[id] = &view;
        DrawView(id);
        Refresh();
    }
    void ReadKeys(std::vector<std::string>* lines) override;
    bool ReadsKeys() const override { return true; }

private:
    void Layout();
    void SubmitInput(std::vector<std::string>* lines);
    void DeleteWindows();
    void DrawTitle();
    void DrawView(ViewId id);
    void DrawInput();
    void Refresh();

    SCREEN* term_ = nullptr;
    WINDOW* titleWin_ = nullptr;
    WINDOW* panes_[kViewCount] = {};
    WINDOW* inputWin_ = nullptr;
    const TextView* views_[kViewCount] = {};
    std::string title_;
    std::wstring input_;
};

void CursesScreen::Layout() {
    DeleteWindows();
    int h, w;
    getmaxyx(stdscr, h, w);
    // The title and operator line take two rows. With 24 rows the members get 12 and the log 10;
    // with 10 rows they get (10 - 3) / 2 = 3 and 5.
    const int memberRows = h > kMemberRows + 6 ? kMemberRows : (h > 6 ? (h - 3) / 2 : 1);
    const int logRows = h - 2 - memberRows > 0 ? h - 2 - memberRows : 1;
    titleWin_ = newwin(1, w, 0, 0);
    panes_[kLogView] = newwin(logRows, w, 1, 0);
    panes_[kMemberView] = newwin(memberRows, w, 1 + logRows, 0);
    inputWin_ = newwin(1, w, h - 1, 0);
    wbkgd(titleWin_, A_REVERSE);
    wbkgd(panes_[kMemberView], A_BOLD);
    for (WINDOW* pane : panes_)
        scrollok(pane, TRUE);
    // The new windows are blank, so everything is drawn again from the kept state.
    DrawTitle();
    DrawView(kLogView);
    DrawView(kMemberView);
    DrawInput();
    Refresh();
}

void CursesScreen::DeleteWindows() {
    for (WINDOW** win : {&titleWin_, &panes_[kLogView], &panes_[kMemberView], &inputWin_}) {
        if (*win)
            delwin(*win);
        *win = nullptr;
    }
}

void CursesScreen::DrawTitle() {
    werase(titleWin_);
    mvwaddstr(titleWin_, 0, 0, title_.c_str());
    wnoutrefresh(titleWin_);
}

void CursesScreen::DrawView(ViewId id) {
    WINDOW* pane = panes_[id];
    werase(pane);
    if (views_[id]) {
        // Asks for one line more than the pane has rows, so that dropping an empty last line still
        // leaves enough to fill it. If none is dropped, the surplus top line scrolls off.
        std::vector<std::string> lines = views_[id]->LastLines(getmaxy(pane) + 1);
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        wmove(pane, 0, 0);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The break goes before a line, not after it: one after the last line would scroll a
            // full pane and leave its bottom row blank.
            if (i > 0)
                waddch(pane, '\n');
            waddstr(pane, plat::os::Cp932ToUtf8(lines[i]).c_str());
        }
    }
    wnoutrefresh(pane);
}

void CursesScreen::DrawInput() {
    werase(inputWin_);
    mvwaddstr(inputWin_, 0, 0, kPrompt);
    // Show the end of a line longer than the row.
    const int room = getmaxx(inputWin_) - static_cast<int>(std::strlen(kPrompt)) - 1;
    std::wstring shown = input_;
    // With 80 columns room is 80 - 2 - 1 = 77, so a line of 100 letters shows its last 77. Only
    // the display is cut; input_ stays whole.
    if (room > 0 && static_cast<int>(shown.size()) > room)
        shown = shown.substr(shown.size() - room);
    waddwstr(inputWin_, shown.c_str());
    wnoutrefresh(inputWin_);
}

void CursesScreen::Refresh() {
    // Staged last, because doupdate leaves the cursor in the window staged last; it then stands
    // after the typed text.
    DrawInput();
    doupdate();
}

void CursesScreen::SubmitInput(std::vector<std::string>* lines) {
    std::string utf8;
    for (wchar_t wc : input_)
        AppendUtf8(&utf8, wc);
    input_.clear();
    // The cut is made on the converted CP932 text, not on the typed characters. Enter on an empty
    // row submits an empty line too.
    lines->push_back(CutCp932(plat::os::Utf8ToCp932(utf8), kMaxOperatorLine));
}

void CursesScreen::ReadKeys(std::vector<std::string>* lines) {
    wint_t ch;
    int kind;
    while ((kind = wget_wch(stdscr, &ch)) != ERR) {
        // Key codes overlap character values, so the kind is tested first: KEY_BACKSPACE is 263,
        // which is also the letter U+0107.
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_RESIZE)
                Layout();
            else if (ch == KEY_BACKSPACE && !input_.empty())
                input_.pop_back();
            else if (ch == KEY_ENTER)
                SubmitInput(lines);
        } else if (ch == L'\n' || ch == L'\r') {
            SubmitInput(lines);
        } else if (ch == 127 || ch == 8) {
            // Depending on the terminal, Backspace can arrive as DEL (127) or BS (8) instead of
            // KEY_BACKSPACE.
            if (!input_.empty())
                input_.pop_back();
        } else if (ch == 21) { // Ctrl-U clears the line
            input_.clear();
        } else if (ch >= 32) {
            input_.push_back(static_cast<wchar_t>(ch));
        }
    }
    Refresh();
}

} // namespace

std::unique_ptr<ConsoleScreen> OpenCursesScreen() {
    // The locale has to be set before newterm for ncurses to handle wide characters. The screen
    // writes UTF-8, hence the switch when the user's locale has another code set.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_ALL, "C.UTF-8");
    auto screen = std::make_unique<CursesScreen>();
    if (!screen->Open())
        return nullptr;
    return screen;
}
