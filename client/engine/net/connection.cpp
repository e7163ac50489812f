// The client's connection: connect thread, event thread, sender thread and the main-thread calls.
#include "client/engine/net/connection.h"

#include "platform/os/text.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(1);
// Queued frames get at most this long to leave before a disconnect closes the socket.
constexpr auto kDisconnectGrace = std::chrono::milliseconds(100);
constexpr int kEventWaitMs = 500;

// "WSAEventSelect:エラー！" and "WSAEventSelect:WSAEWOULDBLOCK"
constexpr char kSelectErrorText[] = "WSAEventSelect:\x83\x47\x83\x89\x81\x5b\x81\x49";
constexpr char kSelectWouldBlockText[] = "WSAEventSelect:WSAEWOULDBLOCK";

// Message boxes raised on the connect thread: no window may open there, so they go to the log.
void LogBox(const char* cp932) {
    std::fprintf(stderr, "%s\n", plat::os::Cp932ToUtf8(cp932).c_str());
}

// Every connection's arrivals, for the waits of WaitForMessages.
struct Arrivals {
    std::mutex lock;
    std::condition_variable arrived;
    uint64_t count = 0;
};

Arrivals& ProcessArrivals() {
    static Arrivals arrivals;
    return arrivals;
}

void SignalArrival() {
    Arrivals& a = ProcessArrivals();
    {
        std::lock_guard<std::mutex> guard(a.lock);
        ++a.count;
    }
    a.arrived.notify_all();
}

} // namespace

void WaitForMessages(std::initializer_list<Connection*> connections, int ms) {
    Arrivals& a = ProcessArrivals();
    std::unique_lock<std::mutex> guard(a.lock);
    const uint64_t seen = a.count;
    for (Connection* c : connections) {
        if (c && c->HasMessage())
            return;
    }
    a.arrived.wait_for(guard, std::chrono::milliseconds(ms), [&] { return a.count != seen; });
}

void IgnoreConnectEvent(int32_t, int, const ConnectionEventDetails*) {}

Connection::Connection() {
    std::memset(receiveBuffer, 0, sizeof receiveBuffer);
}

Connection::~Connection() {
    Disconnect();
}

int Connection::StartConnect(int32_t userArg, const char* hostText, int portNumber, int attemptCount,
                             ConnectionCallback eventCallback, int32_t data) {
    if (stateBits.load() != 0 || connectState.load() == kConnectRequested)
        return 0;
    std::lock_guard<std::mutex> life(lifeLock_);
    JoinFinishedThreads();
    userArgument = userArg;
    std::memset(host, 0, sizeof host);
    if (hostText)
        std::strncpy(host, hostText, kHostTextSize - 1);
    port = portNumber;
    attempts = attemptCount;
    callback = eventCallback;
    userData = data;
    connectStop_ = false;
    connectState = kConnectRequested;
    connectThread_ = std::thread(&Connection::ConnectThread, this);
    return 1;
}

int Connection::Send(const void* payload, int n) {
    plat::net::Socket s = socket.load();
    if (s == plat::net::kInvalidSocket)
        return 1;
    if (!(stateBits.load() & kConnectionWritable))
        return 2;
    {
        std::lock_guard<std::mutex> guard(sendLock);
        if (sendQueue.PushFrame(s, payload, n) != kPushQueued)
            return 0;
        // Nothing ahead of it: the frame leaves from here, without waking the sender thread. What the socket does
        // not take at once stays queued, cut to the rest, for the sender thread.
        if (sendQueue.count != 1 || sender.Holding() || SendFrontHere())
            return 0;
    }
    sender.Wake();
    return 0;
}

bool Connection::SendFrontHere() {
    OutgoingFrame* frame = sendQueue.Front();
    if (frame->socket != socket.load())
        return false;
    int error = 0;
    const int sent = plat::net::SendSome(frame->socket, frame->bytes, frame->size, &error);
    if (sent == frame->size) {
        FreeOutgoingFrame(sendQueue.PopFront());
        return true;
    }
    if (sent > 0) {
        std::memmove(frame->bytes, frame->bytes + sent, size_t(frame->size - sent));
        frame->size -= sent;
    }
    return false;
}

void Connection::ReceiveHere() {
    if (!(stateBits.load() & kConnectionWritable) || eventThreadState.load() != kThreadRunning)
        return;
    int error = 0;
    const int n = plat::net::Receive(socket.load(), receiveBuffer, kReceiveScratchSize, &error);
    // The end of the stream and errors are left to the event thread, which reports them.
    if (n <= 0)
        return;
    if (receiveQueue.AppendAndCut(receiveBuffer, n, nullptr, nullptr) != 0)
        plat::net::ShutdownSocket(socket.load(), plat::net::kShutdownBoth);
}

