// Rounds of create, Init, login and Release leave no thread, descriptor or
// memory behind. The gateway runs as a program of its own, so that what it
// keeps (it records everything it hears) is not counted; the process's
// threads, descriptors and resident memory are read from /proc.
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

// The simulated exchange as a program of its own (ovtrade_sim), in a child
// process: it serves until its standard input closes.
class CGatewayChild {
public:
    bool Start()
    {
        int input[2];
        int output[2];
        if (::pipe(input) != 0) {
            return false;
        }
        if (::pipe(output) != 0) {
            ::close(input[0]);
            ::close(input[1]);
            return false;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::close(input[0]);
            ::close(input[1]);
            ::close(output[0]);
            ::close(output[1]);
            ::execl(OV_SIM_PROGRAM, "ovtrade_sim", "--exchange", "--port", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        if (m_pid < 0) {
            ::close(output[0]);
            return false;
        }
        // "listening on 127.0.0.1:<port>"
        std::string line;
        char c = 0;
        while (line.size() < 100 && ::read(output[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        ::close(output[0]);
        const size_t colon = line.rfind(':');
        if (line.rfind("listening on", 0) != 0 || colon == std::string::npos) {
            return false;
        }
        m_port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
        return m_port != 0;
    }
    ~CGatewayChild()
    {
        if (m_input >= 0) {
            ::close(m_input);  // its end of input ends it
        }
        if (m_pid > 0) {
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    [[nodiscard]] uint16_t Port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_input = -1;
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
