// POSIX back end of the socket layer (Linux: eventfd, MSG_NOSIGNAL).
#include "platform/socket.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <cerrno>
#include <chrono>

#include "platform/fault_hooks.h"
#include "platform/system_sockets.h"

namespace ovplat {
namespace {

int Fd(intptr_t handle)
{
    return static_cast<int>(handle);
}

// Records the system's current error and gives -1, for `return Fail();`.
int Fail()
{
    SetLastSocketError(SocketErrorFromSystem(errno));
    return -1;
}

// poll, resumed after a signal with the time that is left.
int PollResumed(pollfd* fds, nfds_t count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int wait = timeoutMs < 0 ? -1 : timeoutMs;
    for (;;) {
        const int rc = ::poll(fds, count, wait);
        if (rc >= 0 || errno != EINTR) {
            if (rc < 0) {
                Fail();
            }
            return rc;
        }
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return 0;
            }
            wait = static_cast<int>(left);
        }
    }
}

void CloseHandle(intptr_t& handle)
{
    if (handle != -1) {
        // The descriptor is released even when close reports EINTR; a retry
        // could close a descriptor that another thread has just been given.
        ::close(Fd(handle));
        handle = -1;
    }
}

}  // namespace

bool EnsureSocketsStarted()
{
    return true;
}

bool StartNetworking()
{
    return true;
}

void StopNetworking() {}

int SocketErrorFromSystem(int systemError)
{
    switch (systemError) {
    case 0:
        return 0;
    case EINTR:
        return sockerr::kInterrupted;
    case EBADF:
        return sockerr::kBadHandle;
    case EACCES:
    case EPERM:
        return sockerr::kAccess;
    case EFAULT:
        return sockerr::kFault;
    case EINVAL:
        return sockerr::kInvalid;
    case EMFILE:
    case ENFILE:
        return sockerr::kTooManyOpen;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
        return sockerr::kWouldBlock;
    case EINPROGRESS:
        return sockerr::kInProgress;
    case EALREADY:
        return sockerr::kAlready;
    case ENOTSOCK:
        return sockerr::kNotSocket;
    case EMSGSIZE:
        return sockerr::kMessageSize;
    case EPROTONOSUPPORT:
        return sockerr::kProtocolNotSupported;
    case EAFNOSUPPORT:
        return sockerr::kFamilyNotSupported;
    case EADDRINUSE:
        return sockerr::kAddressInUse;
    case EADDRNOTAVAIL:
        return sockerr::kAddressNotAvailable;
    case ENETDOWN:
        return sockerr::kNetDown;
    case ENETUNREACH:
        return sockerr::kNetUnreachable;
    case ENETRESET:
        return sockerr::kNetReset;
    case ECONNABORTED:
        return sockerr::kConnectionAborted;
    case ECONNRESET:
    case EPIPE:
        return sockerr::kConnectionReset;
    case ENOBUFS:
    case ENOMEM:
        return sockerr::kNoBuffers;
    case EISCONN:
        return sockerr::kIsConnected;
    case ENOTCONN:
        return sockerr::kNotConnected;
    case ESHUTDOWN:
        return sockerr::kShutDown;
    case ETIMEDOUT:
        return sockerr::kTimedOut;
    case ECONNREFUSED:
        return sockerr::kConnectionRefused;
    case EHOSTDOWN:
        return sockerr::kHostDown;
    case EHOSTUNREACH:
        return sockerr::kHostUnreachable;
    default:
        return systemError;
    }
}

// ---- CPollEvent --------------------------------------------------------------

bool CPollEvent::Open()
{
    if (m_handle == -1) {
        const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) {
            Fail();
            return false;
        }
        m_handle = fd;
    }
    Reset();
    return true;
}

void CPollEvent::Close()
{
    CloseHandle(m_handle);
}

