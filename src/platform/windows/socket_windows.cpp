// Windows back end of the socket layer (Windows Sockets 2).
//
// Every socket is non-blocking and tied with WSAEventSelect to an event of
// its own, which the system sets on its network events. A wait asks select
// with no delay whether the socket is ready, and only when it is not waits
// for the socket's event or a CPollEvent, in slices: the socket's event is
// shared by the thread that sends and the one that receives, and a slice
// ends the wait of one whose wake-up the other took.
#include <winsock2.h>
// winsock2.h before windows.h, which would bring the older sockets header.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/fault_hooks.h"
#include "platform/socket.h"
#include "platform/system_sockets.h"

namespace ovplat {
namespace {

// The longest a waiting thread sleeps before it probes the socket again, so a wake-up taken by
// another thread delays it by about this much at worst.
constexpr int kSliceMs = 20;

SOCKET Sock(intptr_t handle)
{
    return static_cast<SOCKET>(handle);
}

HANDLE Event(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Call it straight after the failing call: another socket call in between may replace the error it
// reads. The -1 it returns serves as the caller's own failure result.
int Fail()
{
    SetLastSocketError(::WSAGetLastError());
    return -1;
}

// A socket that child processes do not inherit and that never blocks.
intptr_t NewSocket(int type, int protocol)
{
    if (!EnsureSocketsStarted()) {
        SetLastSocketError(WSANOTINITIALISED);
        return -1;
    }
    const SOCKET s =
        ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        return Fail();
    }
    u_long on = 1;
    if (::ioctlsocket(s, FIONBIO, &on) != 0) {
        // The error is recorded before the socket is closed, because closing may change the
        // thread's last error.
        Fail();
        ::closesocket(s);
        return -1;
    }
    return static_cast<intptr_t>(s);
}

// Takes the handle by reference and sets it to -1, so closing twice does nothing the second time.
void CloseSocket(intptr_t& handle)
{
    if (handle != -1) {
        ::closesocket(Sock(handle));
        handle = -1;
    }
}

struct SReady {
    bool read = false;
    bool write = false;
    bool error = false;
};

// What the socket can do now; nullopt when select fails.
std::optional<SReady> Probe(intptr_t handle, bool read, bool write, int timeoutMs)
{
    fd_set reads;
    fd_set writes;
    fd_set errors;
    FD_ZERO(&reads);
    FD_ZERO(&writes);
    FD_ZERO(&errors);
    const SOCKET s = Sock(handle);
    if (read) {
        FD_SET(s, &reads);
    }
    if (write) {
        FD_SET(s, &writes);
    }
    // Errors are watched whatever the caller asked for: Windows reports a failed non-blocking
    // connect in this set and not among the writable sockets.
    FD_SET(s, &errors);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A
    // negative timeout passes no timeval at all, which makes select wait without limit.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::select(0, &reads, &writes, &errors, timeoutMs < 0 ? nullptr : &tv) == SOCKET_ERROR) {
        Fail();
        return std::nullopt;
    }
    SReady r;
    r.read = FD_ISSET(s, &reads) != 0;
    r.write = FD_ISSET(s, &writes) != 0;
    r.error = FD_ISSET(s, &errors) != 0;
    return r;
}

bool EventSet(const CPollEvent* event)
{
    return event != nullptr && event->IsOpen() && event->IsSet();
}

}  // namespace

// StartNetworking adds a start of its own to this one.
bool EnsureSocketsStarted()
{
    // A static local is initialised once even when several threads arrive together. A failed start
    // is remembered too and not tried again.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// Windows counts successful starts, so each true result needs one StopNetworking. The false paths
// leave nothing to undo.
bool StartNetworking()
{
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        ::MessageBoxA(nullptr, " Could not find high enough version of WinSock", "Error", MB_OK | MB_ICONSTOP);
        return false;
    }
    // WSAStartup also succeeds when the library offers only a lower version, so the version it
    // settled on is checked here and the start undone if it is not 2.2.
    if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 2) {
        ::MessageBoxA(nullptr, "Could not find the correct version of WinSock", "Error", MB_OK | MB_ICONSTOP);
        ::WSACleanup();
        return false;
    }
    return true;
}

void StopNetworking()
{
    ::WSACleanup();
}

int SocketErrorFromSystem(int systemError)
{
    // The system's socket errors are Windows Sockets numbers already.
    return systemError;
}

// ---- CPollEvent --------------------------------------------------------------

