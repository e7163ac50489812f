// What a server's listening sockets need beyond the plain calls: start-up steps told apart, an accept that
// never leaves a connection pending when descriptors run out, and the open-file limit for full tables.
#pragma once

#include "platform/net/socket.h"

namespace plat::net {

enum ListenResult { kListenOk = 0, kListenNoSocket = 2, kListenBindFailed = 3, kListenFailed = 4 };

// A non-blocking listener with SO_REUSEADDR on the port (0: any free port) of the dotted address (null:
// any address), listening with the system's largest backlog.
ListenResult StartListening(const char* address, int port, Socket* listener);

enum AcceptResult {
    kAcceptOk = 0,
    kAcceptNone = 1,       // nothing pending
    kAcceptOutOfFiles = 2, // no descriptor left: the newcomer was accepted and closed where that was possible
    kAcceptFailed = 3,
};
// Accepts one pending connection as a non-blocking socket.
AcceptResult AcceptOrDrop(Socket listener, Socket* accepted, SocketAddress* peer);

// Raises the open-file limit to at least descriptors (up to the hard limit, which root may raise too).
// Returns the limit now in force.
long RaiseOpenFileLimit(long descriptors);

} // namespace plat::net
