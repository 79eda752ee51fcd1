// What the benchmark programs share: the simulated exchange in a child
// process of its own on loopback, the settings file beside the program, a
// scratch directory for logs and flow files, a client that logs in through
// the public interface, and the clock and percentiles of the figures.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "foundation/text_util.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"

namespace ovbench {

using namespace OrvantisAPI;

// The initial key of broker 9999, in the settings file and the gateway alike.
inline constexpr char kKeyHex[] = "5e1f0c3a9b2d4e6f708192a3b4c5d6e7f8091a2b3c4d5e6f";
inline constexpr char kBroker[] = "9999";
inline constexpr char kPassword[] = "123456";
// A benchmark that has not ended by then is stuck: it stops with an error.
inline constexpr unsigned kTimeLimitSeconds = 600;

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "ovtrade_bench: %s\n", what);
    std::fflush(stderr);
    _exit(1);
}

inline double NowUs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// CPU time of the whole process (every thread), in microseconds.
inline double ProcessCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The resident set of this process, in MB.
inline double ResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
    }
    return 0;
}

// The descriptors this process has open.
inline int OpenDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n - 1;  // the one that reads the directory
}

// Raises the soft limit on open descriptors to the hard limit when it is
// below `needed`; false, said on stderr, when that is not enough.
inline bool AllowDescriptors(rlim_t needed)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) {
        return true;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : limit.rlim_max;
    if (limit.rlim_cur < needed || ::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        std::fprintf(stderr, "%llu open descriptors are needed; the hard limit is %llu (ulimit -Hn)\n",
                     static_cast<unsigned long long>(needed), static_cast<unsigned long long>(limit.rlim_max));
        return false;
    }
    return true;
}

inline double Percentile(std::vector<double> v, int percent)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() * static_cast<size_t>(percent) / 100];
}

// Raw TCP round trips on loopback, for scale: 200 bytes out and back between
// this process and a forked child, one at a time; after a warm-up of a tenth
// of `rounds`, the time of each of `rounds` round trips, in microseconds.
inline std::vector<double> TcpRoundTrips(int rounds)
{
    constexpr size_t kMessage = 200;
    const auto noDelay = [](int fd) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    };
    const auto exactly = [](int fd, char* data, bool send) {
        for (size_t done = 0; done < kMessage;) {
            const ssize_t n = send ? ::send(fd, data + done, kMessage - done, MSG_NOSIGNAL)
                                   : ::recv(fd, data + done, kMessage - done, 0);
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    };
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
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = ::accept(listener, nullptr, nullptr);
        noDelay(fd);
        std::array<char, kMessage> echo{};
        while (exactly(fd, echo.data(), false) && exactly(fd, echo.data(), true)) {
        }
        _exit(0);
    }
    ::close(listener);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        Fail("no connection");
    }
    noDelay(fd);
    std::array<char, kMessage> message{};
    std::vector<double> times;
    times.reserve(static_cast<size_t>(rounds));
    for (int i = -rounds / 10; i < rounds; ++i) {
        const double start = NowUs();
        if (!exactly(fd, message.data(), true) || !exactly(fd, message.data(), false)) {
            Fail("the echo stopped");
        }
        if (i >= 0) {
            times.push_back(NowUs() - start);
        }
    }
    ::close(fd);
    ::waitpid(child, nullptr, 0);
    return times;
}

inline std::string ProgramDirectory()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

// The library reads its settings file beside the program; it is replaced
// whole, so that a program started beside this one never reads it half
// written.
inline void WriteSettingsFile()
{
    const std::string target = ProgramDirectory() + "/OVInterM.ini";
    const std::string scratch = target + "." + std::to_string(::getpid());
    std::ofstream(scratch) << "[KEYS]\n" << kBroker << "=" << kKeyHex << "\n";
    std::filesystem::rename(scratch, target);
}

// A fresh directory for the instances' logs and flow files, removed with
// this object.
class CScratchDir {
public:
    CScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ovtrade_bench.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            Fail("no scratch directory");
        }
        m_path = pattern;
    }
    ~CScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    [[nodiscard]] std::string Path() const { return m_path + "/"; }

private:
    std::string m_path;
};

// What the simulated exchange is asked to do beyond the benchmark's defaults.
struct SGatewayOptions {
    // Every login of a user gets the same session text, so that a flow file
    // is resumed.
    bool stableSessionText = false;
    // Instruments beyond the fixed three, answered by the instrument query.
    size_t extraInstruments = 0;
    // Every answer to a request leaves this long after the request came, as
    // from a gateway that is not on loopback.
    std::chrono::microseconds answerHold{0};
};

