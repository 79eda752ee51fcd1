// A forced logout through the public interface against the simulated
// exchange on loopback: the gateway's logout notice, its kick-out line that
// ends the connection, or both as a gateway sends them. The application is
// told once that it was cut off, cannot log in until the front is found
// again, and then logs in anew and trades.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

// The gateway's logout notice: kind 1 in field 8, the session that took the
// user's place in field 17.
std::string LogoutNotice()
{
    std::vector<std::string> f(18);
    f[0] = "B";
    f[1] = "1";
    f[3] = "16006";
    f[4] = "QhSrvAll";
    f[5] = "7";
    f[6] = kUser;
    f[7] = kUser;
    f[8] = "1";
    f[17] = "another-session";
    std::string line;
    for (const auto& field : f) {
        line += field + "|";
    }
    return line;
}

struct SLogoutCase {
    bool notice;   // the logout notice (16006, kind 1) for another session
    bool kickOut;  // the kick-out line, after which the gateway is gone
    const char* name;
};

class ForcedLogoutRoad : public ::testing::TestWithParam<SLogoutCase> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_logout_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    [[nodiscard]] std::string Front() const { return "tcp://127.0.0.1:" + std::to_string(m_sim.Port()); }

    [[nodiscard]] double Ask(const char* instrument) const
    {
        for (const auto& i : m_exchange->Instruments()) {
            if (i.instrument == instrument) {
                return i.ask;
            }
        }
        return 0;
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(ForcedLogoutRoad, IsToldOnceAndLogsInAnewAndTrades)
{
    const SLogoutCase& c = GetParam();
    CRoadRecorder spi;
    CQarelFtdcTraderApi* api = StartInstance(m_dir.string() + "/", spi, Front());
    SReleaser release(api);
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(LogIn(api, spi, kUser, 1), 0);
    CQarelFtdcInputOrderField first = LimitOrder(kUser, "1", "cu2601", Ask("cu2601"));
    ASSERT_EQ(api->ReqOrderInsert(&first, 2), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_trades.empty(); })) << "the first order fills";

    // While the application is told, the instance is no longer connected: a
    // login from inside the callback is refused.
    int loginInside = 0;
    spi.onDisconnected = [&] {
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, kUser);
        std::strcpy(req.Password, "123456");
        loginInside = api->ReqUserLogin(&req, 3);
    };

    const auto connection = m_sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    const size_t from = m_sim.EventCount();
    if (c.notice) {
        ASSERT_EQ(m_sim.Push(LogoutNotice(), *connection), 1);
    }
    if (c.kickOut) {
        // After the notice the library may have closed the connection
        // already, and then the kick-out finds none to go to.
        const int sent = m_sim.SendRaw("B|||15007|QhSrvAll|kicked out|", *connection);
        if (!c.notice) {
            ASSERT_EQ(sent, 1);
        }
    }
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_reasons.empty() && spi.m_reasons.front() == 0x2002; }))
        << "the application is told";
    EXPECT_EQ(loginInside, -1) << "no login before the front is found again";
    EXPECT_TRUE(m_sim.WaitFor(
        [&](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Closed && e.connection == *connection; },
        ovsim::CSimGateway::kGenerousWait, from))
        << "the trade connection is closed";
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_connected > 1; })) << "the front is found again";

    // A new login on a new connection, and an order that trades.
    ASSERT_EQ(LogIn(api, spi, kUser, 4), 0);
    const auto again = m_sim.FindConnection(kUser);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(*again, *connection);
    CQarelFtdcInputOrderField second = LimitOrder(kUser, "5", "cu2601", Ask("cu2601"));
    ASSERT_EQ(api->ReqOrderInsert(&second, 5), 0);
    ASSERT_TRUE(spi.WaitFor([&] {
        for (const auto& [id, trade] : spi.m_trades) {
            if (std::string(trade.OrderRef) == "5") {
                return true;
            }
        }
        return false;
    })) << "the order after the new login fills";
    std::lock_guard<std::mutex> lock(spi.m_mutex);
    EXPECT_EQ(spi.m_reasons, std::vector<int>{0x2002}) << "told once";
    EXPECT_EQ(spi.m_logins, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ForcedLogoutRoad,
                         ::testing::Values(SLogoutCase{true, true, "NoticeAndKickOut"},
                                           SLogoutCase{false, true, "KickOutOnly"},
                                           SLogoutCase{true, false, "NoticeOnly"}),
                         [](const ::testing::TestParamInfo<SLogoutCase>& param) {
                             return std::string(param.param.name);
                         });

