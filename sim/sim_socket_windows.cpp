// The simulated gateway's system operations with Windows Sockets. Socket
// handles are kept in an int, as the POSIX side keeps descriptors: the
// handles that the system gives fit in one.
#include <winsock2.h>
// winsock2.h before windows.h, which would bring the older sockets header.
#include <windows.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <cstring>

#include "sim/sim_socket.h"

namespace ovsim {
namespace {

SOCKET Sock(int fd)
{
    return static_cast<SOCKET>(fd);
}

// errno for the last Windows Sockets error, so that callers test it as on POSIX.
void SetErrnoFromSockets()
{
    switch (::WSAGetLastError()) {
    case WSAEWOULDBLOCK:
        errno = EAGAIN;
        break;
    case WSAECONNRESET:
        errno = ECONNRESET;
        break;
    case WSAECONNABORTED:
        errno = ECONNABORTED;
        break;
    case WSAEINTR:
        errno = EINTR;
        break;
    case WSAEADDRINUSE:
        errno = EADDRINUSE;
        break;
    default:
        errno = EIO;
        break;
    }
}

bool Started()
{
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

int NewSocket(int type, int protocol)
{
    if (!Started()) {
        errno = EIO;
        return -1;
    }
    const SOCKET s =
        ::WSASocketW(AF_INET, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        SetErrnoFromSockets();
        return -1;
    }
    u_long on = 1;
    ::ioctlsocket(s, FIONBIO, &on);
    return static_cast<int>(s);
}

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

CSimSocket& CSimSocket::operator=(CSimSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void CSimSocket::Close()
{
    if (m_fd != -1) {
        ::closesocket(Sock(m_fd));
        m_fd = -1;
    }
}

long CSimSocket::Send(const void* data, size_t size)
{
    const int n = ::send(Sock(m_fd), static_cast<const char*>(data), static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) {
        SetErrnoFromSockets();
        return -1;
    }
    return n;
}

long CSimSocket::Recv(void* buffer, size_t size)
{
    const int n = ::recv(Sock(m_fd), static_cast<char*>(buffer), static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) {
        SetErrnoFromSockets();
        return -1;
    }
    return n;
}

CSimSocket ListenLoopback(uint16_t port, std::string& error)
{
    CSimSocket listener(NewSocket(SOCK_STREAM, IPPROTO_TCP));
    if (!listener.IsOpen()) {
        error = "socket: " + SystemErrorText(errno);
        return {};
    }
    // Windows lets a second listener take a port that SO_REUSEADDR marks, so
    // a fixed port is held exclusively instead.
    const BOOL on = TRUE;
    ::setsockopt(Sock(listener.Fd()), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof(on));
    const sockaddr_in address = Loopback(port);
    if (::bind(Sock(listener.Fd()), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        SetErrnoFromSockets();
        error = "bind 127.0.0.1:" + std::to_string(port) + ": " + SystemErrorText(errno);
        return {};
    }
    if (::listen(Sock(listener.Fd()), SOMAXCONN) != 0) {
        SetErrnoFromSockets();
        error = "listen: " + SystemErrorText(errno);
        return {};
    }
    return listener;
}

uint16_t BoundPort(const CSimSocket& socket)
{
    sockaddr_in address{};
    int size = sizeof(address);
    if (::getsockname(Sock(socket.Fd()), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

CSimSocket AcceptOne(const CSimSocket& listener)
{
    const SOCKET s = ::accept(Sock(listener.Fd()), nullptr, nullptr);
    if (s == INVALID_SOCKET) {
        SetErrnoFromSockets();
        return {};
    }
    CSimSocket accepted(static_cast<int>(s));
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    // Pieces of a split frame are meant to leave one by one.
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
    return accepted;
}

bool CSimWaker::Open()
{
    Close();
    m_read = CSimSocket(NewSocket(SOCK_DGRAM, IPPROTO_UDP));
    if (!m_read.IsOpen()) {
        return false;
    }
    sockaddr_in address = Loopback(0);
    int size = sizeof(address);
    const SOCKET s = Sock(m_read.Fd());
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        m_read.Close();
        return false;
    }
    return true;
}

void CSimWaker::Close()
{
    m_read.Close();
    m_write.Close();
}

void CSimWaker::Wake()
{
    if (m_pending.exchange(true)) {
        return;
    }
    const char byte = 1;
    // A full queue is already readable, so a failed send loses nothing.
    ::send(Sock(m_read.Fd()), &byte, 1, 0);
}

void CSimWaker::Drain()
{
    m_pending.store(false);
    char bytes[256];
    while (::recv(Sock(m_read.Fd()), bytes, sizeof(bytes), 0) > 0) {
    }
}

int PollSlots(std::vector<SPollSlot>& slots, std::chrono::microseconds timeout)
{
    // The system's poll counts in milliseconds: rounded up, so that nothing
    // leaves before it is due.
    const int timeoutMs =
        timeout.count() < 0 ? -1 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count());
    std::vector<WSAPOLLFD> fds;
    fds.reserve(slots.size());
    for (const SPollSlot& slot : slots) {
        fds.push_back({Sock(slot.fd), static_cast<SHORT>(POLLRDNORM | (slot.wantWrite ? POLLWRNORM : 0)), 0});
    }
    const int ready = ::WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), timeoutMs);
    if (ready == SOCKET_ERROR) {
        SetErrnoFromSockets();
        return errno == EINTR ? 0 : -1;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].readable = (fds[i].revents & (POLLRDNORM | POLLHUP | POLLERR | POLLNVAL)) != 0;
        slots[i].writable = (fds[i].revents & POLLWRNORM) != 0;
    }
    return ready;
}

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    if (utf8.empty()) {
        return {};
    }
    constexpr UINT kGbk = 936;
    const int wide =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (wide <= 0) {
        return std::string(utf8);
    }
    std::wstring text(static_cast<size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), wide);
    const int bytes = ::WideCharToMultiByte(kGbk, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return std::string(utf8);
    }
    std::string out(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(kGbk, 0, text.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::tm LocalTimeNow()
{
    const time_t now = ::time(nullptr);
    std::tm parts{};
    ::localtime_s(&parts, &now);
    return parts;
}

}  // namespace ovsim
