// The room's view of a real listener.
#include "server/room_listener.h"

#include "server/socket_server.h"

// Forwards the room's sends, closes and lookups to the wrapped SocketServer.
int SocketServerListener::SendTo(ClientEntry* entry, const void* payload, int n) {
    return server_.SendTo(entry, payload, n);
}

void SocketServerListener::CloseEntry(ClientEntry* entry) {
    server_.CloseEntry(entry);
}

ClientEntry* SocketServerListener::Entry(int index) {
    // An index of -1, as an unbound slot holds, gives null.
    return index >= 0 && index < kMaxClients ? &server_.Entry(index) : nullptr;
}
