// Bursts through the public interface while the application is slow: the
// library's queues fill up, and the threads that feed them must wait for
// room rather than drop what the gateway sent. Every fill and every row
// must reach the application once and in order, and what the library holds
// meanwhile must stay within its queues.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OVTradeAPI.h"
#include "load/gateway_process.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr uint32_t kBurstFills = 10'000;
constexpr uint32_t kUnknownOrderFills = 1'000;
constexpr uint32_t kQueryRows = 5'000;
#else
constexpr uint32_t kBurstFills = 100'000;
constexpr uint32_t kUnknownOrderFills = 5'000;
constexpr uint32_t kQueryRows = 50'000;
#endif

// Longer than any wait after which the library used to give up a message.
constexpr auto kStall = 10s;

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// What the application heard. The first fill and the first query row can
// be made to stall their callback, as a slow application would.
class CBurstRecorder final : public ovtest::COwnTraderRecorder {
public:
    void OnRtnTrade(CQarelFtdcTradeField* p) override
    {
        Stall(m_tradeStall);
        COwnTraderRecorder::OnRtnTrade(p);
    }
    void OnRspQryTrade(CQarelFtdcTradeField* p, CQarelFtdcRspInfoField* info, int id, bool last) override
    {
        Stall(m_rowStall);
        COwnTraderRecorder::OnRspQryTrade(p, info, id, last);
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 60s)
    {
        return COwnTraderRecorder::WaitFor(pred, limit);
    }

    // Makes the next such callback take `stall`; set before the burst.
    void StallNextTrade(std::chrono::milliseconds stall) { m_tradeStall.store(stall.count()); }
    void StallNextRow(std::chrono::milliseconds stall) { m_rowStall.store(stall.count()); }
    [[nodiscard]] bool Stalling() const { return m_stalling.load(); }
    // Makes the next stall last until LetGo as well.
    void Hold()
    {
        Change([&] { m_held = true; });
    }
    void LetGo()
    {
        Change([&] { m_held = false; });
    }

    int m_connected = 0;
    int m_logins = 0;
    int m_loginError = -1;
    std::map<std::string, int> m_orderReports;  // by the gateway's order number
    std::vector<std::string> m_trades;          // trade numbers, as heard
    std::vector<std::string> m_rows;            // trade numbers of the query's rows
    int m_lastRows = 0;

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnRspUserLogin") {
            m_loginError = c.errorId;
            ++m_logins;
        } else if (c.name == "OnRtnOrder") {
            ++m_orderReports[c.As<CQarelFtdcOrderField>().LocalOrderNo];
        } else if (c.name == "OnRtnTrade") {
            m_trades.emplace_back(c.As<CQarelFtdcTradeField>().TradeID);
        } else if (c.name == "OnRspQryTrade") {
            if (c.hasRecord) {
                m_rows.emplace_back(c.As<CQarelFtdcTradeField>().TradeID);
            }
            m_lastRows += c.last ? 1 : 0;
        }
    }

    // The stall lasts its time, and past it while the test holds it (five
    // minutes at most). Its beginning wakes the waiters, and Stalling()
    // stays true until it ends, so a test that looks late still sees it.
    void Stall(std::atomic<long>& ms)
    {
        const long stall = ms.exchange(0);
        if (stall <= 0) {
            return;
        }
        Change([&] { m_stalling.store(true); });
        COwnTraderRecorder::WaitFor([] { return false; }, std::chrono::milliseconds(stall));
        COwnTraderRecorder::WaitFor([&] { return !m_held; }, 300s);
        m_stalling.store(false);
    }

    std::atomic<long> m_tradeStall{0};
    std::atomic<long> m_rowStall{0};
    std::atomic<bool> m_stalling{false};
    bool m_held = false;
};

// Each trade number once, and in the order the exchange made them (its
// numbers grow by one per fill).
testing::AssertionResult OnceEachInOrder(const std::vector<std::string>& ids, size_t expected)
{
    if (ids.size() != expected) {
        return testing::AssertionFailure() << ids.size() << " fills heard, " << expected << " made";
    }
    for (size_t i = 1; i < ids.size(); ++i) {
        if (std::stol(ids[i]) != std::stol(ids[i - 1]) + 1) {
            return testing::AssertionFailure() << "fill " << i << " is " << ids[i] << " after " << ids[i - 1];
        }
    }
    return testing::AssertionSuccess();
}

