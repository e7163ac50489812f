// Start-up, the operator line and the shutdown order of the server.
#include "server/server_window.h"

#include "platform/net/listener.h"
#include "platform/os/text.h"
#include "server/server_app.h"
#include "server/settings_dialog.h"

#include <cstdio>

namespace {

const char kWindowTitle[] = "\x83T\x81[\x83o"; // "server"
// Both full tables, the two listeners and room for the log files and the terminal.
constexpr int kDescriptorsNeeded = 2 * kMaxClients + 64;
// The time-out given to each wait for input in Run, after which TakeOperatorInput is called even
// if nothing arrived.
constexpr int kInputPollMs = 250;

void PrintPrompt(const std::string& utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    // The prompts end without a newline, so without the flush they could sit in the buffer while
    // the program already waits for the answer.
    std::fflush(stdout);
}

} // namespace

// The one window is built on the first call; the language makes that first call safe from several
// threads at once.
ServerWindow& GetServerWindow() {
    static ServerWindow window;
    return window;
}

int ServerWindow::Create() {
    // Comes before the prompt, so a stop signal during the questions ends ReadLine with -1 and
    // counts as a cancel.
    plat::os::InstallStopSignals();
    SettingsDialog dialog([this](std::string* line) { return input_.ReadLine(line); }, PrintPrompt);
    // A cancel leaves here before the application's settings are touched or a listener is opened.
    if (dialog.Show() != 0)
        return 0;
    ServerApp& app = GetServerApp();
    // The chosen settings are stored before StartServers, so the listeners open with the room
    // already described.
    app.gameMode = dialog.gameMode;
    app.roomNumber = dialog.roomNumber;
    app.SetRoomMessage(dialog.roomMessage);

    // Opened only after the prompt has finished with the terminal, and before StartServers, so
    // that its log lines appear as they are written.
    SetScreen(OpenConsoleScreen());
    SetTitle(kWindowTitle);
    // Raised before the listeners open, so the limit is in place before the first client is
    // accepted.
    plat::net::RaiseOpenFileLimit(kDescriptorsNeeded);
    app.StartServers();
    return 1;
}

int ServerWindow::Run() {
    ServerApp& app = GetServerApp();
    StartWorker();
    // Only kConsoleStop ends the loop; any other result, a time-out included, leads to another
    // look for operator input.
    while (input_.Wait(kInputPollMs) != plat::os::kConsoleStop)
        TakeOperatorInput();
    // The worker uses the listeners: it ends before they are shut down.
    worker_.Stop();
    app.ShutdownServers();
    std::lock_guard<std::mutex> hold(viewLock_);
    // Released last, so that lines logged during the shutdown are still shown. The lock is needed
    // because the append methods test and use screen_ under it.
    screen_.reset();
    return 0;
}

void ServerWindow::StartWorker() {
    ServerApp& app = GetServerApp();
    // The worker keeps pointers into the application, which must therefore outlive it. The
    // callback runs on the worker thread, together with the room's socket handling, not on the
    // thread that reads the input.
    worker_.Start(this, &app.lobby, &app.game, [&app](const std::string& line) { app.OperatorCommand(line.c_str()); });
}

void ServerWindow::TakeOperatorInput() {
    std::vector<std::string> lines;
    {
        // The worker may be appending to the same screen, so keys are read under the lock; the
        // block ends before any line is queued.
        std::lock_guard<std::mutex> hold(viewLock_);
        if (screen_ && screen_->ReadsKeys())
            screen_->ReadKeys(&lines);
    }
    // Without a screen that reads keys, lines come from the console input as UTF-8 and are
    // converted to CP932 here. Several lines arriving at once are all taken, in order.
    if (!screen_ || !screen_->ReadsKeys()) {
        input_.Fill();
        std::string line;
        while (input_.TakeLine(&line))
            lines.push_back(CutCp932(plat::os::Utf8ToCp932(line), kMaxOperatorLine));
    }
    for (const std::string& line : lines)
        SendOperatorLine(line);
}

void ServerWindow::SendOperatorLine(const std::string& cp932) {
    // Cut here as well because this method is public and lines from the screen's ReadKeys arrive
    // uncut. An empty line is dropped without waking the worker.
    const std::string line = CutCp932(cp932, kMaxOperatorLine);
    if (!line.empty())
        worker_.QueueOperatorLine(line);
}

void ServerWindow::SetScreen(std::unique_ptr<ConsoleScreen> screen) {
    std::lock_guard<std::mutex> hold(viewLock_);
    // The swap and the replay below share one hold of the lock, so no append can fall between them
    // and be lost or shown twice. A null screen just detaches the old one.
    screen_ = std::move(screen);
    if (!screen_)
        return;
    if (!title_.empty())
        screen_->SetTitle(title_);
    // Text gathered while there was no screen is shown now; empty views are skipped.
    for (int i = 0; i < kViewCount; ++i) {
        if (!views_[i].Text().empty())
            screen_->ViewReplaced(static_cast<ViewId>(i), views_[i]);
    }
}

void ServerWindow::AppendText(ViewId view, const std::string& cp932) {
    std::lock_guard<std::mutex> hold(viewLock_);
    // The view is updated first, since the screen receives both the updated view and the added
    // text. The lock is not recursive, so screen code must not call back into this window.
    views_[view].AppendText(cp932);
    if (screen_)
        screen_->ViewAppended(view, views_[view], cp932);
}

void ServerWindow::AppendLog(ViewId view, const std::string& cp932) {
    std::lock_guard<std::mutex> hold(viewLock_);
    views_[view].AppendLog(cp932);
    if (screen_)
        screen_->ViewAppended(view, views_[view], cp932);
}

void ServerWindow::SetViewText(ViewId view, const std::string& cp932) {
    std::lock_guard<std::mutex> hold(viewLock_);
    views_[view].SetText(cp932);
    if (screen_)
        screen_->ViewReplaced(view, views_[view]);
}

void ServerWindow::SetTitle(const std::string& cp932) {
    std::lock_guard<std::mutex> hold(viewLock_);
    // Kept even without a screen; SetScreen passes it on later.
    title_ = cp932;
    if (screen_)
        screen_->SetTitle(cp932);
}

std::string ServerWindow::Title() const {
    std::lock_guard<std::mutex> hold(viewLock_);
    // Returns a copy made under the lock, so another thread's SetTitle cannot change it in the
    // caller's hands.
    return title_;
}

std::string ServerWindow::ViewText(ViewId view) const {
    std::lock_guard<std::mutex> hold(viewLock_);
    return views_[view].Text();
}

int ServerWindow::ViewLineCount(ViewId view) const {
    std::lock_guard<std::mutex> hold(viewLock_);
    return views_[view].LineCount();
}
