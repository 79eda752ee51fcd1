// One write to the log or to the flow file fails, the Nth of a run of the
// application, for each N of the flow and for a spread of N over the log's
// many writes (the file layer's fault hook). Trading goes on; the log loses
// at most the one line whose write failed and the flow nothing (its batch is
// written again); both files stay readable, and the next login's replay
// reads the whole flow, which shows in the number it asks the gateway to
// resume from. The flow is whole as soon as Release returns, also when a
// worker thread still holds the instance then (its data manager, and with it
// the flow file, then goes only when that worker lets it go).
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/disk_world.h"
#include "platform/file.h"
#include "trading/trader_api_mgr.h"

namespace ovdisk {
namespace {

enum class ETarget { Log, Flow };

void PrintTo(ETarget target, std::ostream* os)
{
    *os << (target == ETarget::Log ? "log" : "flow");
}

std::string g_dir;  // the test's directory; set before the hook is armed
std::atomic<ETarget> g_target{ETarget::Log};
std::atomic<int> g_failAt{0};  // 0: count only
std::atomic<int> g_writes{0};
std::atomic<bool> g_fired{false};

bool IsLogFile(std::string_view path)
{
    return path.size() > 4 && path.substr(path.size() - 4) == ".vxl";
}

bool FailNthWrite(ovplat::EIoOp op, std::string_view path)
{
    if (op != ovplat::EIoOp::Write || path.substr(0, g_dir.size()) != g_dir) {
        return false;
    }
    const bool target = g_target == ETarget::Log ? IsLogFile(path) : path.find("OVFlow") != std::string_view::npos;
    if (!target || ++g_writes != g_failAt) {
        return false;
    }
    g_fired = true;
    return true;
}

// Arms the hook for one run; disarmed when it ends.
class CFailNthWrite {
public:
    CFailNthWrite(const std::string& dir, ETarget target, int n)
    {
        g_dir = dir;
        g_target = target;
        g_failAt = n;
        g_writes = 0;
        g_fired = false;
        ovplat::SetIoFaultHook(&FailNthWrite);
    }
    ~CFailNthWrite() { ovplat::SetIoFaultHook(nullptr); }
    CFailNthWrite(const CFailNthWrite&) = delete;
    CFailNthWrite& operator=(const CFailNthWrite&) = delete;
};

// Enough orders for several batches of the flow; fewer for the log, whose
// every write is tried.
int Orders(ETarget target)
{
    return target == ETarget::Flow ? 12 : 4;
}

// The flow's records, one a line, for a failure's message.
std::string Describe(const SFlow& flow)
{
    std::string text;
    for (const auto& r : flow.records) {
        text += std::to_string(r.key) + ": " + std::to_string(r.funcNo) + " " + std::to_string(r.flow) + "," +
                std::to_string(r.sequence) + "\n";
    }
    return text + "end " + std::to_string(flow.end) + "\n";
}

struct SRun {
    int login = -1;
    bool filled = false;  // every order filled, its report and trade heard
    bool queried = false;
    size_t trades = 0;
};

class CWriteOnceRoad : public CDiskRoad {
protected:
    // The application logs in, buys `orders` lots that fill at once, asks
    // for its orders and releases its instance. `aroundRelease`, when given,
    // runs the release itself.
    SRun Run(int orders, const std::function<void(CTrader&)>& aroundRelease = {})
    {
        SRun run;
        CTrader trader(m_dir, m_front);
        run.login = trader.LogIn();
        run.filled = run.login == 0;
        for (int i = 1; i <= orders && run.filled; ++i) {
            run.filled = trader.BuyAndFill(std::to_string(i), m_ask);
        }
        run.queried = run.filled && trader.QueryOrders();
        {
            std::lock_guard<std::mutex> lock(trader.m_spi.m_mutex);
            run.trades = trader.m_spi.m_trades.size();
        }
        if (aroundRelease) {
            aroundRelease(trader);
        }
        trader.Release();
        return run;
    }

