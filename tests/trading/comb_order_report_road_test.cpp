// The report of a combination order that the gateway accepted, through the
// public interface against the simulated exchange on loopback: it names the
// instrument as the order did, legs and strategy, and the order table keeps
// that name for the order's later states.
#include <string>
#include <vector>

#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

class CombOrderReportRoad : public ExtWorld {};

TEST_F(CombOrderReportRoad, TheReportOfAnAcceptedCombinationOrderNamesItsInstrument)
{
    ASSERT_NO_FATAL_FAILURE(LogIn(false));
    // The order reports, told to a callback object registered after the login.
    CTraderRecorder reports(m_calls);
    m_api->RegisterSpi(&reports);
    const auto told = [&](size_t count) {
        std::vector<CQarelFtdcOrderField> out;
        for (const SCall& c : m_calls.Of("OnRtnOrder", count)) {
            EXPECT_EQ(c.from, &reports);
            out.push_back(c.As<CQarelFtdcOrderField>());
        }
        return out;
    };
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
    const auto first = told(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_STREQ(first[0].InstrumentID, "SP cu2601&cu2602");
    EXPECT_EQ(first[0].OrderType, '2') << "a combination order";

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
    const auto both = told(2);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_STREQ(both[1].InstrumentID, "SP cu2601&cu2602");
    EXPECT_EQ(both[1].FrontID, both[0].FrontID);
    EXPECT_EQ(both[1].SessionID, both[0].SessionID);
}

}  // namespace
}  // namespace extworld
