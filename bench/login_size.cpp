// ovtrade_bench_login: a login that loads a large market, against the raw
// round trips it needs at the least.
//
//     ovtrade_bench_login [INSTRUMENTS=20000] [LOGINS=3]
//
// The simulated exchange, in a process of its own, answers its instrument
// query with INSTRUMENTS rows (generated instruments of one product beside
// its own three), each of which the library fetches on its own. An instance
// logs in LOGINS times, one after another (a new instance each time, the one
// before released), with the log and the flow file on; each login is timed
// from ReqUserLogin to OnRspUserLogin, which waits for the reference data.
// For scale, the same number of raw TCP round trips on loopback, back to
// back (see ovtrade_bench_tcp). After the last login the program asks the
// library for its instruments, to see that the login loaded them all.
//
// The last line is JSON, times in microseconds: login_us (the median
// login), tcp_us (the INSTRUMENTS round trips together) and their ratio.
#include <memory>

#include "bench/bench_support.h"

using namespace ovbench;

int main(int argc, char** argv)
{
    const int instruments = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int logins = argc > 2 ? std::atoi(argv[2]) : 3;
    if (instruments < 1 || logins < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_login [INSTRUMENTS] [LOGINS]\n");
        return 2;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    std::vector<double> times;
    {
        SGatewayOptions options;
        options.extraInstruments = static_cast<size_t>(instruments);
        CGatewayProcess gateway(1, 0, options);
        for (int i = 0; i < logins; ++i) {
            auto session = std::make_unique<CSession>(dir.Path(), gateway, "10001");
            times.push_back(session->LoginUs());
            if (i == logins - 1) {
                // The login loaded every instrument: the library answers
                // the instrument query from what it loaded.
                CQarelFtdcQryInstrumentField all{};
                if (session->Api().ReqQryInstrument(&all, 2) != 0) {
                    Fail("the instrument query was not sent");
                }
                session->Client().Wait("no answer to the instrument query");
                if (session->Client().InstrumentsHeard() < instruments) {
                    Fail("the login did not load every instrument");
                }
            }
        }
    }
    const std::vector<double> roundTrips = TcpRoundTrips(instruments);
    double tcpUs = 0;
    for (const double t : roundTrips) {
        tcpUs += t;
    }
    const double loginUs = Percentile(times, 50);
    std::printf("{\"instruments\":%d,\"logins\":%d,\"login_us\":%.0f,\"tcp_us\":%.0f,\"ratio\":%.2f}\n", instruments,
                logins, loginUs, tcpUs, loginUs / tcpUs);
    std::fflush(stdout);
    return 0;
}
