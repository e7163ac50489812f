// Plain-line screen and the choice between it and the ncurses panes.
#include "server/console_screen.h"

#include "platform/os/console.h"
#include "platform/os/text.h"

#include <cstdio>

// Chooses where the server's views appear and supplies the plain variant. OpenConsoleScreen tries
// the panes first and falls back to plain lines when a stream is not a terminal or the panes fail
// to open. PlainScreen keeps no state: each call converts its text to UTF-8 and writes it at once,
// so an appended view prints just the added part and a replaced one prints whole.
std::unique_ptr<ConsoleScreen> OpenCursesScreen();

namespace {

// Writes text as UTF-8 lines; CR LF becomes LF.
void PrintPlain(const std::string& cp932) {
    std::string out = plat::os::Cp932ToUtf8(cp932);
    std::string clean;
    clean.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')
            continue;
        clean.push_back(out[i]);
    }
    std::fwrite(clean.data(), 1, clean.size(), stdout);
    std::fflush(stdout);
}

class PlainScreen : public ConsoleScreen {
public:
    void SetTitle(const std::string& cp932) override { PrintPlain("[" + OneLineTitle(cp932) + "]\n"); }
    void ViewAppended(ViewId, const TextView&, const std::string& added) override { PrintPlain(added); }
    void ViewReplaced(ViewId, const TextView& view) override {
        PrintPlain(view.Text());
        // Without a final line break the next output would run on from the view's last line.
        if (!view.Text().empty() && view.Text().back() != '\n')
            PrintPlain("\n");
    }
    void ReadKeys(std::vector<std::string>*) override {}
    bool ReadsKeys() const override { return false; }
};

} // namespace

std::string OneLineTitle(const std::string& cp932) {
    std::string s;
    for (size_t i = 0; i < cp932.size(); ++i) {
        const char c = cp932[i];
        if (c == '\r' || c == '\n') {
            // A run of breaks gives one space and leading ones give none; trailing spaces go
            // below. So "\r\nA\r\nB\r\n" becomes "A B".
            if (!s.empty() && s.back() != ' ')
                s.push_back(' ');
            continue;
        }
        s.push_back(c);
    }
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::unique_ptr<ConsoleScreen> OpenPlainScreen() {
    return std::make_unique<PlainScreen>();
}

std::unique_ptr<ConsoleScreen> OpenConsoleScreen() {
    if (plat::os::InputIsTerminal() && plat::os::OutputIsTerminal()) {
        if (auto screen = OpenCursesScreen())
            return screen;
    }
    return OpenPlainScreen();
}
