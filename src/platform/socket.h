// IPv4 networking behind one narrow interface: TCP stream sockets, a pollable
// event to wake waits, name resolution, the system's error codes in their
// Windows Sockets numbering, and a raw ICMP socket for echo requests.
//
// Every socket operation here returns at once: a socket never blocks, and the
// only way to wait is Wait / WaitAny, which also watch an event. So any wait
// can be ended from another thread by setting that event, and nothing waits
// on the system without a way out. Descriptors are never inherited by child
// processes; a send to a closed peer never raises a signal; interrupted system
// calls are resumed; descriptors of any number can be waited on.
//
// Errors: a failing call leaves its code for LastSocketError() on the calling
// thread, numbered as Windows Sockets numbers them (10061 refused, 10060 timed
// out, ...), so the layers above log and map the same numbers on every system.
//
// Threads: one CTcpSocket may be used by two threads at once as long as only
// one of them receives and only one sends; Create and Close belong to its
// owner, while no other thread is inside a call. CPollEvent's Set, Reset,
// IsSet and Wait may be called by any thread while it is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovplat {

// Windows Sockets error numbers used by the library.
namespace sockerr {
constexpr int kInterrupted = 10004;  // also: a wait ended by its event
constexpr int kBadHandle = 10009;
constexpr int kAccess = 10013;
constexpr int kFault = 10014;
constexpr int kInvalid = 10022;
constexpr int kTooManyOpen = 10024;
constexpr int kWouldBlock = 10035;
constexpr int kInProgress = 10036;
constexpr int kAlready = 10037;
constexpr int kNotSocket = 10038;
constexpr int kMessageSize = 10040;
constexpr int kProtocolNotSupported = 10043;
constexpr int kFamilyNotSupported = 10047;
constexpr int kAddressInUse = 10048;
constexpr int kAddressNotAvailable = 10049;
constexpr int kNetDown = 10050;
constexpr int kNetUnreachable = 10051;
constexpr int kNetReset = 10052;
constexpr int kConnectionAborted = 10053;
constexpr int kConnectionReset = 10054;
constexpr int kNoBuffers = 10055;
constexpr int kIsConnected = 10056;
constexpr int kNotConnected = 10057;
constexpr int kShutDown = 10058;
constexpr int kTimedOut = 10060;
constexpr int kConnectionRefused = 10061;
constexpr int kHostDown = 10064;
constexpr int kHostUnreachable = 10065;
constexpr int kHostNotFound = 11001;
}  // namespace sockerr

// Starts the system's networking for the transport (Windows: Windows Sockets
// 2.2, and a message box when the system cannot give that version); false
// when it cannot. Each successful start is ended by one StopNetworking. The
// layer also starts networking by itself at its first use, for programs that
// never call these; POSIX needs neither.
bool StartNetworking();
void StopNetworking();

// The code of the last failing call of this layer on the calling thread.
int LastSocketError();
// Sets it, for layers above that fail for their own reasons (a time-out).
void SetLastSocketError(int code);
// The Windows Sockets number of a system error number (errno on POSIX); an
// error without a counterpart keeps its own number, which is below 10,000.
int SocketErrorFromSystem(int systemError);

// An IPv4 address as a number: a.b.c.d is (a << 24) | (b << 16) | (c << 8) | d.
using IPv4 = uint32_t;

// Exactly four decimal numbers 0..255 separated by dots, nothing else.
std::optional<IPv4> ParseDottedIPv4(std::string_view text);
std::string DottedIPv4(IPv4 address);
// A dotted text is taken as it is; any other text is resolved by name and its
// first IPv4 address taken. nullopt (LastSocketError: kHostNotFound) when the
// name does not resolve.
std::optional<IPv4> ResolveIPv4(const std::string& host);

// A manual-reset event that a wait on a socket can watch. It holds no system
// resource until Open.
class CPollEvent {
public:
    CPollEvent() = default;
    ~CPollEvent();
    CPollEvent(const CPollEvent&) = delete;
    CPollEvent& operator=(const CPollEvent&) = delete;

