// Writes fail from some moment on, for real: the process's file-size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored) is set just above the size of the log
// or of the flow's data file while the application trades, so that the
// write that crosses it is cut short and every later one beyond it fails;
// then the limit is lifted. Trading goes on meanwhile; afterwards both files
// are whole: each holds what was written before the limit, nothing torn, and
// the log goes on once there is room again. The next run replays the whole
// flow.
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "disk/disk_world.h"

namespace ovdisk {
namespace {

// Sets the soft file-size limit and ignores SIGXFSZ until it ends.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    [[nodiscard]] bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_set = false;
};

std::optional<uint64_t> SizeOf(const fs::path& dir, const std::string& extension)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == extension) {
            return fs::file_size(entry.path());
        }
    }
    return std::nullopt;
}

struct SLimitCase {
    const char* name;
    // The limit lies just above the flow's data file, which is larger than
    // the log: the flow's next batch is cut short, and the log fills up to
    // the limit a little later. Otherwise it lies just above the log: the
    // log fills up after a few lines and the flow cannot grow at all.
    bool aboveTheFlow;
};

void PrintTo(const SLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class DiskFileSizeLimit : public CDiskRoad, public ::testing::WithParamInterface<SLimitCase> {};

TEST_P(DiskFileSizeLimit, TradingGoesOnAndTheFilesKeepWhatCameBefore)
{
    constexpr int kBefore = 4;  // 13 records: the flow's first batch of ten is on disk
    constexpr int kWhile = 10;
    CTrader trader(m_dir, m_front);
    ASSERT_EQ(trader.LogIn(), 0);
    for (int i = 1; i <= kBefore; ++i) {
        ASSERT_TRUE(trader.BuyAndFill(std::to_string(i), m_ask));
    }
    // The flow thread writes a moment after the application was told.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (SizeOf(m_dir / "OVFlow", ".dat").value_or(0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const std::vector<std::string> before = ReadLogs(m_dir);
    const auto logSize = SizeOf(m_dir, ".vxl");
    const auto flowSize = SizeOf(m_dir / "OVFlow", ".dat");
    ASSERT_TRUE(logSize && flowSize);
    ASSERT_GT(*flowSize, 0u) << "the flow's first batch";
    const uint64_t limit = GetParam().aboveTheFlow ? *flowSize + 1000 : *logSize + 3000;
    {
        CFileSizeLimit fsize(static_cast<rlim_t>(limit));
        ASSERT_TRUE(fsize.IsSet());
        for (int i = kBefore + 1; i <= kBefore + kWhile; ++i) {
            EXPECT_TRUE(trader.BuyAndFill(std::to_string(i), m_ask)) << "order " << i;
        }
        EXPECT_TRUE(trader.QueryOrders());
        {
            std::lock_guard<std::mutex> lock(trader.m_spi.m_mutex);
            EXPECT_EQ(trader.m_spi.m_trades.size(), static_cast<size_t>(kBefore + kWhile));
        }
        // The limit bit: no file grew past it, and with the limit just above
        // the log, the log lost lines. (Just above the flow, whether the log
        // reaches the limit depends on how far the flow had got when it was
        // set; the flow's own loss is checked below.)
        EXPECT_LE(*SizeOf(m_dir, ".vxl"), std::max(limit, *logSize));
        EXPECT_LE(*SizeOf(m_dir / "OVFlow", ".dat"), std::max(limit, *flowSize));
        if (!GetParam().aboveTheFlow) {
            EXPECT_LT(TradeLines(ReadLogs(m_dir)).size(), static_cast<size_t>(kBefore + kWhile));
        }
    }
    trader.Release();

    // The log: every line from before the limit, whole, and the lines
    // written once it was lifted (the release's) after them.
    const std::vector<std::string> logs = ReadLogs(m_dir);
    ASSERT_GE(logs.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(logs.begin(), logs.begin() + static_cast<long>(before.size())), before);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "VXL is closed!");

    // The flow: readable to its end, keys rising. What was given to it before
    // the limit is all there; of what came later, the batch that met the
    // limit was kept and written at the release, the records refused behind
    // it are missing.
    const auto flow = ReadFlow(m_dir);
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->end, 0);
    ASSERT_FALSE(flow->records.empty());
    EXPECT_EQ(flow->records.front().funcNo, ov::Func::Login);
    size_t contiguous = 0;
    for (size_t i = 0; i < flow->records.size(); ++i) {
        EXPECT_TRUE(i == 0 || flow->records[i].key > flow->records[i - 1].key) << "position " << i;
        if (flow->records[i].key == i) {
            contiguous = i + 1;
        }
    }
    size_t tradesBefore = 0;
    for (size_t i = 0; i < contiguous; ++i) {
        tradesBefore += flow->records[i].funcNo == ov::Push::Trade ? 1 : 0;
    }
    EXPECT_GE(tradesBefore, static_cast<size_t>(kBefore));
    EXPECT_LT(flow->Count(ov::Push::Trade), static_cast<size_t>(kBefore + kWhile)) << "the limit bit";

    // The next run replays it all, and logs after this run's lines.
    EXPECT_EQ(ResumeInNextProcess(), flow->MaxPrivateSequence());
    const std::vector<std::string> after = ReadLogs(m_dir);
    ASSERT_GT(after.size(), logs.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(logs.size())), logs);
}

INSTANTIATE_TEST_SUITE_P(Files, DiskFileSizeLimit,
                         ::testing::Values(SLimitCase{"JustAboveTheLog", false}, SLimitCase{"JustAboveTheFlow", true}),
                         [](const ::testing::TestParamInfo<SLimitCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ovdisk