ReceivedMessage* Connection::PopMessage() {
    if (!(stateBits.load() & kConnectionStarted))
        return nullptr;
    std::lock_guard<std::mutex> guard(receiveLock);
    // The caller reads what has arrived itself rather than wait for the event thread to hand it over.
    if (receiveQueue.count == 0)
        ReceiveHere();
    return receiveQueue.PopFront();
}

bool Connection::HasMessage() {
    if (!(stateBits.load() & kConnectionStarted))
        return false;
    std::lock_guard<std::mutex> guard(receiveLock);
    if (receiveQueue.count == 0)
        ReceiveHere();
    return receiveQueue.count > 0;
}

void Connection::ConnectThread() {
    if (Connect() != 0) {
        connectState = kConnectFailed;
        return;
    }
    for (int64_t poll = 0; poll <= int64_t(attempts); ++poll) {
        if (stateBits.load() & kConnectionWritable) {
            connectState = kConnectConnected;
            return;
        }
        if (connectState.load() == kConnectFailed)
            return;
        if (connectStop_.load())
            break;
        std::this_thread::sleep_for(kPollInterval);
    }
    connectState = (stateBits.load() & kConnectionWritable) ? kConnectConnected : kConnectFailed;
}

int Connection::Connect() {
    // POSIX sockets need no library start-up (failure 1 cannot happen).
    socket = plat::net::kInvalidSocket;
    uint32_t address = 0;
    int resolved = plat::net::ResolveIPv4(host, &address);
    serverAddress = plat::net::MakeAddress(address, port);
    stateBits = 0;
    // A text that is neither a name nor a dotted address cannot be connected to.
    if (resolved != 0 || connectStop_.load())
        return kConnectErrConnect;

    plat::net::Socket s = plat::net::CreateStreamSocket();
    if (s == plat::net::kInvalidSocket)
        return kConnectErrSocket;
    if (networkEvent.Create() != 0) {
        plat::net::CloseSocket(s);
        return kConnectErrEvent;
    }
    int selected = networkEvent.Select(s);
    if (selected == plat::net::kErrWouldBlock) {
        LogBox(kSelectWouldBlockText);
    } else if (selected != 0) {
        LogBox(kSelectErrorText);
        networkEvent.Close();
        plat::net::CloseSocket(s);
        return kConnectErrSelect;
    }
    int connected = plat::net::StartConnect(s, serverAddress);
    if (connected != 0 && connected != plat::net::kErrWouldBlock) {
        networkEvent.Close();
        plat::net::CloseSocket(s);
        return kConnectErrConnect;
    }
    StartThreads(s);
    // Only now: until here a second StartConnect must still be refused. A refusal the event thread has
    // already seen stays.
    int32_t requested = kConnectRequested;
    connectState.compare_exchange_strong(requested, kConnectIdle);
    return 0;
}

void Connection::StartThreads(plat::net::Socket s) {
    {
        // Whatever a previous connection left behind (frames queued after its disconnect) is dropped.
        std::lock_guard<std::mutex> guard(receiveLock);
        receiveQueue.DropBuffer();
        receiveQueue.Clear();
    }
    {
        std::lock_guard<std::mutex> guard(sendLock);
        sendQueue.Clear();
    }
    socket = s;
    sender.state = kThreadRunning;
    eventThreadState = kThreadRunning;
    senderThread_ = std::thread([this] { sender.Run(sendQueue, sendLock); });
    eventThread_ = std::thread(&Connection::EventThread, this);
    stateBits |= kConnectionStarted;
}

void Connection::EventThread() {
    eventThreadId_ = std::this_thread::get_id();
    RunEventLoop();
    // A later thread may get the same id.
    eventThreadId_ = std::thread::id();
}

void Connection::RunEventLoop() {
    while (eventThreadState.load() != kThreadStopRequested) {
        int waited = networkEvent.Wait(kEventWaitMs);
        if (waited < 0)
            break;
        if (waited == 0)
            continue;
        plat::net::NetworkEvents events;
        if (networkEvent.Enumerate(&events) != 0)
            break;
        if (!HandleEvents(events))
            return;
    }
    eventThreadState = kThreadStopped;
}

