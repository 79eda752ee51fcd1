// An order of the current login that the login's own order query already
// holds, through the public interface against the simulated exchange on
// loopback. The order query is asked on the query connection while the
// application places its orders on the trade connection, so its answer may
// catch them, ahead of their own answers and reports. Here the answer holds
// the order filled before the order is even placed, the furthest ahead it
// can be: the lines rebuilt from it are recognised by the key that the
// insert itself sends, and the order is told by its own answer and reports
// (its reference is still free when it is placed), its states once each and
// in order, then its trade.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "datamgr/sync_text.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/road_support.h"

namespace {

using namespace ovroad;
namespace fs = std::filesystem;

class SessionOrdersRoad : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_session_orders_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
    }

    void TearDown() override
    {
        m_sim.Stop();
        fs::remove_all(m_dir);
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(SessionOrdersRoad, AnOrderCaughtByTheLoginsOrderQueryIsToldByItsOwnReports)
{
    // The login of a fresh exchange is its session 1, on the front that
    // names itself OVSIM-FRONT-01; the order to come, reference 2, will be
    // its order 1, filled at once, accepted with notice sequence 1 and
    // filled with 2. The login's order query answers with it filled.
    const std::string key = std::to_string(ov::HashString("OVSIM-FRONT-01")) + "#1#2";
    std::vector<std::string> row(56, "");
    row[3] = "10001";
    row[4] = "00000001";
    row[5] = "SQ";
    row[8] = "c";
    row[9] = "0";
    row[10] = "1";
    row[11] = "0";
    row[12] = "72060";
    row[13] = "1";
    row[14] = "0";
    row[15] = "0";
    row[16] = "1";
    row[17] = "100001";
    row[28] = "2";
    row[46] = key;
    std::string text;
    for (size_t i = 3; i < row.size(); ++i) {
        text += row[i] + "|";
    }
    m_sim.ScriptOnce(6145, ovsim::SReply::Rows({text}));
    ASSERT_TRUE(m_sim.Start());

    CRoadRecorder spi;
    SReleaser release(
        StartInstance(m_dir.string() + "/", spi, "tcp://127.0.0.1:" + std::to_string(m_sim.Port()), GetParam()));
    ASSERT_NE(release.api, nullptr);
    ASSERT_EQ(LogIn(release.api, spi, "10001", 1), 0);
    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        ASSERT_EQ(std::to_string(spi.m_login.FrontID) + "#" + std::to_string(spi.m_login.SessionID) + "#2", key)
            << "the order query's row names the order that is placed next";
    }
    // The combined positions are the last query of the login: once they are
    // asked, the order query's lines are on the return queue, ahead of
    // everything the order brings.
    ASSERT_TRUE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6036; }, 30s).has_value());

    CQarelFtdcInputOrderField order = LimitOrder("10001", "2", "cu2601", 72060);  // at the ask
    ASSERT_EQ(release.api->ReqOrderInsert(&order, 2), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_lines.empty() && spi.m_lines.back().substr(0, 6) == "trade "; }))
        << "the order trades; heard " << ::testing::PrintToString(spi.m_lines);
    ASSERT_EQ(m_exchange->Orders("10001").size(), 1u);
    ASSERT_EQ(m_exchange->Orders("10001")[0].key, key);

    std::lock_guard<std::mutex> lock(spi.m_mutex);
    // Accepted as the insert's answer tells it and as the exchange reports
    // it (once only when the report overtakes the answer), filled as the
    // exchange reports it, then the trade.
    const std::vector<std::string>& heard = spi.m_lines;
    ASSERT_GE(heard.size(), 3u) << ::testing::PrintToString(heard);
    ASSERT_LE(heard.size(), 4u) << ::testing::PrintToString(heard);
    for (size_t i = 0; i + 2 < heard.size(); ++i) {
        EXPECT_EQ(heard[i], "order 2 3") << ::testing::PrintToString(heard);
    }
    EXPECT_EQ(heard[heard.size() - 2], "order 2 0") << ::testing::PrintToString(heard);
    EXPECT_EQ(heard.back(), "trade 500001 2") << ::testing::PrintToString(heard);
}

INSTANTIATE_TEST_SUITE_P(ResumeTypes, SessionOrdersRoad, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == 0 ? "Restart" : param.param == 1 ? "Resume" : "Quick");
                         });

}  // namespace
