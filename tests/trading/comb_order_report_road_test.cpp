// The report of a combination order that the gateway accepted, through the
// public interface against the simulated exchange on loopback: it names the
// instrument as the order did, legs and strategy, and the order table keeps
// that name for the order's later states.
#include <mutex>
#include <string>
#include <vector>

#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

class COrderReports final : public CQarelFtdcTraderSpi {
public:
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_orders.push_back(*p);
        m_changed.notify_all();
    }
    std::vector<CQarelFtdcOrderField> Wait(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, 20s, [&] { return m_orders.size() >= count; });
        return m_orders;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CQarelFtdcOrderField> m_orders;
};

class CombOrderReportRoad : public ExtWorld {};

TEST_F(CombOrderReportRoad, TheReportOfAnAcceptedCombinationOrderNamesItsInstrument)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(false));
    COrderReports reports;
    m_api->RegisterSpi(&reports);
    const std::string key = OrderKey("3");
    // The answer's own values everywhere, its notice sequence blank and the
    // order's key where the report reads it.
    m_sim.ScriptOnce(6101, ovsim::SReply{Single(47, {{7, ""}, {26, "SP"}, {47, key}}), {}, {}});
    CQarelFtdcInputOrderField order{};
    std::strcpy(order.BrokerID, kBroker);
    std::strcpy(order.InvestorID, kUser);
    std::strcpy(order.InstrumentID, "SP cu2601&cu2602");
    std::strcpy(order.OrderRef, "3");
    order.Direction = '0';
    order.OffsetFlags[0] = '0';
    order.HedgeFlags[0] = '1';
    order.PriceType = '2';
    order.ValidityType = '3';
    order.OrderVolume = 2;
    order.LimitPrice = 5;
    ASSERT_EQ(m_api->ReqOrderInsert(&order, 31), 0);
    auto told = reports.Wait(1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_STREQ(told[0].InstrumentID, "SP cu2601&cu2602");
    EXPECT_EQ(told[0].OrderType, '2') << "a combination order";

    // A later state from the gateway updates the stored order, whose name
    // stands.
    std::vector<std::string> push(44, "");
    push[0] = "B";
    push[1] = "1";
    push[3] = "16009";
    push[6] = "x1";
    push[7] = "x2";
    push[9] = "c";
    push[10] = "5";
    push[29] = "XX";
    push[43] = key;
    std::string line;
    for (const std::string& f : push) {
        line += f + "|";
    }
    ASSERT_GT(m_sim.Push(line), 0);
    told = reports.Wait(2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_STREQ(told[1].InstrumentID, "SP cu2601&cu2602");
    EXPECT_EQ(told[1].FrontID, told[0].FrontID);
    EXPECT_EQ(told[1].SessionID, told[0].SessionID);
}

}  // namespace
}  // namespace extworld
