// ovtrade_bench_idle: what the library costs while nothing happens, and its
// resident memory.
//
//     ovtrade_bench_idle [INSTANCES=256] [SECONDS=3]
//
// Against the simulated exchange in a process of its own: the CPU of this
// process (every thread) while one instance is logged in and idle, and again
// after its Release, each over SECONDS and as a percentage of one core; the
// resident memory and the open descriptors with none, with one instance
// logged in and with INSTANCES logged in at once. The last line is JSON.
#include <memory>
#include <thread>

#include "bench/bench_support.h"

using namespace ovbench;

namespace {

// The CPU of this process over `seconds` of doing nothing, in percent of one
// core.
double IdleCpuPercent(int seconds)
{
    const double cpu = ProcessCpuUs();
    const double start = NowUs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 100 * (ProcessCpuUs() - cpu) / (NowUs() - start);
}

}  // namespace

int main(int argc, char** argv)
{
    const int instances = argc > 1 ? std::atoi(argv[1]) : 256;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    if (instances < 1 || instances > 256 || seconds < 1) {
        std::fprintf(stderr, "usage: ovtrade_bench_idle [INSTANCES 1..256] [SECONDS]\n");
        return 2;
    }
    // 8 descriptors per logged-in instance, and a few for the process.
    if (!AllowDescriptors(static_cast<rlim_t>(instances) * 8 + 64)) {
        return 1;
    }
    ::alarm(kTimeLimitSeconds);
    WriteSettingsFile();
    CScratchDir dir;
    CGatewayProcess gateway(instances, 0);
    const int noneFds = OpenDescriptors();

    auto first = std::make_unique<CSession>(dir.Path(), gateway, "10001");
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the login's own work settles
    const double idleCpu = IdleCpuPercent(seconds);
    const double oneMb = ResidentMb();
    const int oneFds = OpenDescriptors();
    first->Release();
    const double releasedCpu = IdleCpuPercent(seconds);
    first.reset();

    std::vector<std::unique_ptr<CSession>> sessions;
    sessions.reserve(static_cast<size_t>(instances));
    for (int i = 0; i < instances; ++i) {
        sessions.push_back(std::make_unique<CSession>(dir.Path(), gateway, std::to_string(10001 + i)));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double manyMb = ResidentMb();
    const int manyFds = OpenDescriptors();
    sessions.clear();

    std::printf(
        "{\"idle_cpu_percent\":%.2f,\"released_cpu_percent\":%.2f,\"rss_one_mb\":%.1f,\"instances\":%d,"
        "\"rss_many_mb\":%.1f,\"fds_none\":%d,\"fds_one\":%d,\"fds_many\":%d}\n",
        idleCpu, releasedCpu, oneMb, instances, manyMb, noneFds, oneFds, manyFds);
    std::fflush(stdout);
    return 0;
}
