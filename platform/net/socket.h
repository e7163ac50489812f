// TCP over POSIX sockets, shaped like the non-blocking socket calls the game makes: IPv4 only,
// error numbers in the game's (Winsock) numbering, no SIGPIPE.
#pragma once

#include <cstdint>

namespace plat::net {

using Socket = int;
constexpr Socket kInvalidSocket = -1;

// The error numbers the game tests and reports.
constexpr int kErrInterrupted = 10004;
constexpr int kErrBadHandle = 10009;
constexpr int kErrAccess = 10013;
constexpr int kErrFault = 10014;
constexpr int kErrInvalid = 10022;
constexpr int kErrTooManyFiles = 10024;
constexpr int kErrWouldBlock = 10035;
constexpr int kErrInProgress = 10036;
constexpr int kErrAlready = 10037;
constexpr int kErrNotSocket = 10038;
constexpr int kErrMessageSize = 10040;
constexpr int kErrAddressFamily = 10047;
constexpr int kErrAddressInUse = 10048;
constexpr int kErrAddressNotAvailable = 10049;
constexpr int kErrNetworkDown = 10050;
constexpr int kErrNetworkUnreachable = 10051;
constexpr int kErrNetworkReset = 10052;
constexpr int kErrConnectionAborted = 10053;
constexpr int kErrConnectionReset = 10054;
constexpr int kErrNoBuffers = 10055;
constexpr int kErrIsConnected = 10056;
constexpr int kErrNotConnected = 10057;
constexpr int kErrShutdown = 10058;
constexpr int kErrTimedOut = 10060;
constexpr int kErrConnectionRefused = 10061;
constexpr int kErrHostDown = 10064;
constexpr int kErrHostUnreachable = 10065;
constexpr int kErrHostNotFound = 11001;
constexpr int kErrUnknown = 10000;

// errno -> the game's error number; 0 stays 0, an unknown value becomes kErrUnknown.
int MapError(int errnoValue);

// An IPv4 socket address laid out as the game keeps it: family, port and address in network order.
struct SocketAddress {
    uint16_t family = 0;
    uint16_t port = 0;    // network order
    uint32_t address = 0; // network order
    uint8_t zero[8] = {};
};
static_assert(sizeof(SocketAddress) == 16);

// Host name or dotted address -> IPv4 address in network order. A name that resolves gives the last
// address of its list; otherwise the text is read as a dotted address. 0 on success, else kErrHostNotFound.
int ResolveIPv4(const char* host, uint32_t* address);
SocketAddress MakeAddress(uint32_t addressNetworkOrder, int port);
SocketAddress LoopbackAddress(int port);

// A non-blocking TCP stream socket without send coalescing (small frames leave at once);
// kInvalidSocket on failure (*error set when given).
Socket CreateStreamSocket(int* error = nullptr);
// Starts a non-blocking connect: 0 connected at once, kErrWouldBlock in progress, else the error.
int StartConnect(Socket s, const SocketAddress& to);

// Bytes read (0: the peer closed), or -1 with *error set (kErrWouldBlock when nothing is there yet).
int Receive(Socket s, void* bytes, int n, int* error);
// Bytes sent, or -1 with *error set (kErrWouldBlock when the send buffer is full). Never raises SIGPIPE.
int SendSome(Socket s, const void* bytes, int n, int* error);

constexpr int kShutdownSend = 1;
constexpr int kShutdownBoth = 2;
void ShutdownSocket(Socket s, int how);
void CloseSocket(Socket s);
// Shut down sending, read and discard until the peer closes, an error or nothing more is there
// (the socket is non-blocking), shut down both ways, close.
void CloseSocketGracefully(Socket s);

// Waits up to ms for the socket to take more bytes: 1 writable or failed, 0 not yet.
int WaitWritable(Socket s, int ms);

// No progress on a partly sent buffer for this long counts as a socket error.
constexpr int kDefaultSendStallMs = 10000;

// SendAll results besides n.
constexpr int kSendAllError = -1;
constexpr int kSendAllWouldBlock = -2;
constexpr int kSendAllZero = -3;

struct SendAllOptions {
    int stallMs = kDefaultSendStallMs;
    // Polled while waiting on a partly sent buffer; true gives up with kSendAllError.
    bool (*stopRequested)(const void* context) = nullptr;
    const void* stopContext = nullptr;
};

// Sends a whole buffer on a non-blocking socket: n when all went out; kSendAllError on a socket error or
// when no byte went out for options.stallMs once part of it had; kSendAllWouldBlock when the socket would
// block twice before the first byte; kSendAllZero when send reports 0 bytes.
int SendAll(Socket s, const uint8_t* bytes, int n);
int SendAll(Socket s, const uint8_t* bytes, int n, const SendAllOptions& options);

// Listening socket for address (network order; 0 any) and port (0: the system picks), SO_REUSEADDR,
// backlog as given (negative: the system's maximum). Blocking unless nonBlocking. 0 or the error.
int OpenListener(uint32_t address, int port, int backlog, bool nonBlocking, Socket* out);
// The local port a socket is bound to, or -1.
int LocalPort(Socket s);
// Accepts one pending connection as a non-blocking socket without send coalescing: 0, or the error
// (kErrWouldBlock when none waits).
int AcceptConnection(Socket listener, Socket* out, SocketAddress* peer);
// Sets or clears O_NONBLOCK.
int SetNonBlocking(Socket s, bool on);
// Closes with a reset instead of an orderly shutdown (SO_LINGER 0).
void CloseWithReset(Socket s);

} // namespace plat::net
