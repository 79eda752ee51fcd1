// ovtrade_sim: the simulated gateway as a program, for scripts and manual
// runs. It answers every request with the default answer, or, with
// --exchange, plays a broker's back end with a small market (CSimExchange:
// accounts 10001 and 10002 of broker 9999, password 123456), until SIGTERM
// or SIGINT arrives. SIGUSR1 closes every open connection, as a network
// failure would, and the gateway goes on serving; a script uses it to show
// what a client does when it is cut off.
//
// Started in the background (`ovtrade_sim ... &`), its standard input is
// /dev/null, a terminal, or no descriptor at all: it is not read, and the
// program serves until it is stopped (`kill`). Only when its standard input
// is a pipe does the end of that input end it too: a parent program that
// holds the other end stops its gateway by closing it, even when the parent
// dies first.
//
//     ovtrade_sim [--port N] [--protocol P] [--key HEX48] [--exchange]
//
// Its first line of output is "listening on 127.0.0.1:<port>", so a script
// that starts it with port 0 can read which port it took.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"

namespace {

int g_signalPipe[2] = {-1, -1};
constexpr char kEndByte = 1;
constexpr char kCutByte = 2;

void OnSignal(int number)
{
    const char byte = number == SIGUSR1 ? kCutByte : kEndByte;
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

int Usage(const char* why)
{
    std::fprintf(stderr, "ovtrade_sim: %s\nusage: ovtrade_sim [--port N] [--protocol P] [--key HEX48] [--exchange]\n",
                 why);
    return 2;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out, int base = 10)
{
    auto result = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return !text.empty() && result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

bool ParseKey(std::string_view hex, std::array<uint8_t, 24>& key)
{
    if (hex.size() != 2 * key.size()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        if (!ParseNumber(hex.substr(2 * i, 2), key[i], 16)) {
            return false;
        }
    }
    return true;
}

int CutAll(ovsim::CSimGateway& gateway)
{
    int count = 0;
    for (const auto& info : gateway.Connections()) {
        if (info.open && gateway.Cut(info.index)) {
            ++count;
        }
    }
    return count;
}

// Whether standard input is a pipe (or a socket pair), whose end is a
// parent's way of stopping this program.
bool InputIsAPipe()
{
    struct stat info {};
    return ::fstat(STDIN_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

// Waits until an ending signal arrives or, when inputEnds, standard input
// reaches its end; cuts the connections at each SIGUSR1 meanwhile.
void WaitForTheEnd(ovsim::CSimGateway& gateway, bool inputEnds)
{
    pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const nfds_t count = inputEnds ? 2 : 1;
    for (;;) {
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            char byte = 0;
            const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
            if (n == 1 && byte == kCutByte) {
                std::printf("cut %d connection(s)\n", CutAll(gateway));
                std::fflush(stdout);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        if (count > 1 && fds[1].revents != 0) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Decided before this program opens a descriptor of its own; a closed
    // standard input is then filled with /dev/null, so that none of ours
    // takes its number.
    const bool inputEnds = InputIsAPipe();
    if (::fcntl(STDIN_FILENO, F_GETFD) < 0) {
        ::open("/dev/null", O_RDONLY);
    }
    ovsim::SSimSettings settings;
    uint16_t port = 0;
    bool exchangeMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--exchange") {
            exchangeMode = true;
            continue;
        }
        if (i + 1 >= argc) {
            return Usage("an option without its value");
        }
        const std::string_view value = argv[++i];
        if (option == "--port") {
            if (!ParseNumber(value, port)) {
                return Usage("the port is not a number 0..65535");
            }
        } else if (option == "--protocol") {
            if (!ParseNumber(value, settings.protocol)) {
                return Usage("the protocol is not a number");
            }
        } else if (option == "--key") {
            if (!ParseKey(value, settings.initKey)) {
                return Usage("the key is not 48 hexadecimal digits");
            }
        } else {
            return Usage("unknown option");
        }
    }

    if (::pipe(g_signalPipe) != 0) {
        std::perror("ovtrade_sim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGUSR1, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    ovsim::CSimGateway gateway;
    if (!gateway.SetSettings(settings)) {
        return Usage("unknown protocol (0, 1000..1002, 1256..1258)");
    }
    std::optional<ovsim::CSimExchange> exchange;
    if (exchangeMode) {
        exchange.emplace(gateway);
    }
    if (!gateway.Start(port)) {
        std::fprintf(stderr, "ovtrade_sim: %s\n", gateway.LastError().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(gateway.Port()));
    if (exchange) {
        std::printf("exchange of broker %s, trading day %s\n", exchange->Broker().c_str(),
                    exchange->TradingDay().c_str());
    }
    std::fflush(stdout);
    WaitForTheEnd(gateway, inputEnds);
    gateway.Stop();
    return 0;
}
