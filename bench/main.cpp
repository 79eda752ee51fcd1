// ovtrade_bench: the time of an order through the library, from the call to
// the wire and from the wire back to its report, and the rate of a burst of
// reports.
//
//     ovtrade_bench [ORDERS=20000] [GAP_US=0] [GATEWAY_US=0]
//
// One instance logs in to the simulated exchange, which runs in a process of
// its own on loopback (protocol 1257), with the log and the flow file on, as
// an application has them; the program uses only the public interface and
// the shared library. The exchange holds every answer GATEWAY_US before it
// sends it, as a gateway further away than loopback would. Once the queries
// that follow the login are done (the exchange heard nothing for 0.7 s),
// after a warm-up
// of ORDERS/10 orders the program sends ORDERS orders one at a time, each
// GAP_US after the report of the one before; then it sends 256 orders at
// once, without waiting for their reports; and then it has the exchange push
// 100,000 reports of the last order at once. Every order rests, and its one
// report is the one the library builds from the insert's answer.
//
// The last line is JSON, times in microseconds: call_p50 and call_p99 inside
// ReqOrderInsert; rtt_p50 and rtt_p99 from before that call to the start of
// its OnRtnOrder; gateway_p50, the exchange's own time per order, from the
// read of the request to the send of its answer; own_p50 and own_p99, each
// order's round trip less the exchange's time for it, which is the time the
// order spent in the library, the system's network stack and the wake-ups of
// their threads; cpu_per_order, the CPU time of this process (the library's
// threads and the program's one) over the timed orders, divided by their
// number; inflight_per_s, the orders of the 256 sent at once that were
// reported per second (one trade thread sends them one after another, each
// once the answer of the one before has come); and burst_per_s, the reports
// delivered per second.
#include "bench/bench_support.h"

using namespace ovbench;

namespace {

constexpr int kBurst = 100000;
constexpr int kInFlight = 256;

int Argument(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int orders = Argument(argc, argv, 1, 20000);
    const int gapUs = Argument(argc, argv, 2, 0);
    const int gatewayUs = Argument(argc, argv, 3, 0);
    if (orders < 1 || gapUs < 0 || gatewayUs < 0) {
        std::fprintf(stderr, "usage: ovtrade_bench [ORDERS] [GAP_US] [GATEWAY_US]\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    SGatewayOptions options;
    options.answerHold = std::chrono::microseconds(gatewayUs);
    CGatewayProcess gateway(1, kBurst, options);
    CSession session(dir.Path(), gateway, "10001");
    CClient& client = session.Client();

    std::vector<double> call;
    std::vector<double> roundTrip;
    call.reserve(static_cast<size_t>(orders));
    roundTrip.reserve(static_cast<size_t>(orders));
    gateway.WaitQuiet(std::chrono::milliseconds(700));
    const int warmUp = orders / 10;
    double cpuStart = 0;
    for (int i = -warmUp; i < orders; ++i) {
        if (i == 0) {
            cpuStart = ProcessCpuUs();
        }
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

    const double cpuPerOrder = (ProcessCpuUs() - cpuStart) / orders;
    const std::vector<double> gatewayTimes = gateway.AnswerTimesUs();
    if (gatewayTimes.size() != static_cast<size_t>(warmUp) + static_cast<size_t>(orders)) {
        Fail("the exchange did not answer every order once");
    }
    std::vector<double> own;
    std::vector<double> atGateway(gatewayTimes.begin() + warmUp, gatewayTimes.end());
    own.reserve(roundTrip.size());
    for (size_t i = 0; i < roundTrip.size(); ++i) {
        own.push_back(roundTrip[i] - atGateway[i]);
    }

    client.Await(kInFlight);
    const double sendStart = NowUs();
    for (int i = 0; i < kInFlight; ++i) {
        CQarelFtdcInputOrderField order = session.Order(2 * orders + i + 1);
        if (session.Api().ReqOrderInsert(&order, order.RequestID) != 0) {
            Fail("an order was not sent");
        }
    }
    client.Wait("not every order sent at once was reported", 300);
    const double inFlightPerS = kInFlight * 1e6 / (client.DoneAt() - sendStart);

    client.Await(kBurst);
    const double start = NowUs();
    gateway.Send(CGatewayProcess::kBurst);
    client.Wait("the burst did not arrive", 300);
    const double burstUs = client.DoneAt() - start;

    std::printf(
        "{\"orders\":%d,\"gap_us\":%d,\"gateway_us\":%d,\"call_p50\":%.2f,\"call_p99\":%.2f,\"rtt_p50\":%.2f,"
        "\"rtt_p99\":%.2f,\"gateway_p50\":%.2f,\"own_p50\":%.2f,\"own_p99\":%.2f,\"cpu_per_order\":%.2f,"
        "\"inflight_per_s\":%.0f,\"burst_per_s\":%.0f}\n",
        orders, gapUs, gatewayUs, Percentile(call, 50), Percentile(call, 99), Percentile(roundTrip, 50),
        Percentile(roundTrip, 99), Percentile(atGateway, 50), Percentile(own, 50), Percentile(own, 99), cpuPerOrder,
        inFlightPerS, kBurst * 1e6 / burstUs);
    std::fflush(stdout);
    session.Release();
    return 0;
}
