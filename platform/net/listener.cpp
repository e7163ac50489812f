// Listeners. A spare descriptor is kept so that a connection arriving when every descriptor is in use can
// still be accepted and closed; otherwise it would stay pending and wake every wait on the listener.
#include "platform/net/listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat::net {

namespace {

// Opens listening sockets, accepts from them with the errors sorted into outcomes, and raises the
// process's descriptor limit. StartListening reserves the spare descriptor that AcceptOrDrop gives
// up when descriptors run out. There is one spare for the whole process, shared by its listeners,
// and this mutex guards it.
std::mutex g_spareLock;
int g_spareDescriptor = -1;

void ReserveSpareDescriptor() {
    // Expects the caller to hold g_spareLock. A failed open leaves a negative value, so the next
    // call tries again.
    if (g_spareDescriptor < 0)
        g_spareDescriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// Accepts and drops one pending connection in the spare descriptor's place.
void DropPendingWithSpare(Socket listener) {
    // Held from the close to the reopening, so that two threads cannot spend the same spare.
    std::lock_guard<std::mutex> hold(g_spareLock);
    if (g_spareDescriptor < 0)
        return;
    close(g_spareDescriptor);
    g_spareDescriptor = -1;
    const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (s >= 0)
        close(s);
    // Comes after the dropped connection is closed, since that frees the slot the spare needs.
    ReserveSpareDescriptor();
}

} // namespace

ListenResult StartListening(const char* address, int port, Socket* listener) {
    *listener = kInvalidSocket;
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
    // Has to precede bind to count there; it lets a restarted server take its port while old
    // connections are still in TIME_WAIT.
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

AcceptResult AcceptOrDrop(Socket listener, Socket* accepted, SocketAddress* peer) {
    Socket s = kInvalidSocket;
    const int error = AcceptConnection(listener, &s, peer);
    *accepted = s;
    if (error == 0)
        return kAcceptOk;
    // Ordinary outcomes, such as a peer that gave up before the accept; the listener stays usable.
    if (error == kErrWouldBlock || error == kErrInterrupted || error == kErrConnectionAborted)
        return kAcceptNone;
    if (error == kErrTooManyFiles || error == kErrNoBuffers) {
        DropPendingWithSpare(listener);
        return kAcceptOutOfFiles;
    }
    return kAcceptFailed;
}

long RaiseOpenFileLimit(long descriptors) {
    rlimit lim = {};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return -1;
    const rlim_t want = static_cast<rlim_t>(descriptors);
    if (lim.rlim_cur < want) {
        if (lim.rlim_max < want) {
            const rlimit raised = {want, want};
            // Raising the hard limit takes privilege. Without it the soft limit goes up to the
            // hard one: asking for 10000 with a hard limit of 4096 ends at 4096.
            if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
                lim.rlim_cur = lim.rlim_max;
                setrlimit(RLIMIT_NOFILE, &lim);
            }
        } else {
            lim.rlim_cur = want;
            setrlimit(RLIMIT_NOFILE, &lim);
        }
        // Read back so that the result is what the system granted, not what was asked for.
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    // An unlimited value has no meaningful count as a long, so the requested number is reported
    // instead.
    return lim.rlim_cur == RLIM_INFINITY ? descriptors : static_cast<long>(lim.rlim_cur);
}

} // namespace plat::net