bool CPollEvent::Open()
{
    if (m_handle == -1) {
        // A manual-reset event that starts unset: once set it stays so until Reset, and a wait
        // does not consume it.
        HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        if (event == nullptr) {
            SetLastSocketError(static_cast<int>(::GetLastError()));
            return false;
        }
        m_handle = reinterpret_cast<intptr_t>(event);
    }
    // Runs for an event that was open already too, so Open leaves the event unset in both cases.
    Reset();
    return true;
}

void CPollEvent::Close()
{
    if (m_handle != -1) {
        ::CloseHandle(Event(m_handle));
        m_handle = -1;
    }
}

void CPollEvent::Set()
{
    ::SetEvent(Event(m_handle));
}

void CPollEvent::Reset()
{
    ::ResetEvent(Event(m_handle));
}

bool CPollEvent::Wait(int timeoutMs) const
{
    // A timeout of 0 only tests the event, and a negative one waits without limit. False stands
    // for a timeout as well as for a failed wait.
    return ::WaitForSingleObject(Event(m_handle), timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) ==
           WAIT_OBJECT_0;
}

// ---- CTcpSocket --------------------------------------------------------------

bool CTcpSocket::Create(bool noDelay)
{
    // An open socket is kept as it is; noDelay counts only for a new one.
    if (m_handle != -1) {
        return true;
    }
    const intptr_t s = NewSocket(SOCK_STREAM, IPPROTO_TCP);
    if (s == -1) {
        return false;
    }
    WSAEVENT event = ::WSACreateEvent();
    if (event == WSA_INVALID_EVENT ||
        ::WSAEventSelect(Sock(s), event, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE | FD_OOB) != 0) {
        Fail();
        if (event != WSA_INVALID_EVENT) {
            ::WSACloseEvent(event);
        }
        ::closesocket(Sock(s));
        return false;
    }
    // Both members are set only once socket and event are tied together, so they are either both
    // valid or both -1.
    m_handle = s;
    m_netEvent = reinterpret_cast<intptr_t>(event);
    if (noDelay) {
        SetNoDelay(true);
    }
    return true;
}

void CTcpSocket::Close()
{
    // The socket goes first, so that the event is closed only when no socket reports to it any
    // more.
    CloseSocket(m_handle);
    if (m_netEvent != -1) {
        ::WSACloseEvent(Event(m_netEvent));
        m_netEvent = -1;
    }
}

bool CTcpSocket::SetNoDelay(bool on)
{
    const BOOL value = on ? TRUE : FALSE;
    if (::setsockopt(Sock(m_handle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value), sizeof(value)) !=
        0) {
        Fail();
        return false;
    }
    return true;
}

