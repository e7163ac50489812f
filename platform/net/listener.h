// Listening TCP sockets of a server: open, accept without ever spinning when descriptors run out,
// read what has arrived, and the open-file limit a full connection table needs.
#pragma once

#include <cstdint>
#include <string>

namespace plat::net {

// An IPv4 socket address as the system keeps it (family, port, address, padding).
struct PeerAddress {
    uint8_t bytes[16];
};
static_assert(sizeof(PeerAddress) == 16, "an IPv4 socket address is 16 bytes");

enum ListenResult { kListenOk = 0, kListenNoSocket = 2, kListenBindFailed = 3, kListenFailed = 4 };

// A non-blocking listener with SO_REUSEADDR on the given port (0: any free port) of the dotted address
// (null: any address), listening with the system's largest backlog.
ListenResult OpenListener(const char* address, int port, int* listener);
// The port a socket is bound to, or -1.
int LocalPort(int socket);

enum AcceptResult {
    kAcceptNone = -1,       // nothing pending
    kAcceptOutOfFiles = -2, // no descriptor left: the newcomer was accepted and closed when that was possible
    kAcceptFailed = -3,
};
// The accepted connection (non-blocking, no SIGPIPE), or an AcceptResult.
int AcceptConnection(int listener, PeerAddress* peer);

enum ReadResult { kReadWouldBlock = 0, kReadError = -1, kReadClosed = -2 };
// Bytes read (> 0) or a ReadResult; error receives the system's error number on kReadError.
int ReadSome(int socket, void* buffer, int size, int* error);

// Stops both directions of a connection without giving up its descriptor, so another thread blocked on it
// returns at once and the descriptor cannot be reused meanwhile.
void ShutdownSocket(int socket);
// Closes at once, without waiting for the peer.
void CloseSocket(int socket);

// Raises the open-file limit to at least descriptors (up to the hard limit, which root may raise too).
// Returns the limit now in force.
int RaiseOpenFileLimit(int descriptors);

// "a.b.c.d:port" of an address.
std::string PeerText(const PeerAddress& peer);

} // namespace plat::net
