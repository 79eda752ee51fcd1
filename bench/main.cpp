// ovtrade_bench: the time of an order through the library, from the call to
// the wire and from the wire back to its report, and the rate of a burst of
// reports.
//
//     ovtrade_bench [ORDERS=20000] [GAP_US=0]
//
// One instance logs in to the simulated exchange, which runs in a process of
// its own on loopback (protocol 1257), with the log and the flow file on, as
// an application has them; the program uses only the public interface and
// the shared library. After a warm-up of ORDERS/10 orders it sends ORDERS
// orders one at a time, each GAP_US after the report of the one before, and
// then has the exchange push 100,000 reports of the last order at once.
// Every order rests, and its one report is the one the library builds from
// the insert's answer.
//
// The last line is JSON, times in microseconds: call_p50 and call_p99 inside
// ReqOrderInsert, rtt_p50 and rtt_p99 from before that call to the start of
// its OnRtnOrder, and burst_per_s, the reports delivered per second.
#include "bench/bench_support.h"

using namespace ovbench;

namespace {

constexpr int kBurst = 100000;

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int orders = Argument(argc, argv, 1, 20000);
    const int gapUs = Argument(argc, argv, 2, 0);
    if (orders < 1 || gapUs < 0) {
        std::fprintf(stderr, "usage: ovtrade_bench [ORDERS] [GAP_US]\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    CGatewayProcess gateway(1, kBurst);
    CSession session(dir.Path(), gateway, "10001");
    CClient& client = session.Client();

    std::vector<double> call;
    std::vector<double> roundTrip;
    call.reserve(static_cast<size_t>(orders));
    roundTrip.reserve(static_cast<size_t>(orders));
    for (int i = -orders / 10; i < orders; ++i) {
        if (gapUs > 0) {
            ::usleep(static_cast<useconds_t>(gapUs));
        }
        CQarelFtdcInputOrderField order = session.Order(orders + i + 1);
        client.Await(1);
        const double start = NowUs();
        if (session.Api().ReqOrderInsert(&order, order.RequestID) != 0) {
            Fail("an order was not sent");
        }
        const double returned = NowUs();
        client.Wait("no order report");
        if (i >= 0) {
            call.push_back(returned - start);
            roundTrip.push_back(client.DoneAt() - start);
        }
    }

    client.Await(kBurst);
    const double start = NowUs();
    gateway.Send(CGatewayProcess::kBurst);
    client.Wait("the burst did not arrive", 300);
    const double burstUs = client.DoneAt() - start;

    std::printf(
        "{\"orders\":%d,\"gap_us\":%d,\"call_p50\":%.2f,\"call_p99\":%.2f,\"rtt_p50\":%.2f,\"rtt_p99\":%.2f,"
        "\"burst_per_s\":%.0f}\n",
        orders, gapUs, Percentile(call, 50), Percentile(call, 99), Percentile(roundTrip, 50), Percentile(roundTrip, 99),
        kBurst * 1e6 / burstUs);
    std::fflush(stdout);
    session.Release();
    return 0;
}