int CTcpSocket::Connect(IPv4 address, uint16_t port)
{
    if (const int injected = SocketFaultInjected(ESocketOp::Connect, 0)) {
        return injected;
    }
    const sockaddr_in sa = SocketAddress(address, port);
    if (::connect(Sock(m_handle), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0) {
        return 0;
    }
    // On a non-blocking socket the usual result is WSAEWOULDBLOCK: the connection is under way,
    // and its outcome shows later through Wait for writing and PendingError.
    const int code = ::WSAGetLastError();
    SetLastSocketError(code);
    return code;
}

// Reading SO_ERROR also resets it, so a second call no longer gives the same error. A result of 0
// means none is pending, and -1 that the query itself failed.
int CTcpSocket::PendingError() const
{
    int error = 0;
    int size = sizeof(error);
    if (::getsockopt(Sock(m_handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
        return Fail();
    }
    return error;
}

long CTcpSocket::Send(const void* data, size_t size)
{
    if (SocketFaultInjected(ESocketOp::Send, size) != 0) {
        return -1;
    }
    // The length parameter is an int, so larger sizes are cut to INT_MAX. The system may take
    // fewer bytes than offered; the caller goes on from the count returned.
    const int n =
        ::send(Sock(m_handle), static_cast<const char*>(data), static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
    return n == SOCKET_ERROR ? Fail() : static_cast<long>(n);
}

long CTcpSocket::Recv(void* buffer, size_t size)
{
    if (SocketFaultInjected(ESocketOp::Recv, size) != 0) {
        return -1;
    }
    // A result of 0 for a non-empty buffer means that the peer has closed its sending side.
    const int n =
        ::recv(Sock(m_handle), static_cast<char*>(buffer), static_cast<int>(std::min<size_t>(size, INT_MAX)), 0);
    return n == SOCKET_ERROR ? Fail() : static_cast<long>(n);
}

SWaitResult CTcpSocket::Wait(EWaitFor what, int timeoutMs, const CPollEvent* event, const CPollEvent* event2) const
{
    SWaitResult result;
    if (m_handle == -1) {
        SetLastSocketError(sockerr::kNotSocket);
        result.count = -1;
        return result;
    }
    using Clock = std::chrono::steady_clock;
    // Fixed once, so early wake-ups and repeated slices do not stretch the total wait. For a
    // negative timeout it is not used.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The socket's event must stay at index 0: the wait reports the lowest signalled index, and
    // the check for WAIT_OBJECT_0 below relies on it.
    HANDLE handles[3] = {Event(m_netEvent)};
    DWORD count = 1;
    for (const CPollEvent* e : {event, event2}) {
        if (e != nullptr && e->IsOpen()) {
            handles[count++] = Event(e->m_handle);
        }
    }
    for (;;) {
        // The socket's state decides, not its event, which may be left over from earlier activity.
        // Probing first also gives a real answer for a timeout of 0.
        const auto ready = Probe(m_handle, what == EWaitFor::Read, what == EWaitFor::Write, 0);
        if (!ready) {
            result.count = -1;
            return result;
        }
        // An error counts as readable, so a reader goes on to Recv and meets the error there.
        result.readable = what == EWaitFor::Read && (ready->read || ready->error);
        result.writable = what == EWaitFor::Write && ready->write;
        result.error = ready->error;
        result.event = EventSet(event);
        result.event2 = EventSet(event2);
        // The socket adds one at most, however many of its flags are set, so the count runs from 0
        // to 3.
        result.count = (result.readable || result.writable || result.error ? 1 : 0) + (result.event ? 1 : 0) +
                       (result.event2 ? 1 : 0);
        if (result.count > 0) {
            return result;
        }
        DWORD slice = kSliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return result;
            }
            // The last slice is cut to the time left: a timeout of 45 ms waits at most 20, 20 and
            // then about 5 ms.
            slice = static_cast<DWORD>(std::min<int64_t>(left, kSliceMs));
        }
        const DWORD woke = ::WaitForMultipleObjects(count, handles, FALSE, slice);
        if (woke == WAIT_FAILED) {
            SetLastSocketError(static_cast<int>(::GetLastError()));
            result.count = -1;
            return result;
        }
        // The socket's event stays set until it is cleared here; otherwise the next waits would
        // return at once and the loop would spin. Activity just before the clearing is not lost,
        // since the loop probes again. The caller's events are left set.
        if (woke == WAIT_OBJECT_0) {
            WSANETWORKEVENTS events{};
            ::WSAEnumNetworkEvents(Sock(m_handle), Event(m_netEvent), &events);  // clears the socket's event
        }
    }
}

// ---- CIcmpSocket -------------------------------------------------------------

bool CIcmpSocket::Open()
{
    if (m_handle != -1) {
        return true;
    }
    // Windows grants raw sockets to administrators only. After a failure the handle stays -1, so
    // Open can be tried again.
    m_handle = NewSocket(SOCK_RAW, IPPROTO_ICMP);
    return m_handle != -1;
}

void CIcmpSocket::Close()
{
    CloseSocket(m_handle);
}

long CIcmpSocket::SendTo(IPv4 address, const void* data, size_t size)
{
    // ICMP has no ports, so the port is 0.
    const sockaddr_in sa = SocketAddress(address, 0);
    const int n = ::sendto(Sock(m_handle), static_cast<const char*>(data), static_cast<int>(size), 0,
                           reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    return n == SOCKET_ERROR ? Fail() : static_cast<long>(n);
}

long CIcmpSocket::Recv(void* buffer, size_t size)
{
    // A raw IPv4 socket delivers the IP header in front of the ICMP message.
    const int n = ::recv(Sock(m_handle), static_cast<char*>(buffer), static_cast<int>(size), 0);
    return n == SOCKET_ERROR ? Fail() : static_cast<long>(n);
}

int CIcmpSocket::WaitReadable(int timeoutMs) const
{
    if (m_handle == -1) {
        SetLastSocketError(sockerr::kNotSocket);
        return -1;
    }
    const auto ready = Probe(m_handle, true, false, timeoutMs);
    // Gives 1 when a packet can be read, 0 when the time ran out or only an error showed, and -1
    // when select failed.
    return !ready ? -1 : (ready->read ? 1 : 0);
}

}  // namespace ovplat