void CPollEvent::Set()
{
    const uint64_t one = 1;
    // The counter only grows towards 2^64 - 2; a full counter (EAGAIN) is set anyway.
    while (::write(Fd(m_handle), &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

void CPollEvent::Reset()
{
    uint64_t value = 0;
    while (::read(Fd(m_handle), &value, sizeof(value)) < 0 && errno == EINTR) {
    }
}

bool CPollEvent::Wait(int timeoutMs) const
{
    pollfd fd{Fd(m_handle), POLLIN, 0};
    return PollResumed(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0;
}

// ---- CTcpSocket --------------------------------------------------------------

bool CTcpSocket::Create(bool noDelay)
{
    if (m_handle != -1) {
        return true;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (fd < 0) {
        Fail();
        return false;
    }
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#endif
    m_handle = fd;
    if (noDelay) {
        SetNoDelay(true);
    }
    return true;
}

void CTcpSocket::Close()
{
    CloseHandle(m_handle);
    m_netEvent = -1;  // POSIX waits need no event of their own
}

bool CTcpSocket::SetNoDelay(bool on)
{
    const int value = on ? 1 : 0;
    if (::setsockopt(Fd(m_handle), IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) != 0) {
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
    if (::connect(Fd(m_handle), reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0) {
        return 0;
    }
    // An interrupted connect goes on in the background, like one in progress.
    const int code = errno == EINTR ? sockerr::kInProgress : SocketErrorFromSystem(errno);
    SetLastSocketError(code);
    return code;
}

int CTcpSocket::PendingError() const
{
    int error = 0;
    socklen_t size = sizeof(error);
    if (::getsockopt(Fd(m_handle), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return Fail();
    }
    return SocketErrorFromSystem(error);
}

long CTcpSocket::Send(const void* data, size_t size)
{
    if (SocketFaultInjected(ESocketOp::Send, size) != 0) {
        return -1;
    }
#ifdef MSG_NOSIGNAL
    constexpr int kFlags = MSG_NOSIGNAL | MSG_DONTWAIT;
#else
    constexpr int kFlags = MSG_DONTWAIT;
#endif
    for (;;) {
        const ssize_t n = ::send(Fd(m_handle), data, size, kFlags);
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

long CTcpSocket::Recv(void* buffer, size_t size)
{
    if (SocketFaultInjected(ESocketOp::Recv, size) != 0) {
        return -1;
    }
    for (;;) {
        const ssize_t n = ::recv(Fd(m_handle), buffer, size, MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

SWaitResult CTcpSocket::Wait(EWaitFor what, int timeoutMs, const CPollEvent* event, const CPollEvent* event2) const
{
    SWaitResult result;
    if (m_handle == -1) {
        SetLastSocketError(sockerr::kNotSocket);
        result.count = -1;
        return result;
    }
    pollfd fds[3] = {};
    nfds_t count = 0;
    fds[count++] = {Fd(m_handle), static_cast<short>(what == EWaitFor::Read ? POLLIN : POLLOUT), 0};
    int slot1 = -1;
    int slot2 = -1;
    if (event != nullptr && event->IsOpen()) {
        slot1 = static_cast<int>(count);
        fds[count++] = {Fd(event->m_handle), POLLIN, 0};
    }
    if (event2 != nullptr && event2->IsOpen()) {
        slot2 = static_cast<int>(count);
        fds[count++] = {Fd(event2->m_handle), POLLIN, 0};
    }
    result.count = PollResumed(fds, count, timeoutMs);
    if (result.count > 0) {
        const short revents = fds[0].revents;
        result.readable = what == EWaitFor::Read && (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        result.writable = (revents & POLLOUT) != 0;
        result.error = (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        result.event = slot1 >= 0 && (fds[slot1].revents & POLLIN) != 0;
        result.event2 = slot2 >= 0 && (fds[slot2].revents & POLLIN) != 0;
    }
    return result;
}

// ---- CIcmpSocket -------------------------------------------------------------

bool CIcmpSocket::Open()
{
    if (m_handle != -1) {
        return true;
    }
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
    if (fd < 0) {
        Fail();
        return false;
    }
    m_handle = fd;
    return true;
}

void CIcmpSocket::Close()
{
    CloseHandle(m_handle);
}

long CIcmpSocket::SendTo(IPv4 address, const void* data, size_t size)
{
    const sockaddr_in sa = SocketAddress(address, 0);
    for (;;) {
        const ssize_t n =
            ::sendto(Fd(m_handle), data, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

long CIcmpSocket::Recv(void* buffer, size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(Fd(m_handle), buffer, size, MSG_DONTWAIT);
        if (n >= 0) {
            return static_cast<long>(n);
        }
        if (errno != EINTR) {
            return Fail();
        }
    }
}

int CIcmpSocket::WaitReadable(int timeoutMs) const
{
    if (m_handle == -1) {
        SetLastSocketError(sockerr::kNotSocket);
        return -1;
    }
    pollfd fd{Fd(m_handle), POLLIN, 0};
    const int rc = PollResumed(&fd, 1, timeoutMs);
    return rc < 0 ? -1 : (rc > 0 ? 1 : 0);
}

}  // namespace ovplat
