// ovtrade_bench_replay: how the resume of a kept flow grows with the flow.
//
//     ovtrade_bench_replay [LARGE=100000] [SMALL=10000] [ROUNDS=3]
//
// For each size N (SMALL, then LARGE), ROUNDS times, against a simulated
// exchange of its own that keeps a user's session text across logins (so that a flow is
// resumed): a first process logs in, places one resting order and hears
// N/2 - 1 further reports of it and N/2 fills of it (one lot each), so that
// its flow file holds the login answer and N records, half of them trades;
// then it is released. A second process, as an application restarted on the
// same day, logs in with the same flow path, its private returns subscribed
// with resume type 0 (every earlier one told again), and hears the N/2
// order reports again from the flow file and the N/2 trades from the flow
// file and the trade query. Each run is a process of its own because a flow
// is named by the instance's number, which counts from 1 in each process.
//
// The last line is JSON, times in microseconds: small_us and large_us, from
// ReqUserLogin until the last replayed report was heard (the median round
// of each size), and their ratio; for that round of the large flow also the times from ReqUserLogin to its answer, to the
// last replayed order report, and to the first and the last trade.
#include "bench/bench_support.h"

using namespace ovbench;

namespace {

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

// Runs `run` in a forked child and returns what it gave back (its exit
// code 0).
template <class T, class F>
T InChild(const char* what, F&& run)
{
    int result[2];
    if (::pipe(result) != 0) {
        Fail("pipe");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        ::close(result[0]);
        const T value = run();
        if (::write(result[1], &value, sizeof(value)) != static_cast<ssize_t>(sizeof(value))) {
            _exit(1);
        }
        _exit(0);
    }
    ::close(result[1]);
    T value{};
    const bool read = ::read(result[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value));
    ::close(result[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail(what);
    }
    return value;
}

// The times of a resumed login from ReqUserLogin, in microseconds: to its
// answer, to the last replayed order report, to the first and to the last
// replayed trade (the trades are told once the trade query has ended).
struct SResumeTimes {
    double login = 0;
    double orders = 0;
    double firstTrade = 0;
    double trades = 0;
    [[nodiscard]] double All() const { return std::max(orders, trades); }
};

// The first run: a flow of `records` records, half of them trades.
bool MakeFlow(const std::string& flowPath, const CGatewayProcess& gateway, int records)
{
    const int orderReports = records / 2;
    const int trades = records - orderReports;
    CSession session(flowPath, gateway, "10001");
    CClient& client = session.Client();
    CQarelFtdcInputOrderField order = session.Order(1);
    order.OrderVolume = trades;
    client.Await(1);
    if (session.Api().ReqOrderInsert(&order, order.RequestID) != 0) {
        Fail("the order was not sent");
    }
    client.Wait("no order report");
    if (orderReports > 1) {
        client.Await(orderReports - 1);
        gateway.Send(CGatewayProcess::kOrderReports, static_cast<uint32_t>(orderReports - 1));
        client.Wait("the order reports did not arrive", 300);
    }
    client.AwaitTrades(trades);
    gateway.Send(CGatewayProcess::kFills, static_cast<uint32_t>(trades));
    client.Wait("the fills did not arrive", 300);
    session.Release();  // what was told is on disk once it returns
    return true;
}

// The second run: a login that resumes the flow, until every replayed
// report was heard.
SResumeTimes Resume(const std::string& flowPath, const CGatewayProcess& gateway, int records)
{
    const int orderReports = records / 2;
    const int trades = records - orderReports;
    CSession session(flowPath, gateway, "10001", 0, [&](CClient& client) {
        client.Await(orderReports);
        client.AwaitTrades(trades);
    });
    CClient& client = session.Client();
    client.Wait("the replayed order reports were not all heard", 300);
    client.Wait("the replayed trades were not all heard", 300);
    const double start = session.LoginStart();
    const SResumeTimes times{session.LoginUs(), client.OrdersDoneAt() - start, client.FirstTradeAt() - start,
                             client.TradesDoneAt() - start};
    session.Release();
    return times;
}

SResumeTimes ResumeOnce(int records)
{
    CScratchDir dir;
    SGatewayOptions options;
    options.stableSessionText = true;
    CGatewayProcess gateway(1, 0, options);
    InChild<bool>("the flow was not made", [&] { return MakeFlow(dir.Path(), gateway, records); });
    return InChild<SResumeTimes>("the flow was not resumed", [&] { return Resume(dir.Path(), gateway, records); });
}

// The median of `rounds` resumes of a fresh flow of `records` records (a
// resume writes the trades it told into the flow again, so a flow is
// resumed once).
SResumeTimes ReplayTimes(int records, int rounds)
{
    std::vector<SResumeTimes> runs;
    runs.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        runs.push_back(ResumeOnce(records));
    }
    std::sort(runs.begin(), runs.end(), [](const SResumeTimes& a, const SResumeTimes& b) { return a.All() < b.All(); });
    return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int large = Argument(argc, argv, 1, 100000);
    const int small = Argument(argc, argv, 2, 10000);
    const int rounds = Argument(argc, argv, 3, 3);
    if (small < 2 || large < small || rounds < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_replay [LARGE] [SMALL] [ROUNDS], 2 <= SMALL <= LARGE\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    const SResumeTimes smallRun = ReplayTimes(small, rounds);
    const SResumeTimes largeRun = ReplayTimes(large, rounds);
    std::printf(
        "{\"small_records\":%d,\"large_records\":%d,\"small_us\":%.0f,\"large_us\":%.0f,\"ratio\":%.2f,"
        "\"large_login_us\":%.0f,\"large_orders_us\":%.0f,\"large_first_trade_us\":%.0f,\"large_trades_us\":%.0f}\n",
        small, large, smallRun.All(), largeRun.All(), largeRun.All() / smallRun.All(), largeRun.login, largeRun.orders,
        largeRun.firstTrade, largeRun.trades);
    std::fflush(stdout);
    return 0;
}
