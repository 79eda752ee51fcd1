// ovtrade_bench_tcp: a raw TCP round trip on loopback, for scale: 200 bytes
// out and back between this process and a forked child, one at a time.
//
//     ovtrade_bench_tcp [ROUNDS=20000]
//
// The last line is JSON, times in microseconds: tcp_rtt_p50, tcp_rtt_p99.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>

#include "bench/bench_support.h"

using namespace ovbench;

namespace {

constexpr size_t kMessage = 200;

void NoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

bool Exactly(int fd, char* data, bool send)
{
    for (size_t done = 0; done < kMessage;) {
        const ssize_t n =
            send ? ::send(fd, data + done, kMessage - done, MSG_NOSIGNAL) : ::recv(fd, data + done, kMessage - done, 0);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_tcp [ROUNDS]\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Fail("no listener");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::accept(listener, nullptr, nullptr);
        NoDelay(fd);
        std::array<char, kMessage> echo{};
        while (Exactly(fd, echo.data(), false) && Exactly(fd, echo.data(), true)) {
        }
        _exit(0);
    }
    ::close(listener);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        Fail("no connection");
    }
    NoDelay(fd);
    std::array<char, kMessage> message{};
    std::vector<double> times;
    for (int i = -rounds / 10; i < rounds; ++i) {
        const double start = NowUs();
        if (!Exactly(fd, message.data(), true) || !Exactly(fd, message.data(), false)) {
            Fail("the echo stopped");
        }
        if (i >= 0) {
            times.push_back(NowUs() - start);
        }
    }
    ::close(fd);
    ::waitpid(child, nullptr, 0);
    std::printf("{\"rounds\":%d,\"tcp_rtt_p50\":%.2f,\"tcp_rtt_p99\":%.2f}\n", rounds, Percentile(times, 50),
                Percentile(times, 99));
    return 0;
}
