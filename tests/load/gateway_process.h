// The simulated exchange (broker 9999, users 10001..10004) in a forked child
// on loopback, so that what it buffers for its connections does not count
// in the memory of the process under test. The parent asks it for bursts
// of fills and gets back how many were made. The child ends when the parent
// closes its end of the pipe or dies.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"

namespace ovload {

class CGatewayProcess {
public:
    // Commands: fills of the user's last order, or fills of orders that the
    // client never placed (which it has to ask for).
    enum : char { kFillLastOrder = 'f', kFillUnknownOrders = 'u' };

    CGatewayProcess()
    {
        int ready[2];
        int commands[2];
        if (::pipe(ready) != 0 || ::pipe(commands) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(commands[1]);
            Serve(ready[1], commands[0]);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(commands[0]);
        if (m_pid < 0) {
            ::close(ready[0]);
            ::close(commands[1]);
            return;
        }
        m_commands = commands[1];
        m_replies = ready[0];
        uint16_t port = 0;
        if (Read(m_replies, &port, sizeof port) && port != 0) {
            m_front = "tcp://127.0.0.1:" + std::to_string(port);
        }
    }

    ~CGatewayProcess()
    {
        if (m_pid > 0) {
            ::close(m_commands);
            ::close(m_replies);
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CGatewayProcess(const CGatewayProcess&) = delete;
    CGatewayProcess& operator=(const CGatewayProcess&) = delete;

    // Empty when the child did not start.
    [[nodiscard]] const std::string& Front() const { return m_front; }

    // Books and pushes `count` fills for `user`; the number made, or -1 when
    // the child is gone.
    long Fills(char command, const std::string& user, uint32_t count) const
    {
        SCommand c{};
        c.command = command;
        c.count = count;
        std::snprintf(c.user, sizeof c.user, "%s", user.c_str());
        uint64_t made = 0;
        if (::write(m_commands, &c, sizeof c) != static_cast<ssize_t>(sizeof c) ||
            !Read(m_replies, &made, sizeof made)) {
            return -1;
        }
        return static_cast<long>(made);
    }

private:
    struct SCommand {
        char command;
        uint32_t count;
        char user[16];
    };

    static bool Read(int fd, void* out, size_t size)
    {
        auto* p = static_cast<char*>(out);
        while (size > 0) {
            const ssize_t n = ::read(fd, p, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    static void Serve(int replies, int commands)
    {
        ovsim::CSimGateway gateway;
        ovsim::SSimExchangeSettings market;
        market.accounts.clear();
        for (int i = 0; i < 4; ++i) {
            market.accounts.push_back({std::to_string(10001 + i), "123456"});
        }
        ovsim::CSimExchange exchange(gateway, market);
        if (!gateway.Start()) {
            _exit(1);
        }
        const uint16_t port = gateway.Port();
        if (::write(replies, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) {
            _exit(1);
        }
        SCommand c{};
        while (Read(commands, &c, sizeof c)) {
            c.user[sizeof c.user - 1] = '\0';
            const uint64_t made = exchange.PushFillBurst(c.user, c.count, c.command == kFillUnknownOrders);
            if (::write(replies, &made, sizeof made) != static_cast<ssize_t>(sizeof made)) {
                break;
            }
        }
        gateway.Stop();
    }

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_replies = -1;
    std::string m_front;
};

}  // namespace ovload