// The simulated exchange (broker 9999, users 10001 and up, protocol 1257)
// in a forked child. The parent sends it commands of one byte, some with a
// count behind them: 'b' pushes the burst of `burst` reports of the last
// order of user 10001; 'o' pushes that many reports of that order, 'f' that
// many fills of one lot of it with their trade reports; 't' has it write
// back how long it took to answer each order insert (AnswerTimesUs), 'n'
// how many request lines it has received (WaitQuiet). The
// child ends when the parent closes its end or dies.
class CGatewayProcess {
public:
    static constexpr char kBurst = 'b';
    static constexpr char kOrderReports = 'o';
    static constexpr char kFills = 'f';
    static constexpr char kAnswerTimes = 't';
    static constexpr char kLineCount = 'n';

    CGatewayProcess(int users, size_t burst, const SGatewayOptions& options = {})
    {
        int ready[2];
        int commands[2];
        int results[2];
        if (::pipe(ready) != 0 || ::pipe(commands) != 0 || ::pipe(results) != 0) {
            Fail("pipe");
        }
        m_pid = ::fork();
        if (m_pid < 0) {
            Fail("fork");
        }
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(ready[0]);
            ::close(commands[1]);
            ::close(results[0]);
            Serve(users, burst, options, ready[1], commands[0], results[1]);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(commands[0]);
        ::close(results[1]);
        m_commands = commands[1];
        m_results = results[0];
        SReady started{};
        if (::read(ready[0], &started, sizeof(started)) != static_cast<ssize_t>(sizeof(started)) || started.port == 0) {
            Fail("the simulated gateway did not start");
        }
        ::close(ready[0]);
        m_front = "tcp://127.0.0.1:" + std::to_string(started.port);
        m_lowerLimit = started.lowerLimit;
    }

    ~CGatewayProcess()
    {
        ::close(m_commands);
        ::close(m_results);
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    CGatewayProcess(const CGatewayProcess&) = delete;
    CGatewayProcess& operator=(const CGatewayProcess&) = delete;

    [[nodiscard]] const std::string& Front() const { return m_front; }
    // The lower price limit of cu2601, at which a buy rests.
    [[nodiscard]] double LowerLimit() const { return m_lowerLimit; }
    void Send(char command) const
    {
        if (::write(m_commands, &command, 1) != 1) {
            Fail("the simulated gateway is gone");
        }
    }
    void Send(char command, uint32_t count) const
    {
        char message[1 + sizeof(count)];
        message[0] = command;
        std::memcpy(message + 1, &count, sizeof(count));
        if (::write(m_commands, message, sizeof(message)) != static_cast<ssize_t>(sizeof(message))) {
            Fail("the simulated gateway is gone");
        }
    }

    // Returns once the gateway has received no request line for `quiet`:
    // the queries that follow a login are done (one that comes too early is
    // put back for half a second), so that what is measured next is not
    // shared with them.
    void WaitQuiet(std::chrono::milliseconds quiet) const
    {
        uint32_t last = LineCount();
        auto since = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - since < quiet) {
            ::usleep(20000);
            const uint32_t now = LineCount();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
        }
    }

    // How long the gateway took to answer each order insert so far, in
    // microseconds, in the order of the answers: from the read that brought
    // the request to the end of the send of its answer (the hold included).
    [[nodiscard]] std::vector<double> AnswerTimesUs() const
    {
        Send(kAnswerTimes);
        uint32_t count = 0;
        if (!ReadCommand(m_results, &count, sizeof(count))) {
            Fail("the simulated gateway is gone");
        }
        std::vector<int64_t> ns(count);
        if (count > 0 && !ReadCommand(m_results, ns.data(), ns.size() * sizeof(int64_t))) {
            Fail("the simulated gateway is gone");
        }
        std::vector<double> us;
        us.reserve(ns.size());
        for (const int64_t t : ns) {
            us.push_back(static_cast<double>(t) / 1e3);
        }
        return us;
    }

private:
    [[nodiscard]] uint32_t LineCount() const
    {
        Send(kLineCount);
        uint32_t count = 0;
        if (!ReadCommand(m_results, &count, sizeof(count))) {
            Fail("the simulated gateway is gone");
        }
        return count;
    }

    struct SReady {
        uint16_t port;
        double lowerLimit;
    };