bool Connection::HandleEvents(const plat::net::NetworkEvents& events) {
    if (events.bits & plat::net::kNetConnect) {
        if (events.connectError == plat::net::kErrConnectionRefused)
            connectState = kConnectFailed;
        else if (!Notify(kConnectionEventConnectError, events.connectError))
            return false;
    }
    if (events.bits & plat::net::kNetClose) {
        CloseFromEventThread(events.closeError);
        return false;
    }
    if ((events.bits & plat::net::kNetRead) && (stateBits.load() & kConnectionWritable)) {
        int error = 0;
        if (Receive(&error) < 0) {
            CloseFromEventThread(error);
            return false;
        }
        if (!Notify(kConnectionEventData, 0))
            return false;
    }
    if (events.bits & plat::net::kNetWrite) {
        stateBits |= kConnectionWritable;
        if (!Notify(kConnectionEventWritable, events.writeError))
            return false;
    }
    return true;
}

int Connection::Receive(int* error) {
    int n = 0;
    {
        // Under the lock: the main thread may be reading the same socket into the same buffer.
        std::lock_guard<std::mutex> guard(receiveLock);
        n = plat::net::Receive(socket.load(), receiveBuffer, kReceiveScratchSize, error);
        if (n < 0)
            return *error == plat::net::kErrWouldBlock ? 0 : -1;
        if (n == 0)
            return -2;
        if (receiveQueue.AppendAndCut(receiveBuffer, n, nullptr, nullptr) != 0) {
            *error = plat::net::kErrConnectionAborted;
            return -1;
        }
    }
    SignalArrival();
    return n;
}

void Connection::CloseFromEventThread(int error) {
    int32_t running = kThreadRunning;
    if (!eventThreadState.compare_exchange_strong(running, kThreadStopped))
        return; // a Disconnect elsewhere asked this thread to stop and finishes the job
    // Another thread's Disconnect may hold the lock while it waits for this thread: give way to it.
    while (!lifeLock_.try_lock()) {
        if (eventThreadState.load() == kThreadStopRequested)
            return;
        std::this_thread::sleep_for(kPollInterval);
    }
    DisconnectLocked(true);
    lifeLock_.unlock();
    Notify(kConnectionEventClosed, error);
}

void Connection::Disconnect() {
    if (std::this_thread::get_id() == eventThreadId_.load()) {
        // From an event callback: the event thread cannot join itself.
        CloseFromEventThread(0);
        return;
    }
    std::lock_guard<std::mutex> life(lifeLock_);
    DisconnectLocked(false);
}

void Connection::DisconnectLocked(bool onEventThread) {
    // Without a started connection or with nothing queued there is nothing to wait for.
    if (senderThread_.joinable())
        sender.WaitUntilDrained(sendQueue, sendLock, kDisconnectGrace);
    connectStop_ = true;
    if (connectThread_.joinable())
        connectThread_.join();
    // Taken first, so no thread of this connection starts on the socket again.
    plat::net::Socket s = socket.exchange(plat::net::kInvalidSocket);
    {
        // A send or receive on the caller's thread that began with the old socket ends before it is closed.
        std::scoped_lock barrier(sendLock, receiveLock);
    }
    if (senderThread_.joinable()) {
        sender.RequestStop(sendLock);
        senderThread_.join();
    }
    sender.state = kThreadStopped;
    if (!onEventThread && eventThread_.joinable()) {
        eventThreadState = kThreadStopRequested;
        networkEvent.Wake();
        eventThread_.join();
    }
    if (!onEventThread)
        eventThreadState = kThreadStopped;
    // Every thread that used them has ended: the event object and the socket can go.
    networkEvent.Close();
    plat::net::CloseSocketGracefully(s);
    stateBits = 0;
    {
        std::lock_guard<std::mutex> guard(receiveLock);
        receiveQueue.DropBuffer();
        receiveQueue.Clear();
    }
    std::lock_guard<std::mutex> guard(sendLock);
    sendQueue.Clear();
}

void Connection::JoinFinishedThreads() {
    // Left by a disconnect that ran on the event thread, which cannot join itself.
    if (eventThread_.joinable())
        eventThread_.join();
    if (connectThread_.joinable())
        connectThread_.join();
    if (senderThread_.joinable())
        senderThread_.join();
}

bool Connection::Notify(int event, int error) {
    if (callback) {
        ConnectionEventDetails details;
        details.socket = socket.load();
        details.address = serverAddress;
        details.error = error;
        callback(userData, event, &details);
    }
    // The callback may have disconnected: then nothing more of this connection may be touched.
    return eventThreadState.load() == kThreadRunning;
}
