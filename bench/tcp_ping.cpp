// ovtrade_bench_tcp: a raw TCP round trip on loopback, for scale: 200 bytes
// out and back between this process and a forked child, one at a time.
//
//     ovtrade_bench_tcp [ROUNDS=20000]
//
// The last line is JSON, times in microseconds: tcp_rtt_p50, tcp_rtt_p99.
#include "bench/bench_support.h"

using namespace ovbench;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_tcp [ROUNDS]\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    const std::vector<double> times = TcpRoundTrips(rounds);
    std::printf("{\"rounds\":%d,\"tcp_rtt_p50\":%.2f,\"tcp_rtt_p99\":%.2f}\n", rounds, Percentile(times, 50),
                Percentile(times, 99));
    return 0;
}
