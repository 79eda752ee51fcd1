// ovtrade_bench_table: whether an order costs more when the instance's order
// table is large.
//
//     ovtrade_bench_table [LARGE=100000] [SMALL=1000] [ORDERS=1000]
//
// One instance logs in to the simulated exchange in a process of its own,
// with the log and the flow file on, and places SMALL resting orders through
// the public interface (a few hundred at a time); then it sends ORDERS
// orders one at a time, each after the report of the one before, as
// ovtrade_bench does. It goes on placing resting orders until its table
// holds LARGE, and sends ORDERS orders one at a time again.
//
// The last line is JSON, times in microseconds: the medians of the time
// inside ReqOrderInsert and of the round trip to the start of its
// OnRtnOrder, with the small and with the large table, and rtt_ratio, the
// large table's round trip over the small one's.
#include "bench/bench_support.h"

using namespace ovbench;

namespace {

// Orders in flight while the table is filled; well below the room of the
// library's request queue.
constexpr int kFillWindow = 256;

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

struct SMedians {
    double call = 0;
    double roundTrip = 0;
};

class CTableRun {
public:
    explicit CTableRun(CSession& session) : m_session(session) {}

    // Places resting orders, kFillWindow at a time, until `total` orders
    // have been placed.
    void FillTo(int total)
    {
        CClient& client = m_session.Client();
        while (m_placed < total) {
            const int batch = std::min(kFillWindow, total - m_placed);
            client.Await(batch);
            for (int i = 0; i < batch; ++i) {
                Send();
            }
            client.Wait("no order report while the table was filled");
        }
    }

    // `count` orders one at a time, each after the report of the one before.
    SMedians Measure(int count)
    {
        CClient& client = m_session.Client();
        std::vector<double> call;
        std::vector<double> roundTrip;
        for (int i = 0; i < count; ++i) {
            client.Await(1);
            const double start = NowUs();
            Send();
            const double returned = NowUs();
            client.Wait("no order report");
            call.push_back(returned - start);
            roundTrip.push_back(client.DoneAt() - start);
        }
        return {Percentile(call, 50), Percentile(roundTrip, 50)};
    }

    [[nodiscard]] int Placed() const { return m_placed; }

private:
    void Send()
    {
        CQarelFtdcInputOrderField order = m_session.Order(++m_placed);
        if (m_session.Api().ReqOrderInsert(&order, order.RequestID) != 0) {
            Fail("an order was not sent");
        }
    }

    CSession& m_session;
    int m_placed = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const int large = Argument(argc, argv, 1, 100000);
    const int small = Argument(argc, argv, 2, 1000);
    const int orders = Argument(argc, argv, 3, 1000);
    if (small < 1 || large <= small + orders || orders < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_table [LARGE] [SMALL] [ORDERS], LARGE > SMALL + ORDERS\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    CGatewayProcess gateway(1, 0);
    CSession session(dir.Path(), gateway, "10001");
    CTableRun run(session);

    run.FillTo(small);
    const SMedians before = run.Measure(orders);
    const int smallTable = small;
    run.FillTo(large);
    const int largeTable = run.Placed();
    const SMedians after = run.Measure(orders);

    std::printf(
        "{\"small_table\":%d,\"large_table\":%d,\"orders\":%d,\"small_call_p50\":%.2f,\"small_rtt_p50\":%.2f,"
        "\"large_call_p50\":%.2f,\"large_rtt_p50\":%.2f,\"rtt_ratio\":%.3f}\n",
        smallTable, largeTable, orders, before.call, before.roundTrip, after.call, after.roundTrip,
        after.roundTrip / before.roundTrip);
    std::fflush(stdout);
    session.Release();
    return 0;
}