    // Reads exactly `size` bytes of the parent's commands; false at their end.
    static bool ReadCommand(int commands, void* data, size_t size)
    {
        auto* bytes = static_cast<char*>(data);
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::read(commands, bytes + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Writes all of `size` bytes; false when the parent is gone.
    static bool WriteAll(int fd, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const char*>(data);
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::write(fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    }

    static void Serve(int users, size_t burst, const SGatewayOptions& options, int ready, int commands, int results)
    {
        // The gateway's timers to the microsecond, so that a held answer
        // leaves when it is due rather than up to the system's default slack
        // (50 microseconds) later.
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        ovsim::SSimSettings settings;
        settings.protocol = 1257;
        settings.answerHold = options.answerHold;
        for (size_t i = 0; i < settings.initKey.size(); ++i) {
            settings.initKey[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
        }
        ovsim::CSimGateway gateway(settings);
        ovsim::SSimExchangeSettings market;
        market.pushAccepted = false;
        market.stableSessionText = options.stableSessionText;
        market.extraInstruments = options.extraInstruments;
        market.accounts.clear();
        for (int i = 0; i < users; ++i) {
            market.accounts.push_back({std::to_string(10001 + i), kPassword});
        }
        ovsim::CSimExchange exchange(gateway, market);
        if (!gateway.Start(0)) {
            _exit(1);
        }
        SReady started{gateway.Port(), 0};
        for (const auto& instrument : exchange.Instruments()) {
            if (instrument.instrument == "cu2601") {
                started.lowerLimit = instrument.lowerLimit;
            }
        }
        if (::write(ready, &started, sizeof(started)) != static_cast<ssize_t>(sizeof(started))) {
            _exit(1);
        }
        char command = 0;
        while (ReadCommand(commands, &command, 1)) {
            uint32_t count = 0;
            if ((command == kOrderReports || command == kFills) && !ReadCommand(commands, &count, sizeof(count))) {
                break;
            }
            if (command == kBurst) {
                exchange.PushOrderBurst("10001", burst);
            } else if (command == kOrderReports) {
                exchange.PushOrderBurst("10001", count);
            } else if (command == kFills) {
                exchange.PushFillBurst("10001", count, false);
            } else if (command == kLineCount) {
                const auto n = static_cast<uint32_t>(gateway.Lines().size());
                if (!WriteAll(results, &n, sizeof(n))) {
                    break;
                }
            } else if (command == kAnswerTimes) {
                std::vector<int64_t> ns;
                for (const auto took : gateway.AnswerTimes(kOrderInsertFunction)) {
                    ns.push_back(took.count());
                }
                const auto n = static_cast<uint32_t>(ns.size());
                if (!WriteAll(results, &n, sizeof(n)) || !WriteAll(results, ns.data(), ns.size() * sizeof(int64_t))) {
                    break;
                }
            }
        }
        gateway.Stop();
    }

    static constexpr int kOrderInsertFunction = 6021;

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_results = -1;
    std::string m_front;
    double m_lowerLimit = 0;
};

// The callbacks of one instance. The connection, the last of the awaited
// order reports and the last of the awaited trade reports post one
// semaphore, the login's answer a semaphore of its own; OnRtnOrder and
// OnRtnTrade note their time first of all.
class CClient : public CQarelFtdcTraderSpi {
public:
    CClient()
    {
        sem_init(&m_done, 0, 0);
        sem_init(&m_login, 0, 0);
    }
    virtual ~CClient()
    {
        sem_destroy(&m_done);
        sem_destroy(&m_login);
    }
    CClient(const CClient&) = delete;
    CClient& operator=(const CClient&) = delete;

    void OnFrontConnected() override { sem_post(&m_done); }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        m_loginError = info != nullptr ? info->ErrorID : -1;
        sem_post(&m_login);
    }
    void OnRspOrderInsert(CQarelFtdcInputOrderField*, CQarelFtdcRspInfoField*, int, bool) override
    {
        Fail("an order was refused");
    }
    void OnRtnOrder(CQarelFtdcOrderField*) override { Heard(m_awaited, m_ordersDoneAt); }
    void OnRtnTrade(CQarelFtdcTradeField*) override
    {
        if (m_firstTradeAt == 0) {
            m_firstTradeAt = NowUs();
        }
        Heard(m_awaitedTrades, m_tradesDoneAt);
    }
    // The instrument query's records are counted; its last answer posts.
    void OnRspQryInstrument(CQarelFtdcInstrumentField* p, CQarelFtdcRspInfoField*, int, bool last) override
    {
        if (p != nullptr) {
            m_instruments.fetch_add(1);
        }
        if (last) {
            sem_post(&m_done);
        }
    }

    // Waits for the next post, at most `seconds`.
    void Wait(const char* what, int seconds = 60) { WaitFor(m_done, what, seconds); }
    // Waits for the login's answer, at most `seconds`.
    void WaitLogin(const char* what, int seconds) { WaitFor(m_login, what, seconds); }
    void Await(int reports) { m_awaited.store(reports); }
    void AwaitTrades(int reports) { m_awaitedTrades.store(reports); }
    // When the last awaited report was heard (of the orders or the trades,
    // whichever ended last).
    [[nodiscard]] double DoneAt() const { return m_doneAt; }
    [[nodiscard]] double OrdersDoneAt() const { return m_ordersDoneAt; }
    [[nodiscard]] double TradesDoneAt() const { return m_tradesDoneAt; }
    [[nodiscard]] double FirstTradeAt() const { return m_firstTradeAt; }
    [[nodiscard]] int LoginError() const { return m_loginError; }
    [[nodiscard]] int InstrumentsHeard() const { return m_instruments.load(); }

private:
    // Both kinds of report are told on the return thread, one at a time.
    void Heard(std::atomic<int>& awaited, double& doneAt)
    {
        const double at = NowUs();
        if (awaited.load(std::memory_order_relaxed) > 0 && awaited.fetch_sub(1) == 1) {
            doneAt = at;
            m_doneAt = at;
            sem_post(&m_done);
        }
    }

    static void WaitFor(sem_t& semaphore, const char* what, int seconds)
    {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += seconds;
        while (sem_timedwait(&semaphore, &until) != 0) {
            if (errno != EINTR) {
                Fail(what);
            }
        }
    }

    sem_t m_done{};
    sem_t m_login{};
    std::atomic<int> m_awaited{0};
    std::atomic<int> m_awaitedTrades{0};
    std::atomic<int> m_instruments{0};
    double m_doneAt = 0;
    double m_ordersDoneAt = 0;
    double m_tradesDoneAt = 0;
    double m_firstTradeAt = 0;
    int m_loginError = -1;
};

// An instance connected and logged in as `user`, its private returns
// subscribed with `resumeType`. The constructor waits for the login's
// answer; with `beforeLogin` it first awaits what that asks for, so that
// Client().Wait() then waits for it too.
class CSession {
public:
    CSession(const std::string& flowPath, const CGatewayProcess& gateway, const std::string& user, int resumeType = 0,
             const std::function<void(CClient&)>& beforeLogin = {})
        : m_user(user), m_lowerLimit(gateway.LowerLimit())
    {
        const std::string& front = gateway.Front();
        m_api = CQarelFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
        if (m_api == nullptr) {
            Fail("no instance");
        }
        m_api->RegisterSpi(&m_client);
        std::string address = front;
        m_api->RegisterFront(address.data());
        m_api->SubscribePrivateTopic(resumeType);
        m_api->Init();
        m_client.Wait("no connection");
        CQarelFtdcReqUserLoginField login{};
        ov::SetText(login.BrokerID, kBroker);
        ov::SetText(login.UserID, user);
        ov::SetText(login.Password, kPassword);
        if (beforeLogin) {
            beforeLogin(m_client);
        }
        m_loginStart = NowUs();
        if (m_api->ReqUserLogin(&login, 1) != 0) {
            Fail("the login was not sent");
        }
        m_client.WaitLogin("no login answer", 300);
        m_loginUs = NowUs() - m_loginStart;
        if (m_client.LoginError() != 0) {
            Fail("the login was refused");
        }
    }
    ~CSession() { Release(); }
    CSession(const CSession&) = delete;
    CSession& operator=(const CSession&) = delete;

    void Release()
    {
        if (m_api != nullptr) {
            m_api->Release();
            m_api = nullptr;
        }
    }

    // A limit buy of one lot of cu2601 at its lower limit: it rests, and its
    // one report is the one the library builds from the answer.
    [[nodiscard]] CQarelFtdcInputOrderField Order(int number) const
    {
        CQarelFtdcInputOrderField order{};
        ov::SetText(order.BrokerID, kBroker);
        ov::SetText(order.InvestorID, m_user);
        ov::SetText(order.UserID, m_user);
        ov::SetText(order.InstrumentID, "cu2601");
        ov::SetText(order.OrderRef, std::to_string(number));
        order.PriceType = '2';
        order.ValidityType = '3';
        order.Direction = '0';
        order.OffsetFlags[0] = '0';
        order.HedgeFlags[0] = '1';
        order.LimitPrice = m_lowerLimit;
        order.OrderVolume = 1;
        order.VolumeRule = '1';
        order.MinimumVolume = 1;
        order.ConditionKind = '1';
        order.ForcedCloseReason = '0';
        order.RequestID = number;
        return order;
    }

    CQarelFtdcTraderApi& Api() { return *m_api; }
    CClient& Client() { return m_client; }
    // When ReqUserLogin was called, and how long until its answer.
    [[nodiscard]] double LoginStart() const { return m_loginStart; }
    [[nodiscard]] double LoginUs() const { return m_loginUs; }

private:
    CClient m_client;
    double m_loginStart = 0;
    double m_loginUs = 0;
    CQarelFtdcTraderApi* m_api = nullptr;
    std::string m_user;
    double m_lowerLimit = 0;
};

}  // namespace ovbench