    std::string Dir() const { return m_dir.string() + "/"; }
};

class DiskWriteOnce : public CWriteOnceRoad, public ::testing::WithParamInterface<ETarget> {};

TEST_P(DiskWriteOnce, TradingGoesOnAndTheFilesStayWhole)
{
    const ETarget target = GetParam();
    const int orders = Orders(target);
    int writes = 0;
    {
        CFailNthWrite count(Dir(), target, 0);
        const SRun clean = Run(orders);
        ASSERT_EQ(clean.login, 0);
        ASSERT_TRUE(clean.filled && clean.queried);
        writes = g_writes;
    }
    ASSERT_GT(writes, 0);
    RecordProperty("writes", writes);

    // Every write of the flow; of the log's writes (a record and a header
    // per line) the first and the last ones and every third between them
    // (a spread under the sanitizers).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kLogStep = 37;
#else
    constexpr int kLogStep = 3;
#endif
    std::vector<int> ns;
    for (int n = 1; n <= writes; ++n) {
        if (target == ETarget::Flow || n <= 6 || n > writes - 4 || n % kLogStep == 0) {
            ns.push_back(n);
        }
    }
    for (const int n : ns) {
        SCOPED_TRACE("write #" + std::to_string(n) + " of " + std::to_string(writes));
        Clear();
        SRun run;
        bool fired = false;
        {
            CFailNthWrite fail(Dir(), target, n);
            run = Run(orders);
            fired = g_fired;
        }
        EXPECT_EQ(run.login, 0);
        EXPECT_TRUE(run.filled);
        EXPECT_TRUE(run.queried);
        EXPECT_EQ(run.trades, static_cast<size_t>(orders));
        if (target == ETarget::Flow) {
            EXPECT_TRUE(fired) << "a run writes its flow the same way each time";
        }

        // The log: the opening and closing records and a line per trade,
        // less at most the one whose write failed (the first write of all is
        // the new file's header, which is written again with the first line).
        const std::vector<std::string> logs = ReadLogs(m_dir);
        const int lost = (logs.empty() || logs.front() != "VXL is opened...") +
                         (logs.empty() || logs.back() != "VXL is closed!") +
                         (orders - static_cast<int>(TradeLines(logs).size()));
        EXPECT_LE(lost, target == ETarget::Log && fired ? 1 : 0);

        // The flow: every record given to it, with keys counting from 0,
        // readable to its end. A batch whose write failed is written by the
        // next append; the release writes the last batch, and tries again as
        // it closes the flow.
        const auto flow = ReadFlow(m_dir);
        ASSERT_TRUE(flow);
        EXPECT_EQ(flow->end, 0) << "the replay reads to the end of the flow";
        ASSERT_FALSE(flow->records.empty());
        EXPECT_EQ(flow->records.front().funcNo, ov::Func::Login);
        for (size_t i = 0; i < flow->records.size(); ++i) {
            EXPECT_EQ(flow->records[i].key, i) << "position " << i;
        }
        EXPECT_EQ(flow->Count(ov::Push::Trade), static_cast<size_t>(orders)) << Describe(*flow);

        // The next run replays all of it, and its log lines follow this
        // run's in the same file.
        EXPECT_EQ(ResumeInNextProcess(), flow->MaxPrivateSequence()) << Describe(*flow);
        const std::vector<std::string> after = ReadLogs(m_dir);
        ASSERT_GE(after.size(), logs.size());
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(logs.size())), logs);
        EXPECT_GT(after.size(), logs.size());
        if (HasFailure()) {
            break;  // one N that fails tells enough
        }
    }
}

// The instance number of the one flow under `dir`, read off its first
// pair's name (<prefix><instance>_0.idx); -1 when there is none.
int FlowInstance(const fs::path& dir)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir / "OVFlow", ec)) {
        const std::string name = entry.path().filename().string();
        const std::string tail = "_0.idx";
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
            const std::string base = name.substr(0, name.size() - tail.size());
            return std::atoi(base.c_str() + base.rfind('_') + 1);
        }
    }
    return -1;
}

class DiskReleaseWriteFails : public CWriteOnceRoad {};

// The last batch of the flow is written by Release. When that write fails,
// Release tries again before it returns: the retry is not left to the flow
// file's close when the instance goes, which happens on whichever thread
// lets go of the instance last, possibly after Release has returned. Here
// the test holds the instance across Release, as a worker thread that is
// still handling one of its messages does.
TEST_F(DiskReleaseWriteFails, TheFlowIsWholeWhenReleaseReturnsThoughAWorkerStillHoldsTheInstance)
{
    constexpr int kOrders = 12;
    int writes = 0;
    size_t records = 0;
    {
        CFailNthWrite count(Dir(), ETarget::Flow, 0);
        ASSERT_EQ(Run(kOrders).trades, static_cast<size_t>(kOrders));
        writes = g_writes;
        const auto flow = ReadFlow(m_dir);
        ASSERT_TRUE(flow);
        records = flow->records.size();
    }
    // 37 records: three whole batches of ten, then the release's batch of
    // seven, each written as its bodies and then its entries.
    ASSERT_EQ(records, 3u * kOrders + 1);
    ASSERT_EQ(writes, 8);

    const struct {
        const char* what;
        int n;
    } cases[] = {{"the release's bodies", writes - 1}, {"the release's entries", writes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        ov::InstanceRef held;
        std::optional<SFlow> afterRelease;
        SRun run;
        bool fired = false;
        {
            CFailNthWrite fail(Dir(), ETarget::Flow, c.n);
            run = Run(kOrders, [&](CTrader& trader) {
                held = ov::g_TraderApiMgr.FindByInstance(FlowInstance(m_dir));
                ASSERT_TRUE(held);
                trader.Release();
                afterRelease = ReadFlow(m_dir);
            });
            fired = g_fired;
        }
        EXPECT_EQ(run.trades, static_cast<size_t>(kOrders));
        EXPECT_TRUE(fired);
        ASSERT_TRUE(afterRelease);
        EXPECT_EQ(afterRelease->end, 0);
        EXPECT_EQ(afterRelease->records.size(), records) << Describe(*afterRelease);
        EXPECT_EQ(afterRelease->Count(ov::Push::Trade), static_cast<size_t>(kOrders)) << Describe(*afterRelease);
        for (size_t i = 0; i < afterRelease->records.size(); ++i) {
            EXPECT_EQ(afterRelease->records[i].key, i) << "position " << i;
        }

        // Letting the instance go leaves the flow as Release left it.
        held.reset();
        const auto afterLast = ReadFlow(m_dir);
        ASSERT_TRUE(afterLast);
        EXPECT_EQ(afterLast->records.size(), afterRelease->records.size());
        if (HasFailure()) {
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DiskWriteOnce, ::testing::Values(ETarget::Log, ETarget::Flow),
                         [](const ::testing::TestParamInfo<ETarget>& p) {
                             return std::string(p.param == ETarget::Log ? "Log" : "Flow");
                         });

}  // namespace
}  // namespace ovdisk
