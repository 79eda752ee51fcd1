#include "sim/sim_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace ovsim {
namespace {

#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

bool MakeNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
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
        ::close(m_fd);
        m_fd = -1;
    }
}

long CSimSocket::Send(const void* data, size_t size)
{
    for (;;) {
        const ssize_t n = ::send(m_fd, data, size, kSendFlags);
        if (n >= 0 || errno != EINTR) {
            return static_cast<long>(n);
        }
    }
}

long CSimSocket::Recv(void* buffer, size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, size, 0);
        if (n >= 0 || errno != EINTR) {
            return static_cast<long>(n);
        }
    }
}

CSimSocket ListenLoopback(uint16_t port, std::string& error)
{
    CSimSocket listener(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener.IsOpen() || !MakeNonBlocking(listener.Fd())) {
        error = "socket: " + SystemErrorText(errno);
        return {};
    }
#ifdef SO_NOSIGPIPE
    const int noSigPipe = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_NOSIGPIPE, &noSigPipe, sizeof(noSigPipe));
#endif
    // A fixed port can be taken again at once after an earlier run.
    const int reuse = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        error = "bind 127.0.0.1:" + std::to_string(port) + ": " + SystemErrorText(errno);
        return {};
    }
    if (::listen(listener.Fd(), SOMAXCONN) != 0) {
        error = "listen: " + SystemErrorText(errno);
        return {};
    }
    return listener;
}

uint16_t BoundPort(const CSimSocket& socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof(address);
    if (::getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

CSimSocket AcceptOne(const CSimSocket& listener)
{
    for (;;) {
        CSimSocket accepted(::accept(listener.Fd(), nullptr, nullptr));
        if (!accepted.IsOpen()) {
            if (errno == EINTR) {
                continue;
            }
            return {};
        }
        if (!MakeNonBlocking(accepted.Fd())) {
            continue;
        }
        // Pieces of a split frame are meant to leave one by one.
        const int on = 1;
        ::setsockopt(accepted.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
#ifdef SO_NOSIGPIPE
        ::setsockopt(accepted.Fd(), SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#endif
        return accepted;
    }
}

bool CSimWaker::Open()
{
    Close();
    m_pending.store(false);
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    m_read = CSimSocket(fds[0]);
    m_write = CSimSocket(fds[1]);
    return MakeNonBlocking(fds[0]) && MakeNonBlocking(fds[1]);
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
    // A full pipe is already readable, so a failed write loses nothing.
    while (::write(m_write.Fd(), &byte, 1) < 0 && errno == EINTR) {
    }
}

void CSimWaker::Drain()
{
    m_pending.store(false);
    char bytes[256];
    while (::read(m_read.Fd(), bytes, sizeof(bytes)) > 0) {
    }
}

int PollSlots(std::vector<SPollSlot>& slots, std::chrono::microseconds timeout)
{
    std::vector<pollfd> fds;
    fds.reserve(slots.size());
    for (const SPollSlot& slot : slots) {
        fds.push_back({slot.fd, static_cast<short>(POLLIN | (slot.wantWrite ? POLLOUT : 0)), 0});
    }
    // To the microsecond, so that an answer held a few hundred microseconds
    // leaves when it is due.
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000000);
    limit.tv_nsec = static_cast<long>(timeout.count() % 1000000) * 1000;
    const int ready = ::ppoll(fds.data(), fds.size(), timeout.count() < 0 ? nullptr : &limit, nullptr);
    if (ready < 0) {
        return errno == EINTR ? 0 : -1;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].readable = (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
        slots[i].writable = (fds[i].revents & POLLOUT) != 0;
    }
    return ready;
}

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    iconv_t cd = ::iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(utf8);
    }
    std::string in(utf8);
    std::string out(in.size() * 2 + 1, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (r == static_cast<size_t>(-1)) {
        return std::string(utf8);
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::tm LocalTimeNow()
{
    const time_t now = ::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return parts;
}

}  // namespace ovsim
