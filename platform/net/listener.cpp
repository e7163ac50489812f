// POSIX listeners. A spare descriptor is kept so that a connection arriving when every descriptor is in use
// can still be accepted and closed; otherwise it would stay pending and wake every poll forever.
#include "platform/net/listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {

namespace {

std::mutex g_spareLock;
int g_spareDescriptor = -1;

void ReserveSpareDescriptor() {
    if (g_spareDescriptor < 0)
        g_spareDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool OutOfDescriptors(int err) {
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

// Accepts and drops one pending connection with the spare descriptor's place.
void DropPendingWithSpare(int listener) {
    std::lock_guard<std::mutex> hold(g_spareLock);
    if (g_spareDescriptor < 0)
        return;
    close(g_spareDescriptor);
    g_spareDescriptor = -1;
    const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0)
        close(s);
    ReserveSpareDescriptor();
}

} // namespace

ListenResult OpenListener(const char* address, int port, int* listener) {
    *listener = -1;
    {
        std::lock_guard<std::mutex> hold(g_spareLock);
        ReserveSpareDescriptor();
    }
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address && inet_pton(AF_INET, address, &addr.sin_addr) != 1)
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0)
        return kListenNoSocket;
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(s);
        return kListenBindFailed;
    }
    if (listen(s, SOMAXCONN) != 0) {
        close(s);
        return kListenFailed;
    }
    *listener = s;
    return kListenOk;
}

int LocalPort(int socket) {
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return -1;
    return ntohs(addr.sin_port);
}

int AcceptConnection(int listener, PeerAddress* peer) {
    sockaddr_in addr = {};
    socklen_t len = sizeof addr;
    const int s = accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) {
        const int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR || err == ECONNABORTED)
            return kAcceptNone;
        if (OutOfDescriptors(err)) {
            DropPendingWithSpare(listener);
            return kAcceptOutOfFiles;
        }
        return kAcceptFailed;
    }
    std::memset(peer->bytes, 0, sizeof peer->bytes);
    std::memcpy(peer->bytes, &addr, sizeof addr < sizeof peer->bytes ? sizeof addr : sizeof peer->bytes);
    return s;
}

int ReadSome(int socket, void* buffer, int size, int* error) {
    for (;;) {
        const ssize_t n = recv(socket, buffer, static_cast<size_t>(size), 0);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return kReadClosed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kReadWouldBlock;
        if (error)
            *error = errno;
        return kReadError;
    }
}

void ShutdownSocket(int socket) {
    if (socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

void CloseSocket(int socket) {
    if (socket >= 0)
        close(socket);
}

int RaiseOpenFileLimit(int descriptors) {
    rlimit lim = {};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return -1;
    const rlim_t want = static_cast<rlim_t>(descriptors);
    if (lim.rlim_cur >= want)
        return static_cast<int>(lim.rlim_cur > 1 << 30 ? 1 << 30 : lim.rlim_cur);
    if (lim.rlim_max < want) {
        rlimit raised = {want, want};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            return descriptors;
    }
    lim.rlim_cur = lim.rlim_max < want ? lim.rlim_max : want;
    setrlimit(RLIMIT_NOFILE, &lim);
    getrlimit(RLIMIT_NOFILE, &lim);
    return static_cast<int>(lim.rlim_cur > 1 << 30 ? 1 << 30 : lim.rlim_cur);
}

std::string PeerText(const PeerAddress& peer) {
    sockaddr_in addr = {};
    std::memcpy(&addr, peer.bytes, sizeof addr);
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    char text[40];
    std::snprintf(text, sizeof text, "%s:%d", ip, ntohs(addr.sin_port));
    return text;
}

} // namespace plat::net
