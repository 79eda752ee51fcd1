// What the application is told of its orders through the public interface,
// against the simulated exchange on loopback: a cancel that names its order
// only by the exchange's number, and the orders found back after a login.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using SOrderKey = std::tuple<int, int, std::string>;  // front, session, reference

using ovtest::CCallLog;
using ovtest::SCall;

class OrderReportsRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library reads its settings beside the program that loads it.
        ovroad::WriteGatewaySettings();
    }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_order_reports_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
        std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
        m_api = ovroad::StartInstance(m_dir.string() + "/", m_spi, m_front);
        ASSERT_NE(m_api, nullptr);
        ASSERT_EQ(Login(), 0);
    }

    void TearDown() override
    {
        if (m_api != nullptr) {
            m_api->Release();
        }
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    int Login() { return ovroad::LogIn(m_api, m_spi, "10001", ++m_requestId); }

    double Price(bool buy) const
    {
        for (const auto& i : m_exchange->Instruments()) {
            if (i.instrument == "cu2601") {
                return buy ? i.ask : i.bid;
            }
        }
        return 0;
    }

    // A buy of one cu2601 at `price`.
    void Buy(const char* ref, double price)
    {
        CQarelFtdcInputOrderField o{};
        std::strcpy(o.BrokerID, "9999");
        std::strcpy(o.InvestorID, "10001");
        std::strcpy(o.InstrumentID, "cu2601");
        std::strcpy(o.OrderRef, ref);
        o.Direction = '0';
        o.OffsetFlags[0] = '0';
        o.HedgeFlags[0] = '1';
        o.PriceType = '2';
        o.LimitPrice = price;
        o.OrderVolume = 1;
        o.ValidityType = '3';
        o.VolumeRule = '1';
        ASSERT_EQ(m_api->ReqOrderInsert(&o, ++m_requestId), 0);
    }

    // Waits until the order's last report has this status; a copy of it.
    CQarelFtdcOrderField WaitForStatus(const char* ref, char status)
    {
        CQarelFtdcOrderField seen{};
        const bool reached = m_calls.WaitFor([&] {
            const auto& calls = m_calls.Calls();
            for (size_t i = calls.size(); i > m_since; --i) {
                if (calls[i - 1].name != "OnRtnOrder") {
                    continue;
                }
                const auto o = calls[i - 1].As<CQarelFtdcOrderField>();
                if (std::strcmp(o.OrderRef, ref) == 0) {
                    seen = o;
                    return o.OrderStatus == status;
                }
            }
            return false;
        });
        EXPECT_TRUE(reached) << "order " << ref << " with status " << status;
        return seen;
    }

    // The login that the instance was last given.
    CQarelFtdcRspUserLoginField LoggedIn()
    {
        return m_calls.Read([&] { return m_spi.LastLogin(); }).As<CQarelFtdcRspUserLoginField>();
    }
    SOrderKey Mine(const char* ref)
    {
        const auto login = LoggedIn();
        return {login.FrontID, login.SessionID, ref};
    }
    // The front, session and reference of every order report.
    std::set<SOrderKey> Keys()
    {
        std::set<SOrderKey> keys;
        for (const SCall& c : m_calls.Of("OnRtnOrder", 0)) {
            const auto o = c.As<CQarelFtdcOrderField>();
            keys.emplace(o.FrontID, o.SessionID, o.OrderRef);
        }
        return keys;
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    // Outlives the instance, which TearDown releases; an order's status is
    // looked for in the reports from call m_since on.
    ovtest::COwnTraderRecorder m_spi;
    CCallLog& m_calls = m_spi.Log();
    size_t m_since = 0;
    CQarelFtdcTraderApi* m_api = nullptr;
    fs::path m_dir;
    char m_front[64] = {};
    int m_requestId = 0;
};

// The line that the library builds from the cancel's answer names the stored
// order, so the application hears of that order only.
TEST_F(OrderReportsRoad, ACancelByExchangeOrderNumberReportsNoOtherOrder)
{
    Buy("2", Price(false) - 1000);  // rests below the bid
    const CQarelFtdcOrderField resting = WaitForStatus("2", '3');
    ASSERT_STRNE(resting.ExchangeOrderID, "");

    CQarelFtdcInputOrderActionField cancel{};
    std::strcpy(cancel.BrokerID, "9999");
    std::strcpy(cancel.InvestorID, "10001");
    std::strcpy(cancel.ExchangeID, resting.ExchangeID);
    std::strcpy(cancel.ExchangeOrderID, resting.ExchangeOrderID);
    cancel.ActionFlag = '0';
    ASSERT_EQ(m_api->ReqOrderAction(&cancel, ++m_requestId), 0);
    WaitForStatus("2", '5');

    // The next order's answer comes after the cancel's on the same road, so
    // once it is reported the cancel's line has been read too.
    Buy("3", Price(false) - 1000);
    WaitForStatus("3", '3');
    EXPECT_EQ(Keys(), (std::set<SOrderKey>{Mine("2"), Mine("3")}));
}

// After a login the orders come back as they stand: a filled order has
// nothing left, a cancelled one all of its volume.
TEST_F(OrderReportsRoad, AfterALoginOrdersReportWhatRemains)
{
    Buy("1", Price(true));  // fills at once
    WaitForStatus("1", '0');
    Buy("2", Price(false) - 1000);
    WaitForStatus("2", '3');
    CQarelFtdcInputOrderActionField cancel{};
    std::strcpy(cancel.BrokerID, "9999");
    std::strcpy(cancel.InvestorID, "10001");
    std::strcpy(cancel.OrderRef, "2");
    cancel.FrontID = LoggedIn().FrontID;
    cancel.SessionID = LoggedIn().SessionID;
    std::strcpy(cancel.InstrumentID, "cu2601");
    ASSERT_EQ(m_api->ReqOrderAction(&cancel, ++m_requestId), 0);
    WaitForStatus("2", '5');

    // From here on only the reports that follow the cut count.
    m_since = m_calls.Read([&] { return m_calls.Calls().size(); });
    auto connection = m_sim.FindConnection("10001");
    ASSERT_TRUE(connection.has_value());
    m_sim.Cut(*connection);
    ASSERT_TRUE(m_calls.WaitFor([&] { return m_spi.Disconnections() > 0; }));
    ASSERT_TRUE(m_calls.WaitFor([&] { return m_spi.Connections() > 1; }, 30s)) << "the front is found again";
    ASSERT_EQ(Login(), 0);

    const CQarelFtdcOrderField filled = WaitForStatus("1", '0');
    EXPECT_EQ(filled.OrderVolume, 1);
    EXPECT_EQ(filled.TradedVolume, 1);
    EXPECT_EQ(filled.RemainingVolume, 0);
    const CQarelFtdcOrderField cancelled = WaitForStatus("2", '5');
    EXPECT_EQ(cancelled.TradedVolume, 0);
    EXPECT_EQ(cancelled.RemainingVolume, 1);
}

}  // namespace
