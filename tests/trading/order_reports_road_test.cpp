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
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using SOrderKey = std::tuple<int, int, std::string>;  // front, session, reference

// Every order report, in the order they came; every wait has a generous limit.
class COrderRecorder final : public CQarelFtdcTraderSpi {
public:
    void OnFrontConnected() override
    {
        Change([this] { ++m_connected; });
    }
    void OnFrontDisconnected(int) override
    {
        Change([this] { ++m_disconnected; });
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField* p, CQarelFtdcRspInfoField* info, int, bool) override
    {
        Change([&] {
            m_loginError = info != nullptr ? info->ErrorID : -999;
            if (p != nullptr) {
                m_login = *p;
            }
            ++m_logins;
        });
    }
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        Change([&] { m_orders.push_back(*p); });
    }
    void OnRtnTrade(CQarelFtdcTradeField*) override
    {
        Change([this] { ++m_trades; });
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(); });
    }

    // The last report of the order with this reference (call under the lock,
    // that is, from a WaitFor predicate, or once the instance is quiet).
    const CQarelFtdcOrderField* Last(const char* ref) const
    {
        for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
            if (std::strcmp(it->OrderRef, ref) == 0) {
                return &*it;
            }
        }
        return nullptr;
    }

    std::set<SOrderKey> Keys()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::set<SOrderKey> keys;
        for (const auto& o : m_orders) {
            keys.emplace(o.FrontID, o.SessionID, o.OrderRef);
        }
        return keys;
    }

    std::mutex m_mutex;
    int m_connected = 0;
    int m_disconnected = 0;
    int m_logins = 0;
    int m_loginError = -1;
    int m_trades = 0;
    CQarelFtdcRspUserLoginField m_login{};
    std::vector<CQarelFtdcOrderField> m_orders;

private:
    template <typename F>
    void Change(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        f();
        m_changed.notify_all();
    }
    std::condition_variable m_changed;
};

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
        const std::string path = m_dir.string() + "/";
        m_api = CQarelFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
        ASSERT_NE(m_api, nullptr);
        m_api->RegisterSpi(&m_spi);
        m_api->RegisterFront(m_front);
        m_api->SubscribePrivateTopic(0);
        m_api->SubscribePublicTopic(0);
        m_api->Init();
        ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_connected > 0; })) << "front connected";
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

    int Login()
    {
        const int before = m_spi.m_logins;
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "10001");
        std::strcpy(req.Password, "123456");
        if (m_api->ReqUserLogin(&req, ++m_requestId) != 0) {
            return -1;
        }
        EXPECT_TRUE(m_spi.WaitFor([&] { return m_spi.m_logins > before; })) << "login answered";
        return m_spi.m_loginError;
    }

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
        const bool reached = m_spi.WaitFor([&] {
            const CQarelFtdcOrderField* o = m_spi.Last(ref);
            if (o != nullptr && o->OrderStatus == status) {
                seen = *o;
                return true;
            }
            return false;
        });
        EXPECT_TRUE(reached) << "order " << ref << " with status " << status;
        return seen;
    }

    SOrderKey Mine(const char* ref) const { return {m_spi.m_login.FrontID, m_spi.m_login.SessionID, ref}; }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    COrderRecorder m_spi;  // outlives the instance, which TearDown releases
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
    EXPECT_EQ(m_spi.Keys(), (std::set<SOrderKey>{Mine("2"), Mine("3")}));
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
    cancel.FrontID = m_spi.m_login.FrontID;
    cancel.SessionID = m_spi.m_login.SessionID;
    std::strcpy(cancel.InstrumentID, "cu2601");
    ASSERT_EQ(m_api->ReqOrderAction(&cancel, ++m_requestId), 0);
    WaitForStatus("2", '5');

    {
        std::lock_guard<std::mutex> lock(m_spi.m_mutex);
        m_spi.m_orders.clear();
        m_spi.m_trades = 0;
    }
    auto connection = m_sim.FindConnection("10001");
    ASSERT_TRUE(connection.has_value());
    m_sim.Cut(*connection);
    ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_disconnected > 0; }));
    ASSERT_TRUE(m_spi.WaitFor([&] { return m_spi.m_connected > 1; }, 30s)) << "the front is found again";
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
