// Loopback counterparts for the socket and proxy tests: a listener whose one
// connection a script serves, an echo server playing the gateway, a capture
// of the transport log, and a real proxy program run on a free port.
//
// Everything listens on loopback only (127.0.0.1, and for the echo server
// ::1 as well), and every wait has a generous limit, so a fault shows as a
// failed check instead of a hung test.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "transport/transport_log.h"

extern char** environ;

namespace ovtest {

constexpr int kGenerousMs = 20000;

inline sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    return sa;
}

// A listening socket on 127.0.0.1 and an ephemeral port. A receive buffer
// size, when given, is inherited by the accepted connections.
inline int ListenLoopback(int backlog, uint16_t& port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (receiveBuffer > 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    }
    sockaddr_in sa = Loopback(0);
    socklen_t size = sizeof(sa);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &size) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(sa.sin_port);
    return fd;
}

// A listening socket on ::1 and the given port; -1 when the machine has no
// IPv6 loopback or the port is taken there.
inline int ListenIPv6Loopback(int backlog, uint16_t port)
{
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    sa.sin6_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A port on which nothing listens (it was free a moment ago).
inline uint16_t FreeLoopbackPort()
{
    uint16_t port = 0;
    const int fd = ListenLoopback(1, port);
    ::close(fd);
    return port;
}

inline bool WaitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

inline int AcceptWithin(int listenFd, int timeoutMs)
{
    if (!WaitReadable(listenFd, timeoutMs)) {
        return -1;
    }
    return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

// Reads exactly `size` bytes; false on an end of stream or after the limit.
inline bool ReadExactly(int fd, void* buffer, size_t size, int timeoutMs = kGenerousMs)
{
    auto* p = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < size) {
        if (!WaitReadable(fd, timeoutMs)) {
            return false;
        }
        const ssize_t n = ::recv(fd, p + got, size - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

inline std::string ReadString(int fd, size_t size)
{
    std::string s(size, '\0');
    return ReadExactly(fd, s.data(), size) ? s : std::string();
}

// Reads up to and including "\r\n\r\n".
inline std::string ReadHttpHead(int fd)
{
    std::string head;
    char c = 0;
    while (head.size() < 65536 && ReadExactly(fd, &c, 1)) {
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) {
            break;
        }
    }
    return head;
}

// Reads until the peer closes; what came before.
inline std::string ReadToEnd(int fd, int timeoutMs = kGenerousMs)
{
    std::string all;
    char buffer[4096];
    while (WaitReadable(fd, timeoutMs)) {
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            break;
        }
        all.append(buffer, static_cast<size_t>(n));
    }
    return all;
}

inline bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool WriteAll(int fd, std::string_view text)
{
    return WriteAll(fd, text.data(), text.size());
}

// One byte per send with a pause between, so the reader sees the pieces.
inline bool WriteByteByByte(int fd, std::string_view text)
{
    for (const char c : text) {
        if (!WriteAll(fd, &c, 1)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A listener whose first connection is handed to a script on its own
// thread; the connection is closed when the script returns.
class CScriptedPeer {
public:
    explicit CScriptedPeer(std::function<void(int fd)> script, int receiveBuffer = 0)
    {
        m_listen = ListenLoopback(8, m_port, receiveBuffer);
        m_thread = std::thread([this, script = std::move(script)] {
            const int fd = AcceptWithin(m_listen, kGenerousMs);
            if (fd < 0) {
                return;
            }
            m_accepted = true;
            script(fd);
            ::close(fd);
        });
    }
    ~CScriptedPeer()
    {
        Join();
        ::close(m_listen);
    }
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    [[nodiscard]] uint16_t Port() const { return m_port; }
    void Join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    [[nodiscard]] bool Accepted() const { return m_accepted; }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_accepted{false};
    std::thread m_thread;
};

// The gateway behind a proxy: echoes every byte of every connection until
// it is destroyed. It listens on 127.0.0.1 and, when the machine has an
// IPv6 loopback, on ::1 at the same port, so that a proxy which resolves
// "localhost" to ::1 reaches it too.
class CEchoServer {
public:
    CEchoServer()
    {
        for (int attempt = 0; attempt < 20 && m_listen6 < 0; ++attempt) {
            if (m_listen >= 0) {
                ::close(m_listen);
            }
            m_listen = ListenLoopback(64, m_port);
            m_listen6 = ListenIPv6Loopback(64, m_port);
        }
        int fds[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            m_stopRead = fds[0];
            m_stopWrite = fds[1];
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~CEchoServer()
    {
        const char c = 'x';
        (void)!::write(m_stopWrite, &c, 1);
        m_thread.join();
        ::close(m_listen);
        if (m_listen6 >= 0) {
            ::close(m_listen6);
        }
        ::close(m_stopRead);
        ::close(m_stopWrite);
    }
    CEchoServer(const CEchoServer&) = delete;
    CEchoServer& operator=(const CEchoServer&) = delete;

    [[nodiscard]] uint16_t Port() const { return m_port; }
    // It listens on [::1]:Port() as well.
    [[nodiscard]] bool OnIPv6Loopback() const { return m_listen6 >= 0; }

private:
    void Run()
    {
        std::vector<int> peers;
        for (;;) {
            // A listener that is not there (-1) is ignored by poll.
            std::vector<pollfd> fds{{m_stopRead, POLLIN, 0}, {m_listen, POLLIN, 0}, {m_listen6, POLLIN, 0}};
            for (const int fd : peers) {
                fds.push_back({fd, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
                break;
            }
            if (fds[0].revents != 0) {
                break;
            }
            for (size_t i = 1; i < 3; ++i) {
                if ((fds[i].revents & POLLIN) != 0) {
                    const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (fd >= 0) {
                        peers.push_back(fd);
                    }
                }
            }
            for (size_t i = 3; i < fds.size(); ++i) {
                if (fds[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                const ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
                if (n <= 0 || !WriteAll(fds[i].fd, buffer, static_cast<size_t>(n))) {
                    ::close(fds[i].fd);
                    peers.erase(std::find(peers.begin(), peers.end(), fds[i].fd));
                }
            }
        }
        for (const int fd : peers) {
            ::close(fd);
        }
    }

    int m_listen = -1;
    int m_listen6 = -1;
    int m_stopRead = -1;
    int m_stopWrite = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

// Collects the transport log's lines while it lives.
class CLogCapture {
public:
    CLogCapture()
    {
        Clear();
        ov::transport::SetLogSink(&Sink, 9);
    }
    ~CLogCapture() { ov::transport::SetLogSink(nullptr, 0); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    static void Clear()
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().clear();
    }
    static bool Contains(std::string_view text)
    {
        std::lock_guard<std::mutex> guard(Lock());
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    static std::string All()
    {
        std::lock_guard<std::mutex> guard(Lock());
        std::string all;
        for (const std::string& line : Lines()) {
            all += line + "\n";
        }
        return all;
    }

private:
    static void Sink(const char* text)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Lines().emplace_back(text);
    }
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

// True once something accepts connections on 127.0.0.1:port.
inline bool WaitListening(uint16_t port, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in sa = Loopback(port);
        const bool up = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) == 0;
        ::close(fd);
        if (up) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program of the system, started by the test and ended by its id.
class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess() { Stop(); }
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // The full path of an installed program, or "" when it is not there.
    static std::string Find(const std::string& name)
    {
        std::string path = ::getenv("PATH") != nullptr ? ::getenv("PATH") : "";
        path += ":/usr/sbin:/sbin:/usr/local/sbin";
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find(':', start), path.size());
            const std::string candidate = path.substr(start, end - start) + "/" + name;
            if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
            start = end + 1;
        }
        return {};
    }

    // Starts the program with its output going to `logPath`.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& logPath)
    {
        m_program = program.substr(program.rfind('/') + 1);
        m_logPath = logPath;
        m_ended = "could not be started";
        std::vector<char*> argv;
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            m_pid = -1;
        }
        return m_pid > 0;
    }

    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
        }
    }

    // Waits until something listens on 127.0.0.1:port while the program
    // runs: "" then. Otherwise why not (the program ended, or it did not
    // listen within the limit), followed by what the program wrote.
    std::string WaitListening(uint16_t port, int timeoutMs = kGenerousMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running()) {
            if (ovtest::WaitListening(port, 50)) {
                return "";
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return Report(m_program + " did not listen on 127.0.0.1:" + std::to_string(port) + " within " +
                              std::to_string(timeoutMs) + " ms");
            }
        }
        return Report(m_program + " " + m_ended + " before it listened on 127.0.0.1:" + std::to_string(port));
    }

private:
    // false once the program has ended (it is then reaped, and m_ended says how).
    bool Running()
    {
        if (m_pid <= 0) {
            return false;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            return true;
        }
        m_ended = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                    : "ended by signal " + std::to_string(WTERMSIG(status));
        m_pid = -1;
        return false;
    }
    std::string Report(const std::string& what) const
    {
        std::ifstream log(m_logPath);
        std::ostringstream text;
        text << log.rdbuf();
        return what + "; its output (" + m_logPath + "):\n" + text.str();
    }

    pid_t m_pid = -1;
    std::string m_program;
    std::string m_logPath;
    std::string m_ended;
};

}  // namespace ovtest
