// A new trading day through the public interface against the simulated
// exchange on loopback, with numbered flows: an instance trades on one day,
// loses its connection while the exchange opens the next day, and logs in
// again in the same process. The old day's flow is of no use on the new day:
// the instance starts a fresh one, asks the gateway for the new day's flows
// from their start (as a new process would), hears nothing of the old day,
// and hears the new day's reports as its resume type says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/road_support.h"

namespace {

using namespace ovroad;
namespace fs = std::filesystem;

constexpr char kUser[] = "10001";
constexpr char kFirstDay[] = "20300102";
constexpr char kNextDay[] = "20300103";
// The market's cu2601 quote (last 72050, tick 10).
constexpr double kAsk = 72060;
constexpr double kFarBelow = 71000;

struct SDayCase {
    int resume;
    bool oldFillPromised;  // the resume type promises a fill the new day made before the login
    const char* name;
};

class TradingDayRoad : public ::testing::TestWithParam<SDayCase> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_trading_day_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ovsim::SSimExchangeSettings settings;
        settings.tradingDay = kFirstDay;
        settings.stableSessionText = true;  // within a day every login resumes its flow
        settings.frontParameters = "SYS_MODE=0,PA5457=YES";
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    [[nodiscard]] std::string Front() const { return "tcp://127.0.0.1:" + std::to_string(m_sim.Port()); }

    static bool TradeToldOf(CRoadRecorder& spi, const std::string& ref)
    {
        return std::any_of(spi.m_trades.begin(), spi.m_trades.end(),
                           [&](const auto& t) { return ref == t.second.OrderRef; });
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(TradingDayRoad, TheNextDaysLoginStartsTheFlowsAgainAndHearsNothingOld)
{
    const SDayCase& c = GetParam();
    CRoadRecorder spi;
    CQarelFtdcTraderApi* api = StartInstance(m_dir.string() + "/", spi, Front(), c.resume);
    SReleaser release(api);
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(LogIn(api, spi, kUser, 1), 0);

    // The first day: a resting order and one that fills, four items of the
    // private flow. The exchange reports in the order it works, so once the
    // fill is told the client has seen all four.
    CQarelFtdcInputOrderField rest = LimitOrder(kUser, "1", "cu2601", kFarBelow);
    CQarelFtdcInputOrderField fill = LimitOrder(kUser, "2", "cu2601", kAsk);
    ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
    ASSERT_EQ(api->ReqOrderInsert(&fill, 3), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return TradeToldOf(spi, "2"); })) << "the first day's order fills";
    const std::string oldTrade = m_exchange->Trades(kUser).at(0).tradeId;

    // The connection is lost; the exchange opens the next day and, before
    // the client is back, fills an order that the client never placed: the
    // first item of the new day's private flow.
    const auto connection = m_sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    ASSERT_TRUE(m_sim.Cut(*connection));
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_reasons.empty(); })) << "the loss is told";
    m_exchange->NewTradingDay(kNextDay);
    ASSERT_EQ(m_exchange->PushFillBurst(kUser, 1, true), 1u);
    const std::string newDayFill = m_exchange->Trades(kUser).at(0).tradeId;
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_connected > 1; })) << "the front is found again";
    size_t heardBefore = 0;
    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        heardBefore = spi.m_lines.size();
        spi.m_trades.clear();
    }

    const size_t from = m_sim.EventCount();
    ASSERT_EQ(LogIn(api, spi, kUser, 4), 0) << "the next day's login";
    const auto resume =
        m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 5457; }, m_sim.kGenerousWait, from);
    ASSERT_TRUE(resume.has_value());
    EXPECT_EQ(resume->Field(9), "2,0") << "the public flow from its start";
    EXPECT_EQ(resume->Field(10), "2,0") << "the private flow from its start";

    // The new day's first item reaches the client (its order is asked for,
    // since the client never heard of it), whatever the resume type.
    EXPECT_TRUE(m_sim
                    .WaitForLine([](const ovsim::SEvent& e) { return e.function == 6145 && !e.Field(8).empty(); },
                                 m_sim.kGenerousWait, from)
                    .has_value())
        << "the new day's first fill is sent again";
    if (c.oldFillPromised) {
        EXPECT_TRUE(spi.WaitFor([&] { return spi.m_trades.count(newDayFill) != 0; }))
            << "the fill made before the login is told";
    }

    // A new order of the new day fills and is told.
    CQarelFtdcInputOrderField next = LimitOrder(kUser, "3", "cu2601", kAsk);
    ASSERT_EQ(api->ReqOrderInsert(&next, 5), 0);
    EXPECT_TRUE(spi.WaitFor([&] { return TradeToldOf(spi, "3"); })) << "the new day's order fills";

    std::lock_guard<std::mutex> lock(spi.m_mutex);
    std::string heard;
    for (size_t i = heardBefore; i < spi.m_lines.size(); ++i) {
        heard += spi.m_lines[i] + "\n";
        EXPECT_EQ(spi.m_lines[i].find("order 1 "), std::string::npos) << "an old day's order is told";
        EXPECT_EQ(spi.m_lines[i].find("order 2 "), std::string::npos) << "an old day's order is told";
        EXPECT_EQ(spi.m_lines[i].find(oldTrade), std::string::npos) << "the old day's fill is told";
    }
    const auto told = [&](const std::string& id) {
        return std::count_if(spi.m_lines.begin() + static_cast<std::ptrdiff_t>(heardBefore), spi.m_lines.end(),
                             [&](const std::string& line) { return line.rfind("trade " + id + " ", 0) == 0; });
    };
    if (c.oldFillPromised) {
        EXPECT_EQ(told(newDayFill), 1) << heard;
    } else {
        // The quick type holds back the first item of the resumed flow; here
        // the fill's order, fetched for it, takes the hold-back with its
        // report, and the fill may then be told, but only once.
        EXPECT_LE(told(newDayFill), 1) << heard;
    }
    const std::string newTrade = m_exchange->Trades(kUser).back().tradeId;
    EXPECT_EQ(told(newTrade), 1) << heard;
}

// Restart and resume tell what the fresh flow file does not hold, the new
// day's fill made before the login among it; quick promises only what comes
// after the login.
INSTANTIATE_TEST_SUITE_P(ResumeTypes, TradingDayRoad,
                         ::testing::Values(SDayCase{0, true, "Restart"}, SDayCase{1, true, "Resume"},
                                           SDayCase{2, false, "Quick"}),
                         [](const ::testing::TestParamInfo<SDayCase>& param) { return std::string(param.param.name); });

}  // namespace
