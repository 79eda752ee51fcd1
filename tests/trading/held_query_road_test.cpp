// A query made before the login, through the public interface against the
// simulated exchange on loopback: the library holds it until the login has
// completed and then sends it with that login's broker, product text, user
// and password, and with its trading day, where the query's line takes
// them from the login rather than from the query's record.
#include <string>
#include <vector>

#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

class HeldQueryRoad : public ExtWorld {};

TEST_F(HeldQueryRoad, AQueryMadeBeforeTheLoginCarriesTheLoginThatCompleted)
{
    ASSERT_TRUE(m_sim.Start());
    std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
    ovroad::SInstanceSettings unsubscribed;
    unsubscribed.subscribe = false;
    m_api = ovroad::StartInstance(m_dir.string() + "/", m_trader, m_calls, m_front, unsubscribed,
                                  [&](CQarelFtdcTraderApi* made) { m_apis.push_back(made); });
    ASSERT_NE(m_api, nullptr);
    ASSERT_TRUE(m_calls.WaitFor([&] { return m_trader.Connections() > 0; }));

    // Queried while nobody is logged in: the record's broker and customer
    // where the line takes them, the login's everywhere else.
    CQarelFtdcQryInvestorField investor{};
    std::strcpy(investor.BrokerID, kBroker);
    std::strcpy(investor.InvestorID, kUser);
    ASSERT_EQ(m_api->ReqQryInvestor(&investor, 11), 0);
    CQarelFtdcQryInstrumentCommissionRateField commission{};
    std::strcpy(commission.BrokerID, kBroker);
    std::strcpy(commission.InstrumentID, "cu2601");
    ASSERT_EQ(m_api->ReqQryInstrumentCommissionRate(&commission, 12), 0);
    CQarelFtdcQryExchangeMarginRateField margin{};
    std::strcpy(margin.InstrumentID, "cu2601");
    ASSERT_EQ(m_api->ReqQryExchangeMarginRate(&margin, 13), 0);
    CQarelFtdcQryTradingNoticeField notice{};
    std::strcpy(notice.BrokerID, kBroker);
    std::strcpy(notice.InvestorID, kUser);
    ASSERT_EQ(m_api->ReqQryTradingNotice(&notice, 14), 0);

    CQarelFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, kBroker);
    std::strcpy(login.UserID, kUser);
    std::strcpy(login.Password, kPassword);
    std::strcpy(login.ClientProductInfo, "demo");
    ASSERT_EQ(m_api->ReqUserLogin(&login, kLoginId), 0);
    ASSERT_TRUE(m_calls.WaitFor([&] { return m_trader.Logins() > 0; }));
    const SCall answer = LastLogin(m_trader);
    ASSERT_TRUE(answer.hasInfo);
    ASSERT_EQ(answer.errorId, 0);
    const std::string day = answer.As<CQarelFtdcRspUserLoginField>().TradingDay;
    ASSERT_FALSE(day.empty());

    struct SHeld {
        int id;
        int function;
        std::vector<std::pair<size_t, std::string>> fields;
    };
    const SHeld held[] = {
        {11, 6045, {}},
        {12, 6129, {{8, day}}},
        {13, 6128, {{8, day}}},
        {14, 6090, {{10, day}, {11, day}}},
    };
    for (const SHeld& h : held) {
        SCOPED_TRACE(h.function);
        const auto line = LineOf(h.id, h.function);
        ASSERT_TRUE(line.has_value()) << "sent once the login completed";
        EXPECT_EQ(line->Field(4), std::string(kBroker));
        EXPECT_EQ(line->Field(5), std::string(kProduct));
        EXPECT_EQ(line->Field(6), std::string(kUser));
        EXPECT_EQ(line->Field(7), std::string(kPassword));
        for (const auto& [index, value] : h.fields) {
            EXPECT_EQ(line->Field(index), value) << "field " << index;
        }
    }
}

}  // namespace
}  // namespace extworld
