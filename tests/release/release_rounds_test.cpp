// Rounds of create, Init, login and Release leave no thread, descriptor or
// memory behind. The gateway runs in a child process, so that what it keeps
// (it records everything it hears) is not counted; the process's threads,
// descriptors and resident memory are read from /proc.
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' own allocator keeps the count (declared here: not every
// compiler installs their headers).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "release/release_world.h"

namespace {

using namespace ovrelease;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRounds = 60;
#else
constexpr int kRounds = 1000;
#endif
constexpr int kWarmUp = 20;

size_t Entries(const char* dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
        ++n;
    }
    return n;
}

// Bytes the process has taken from the allocator and not given back.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Resident memory once the allocator has given its free pages back, so
// that what it merely keeps for later does not count.
long ResidentKb()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    ::malloc_trim(0);
#endif
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// The simulated exchange in a child process of its own; ended by its id.
class CGatewayChild {
public:
    bool Start()
    {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(pipeFds[0]);
            ovsim::CSimGateway gateway;
            ovsim::CSimExchange exchange(gateway);
            const bool started = gateway.Start();
            const uint16_t port = started ? gateway.Port() : 0;
            [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &port, sizeof port);
            ::close(pipeFds[1]);
            for (;;) {
                ::pause();  // until the parent ends it
            }
        }
        ::close(pipeFds[1]);
        if (m_pid < 0) {
            ::close(pipeFds[0]);
            return false;
        }
        const bool read = ::read(pipeFds[0], &m_port, sizeof m_port) == sizeof m_port;
        ::close(pipeFds[0]);
        return read && m_port != 0;
    }
    ~CGatewayChild()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    [[nodiscard]] uint16_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    uint16_t m_port = 0;
};

class ReleaseRounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }
    void SetUp() override { m_dir = FreshDir("ov_release_rounds"); }
    void TearDown() override { EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir)); }

    void Round(uint16_t port, int round)
    {
        CReleaseSpi spi;
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(port));
        ASSERT_NE(api, nullptr) << "round " << round;
        EXPECT_EQ(ConnectAndLogIn(api, spi, round % 2 == 0 ? "10001" : "10002", round), 0) << "round " << round;
        api->Release();
        spi.MarkReleased(false);
    }

    fs::path m_dir;
};

TEST_F(ReleaseRounds, LeaveNoThreadDescriptorOrMemoryBehind)
{
    CGatewayChild gateway;
    ASSERT_TRUE(gateway.Start());
    for (int round = 0; round < kWarmUp; ++round) {
        ASSERT_NO_FATAL_FAILURE(Round(gateway.Port(), round));
    }
    const size_t threads = Entries("/proc/self/task");
    const size_t descriptors = Entries("/proc/self/fd");
    const long resident = ResidentKb();
    const size_t heap = HeapInUse();
    const auto start = Clock::now();
    for (int round = kWarmUp; round < kWarmUp + kRounds; ++round) {
        ASSERT_NO_FATAL_FAILURE(Round(gateway.Port(), round));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A released instance's last worker may let it go a moment later.
    const auto deadline = Clock::now() + 10s;
    while ((Entries("/proc/self/task") > threads || Entries("/proc/self/fd") > descriptors) &&
           Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const long grown = ResidentKb() - resident;
    const long heapGrown = static_cast<long>(HeapInUse()) - static_cast<long>(heap);
    std::printf(
        "%d rounds in %lld ms; threads %zu -> %zu, descriptors %zu -> %zu, resident %ld kB %+ld kB, "
        "heap in use %zu B %+ld B\n",
        kRounds, static_cast<long long>(took.count()), threads, Entries("/proc/self/task"), descriptors,
        Entries("/proc/self/fd"), resident, grown, heap, heapGrown);
    EXPECT_LE(Entries("/proc/self/task"), threads);
    EXPECT_LE(Entries("/proc/self/fd"), descriptors);
    // What the process holds from the allocator comes back to where it was:
    // 512 bytes kept a round would be half a megabyte over 1,000 rounds.
    EXPECT_LT(heapGrown, 1024L * 1024 + 512L * kRounds) << "bytes kept over " << kRounds << " rounds";
    // Resident memory also grows while the seven message rings, made once
    // (1,024 slots of 3,496 bytes each), are touched slot by slot for the
    // first time; beyond them 4 kB a round would show.
    constexpr long kRingsKb = 7L * 1024 * 3496 / 1024;
    EXPECT_LT(grown, kRingsKb + 4L * kRounds) << "kB resident grown over " << kRounds << " rounds";
}

}  // namespace
