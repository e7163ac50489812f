// The terminal a console program runs in: the signals that stand for closing its window, and its
// standard input read line by line without blocking those signals out.
#pragma once

#include <string>

namespace plat::os {

// SIGINT, SIGTERM and SIGHUP then only request a stop (StopRequested); SIGPIPE is ignored.
void InstallStopSignals();
bool StopRequested();
// Requests the stop as the signals do (tests, and a program that wants to end its own loop).
void RequestStop();

// True when standard input / standard output is a terminal.
bool InputIsTerminal();
bool OutputIsTerminal();

enum ConsoleWait { kConsoleReady, kConsoleTimeout, kConsoleStop };

// Standard input as lines. Lines end at LF; a CR before it is dropped.
class ConsoleInput {
public:
    // Waits until input is readable, a stop is requested or timeoutMs passes (-1: no limit). After the
    // end of input only a stop or the time-out end the wait.
    ConsoleWait Wait(int timeoutMs);
    // Reads what is available without blocking; false when input has ended.
    bool Fill();
    // The next complete line (at the end of input also an unterminated last line).
    bool TakeLine(std::string* line);
    // Blocks for the next line: 1 a line, 0 end of input, -1 stop requested.
    int ReadLine(std::string* line);
    bool Ended() const { return ended_; }

private:
    std::string pending_;
    bool ended_ = false;
};

} // namespace plat::os
