// The client's TCP link to the server: an asynchronous connect, an event thread that receives and cuts
// frames, a sender thread that drains the send queue, and a main-thread side that only queues and pops.
#pragma once

#include "protocol/frame_sender.h"
#include "protocol/receive_queue.h"
#include "protocol/send_queue.h"
#include "platform/net/socket.h"
#include "platform/net/socket_watch.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <thread>

// State bits.
constexpr int32_t kConnectionStarted = 1;
constexpr int32_t kConnectionWritable = 2;

// Connect states.
constexpr int32_t kConnectIdle = 0; // also: connect in progress
constexpr int32_t kConnectRequested = 1;
constexpr int32_t kConnectConnected = 2;
constexpr int32_t kConnectFailed = 3;

// Event codes given to the callback.
constexpr int kConnectionEventConnectError = 2;
constexpr int kConnectionEventClosed = 3;
constexpr int kConnectionEventData = 4;
constexpr int kConnectionEventWritable = 5;

// Failures of the connect itself (the connect thread turns any of them into kConnectFailed).
constexpr int kConnectErrLibrary = 1;
constexpr int kConnectErrSocket = 2;
constexpr int kConnectErrEvent = 3;
constexpr int kConnectErrSelect = 4;
constexpr int kConnectErrConnect = 5;

constexpr int kReceiveScratchSize = 40960;
constexpr int kHostTextSize = 256;

struct ConnectionEventDetails {
    plat::net::Socket socket = plat::net::kInvalidSocket;
    plat::net::SocketAddress address;
    int error = 0;
};

using ConnectionCallback = void (*)(int32_t userData, int event, const ConnectionEventDetails* details);

// The client's callback: it watches the connect state and the state bits instead.
void IgnoreConnectEvent(int32_t userData, int event, const ConnectionEventDetails* details);

class Connection {
public:
    Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    virtual ~Connection();

    // 1 when the connect thread was started; 0 (refused) while started or a connect is requested.
    // The caller then polls connectState for kConnectConnected or kConnectFailed.
    int StartConnect(int32_t userArgument, const char* host, int port, int attempts, ConnectionCallback callback,
                     int32_t userData);
    // 0 queued, 1 no socket, 2 the socket is not writable yet (the message is not queued).
    int Send(const void* payload, int n);
    // The oldest received message, which the caller deletes; null when none or not started.
    ReceivedMessage* PopMessage();
    // True while a received message waits to be popped.
    bool HasMessage();
    // Closes and resets everything; safe on a connection that never started and from any thread.
    void Disconnect();

    std::atomic<int32_t> stateBits{0};
    std::atomic<plat::net::Socket> socket{plat::net::kInvalidSocket};
    plat::net::SocketAddress serverAddress;
    plat::net::SocketWatch networkEvent;
    // Its state is the sender-thread state; its stall bound is what tests shorten.
    FrameSender sender;
    std::atomic<int32_t> eventThreadState{kThreadStopped};
    int32_t userData = 0;
    ConnectionCallback callback = nullptr;
    uint8_t receiveBuffer[kReceiveScratchSize];
    ReceiveQueue receiveQueue;
    SendQueue sendQueue;
    std::mutex sendLock;
    std::mutex receiveLock;
    int32_t userArgument = 0;
    char host[kHostTextSize] = {};
    int32_t port = 0;
    int32_t attempts = 0;
    std::atomic<int32_t> connectState{kConnectIdle};

private:
    void ConnectThread();
    int Connect();
    void StartThreads(plat::net::Socket s);
    void EventThread();
    void RunEventLoop();
    // Handles one enumeration; false when the connection closed and the loop must end.
    bool HandleEvents(const plat::net::NetworkEvents& events);
    int Receive(int* error);
    // Sends the only queued frame on the caller's thread (sendLock held); true when all of it went.
    bool SendFrontHere();
    // Reads what the socket holds on the caller's thread (receiveLock held); closes are the event thread's.
    void ReceiveHere();
    void CloseFromEventThread(int error);
    void DisconnectLocked(bool onEventThread);
    void JoinFinishedThreads();
    // Hands an event to the callback; false when the connection was disconnected meanwhile.
    bool Notify(int event, int error);

    std::mutex lifeLock_; // serialises StartConnect's thread start and every Disconnect
    std::atomic<bool> connectStop_{false};
    std::atomic<std::thread::id> eventThreadId_{};
    std::thread connectThread_;
    std::thread senderThread_;
    std::thread eventThread_;
};

// Waits until one of the connections holds a received message or ms milliseconds have passed. It is a real wait
// whatever clock the game runs on, so a frame held for the network costs real time.
void WaitForMessages(std::initializer_list<Connection*> connections, int ms);