class Burst : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ovtest::WriteSettingsFile();
        // Forked before this program starts any instance, so the child holds
        // none of the library's threads or locks.
        s_gateway = new ovload::CGatewayProcess();
    }
    static void TearDownTestSuite()
    {
        delete s_gateway;
        s_gateway = nullptr;
    }

    void SetUp() override
    {
        ASSERT_FALSE(s_gateway->Front().empty()) << "the simulated gateway did not start";
        m_dir = fs::path(::testing::TempDir()) / ("ov_burst_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_api = ovroad::StartInstance(m_dir.string() + "/", m_spi, s_gateway->Front(), 2);
        ASSERT_NE(m_api, nullptr);
        ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_connected > 0; })) << "front connected";
    }

    void TearDown() override
    {
        m_spi.LetGo();  // a test that stopped early leaves no callback held
        if (m_api != nullptr) {
            m_api->Release();
        }
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    void LogIn(const char* user)
    {
        m_user = user;
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, user);
        std::strcpy(req.Password, "123456");
        ASSERT_EQ(m_api->ReqUserLogin(&req, ++m_requestId), 0);
        ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_logins > 0; })) << "login answered";
        ASSERT_EQ(m_spi.m_loginError, 0);
    }

    // A buy of `volume` lots of cu2601 at its lower limit, which rests.
    void PlaceRestingOrder(int volume)
    {
        CQarelFtdcInputOrderField o{};
        std::strcpy(o.BrokerID, "9999");
        std::strcpy(o.InvestorID, m_user.c_str());
        std::strcpy(o.InstrumentID, "cu2601");
        std::strcpy(o.OrderRef, "1");
        o.Direction = '0';
        o.OffsetFlags[0] = '0';
        o.HedgeFlags[0] = '1';
        o.PriceType = '2';
        o.LimitPrice = 68400;  // the lower limit: 95% of the previous settlement
        o.OrderVolume = volume;
        o.ValidityType = '3';
        o.VolumeRule = '1';
        ASSERT_EQ(m_api->ReqOrderInsert(&o, ++m_requestId), 0);
        ASSERT_TRUE(m_spi.WaitFor([&] { return !m_spi.m_orderReports.empty(); })) << "order reported";
    }

    static ovload::CGatewayProcess* s_gateway;
    fs::path m_dir;
    CBurstRecorder m_spi;
    CQarelFtdcTraderApi* m_api = nullptr;
    std::string m_user;
    int m_requestId = 0;
};

ovload::CGatewayProcess* Burst::s_gateway = nullptr;

TEST_F(Burst, FillsAtFullSpeedWhileTheApplicationStallsAreEachHeardOnceInOrder)
{
    LogIn("10001");
    PlaceRestingOrder(static_cast<int>(kBurstFills));
    m_spi.StallNextTrade(kStall);
    // Until the figure has been taken below, however long the burst takes
    // to be sent.
    m_spi.Hold();
    const size_t before = ResidentBytes();
    ASSERT_EQ(s_gateway->Fills(ovload::CGatewayProcess::kFillLastOrder, m_user, kBurstFills), kBurstFills);

    // While the first fill's callback stalls, the library holds what fits in
    // its queues and leaves the rest to the connection: it does not grow
    // with the burst (a copy of each fill would be 350 MB).
    ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.Stalling(); }, 30s));
    std::this_thread::sleep_for(kStall - 1s);
    const size_t held = ResidentBytes() - std::min(before, ResidentBytes());
    RecordProperty("bytes_held_during_stall", std::to_string(held));
    m_spi.LetGo();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (The sanitizers keep freed memory back, so the figure means something
    // only without them.)
    EXPECT_LT(held, size_t{96} << 20) << "bytes held during the stall";
#endif

    const bool all = m_spi.WaitFor([&] { return m_spi.m_trades.size() >= kBurstFills; }, 300s);
    std::lock_guard<std::mutex> lock(m_spi.m_mutex);
    EXPECT_TRUE(all);
    EXPECT_TRUE(OnceEachInOrder(m_spi.m_trades, kBurstFills));
}

TEST_F(Burst, FillsWhoseOrdersMustBeFetchedAreNotLostWhenTheQueuesFill)
{
    LogIn("10002");
    // Every fill names an order that the client has not seen: each is sent
    // to the query thread to fetch it, faster than that thread can ask,
    // while the fetched orders come back to the return thread's queue.
    m_spi.StallNextTrade(4s);
    ASSERT_EQ(s_gateway->Fills(ovload::CGatewayProcess::kFillUnknownOrders, m_user, kUnknownOrderFills),
              kUnknownOrderFills);
    const bool all = m_spi.WaitFor([&] { return m_spi.m_trades.size() >= kUnknownOrderFills; }, 300s);
    std::this_thread::sleep_for(500ms);  // room for a fill heard twice
    std::lock_guard<std::mutex> lock(m_spi.m_mutex);
    EXPECT_TRUE(all);
    EXPECT_TRUE(OnceEachInOrder(m_spi.m_trades, kUnknownOrderFills));
}

TEST_F(Burst, AQueryOfManyRowsReachesASlowApplicationWhole)
{
    LogIn("10003");
    PlaceRestingOrder(static_cast<int>(kQueryRows));
    ASSERT_EQ(s_gateway->Fills(ovload::CGatewayProcess::kFillLastOrder, m_user, kQueryRows), kQueryRows);
    ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_trades.size() >= kQueryRows; }, 300s));

    m_spi.StallNextRow(4s);
    CQarelFtdcQryTradeField query{};
    std::strcpy(query.BrokerID, "9999");
    std::strcpy(query.InvestorID, m_user.c_str());
    ASSERT_EQ(m_api->ReqQryTrade(&query, ++m_requestId), 0);
    const bool done = m_spi.WaitFor([&] { return m_spi.m_lastRows > 0; }, 300s);
    std::lock_guard<std::mutex> lock(m_spi.m_mutex);
    EXPECT_TRUE(done);
    EXPECT_EQ(m_spi.m_lastRows, 1);
    EXPECT_TRUE(OnceEachInOrder(m_spi.m_rows, kQueryRows));
}

}  // namespace
