// ovtrade_bench_table: whether an order costs more when the instance's order
// table is large.
//
//     ovtrade_bench_table [LARGE=100000] [SMALL=1000] [ORDERS=1000]
//
// Two instances log in to the simulated exchange in a process of its own, as
// two users, with the log and the flow file on, and place resting orders
// through the public interface (a few hundred at a time) until the order
// table of the one holds SMALL orders and that of the other LARGE. Then each
// sends ORDERS orders one at a time, each after the report of the one
// before, as ovtrade_bench does: in turns of 100 orders, so that what else
// the machine does weighs on both alike.
//
// The last line is JSON, times in microseconds: the medians of the time
// inside ReqOrderInsert and of the round trip to the start of its
// OnRtnOrder, with the small and with the large table (the tables as they
// were before the measured orders), and rtt_ratio, the large table's round
// trip over the small one's.
#include "bench/bench_support.h"

using namespace ovbench;

namespace {

// Orders in flight while the table is filled; well below the room of the
// library's request queue.
constexpr int kFillWindow = 256;
// Orders of one instance before the other has its turn.
constexpr int kTurn = 100;

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

struct STimes {
    std::vector<double> call;
    std::vector<double> roundTrip;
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
    void Measure(int count)
    {
        CClient& client = m_session.Client();
        for (int i = 0; i < count; ++i) {
            client.Await(1);
            const double start = NowUs();
            Send();
            const double returned = NowUs();
            client.Wait("no order report");
            m_times.call.push_back(returned - start);
            m_times.roundTrip.push_back(client.DoneAt() - start);
        }
    }

    [[nodiscard]] int Placed() const { return m_placed; }
    [[nodiscard]] double CallMedian() const { return Percentile(m_times.call, 50); }
    [[nodiscard]] double RoundTripMedian() const { return Percentile(m_times.roundTrip, 50); }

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
    STimes m_times;
};

}  // namespace

int main(int argc, char** argv)
{
    const int large = Argument(argc, argv, 1, 100000);
    const int small = Argument(argc, argv, 2, 1000);
    const int orders = Argument(argc, argv, 3, 1000);
    if (small < 1 || large <= small || orders < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_table [LARGE] [SMALL] [ORDERS], LARGE > SMALL\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    CGatewayProcess gateway(2, 0);
    CSession smallSession(dir.Path(), gateway, "10001");
    CSession largeSession(dir.Path(), gateway, "10002");
    CTableRun smallRun(smallSession);
    CTableRun largeRun(largeSession);

    smallRun.FillTo(small);
    largeRun.FillTo(large);
    for (int done = 0; done < orders; done += kTurn) {
        const int turn = std::min(kTurn, orders - done);
        smallRun.Measure(turn);
        largeRun.Measure(turn);
    }

    std::printf(
        "{\"small_table\":%d,\"large_table\":%d,\"orders\":%d,\"small_call_p50\":%.2f,\"small_rtt_p50\":%.2f,"
        "\"large_call_p50\":%.2f,\"large_rtt_p50\":%.2f,\"rtt_ratio\":%.3f}\n",
        small, large, orders, smallRun.CallMedian(), smallRun.RoundTripMedian(), largeRun.CallMedian(),
        largeRun.RoundTripMedian(), largeRun.RoundTripMedian() / smallRun.RoundTripMedian());
    std::fflush(stdout);
    smallSession.Release();
    largeSession.Release();
    return 0;
}
