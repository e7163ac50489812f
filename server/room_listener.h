// One listener as the room sees it: sending to a connection, closing one, and finding one by its index.
// The server wraps its SocketServer; room tests use a fake that records what was sent.
#pragma once

struct ClientEntry;
class SocketServer;

class RoomListener {
public:
    virtual ~RoomListener() = default;
    // 1 no socket, 2 not writable yet, 0 queued; callers ignore the result.
    virtual int SendTo(ClientEntry* entry, const void* payload, int n) = 0;
    virtual void CloseEntry(ClientEntry* entry) = 0;
    // The entry of a table index, or null outside the table.
    virtual ClientEntry* Entry(int index) = 0;
};

class SocketServerListener : public RoomListener {
public:
    explicit SocketServerListener(SocketServer& server) : server_(server) {}
    int SendTo(ClientEntry* entry, const void* payload, int n) override;
    void CloseEntry(ClientEntry* entry) override;
    ClientEntry* Entry(int index) override;

private:
    SocketServer& server_;
};