// With numbered flows every notice the gateway sends is kept in the flow
// file, and a logout notice that is an item of the user's flow is sent
// again to a login that resumes from it. The next login replays the one and
// is sent the other: neither may cut it, or no login of the day would last.
struct SNumberedLogoutCase {
    int resume;
    bool itemOfFlow;  // the notice is numbered in the private flow, else a bare public notice
    const char* name;
};

class ForcedLogoutNumberedRoad : public ::testing::TestWithParam<SNumberedLogoutCase> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_logout_numbered_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ovsim::SSimExchangeSettings settings;
        settings.stableSessionText = true;  // each login resumes the flow file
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

    // Places an order at the ask and waits until its fill is told.
    void OrderFills(CQarelFtdcTraderApi* api, CRoadRecorder& spi, const char* ref, int requestId)
    {
        double ask = 0;
        for (const auto& i : m_exchange->Instruments()) {
            ask = i.instrument == "cu2601" ? i.ask : ask;
        }
        CQarelFtdcInputOrderField order = LimitOrder(kUser, ref, "cu2601", ask);
        ASSERT_EQ(api->ReqOrderInsert(&order, requestId), 0);
        EXPECT_TRUE(spi.WaitFor([&] {
            for (const auto& [id, trade] : spi.m_trades) {
                if (std::string(trade.OrderRef) == ref) {
                    return true;
                }
            }
            return false;
        })) << "order "
            << ref << " fills";
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(ForcedLogoutNumberedRoad, CutsOnceAndEveryLaterLoginOfTheDayHolds)
{
    const SNumberedLogoutCase& c = GetParam();
    CRoadRecorder spi;
    CQarelFtdcTraderApi* api = StartInstance(m_dir.string() + "/", spi, Front(), c.resume);
    SReleaser release(api);
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(LogIn(api, spi, kUser, 1), 0);
    OrderFills(api, spi, "1", 2);

    const auto connection = m_sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    if (c.itemOfFlow) {
        ASSERT_EQ(m_exchange->ForceLogout(kUser, "another-session"), 1u);
    } else {
        ASSERT_EQ(m_sim.Push(LogoutNotice(), *connection), 1);
    }
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_reasons.empty(); })) << "the logout cuts";
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_connected > 1; })) << "the front is found again";

    // The next login replays the notice from the flow file (and, for an
    // item of the flow, is sent it again): it holds, and an order trades.
    // The exchange reports the order behind what it sends again, so once
    // the fill is told the notice's copies have been dealt with.
    ASSERT_EQ(LogIn(api, spi, kUser, 3), 0) << "the login after the logout";
    OrderFills(api, spi, "5", 4);
    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        EXPECT_EQ(spi.m_reasons, std::vector<int>{0x2002}) << "cut once";
    }

    // Every later login of the day replays the notice again, and holds too.
    const auto second = m_sim.FindConnection(kUser);
    ASSERT_TRUE(second.has_value());
    ASSERT_TRUE(m_sim.Cut(*second));
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_reasons.size() == 2 && spi.m_connected > 2; }))
        << "the cut is told and the front found again";
    ASSERT_EQ(LogIn(api, spi, kUser, 5), 0) << "a later login of the day";
    OrderFills(api, spi, "9", 6);
    std::lock_guard<std::mutex> lock(spi.m_mutex);
    EXPECT_EQ(spi.m_reasons, (std::vector<int>{0x2002, 0x2002})) << "the logout and the cut, once each";
    EXPECT_EQ(spi.m_logins, 3);
}

INSTANTIATE_TEST_SUITE_P(ResumeTypes, ForcedLogoutNumberedRoad,
                         ::testing::Values(SNumberedLogoutCase{0, true, "RestartItemOfTheFlow"},
                                           SNumberedLogoutCase{1, true, "ResumeItemOfTheFlow"},
                                           SNumberedLogoutCase{2, true, "QuickItemOfTheFlow"},
                                           SNumberedLogoutCase{0, false, "RestartBareNotice"},
                                           SNumberedLogoutCase{2, false, "QuickBareNotice"}),
                         [](const ::testing::TestParamInfo<SNumberedLogoutCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
