// The few system operations the simulated gateway needs: a loopback
// listener, accepted stream sockets, a waker for the gateway's poll loop, the
// poll itself, GBK texts and the local time. The gateway is a test
// counterpart, not part of the library, so it uses the system's calls here
// instead of the platform layer (which has no listening socket):
// sim_socket.cpp on POSIX, sim_socket_windows.cpp with Windows Sockets.
//
// Every descriptor is non-blocking and not inherited. Threads: a CSimSocket
// belongs to one thread at a time; CSimWaker::Wake may be called from any
// thread while the waker is open. Failing calls leave errno set (EAGAIN when
// nothing could move) on both systems.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace ovsim {

// Owns one descriptor; closes it when destroyed.
class CSimSocket {
public:
    CSimSocket() = default;
    explicit CSimSocket(int fd) : m_fd(fd) {}
    ~CSimSocket() { Close(); }
    CSimSocket(CSimSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CSimSocket& operator=(CSimSocket&& other) noexcept;
    CSimSocket(const CSimSocket&) = delete;
    CSimSocket& operator=(const CSimSocket&) = delete;

    [[nodiscard]] int Fd() const { return m_fd; }
    [[nodiscard]] bool IsOpen() const { return m_fd != -1; }
    void Close();

    // Moves what can be moved now: bytes, 0 at the end of the stream (Recv),
    // or -1 with errno set (EAGAIN when nothing can move). A send to a closed
    // peer gives -1 (EPIPE), never a signal.
    long Send(const void* data, size_t size);
    long Recv(void* buffer, size_t size);

private:
    int m_fd = -1;
};

// A listening socket on 127.0.0.1: port 0 takes any free port. An empty
// socket on failure, with the reason in `error`.
CSimSocket ListenLoopback(uint16_t port, std::string& error);
// The port a socket is bound to; 0 when it cannot be read.
uint16_t BoundPort(const CSimSocket& socket);
// The next pending connection, non-blocking and with the send delay off;
// an empty socket when none is waiting.
CSimSocket AcceptOne(const CSimSocket& listener);

// A socket that a poll loop watches (POSIX: the read end of a pipe; Windows:
// a loopback datagram socket sent to itself); Wake makes it readable until
// Drain.
class CSimWaker {
public:
    CSimWaker() = default;
    ~CSimWaker() { Close(); }
    CSimWaker(const CSimWaker&) = delete;
    CSimWaker& operator=(const CSimWaker&) = delete;

    bool Open();
    void Close();
    [[nodiscard]] int ReadFd() const { return m_read.Fd(); }
    // A wake while one is pending writes nothing more: the loop that drains
    // it looks at everything queued before it.
    void Wake();
    void Drain();

private:
    CSimSocket m_read;
    CSimSocket m_write;
    std::atomic<bool> m_pending{false};
};

// One descriptor of a poll: what is asked, and what came.
struct SPollSlot {
    int fd = -1;
    bool wantWrite = false;  // readability is always asked
    bool readable = false;   // data, a connection, the end or an error
    bool writable = false;
};
// Waits until a slot is ready or the time runs out (-1: no limit). The number
// of ready slots, 0 on time-out, -1 with errno set when the poll failed; an
// interrupted poll gives 0.
int PollSlots(std::vector<SPollSlot>& slots, std::chrono::microseconds timeout);

// The system's text for errno.
std::string SystemErrorText(int error);

// A UTF-8 text in GBK; the text unchanged when it cannot be converted.
std::string Utf8ToGbk(std::string_view utf8);

// The local calendar time now.
std::tm LocalTimeNow();

}  // namespace ovsim
