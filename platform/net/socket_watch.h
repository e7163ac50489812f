// The network event of one socket: waits for it and reports what happened in the order the game handles
// it (connect, close, read, write), with the meaning the game expects: a refused connect is a connect
// result and never a close, a close is reported only once all data has been read, and write is reported
// once, when the socket first becomes writable.
#pragma once

#include "platform/net/socket.h"

namespace plat::net {

constexpr int kNetConnect = 1;
constexpr int kNetClose = 2;
constexpr int kNetRead = 4;
constexpr int kNetWrite = 8;

struct NetworkEvents {
    int bits = 0;
    int connectError = 0; // 0 connected, else the error (kErrConnectionRefused ...)
    int closeError = 0;   // 0 orderly close by the peer, else the error
    int readError = 0;
    int writeError = 0;
};

class SocketWatch {
public:
    SocketWatch() = default;
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;
    ~SocketWatch() { Close(); }

    // 0, or the error when the event object cannot be made.
    int Create();
    // Watches a socket whose connect is about to start: connect, close, read and write. 0 or the error.
    int Select(Socket s);
    // Waits up to ms: 1 the socket has something to report (Enumerate), 0 time-out or Wake, -1 the wait failed.
    int Wait(int ms);
    // What the last Wait saw, in the game's terms; 0, or the error when the watch is not set up.
    int Enumerate(NetworkEvents* out);
    // Makes a Wait in another thread return at once.
    void Wake();
    void Close();
    bool IsOpen() const { return epoll_ >= 0; }

private:
    enum class Phase { Idle, Connecting, Connected, Done };

    void UpdateInterest();
    void ReadEvents(NetworkEvents* out);

    int epoll_ = -1;
    int wake_ = -1;
    Socket socket_ = kInvalidSocket;
    Phase phase_ = Phase::Idle;
    bool writeReported_ = false;
    bool watched_ = false;
    unsigned ready_ = 0;
};

} // namespace plat::net
