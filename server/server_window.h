// The server's window as a terminal program: the start-up prompt, the log and member views, the operator
// line, the worker thread, and the run until the window is closed (SIGINT, SIGTERM or SIGHUP).
#pragma once

#include "platform/os/console.h"
#include "server/console_screen.h"
#include "server/socket_event_pump.h"
#include "server/text_view.h"

#include <memory>
#include <mutex>
#include <string>

constexpr int kMaxOperatorLine = 255;

class ServerWindow {
public:
    // 1 when the window runs; 0 when the prompt was cancelled.
    int Create();
    // Runs until the window is closed, then stops the worker and shuts the listeners down; the exit code.
    int Run();

    // From any thread.
    void AppendText(ViewId view, const std::string& cp932);
    void AppendLog(ViewId view, const std::string& cp932);
    void SetViewText(ViewId view, const std::string& cp932);
    void SetTitle(const std::string& cp932);
    std::string Title() const;
    std::string ViewText(ViewId view) const;
    int ViewLineCount(ViewId view) const;
    // The send button: a non-empty line (cut to 255 bytes) goes to the worker.
    void SendOperatorLine(const std::string& cp932);

    // Where the views are shown; without a screen they are only kept.
    void SetScreen(std::unique_ptr<ConsoleScreen> screen);
    // Starts the worker on the application's listeners; operator lines go to ServerApp::OperatorCommand.
    void StartWorker();
    SocketEventPump& Worker() { return worker_; }

private:
    void TakeOperatorInput();

    mutable std::mutex viewLock_;
    TextView views_[kViewCount];
    std::string title_;
    std::unique_ptr<ConsoleScreen> screen_;
    plat::os::ConsoleInput input_;
    SocketEventPump worker_;
};

ServerWindow& GetServerWindow();