    // Opens the event cleared; true when it is open afterwards.
    bool Open();
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_handle != -1; }

    void Set();
    void Reset();
    [[nodiscard]] bool IsSet() const;
    // Waits until the event is set (true) or the time runs out (false);
    // a negative time-out waits without limit.
    bool Wait(int timeoutMs) const;

private:
    friend class CTcpSocket;
    friend class CIcmpSocket;
    intptr_t m_handle = -1;
};

enum class EWaitFor { Read, Write };

struct SWaitResult {
    int count = 0;          // above 0: something fired; 0: the time ran out; below 0: the wait failed
    bool readable = false;  // data, the end of the stream or an error can be read
    bool writable = false;  // the socket takes data, or a connect has finished
    bool error = false;     // an error or a hang-up is pending on the socket
    bool event = false;     // the first watched event is set
    bool event2 = false;    // the second watched event is set
};

// A non-blocking IPv4 TCP socket.
class CTcpSocket {
public:
    CTcpSocket() = default;
    ~CTcpSocket();
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    // Makes the socket (an open one is kept); noDelay switches the send
    // delay off (TCP no-delay).
    bool Create(bool noDelay);
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_handle != -1; }
    bool SetNoDelay(bool on);
    // The system's number of the socket, -1 when closed; for diagnostics.
    [[nodiscard]] intptr_t Handle() const { return m_handle; }

    // Starts a connect: 0 connected at once, kInProgress or kWouldBlock when
    // it goes on (wait for Write, then read PendingError), else the error.
    int Connect(IPv4 address, uint16_t port);
    // The error pending on the socket (the result of a connect), 0 for none;
    // -1 when it cannot be read (LastSocketError says why).
    int PendingError() const;

    // Both move what can be moved now: the number of bytes, or -1 on failure
    // (kWouldBlock when the socket is full or empty). Recv gives 0 at the end
    // of the stream.
    long Send(const void* data, size_t size);
    long Recv(void* buffer, size_t size);

    // Waits until the socket is ready for `what` (or in error), one of the
    // events is set (those given and open), or the time runs out; a negative
    // time-out waits without limit. A closed socket fails at once (count -1).
    SWaitResult Wait(EWaitFor what, int timeoutMs, const CPollEvent* event, const CPollEvent* event2 = nullptr) const;

private:
    intptr_t m_handle = -1;
    // Windows: the event that the system sets on the socket's network
    // events, so that a wait can watch the socket and CPollEvents at once.
    intptr_t m_netEvent = -1;
};

// The receive thread's wait: data on the socket or a command on its event.
enum class EWaitAny { Timeout, Socket, Event, Failed };
// When both are ready the event is reported first, so a command is never
// starved by a busy socket.
EWaitAny WaitAny(const CTcpSocket& socket, const CPollEvent& event, int timeoutMs);

// A raw ICMP socket. Opening one needs a right that a process may lack.
class CIcmpSocket {
public:
    CIcmpSocket() = default;
    ~CIcmpSocket();
    CIcmpSocket(const CIcmpSocket&) = delete;
    CIcmpSocket& operator=(const CIcmpSocket&) = delete;

    bool Open();
    void Close();
    [[nodiscard]] bool IsOpen() const { return m_handle != -1; }
    [[nodiscard]] intptr_t Handle() const { return m_handle; }

    // Sends one ICMP message (header and data, no IP header); bytes sent or -1.
    long SendTo(IPv4 address, const void* data, size_t size);
    // Receives one datagram with its IP header; bytes or -1. Never blocks.
    long Recv(void* buffer, size_t size);
    // 1 a datagram can be read, 0 the time ran out, -1 the wait failed.
    int WaitReadable(int timeoutMs) const;

private:
    intptr_t m_handle = -1;
};

// ---- fault injection, for tests --------------------------------------------
// A hook asked before each connect, send and receive of a CTcpSocket, with the
// size asked for (0 for a connect). 0 lets the call go on; any other value
// makes the call fail with that code as if the system had given it.
// Process-wide; nullptr (the default) turns it off.
enum class ESocketOp { Connect, Send, Recv };
using SocketFaultHook = int (*)(ESocketOp op, size_t size);
void SetSocketFaultHook(SocketFaultHook hook);

}  // namespace ovplat
