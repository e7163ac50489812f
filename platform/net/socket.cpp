// POSIX implementation of the game's TCP calls.
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {

namespace {

// Wraps the POSIX calls for IPv4 TCP and turns errno values into the game's error numbers through
// one table that MapError searches. Sockets from CreateStreamSocket and AcceptConnection are
// non-blocking with coalescing off, so Receive and SendSome report kErrWouldBlock instead of
// waiting. SendAll builds on SendSome and WaitWritable to push out a whole buffer. The functions
// keep no state between calls; the caller owns each descriptor until it passes it to one of the
// three closing functions.
struct ErrorPair {
    int errnoValue;
    int code;
};

// The first match wins. EAGAIN and EWOULDBLOCK are the same number on Linux, which does no harm
// because both rows give the same code. Several rows share a code, such as EPIPE and ECONNRESET,
// so a code cannot be turned back into one errno.
constexpr ErrorPair kErrorTable[] = {
    {EINTR, kErrInterrupted},
    {EBADF, kErrBadHandle},
    {EACCES, kErrAccess},
    {EPERM, kErrAccess},
    {EFAULT, kErrFault},
    {EINVAL, kErrInvalid},
    {EMFILE, kErrTooManyFiles},
    {ENFILE, kErrTooManyFiles},
    {EAGAIN, kErrWouldBlock},
    {EWOULDBLOCK, kErrWouldBlock},
    {EINPROGRESS, kErrInProgress},
    {EALREADY, kErrAlready},
    {ENOTSOCK, kErrNotSocket},
    {EMSGSIZE, kErrMessageSize},
    {EAFNOSUPPORT, kErrAddressFamily},
    {EADDRINUSE, kErrAddressInUse},
    {EADDRNOTAVAIL, kErrAddressNotAvailable},
    {ENETDOWN, kErrNetworkDown},
    {ENETUNREACH, kErrNetworkUnreachable},
    {ENETRESET, kErrNetworkReset},
    {ECONNABORTED, kErrConnectionAborted},
    {ECONNRESET, kErrConnectionReset},
    {EPIPE, kErrConnectionReset},
    {ENOBUFS, kErrNoBuffers},
    {ENOMEM, kErrNoBuffers},
    {EISCONN, kErrIsConnected},
    {ENOTCONN, kErrNotConnected},
    {ESHUTDOWN, kErrShutdown},
    {ETIMEDOUT, kErrTimedOut},
    {ECONNREFUSED, kErrConnectionRefused},
    {EHOSTDOWN, kErrHostDown},
    {EHOSTUNREACH, kErrHostUnreachable},
};

// Small frames go out at once: the game trades a few bytes per frame and waits for the answers.
void SetNoDelay(Socket s) {
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is set, so a stall is measured correctly
// across such a change.
long long ElapsedMs(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

bool StopRequested(const SendAllOptions& options) {
    return options.stopRequested && options.stopRequested(options.stopContext);
}

} // namespace

int MapError(int errnoValue) {
    if (errnoValue == 0)
        return 0;
    for (const ErrorPair& e : kErrorTable) {
        if (e.errnoValue == errnoValue)
            return e.code;
    }
    return kErrUnknown;
}

int ResolveIPv4(const char* host, uint32_t* address) {
    if (!host || !address)
        return kErrHostNotFound;
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid; SOCK_STREAM avoids
    // one entry per socket type for the same address.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) == 0 && list) {
        const addrinfo* last = list;
        while (last->ai_next)
            last = last->ai_next;
        *address = reinterpret_cast<const sockaddr_in*>(last->ai_addr)->sin_addr.s_addr;
        freeaddrinfo(list);
        return 0;
    }
    if (list)
        freeaddrinfo(list);
    in_addr dotted{};
    if (inet_aton(host, &dotted) == 0)
        return kErrHostNotFound;
    *address = dotted.s_addr;
    return 0;
}

SocketAddress MakeAddress(uint32_t addressNetworkOrder, int port) {
    SocketAddress a;
    a.family = AF_INET;
    // The cast keeps the low 16 bits, so port must lie in 0 to 65535.
    a.port = htons(static_cast<uint16_t>(port));
    a.address = addressNetworkOrder;
    return a;
}

SocketAddress LoopbackAddress(int port) {
    return MakeAddress(htonl(INADDR_LOOPBACK), port);
}

static sockaddr_in ToSockaddr(const SocketAddress& a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = a.port;
    sa.sin_addr.s_addr = a.address;
    return sa;
}

Socket CreateStreamSocket(int* error) {
    Socket s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        if (error)
            *error = MapError(errno);
        return kInvalidSocket;
    }
    SetNoDelay(s);
    if (error)
        *error = 0;
    return s;
}

int StartConnect(Socket s, const SocketAddress& to) {
    sockaddr_in sa = ToSockaddr(to);
    int r;
    do {
        r = connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return 0;
    // Neither value is a failure of the connect. The result comes later: wait until the socket is
    // writable, then read SO_ERROR, as SocketWatch does.
    if (errno == EINPROGRESS || errno == EAGAIN)
        return kErrWouldBlock;
    return MapError(errno);
}

// Unlike in CreateStreamSocket, error must not be null here: it is written on success and on
// failure.
int Receive(Socket s, void* bytes, int n, int* error) {
    ssize_t r;
    do {
        r = recv(s, bytes, static_cast<size_t>(n), 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        *error = MapError(errno);
        return -1;
    }
    *error = 0;
    return static_cast<int>(r);
}

int SendSome(Socket s, const void* bytes, int n, int* error) {
    ssize_t r;
    do {
        // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE. With it the
        // call fails with EPIPE, which MapError turns into kErrConnectionReset.
        r = send(s, bytes, static_cast<size_t>(n), MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        *error = MapError(errno);
        return -1;
    }
    *error = 0;
    return static_cast<int>(r);
}

void ShutdownSocket(Socket s, int how) {
    if (s != kInvalidSocket)
        shutdown(s, how == kShutdownSend ? SHUT_WR : SHUT_RDWR);
}

void CloseSocket(Socket s) {
    if (s != kInvalidSocket)
        close(s);
}

void CloseSocketGracefully(Socket s) {
    if (s == kInvalidSocket)
        return;
    // Sending ends first, so the peer sees the end of the stream after the data still queued.
    // Input is then read off because closing with unread bytes makes Linux send a reset, which can
    // cost the peer the last data sent.
    shutdown(s, SHUT_WR);
    char discard[4096];
    for (;;) {
        // MSG_DONTWAIT keeps this from blocking even on a socket that was switched to blocking
        // mode.
        ssize_t r = recv(s, discard, sizeof discard, MSG_DONTWAIT);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
    }
    shutdown(s, SHUT_RDWR);
    close(s);
}

int WaitWritable(Socket s, int ms) {
    pollfd p{s, POLLOUT, 0};
    int r = poll(&p, 1, ms);
    // A failed connection also makes poll return a positive count, so 1 only means that the next
    // send will not block; that send then brings out the error. An interrupted poll counts as 0.
    return r > 0 ? 1 : 0;
}

int SendAll(Socket s, const uint8_t* bytes, int n) {
    return SendAll(s, bytes, n, SendAllOptions{});
}

int SendAll(Socket s, const uint8_t* bytes, int n, const SendAllOptions& options) {
    int sent = 0;
    int blockedBeforeStart = 0;
    Clock::time_point lastProgress = Clock::now();
    while (sent < n) {
        int error = 0;
        int r = SendSome(s, bytes + sent, n - sent, &error);
        if (r > 0) {
            sent += r;
            // Restarting the time here makes stallMs limit the gap between two sends, not the
            // whole transfer: with 10000, a buffer may take a minute as long as some bytes leave
            // at least every ten seconds.
            lastProgress = Clock::now();
            continue;
        }
        if (r == 0)
            return kSendAllZero;
        if (error != kErrWouldBlock)
            return kSendAllError;
        if (sent == 0) {
            // The first refusal raises the count to 1 and waits up to 1 ms; the second returns.
            // Nothing has left yet, so the caller can offer the same buffer again later without
            // damaging the stream.
            if (++blockedBeforeStart >= 2)
                return kSendAllWouldBlock;
        } else if (ElapsedMs(lastProgress) >= options.stallMs || StopRequested(options)) {
            // A half-sent frame can never be completed now: the stream is broken either way.
            return kSendAllError;
        }
        // The short wait also sets how often the stall time and stopRequested are looked at.
        WaitWritable(s, 1);
    }
    return n;
}

int OpenListener(uint32_t address, int port, int backlog, bool nonBlocking, Socket* out) {
    *out = kInvalidSocket;
    int type = SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    Socket s = socket(AF_INET, type, 0);
    if (s < 0)
        return MapError(errno);
    int on = 1;
    // Must be set before bind; otherwise a restarted server could be refused its port while old
    // connections are still in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = ToSockaddr(MakeAddress(address, port));
    if (bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) < 0 ||
        listen(s, backlog < 0 ? SOMAXCONN : backlog) < 0) {
        // The error is taken before close, which may overwrite errno.
        int error = MapError(errno);
        close(s);
        return error;
    }
    *out = s;
    return 0;
}

// Gives the actual port after OpenListener was called with port 0.
int LocalPort(Socket s) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) < 0)
        return -1;
    return ntohs(sa.sin_port);
}

int AcceptConnection(Socket listener, Socket* out, SocketAddress* peer) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    Socket s;
    do {
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the
        // flags are asked for here whatever mode the listener has.
        s = accept4(listener, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    if (s < 0) {
        *out = kInvalidSocket;
        return MapError(errno);
    }
    SetNoDelay(s);
    if (peer)
        *peer = MakeAddress(sa.sin_addr.s_addr, ntohs(sa.sin_port));
    *out = s;
    return 0;
}

int SetNonBlocking(Socket s, bool on) {
    int flags = fcntl(s, F_GETFL);
    if (flags < 0)
        return MapError(errno);
    // The other status flags are read first and kept, since F_SETFL replaces the whole set.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(s, F_SETFL, flags) < 0 ? MapError(errno) : 0;
}

void CloseWithReset(Socket s) {
    if (s == kInvalidSocket)
        return;
    // Linger on with a time of 0 makes close drop unsent data and send a reset, so the connection
    // does not pass through TIME_WAIT.
    linger l{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(s);
}

} // namespace plat::net
