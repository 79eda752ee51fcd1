// The few descriptor operations the simulated gateway needs on POSIX: a
// loopback listener, accepted stream sockets, and a pipe that wakes the
// gateway's poll loop. The gateway is a test counterpart, not part of the
// library, so it uses the system's calls here instead of the platform layer
// (which has no listening socket).
//
// Every descriptor is non-blocking and close-on-exec. Threads: a CSimSocket
// belongs to one thread at a time; CSimWaker::Wake may be called from any
// thread while the waker is open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// The read end of a pipe that a poll loop watches; Wake makes it readable
// until Drain.
class CSimWaker {
public:
    CSimWaker() = default;
    ~CSimWaker() { Close(); }
    CSimWaker(const CSimWaker&) = delete;
    CSimWaker& operator=(const CSimWaker&) = delete;

    bool Open();
    void Close();
    [[nodiscard]] int ReadFd() const { return m_read.Fd(); }
    void Wake();
    void Drain();

private:
    CSimSocket m_read;
    CSimSocket m_write;
};

// The system's text for errno.
std::string SystemErrorText(int error);

}  // namespace ovsim
