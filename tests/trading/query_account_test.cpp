// The account, investor and position queries through the public interface
// against the simulated exchange: what each request line carries, and every
// member of every record its answer gives, from rows whose every field holds
// a value of its own. The values that the library computes (sums, costs,
// the trade number's choice) have cases of their own.
#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/call_log.h"
#include "query_road.h"

namespace ovtest {
namespace {

class AccountQueries : public QueryRoad {};

// The call log's lines, as the sink receives them from every thread.
std::mutex g_logMutex;
std::vector<std::string> g_logLines;
void CatchLine(int /*level*/, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(line);
}
bool Logged(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return std::find(g_logLines.begin(), g_logLines.end(), line) != g_logLines.end();
}

TEST_F(AccountQueries, EveryFieldOfTheRequestAndOfTheAnswerIsWhereItBelongs)
{
    const CQarelFtdcInstrumentField cu = Instrument("cu2601", 90);
    ASSERT_GT(cu.ContractMultiplier, 1) << "a multiple that shows in the costs";
    const std::string day = Day();
    std::vector<SCase> cases;

    cases.push_back({"trading account",
                     6114,
                     ovsim::SReply::Rows({Row()}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryTradingAccountField q{};
                         ov::SetText(q.BrokerID, "BRA");
                         ov::SetText(q.InvestorID, kUser);
                         ov::SetText(q.CurrencyID, "USD");
                         return api.ReqQryTradingAccount(&q, id);
                     },
                     {"R", nullptr, nullptr, "6114", "BRA", kProduct, kUser, kPassword, "2"},
                     [&](const std::vector<SCall>& calls) {
                         CQarelFtdcTradingAccountField e{};
                         ov::SetText(e.BrokerID, "BRA");
                         ov::SetText(e.AccountID, V(3));
                         e.PrevBalance = D(7);
                         e.Deposit = D(19);
                         e.Withdraw = D(20);
                         e.FrozenMargin = D(9) + D(10);
                         e.FrozenCash = D(22);
                         e.FrozenCommission = D(11);
                         e.CurrentMargin = D(13) + D(14);
                         e.Commission = D(12);
                         e.CloseProfit = D(15);
                         e.PositionProfit = D(16);
                         e.Balance = D(21);
                         e.Available = D(8);
                         e.WithdrawQuota = 4321.25;
                         ov::SetText(e.TradingDay, day);
                         e.Credit = D(26);
                         e.Mortgage = D(25);
                         e.ExchangeMargin = D(24);
                         e.DeliveryMargin = D(23) - D(13) - D(14);
                         ov::SetText(e.CurrencyID, "RMB");
                         e.ExtAmount7 = D(49);
                         e.ExtAmount8 = D(44);
                         e.ExtAmount9 = D(52);
                         e.ExtAmount10 = D(51);
                         e.ExtAmount11 = D(54);
                         e.ExtAmount12 = D(53);
                         e.ExtAmount13 = D(50);
                         e.ExtAmount14 = D(40);
                         ExpectRecord(Records<CQarelFtdcTradingAccountField>(calls, 1)[0], e);
                     }});

    cases.push_back({"investor",
                     6045,
                     ovsim::SReply::Rows({Row()}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryInvestorField q{};
                         ov::SetText(q.BrokerID, "BRI");
                         ov::SetText(q.InvestorID, kUser);
                         return api.ReqQryInvestor(&q, id);
                     },
                     {"R", nullptr, nullptr, "6045", "BRI", kProduct, kUser, kPassword},
                     [&](const std::vector<SCall>& calls) {
                         CQarelFtdcInvestorField e{};
                         ov::SetText(e.InvestorID, V(3));
                         ov::SetText(e.BrokerID, kBroker);
                         ov::SetText(e.InvestorGroupID, V(21));
                         ov::SetText(e.InvestorName, V(5));
                         e.IdentityKind = 'x';
                         ov::SetText(e.IdentityNumber, V(6));
                         e.IsActive = 1;
                         ov::SetText(e.Telephone, V(8));
                         ov::SetText(e.Address, V(12));
                         ov::SetText(e.OpenDate, V(32));
                         ov::SetText(e.Mobile, V(25));
                         ExpectRecord(Records<CQarelFtdcInvestorField>(calls, 1)[0], e);
                     }});

    cases.push_back(
        {"CFMMC key (a single answer)",
         6056,
         ovsim::SReply{
             Single({{4, "ACC"}, {5, "MEM"}, {6, "42"}, {7, "0123456789"}, {8, "abcdefghij"}, {9, "KLMNO"}}), {}, {}},
         [](CQarelFtdcTraderApi& api, int id) {
             CQarelFtdcQryCFMMCTradingAccountKeyField q{};
             ov::SetText(q.BrokerID, "BRK");
             ov::SetText(q.InvestorID, kUser);
             return api.ReqQryCFMMCTradingAccountKey(&q, id);
         },
         {"R", nullptr, nullptr, "6056", "BRK", kProduct, kUser, kPassword},
         [&](const std::vector<SCall>& calls) {
             CQarelFtdcCFMMCTradingAccountKeyField e{};
             ov::SetText(e.BrokerID, kBroker);
             ov::SetText(e.MemberID, "MEM");
             ov::SetText(e.AccountID, "ACC");
             e.KeyID = 42;
             ov::SetText(e.CurrentKey, "0123456789abcdefghij");  // three fields joined, cut to 20
             ExpectRecord(Records<CQarelFtdcCFMMCTradingAccountKeyField>(calls, 1)[0], e);
         }});

    // Two rows: an instrument of the table, whose multiple scales the costs,
    // and one that the table does not hold (multiple 1).
    const Overrides position = {{5, "cu2601"}, {6, "1"},     {7, "5"},     {9, "3"}, {20, "2"},
                                {21, "1"},     {22, "3000"}, {23, "2900"}, {24, "1"}};
    Overrides unknown = position;
    unknown[5] = "zz9999";
    unknown[6] = "2";
    unknown[24] = "0";
    cases.push_back(
        {"positions",
         6014,
         ovsim::SReply::Rows({Row(position), Row(unknown)}),
         [](CQarelFtdcTraderApi& api, int id) {
             CQarelFtdcQryInvestorPositionField q{};
             ov::SetText(q.BrokerID, "BRQ");
             ov::SetText(q.InvestorID, kUser);
             ov::SetText(q.InstrumentID, "cu2601");
             return api.ReqQryInvestorPosition(&q, id);
         },
         {"R", nullptr, nullptr, "6014", "BRQ", kProduct, kUser, kPassword, "", "", "", "", "", "cu2601", "", "1", "a"},
         [&](const std::vector<SCall>& calls) {
             const auto records = Records<CQarelFtdcInvestorPositionField>(calls, 2);
             const auto expected = [&](const char* instrument, char direction, char hedge, int multiple) {
                 CQarelFtdcInvestorPositionField e{};
                 ov::SetText(e.InstrumentID, instrument);
                 ov::SetText(e.BrokerID, kBroker);
                 ov::SetText(e.InvestorID, kUser);
                 e.PositionDirection = direction;
                 e.HedgeFlag = hedge;
                 e.PositionDate = '1';
                 e.YesterdayPosition = 5;
                 e.Position = 8;
                 e.PositionCost = 3000.0 * 8 * multiple;
                 e.UsedMargin = D(27);
                 e.PositionProfit = D(15);
                 e.SettlementPrice = 3000;
                 ov::SetText(e.TradingDay, day);
                 e.OpenCost = 2900.0 * 8 * multiple;
                 e.TodayPosition = 3;
                 return e;
             };
             ExpectRecord(records[0], expected("cu2601", '3', '3', cu.ContractMultiplier));
             ExpectRecord(records[1], expected("zz9999", '2', '2', 1));
         }});

    // Opened today: the trade number of field 24 and the legs' names; opened
    // earlier: field 5 and the instrument of field 30.
    const Overrides today = {{4, day},  {9, "ZJ"}, {12, "ab"},       {13, "1212"},
                             {14, "1"}, {15, "2"}, {22, "ordinary"}, {30, ""}};
    const Overrides earlier = {{4, "20200102"}, {5, "77"},        {9, "QQ"},     {14, "0"},
                               {15, "0"},       {22, "Ordinary"}, {30, "cu2601"}};
    cases.push_back({"position details",
                     6151,
                     ovsim::SReply::Rows({Row(today), Row(earlier)}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryInvestorPositionDetailField q{};
                         ov::SetText(q.BrokerID, "BRD");
                         ov::SetText(q.InvestorID, kUser);
                         ov::SetText(q.InstrumentID, "au2606");
                         return api.ReqQryInvestorPositionDetail(&q, id);
                     },
                     {"R", nullptr, nullptr, "6151", "BRD", kProduct, kUser, kPassword, "au2606"},
                     [&](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcInvestorPositionDetailField>(calls, 2);
                         CQarelFtdcInvestorPositionDetailField e{};
                         ov::SetText(e.InstrumentID, "ab1212");
                         ov::SetText(e.BrokerID, kBroker);
                         ov::SetText(e.InvestorID, V(7));
                         e.HedgeFlag = '2';
                         e.Direction = '1';
                         ov::SetText(e.OpenDate, day);
                         ov::SetText(e.TradeID, V(24));
                         e.Volume = 16;
                         e.OpenPrice = D(18);
                         ov::SetText(e.TradingDay, V(3));
                         e.SettlementNo = 5;
                         e.TradeType = '0';
                         ov::SetText(e.CombInstrumentID, V(26));
                         ov::SetText(e.ExchangeID, "CFFEX");
                         e.Margin = D(19);
                         e.ExchangeMarginAmount = D(20);
                         e.LastSettlementPrice = D(28);
                         e.SettlementPrice = D(27);
                         ExpectRecord(records[0], e);

                         ov::SetText(e.InstrumentID, "cu2601");
                         e.HedgeFlag = '1';
                         e.Direction = '0';
                         ov::SetText(e.OpenDate, "20200102");
                         ov::SetText(e.TradeID, "77");
                         e.SettlementNo = 77;
                         e.TradeType = '4';  // "ordinary" only in lower case
                         ov::SetText(e.ExchangeID, "");
                         ExpectRecord(records[1], e);
                     }});

    const Overrides combToday = {{4, "SQ"}, {12, day}, {15, "m2409"}, {16, "m2501"}, {20, "0"}, {21, "0"}, {40, " "}};
    const Overrides combEarlier = {{4, "ZJ"}, {12, "20200102"}, {20, "2"}, {21, "1"}};
    cases.push_back({"combination position details",
                     6152,
                     ovsim::SReply::Rows({Row(combToday), Row(combEarlier)}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryInvestorPositionCombineDetailField q{};
                         ov::SetText(q.BrokerID, "BRC");
                         ov::SetText(q.InvestorID, kUser);
                         ov::SetText(q.CombInstrumentID, "SP m2409&m2501");
                         return api.ReqQryInvestorPositionCombineDetail(&q, id);
                     },
                     {"R", nullptr, nullptr, "6152", "BRC", kProduct, kUser, kPassword, "SP m2409&m2501"},
                     [&](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcInvestorPositionCombineDetailField>(calls, 2);
                         CQarelFtdcInvestorPositionCombineDetailField e{};
                         ov::SetText(e.TradingDay, V(3));
                         ov::SetText(e.OpenDate, day);
                         ov::SetText(e.ExchangeID, "SHFE");
                         e.SettlementNo = 14;
                         ov::SetText(e.BrokerID, kBroker);
                         ov::SetText(e.InvestorID, kUser);
                         ov::SetText(e.CombinationTradeID, V(10));
                         ov::SetText(e.TradeID, V(13));
                         ov::SetText(e.InstrumentID, "m2409m2501");
                         e.HedgeFlag = '1';
                         e.Direction = '0';
                         e.TotalAmount = 18;
                         e.Margin = D(30);
                         e.ExchangeMarginAmount = D(31);
                         e.LegID = 8;
                         e.LegMultiple = 38;
                         ov::SetText(e.CombInstrumentID, V(39));
                         ExpectRecord(records[0], e);

                         ov::SetText(e.OpenDate, "20200102");
                         ov::SetText(e.ExchangeID, "CFFEX");
                         ov::SetText(e.TradeID, V(14));
                         ov::SetText(e.InstrumentID, V(40));
                         e.HedgeFlag = '2';
                         e.Direction = '1';
                         ExpectRecord(records[1], e);
                     }});

    cases.push_back({"warrant offsets",
                     6097,
                     ovsim::SReply::Rows({Row({{5, "SQ"}, {7, "1"}, {8, "1"}})}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryEWarrantOffsetField q{};
                         ov::SetText(q.BrokerID, "BRE");
                         ov::SetText(q.InvestorID, kUser);
                         ov::SetText(q.ExchangeID, "CFFEX");
                         ov::SetText(q.InstrumentID, "au2606");
                         return api.ReqQryEWarrantOffset(&q, id);
                     },
                     {"R", nullptr, nullptr, "6097", "BRE", kProduct, kUser, kPassword, "SQ", "au2606"},
                     [&](const std::vector<SCall>& calls) {
                         CQarelFtdcEWarrantOffsetField e{};
                         ov::SetText(e.TradingDay, V(3));
                         ov::SetText(e.BrokerID, kBroker);
                         ov::SetText(e.InvestorID, V(4));
                         ov::SetText(e.ExchangeID, "SHFE");
                         ov::SetText(e.InstrumentID, V(6));
                         e.Direction = '1';
                         e.HedgeFlag = '3';
                         e.Volume = 9;
                         ExpectRecord(Records<CQarelFtdcEWarrantOffsetField>(calls, 1)[0], e);
                     }});

    m_sim.ScriptOnce(6052, ovsim::SReply{"Y|4321.25|", {}, {}});
    Run(cases, 100);
}

// The sums, differences and products of the account and the positions, with
// the values of their edge cases; values beyond the range of int saturate.
TEST_F(AccountQueries, ComputedAmountsAndPositions)
{
    m_sim.ScriptOnce(6114,
                     ovsim::SReply::Rows({Row({{9, "100.5"}, {10, "20"}, {13, "1000"}, {14, "200"}, {23, "1500"}}),
                                          Row({{9, " "}, {10, "x"}, {13, ""}, {14, "-3"}, {23, " "}})}));
    CQarelFtdcQryTradingAccountField account{};
    ov::SetText(account.InvestorID, kUser);
    ASSERT_EQ(m_api->ReqQryTradingAccount(&account, 201), 0);
    const auto accounts = Records<CQarelFtdcTradingAccountField>(m_spi.Answers(201), 2);
    EXPECT_DOUBLE_EQ(accounts[0].FrozenMargin, 120.5);
    EXPECT_DOUBLE_EQ(accounts[0].CurrentMargin, 1200);
    EXPECT_DOUBLE_EQ(accounts[0].DeliveryMargin, 300);
    EXPECT_DOUBLE_EQ(accounts[1].FrozenMargin, 0) << "blank and non-numeric amounts count 0";
    EXPECT_DOUBLE_EQ(accounts[1].CurrentMargin, -3);
    EXPECT_DOUBLE_EQ(accounts[1].DeliveryMargin, 3);
    // The quota is what the exchange answered to 6052 just before: what the
    // account leaves available.
    EXPECT_DOUBLE_EQ(accounts[0].WithdrawQuota, 1'000'000);
    EXPECT_DOUBLE_EQ(accounts[1].WithdrawQuota, 1'000'000);

    const std::string big = "2147483647";
    m_sim.ScriptOnce(6014, ovsim::SReply::Rows({
                               Row({{5, "cu2601"}, {7, "0"}, {9, "0"}, {20, "4"}, {21, "0"}, {22, "10"}}),
                               Row({{7, big}, {9, big}, {20, "-" + big}, {21, "-" + big}}),
                               Row({{7, "99999999999999999999"}, {9, "-7"}, {20, "1"}, {21, "x"}}),
                           }));
    CQarelFtdcQryInvestorPositionField position{};
    ov::SetText(position.InvestorID, kUser);
    ASSERT_EQ(m_api->ReqQryInvestorPosition(&position, 202), 0);
    const auto positions = Records<CQarelFtdcInvestorPositionField>(m_spi.Answers(202), 3);
    EXPECT_EQ(positions[0].Position, 0);
    EXPECT_EQ(positions[0].TodayPosition, 4);
    EXPECT_EQ(positions[0].YesterdayPosition, -4) << "the difference, as the gateway's parts give it";
    EXPECT_DOUBLE_EQ(positions[0].PositionCost, 0);
    EXPECT_EQ(positions[1].Position, INT_MAX);
    EXPECT_EQ(positions[1].TodayPosition, INT_MIN);
    EXPECT_EQ(positions[1].YesterdayPosition, INT_MAX);
    EXPECT_DOUBLE_EQ(positions[1].PositionCost, D(22) * INT_MAX) << "the instrument is unknown: multiple 1";
    EXPECT_EQ(positions[2].Position, INT_MAX - 7) << "a number beyond int reads as its largest value";
    EXPECT_EQ(positions[2].TodayPosition, 1);
    EXPECT_EQ(positions[2].YesterdayPosition, INT_MAX - 8);
}

// Each request and each answer leaves its line: the account's request stops
// after InvestorID, a refusal takes the error form with the message's own
// last flag, an answer without records logs an all-zero record.
TEST_F(AccountQueries, RequestsAndAnswersLeaveTheirCallLogLines)
{
    ov::CTraderLog::SetSink(&CatchLine);
    m_sim.ScriptOnce(6114, ovsim::SReply::Rows({Row()}));
    CQarelFtdcQryTradingAccountField account{};
    ov::SetText(account.BrokerID, "BRA");
    ov::SetText(account.InvestorID, kUser);
    ov::SetText(account.CurrencyID, "USD");
    ASSERT_EQ(m_api->ReqQryTradingAccount(&account, 401), 0);
    m_spi.Answers(401);
    m_sim.ScriptOnce(6014, ovsim::SReply{"N|31|refused|", {}, {}});
    CQarelFtdcQryInvestorPositionField position{};
    ov::SetText(position.InvestorID, kUser);
    ov::SetText(position.InstrumentID, "cu2601");
    ASSERT_EQ(m_api->ReqQryInvestorPosition(&position, 402), 0);
    m_spi.Answers(402);
    m_sim.ScriptOnce(6045, ovsim::SReply::Rows({}));
    CQarelFtdcQryInvestorField investor{};
    ov::SetText(investor.InvestorID, kUser);
    ASSERT_EQ(m_api->ReqQryInvestor(&investor, 403), 0);
    m_spi.Answers(403);
    EXPECT_EQ(m_api->ReqQryInvestorPositionDetail(nullptr, 404), -1);
    ov::CTraderLog::SetSink(nullptr);

    EXPECT_TRUE(Logged("CTraderLog::ReqQryTradingAccount_Log:$401|BRA|10001|"));
    EXPECT_TRUE(Logged("CTraderLog::ReqQryInvestorPosition_Log:$402||10001|cu2601|"));
    EXPECT_TRUE(Logged("ErrorOnRspQryInvestorPosition$402|false|31|refused|"));
    EXPECT_TRUE(Logged("CTraderLog::OnRspQryInvestor_Log:$403|false|||||||0||||||"));
    EXPECT_TRUE(Logged("The input parameters of function ReqQryInvestorPositionDetail is NULL!"));
    std::lock_guard<std::mutex> lock(g_logMutex);
    const auto answer = std::find_if(g_logLines.begin(), g_logLines.end(), [](const std::string& line) {
        return line.starts_with("CTraderLog::OnRspQryTradingAccount_Log:$401|true|BRA|3.5|");
    });
    EXPECT_NE(answer, g_logLines.end());
}

// The simulated exchange's own answers follow its trades: two lots bought
// are held long, today, and bind their margin; one of them sold to close
// leaves one lot and the close's profit in the balance.
TEST_F(AccountQueries, TheExchangesAccountAndPositionsFollowItsTrades)
{
    ovsim::SSimInstrument au;
    for (const auto& i : m_exchange->Instruments()) {
        if (i.instrument == "au2606") {
            au = i;
        }
    }
    const double multiple = 1000;
    const auto trade = [&](const char* ref, char direction, char offset, double price, int volume, int id) {
        const size_t before = m_exchange->Trades(kUser).size();
        CQarelFtdcInputOrderField order{};
        ov::SetText(order.BrokerID, kBroker);
        ov::SetText(order.InvestorID, kUser);
        ov::SetText(order.InstrumentID, "au2606");
        ov::SetText(order.OrderRef, ref);
        order.Direction = direction;
        order.OffsetFlags[0] = offset;
        order.HedgeFlags[0] = '1';
        order.PriceType = '2';
        order.LimitPrice = price;
        order.OrderVolume = volume;
        order.ValidityType = '3';
        order.VolumeRule = '1';
        ASSERT_EQ(m_api->ReqOrderInsert(&order, id), 0);
        const auto until = std::chrono::steady_clock::now() + kGenerous;
        while (m_exchange->Trades(kUser).size() == before && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GT(m_exchange->Trades(kUser).size(), before) << "order " << ref << " filled";
    };
    const auto positions = [&](int id) {
        CQarelFtdcQryInvestorPositionField query{};
        ov::SetText(query.InvestorID, kUser);
        EXPECT_EQ(m_api->ReqQryInvestorPosition(&query, id), 0);
        return Records<CQarelFtdcInvestorPositionField>(m_spi.Answers(id), 1)[0];
    };
    const auto account = [&](int id) {
        CQarelFtdcQryTradingAccountField query{};
        ov::SetText(query.InvestorID, kUser);
        EXPECT_EQ(m_api->ReqQryTradingAccount(&query, id), 0);
        return Records<CQarelFtdcTradingAccountField>(m_spi.Answers(id), 1)[0];
    };

    trade("1", '0', '0', au.ask, 2, 300);
    const auto held = positions(301);
    EXPECT_STREQ(held.InstrumentID, "au2606");
    EXPECT_EQ(held.PositionDirection, '2');
    EXPECT_EQ(held.HedgeFlag, '1');
    EXPECT_EQ(held.Position, 2);
    EXPECT_EQ(held.TodayPosition, 2);
    EXPECT_EQ(held.YesterdayPosition, 0);
    EXPECT_NEAR(held.OpenCost, au.ask * 2 * multiple, 1e-3);
    EXPECT_NEAR(held.PositionProfit, (au.last - au.ask) * 2 * multiple, 1e-3);
    const auto funds = account(302);
    EXPECT_STREQ(funds.AccountID, kUser);
    EXPECT_NEAR(funds.CurrentMargin, au.ask * 2 * multiple * 0.1, 0.01);
    EXPECT_NEAR(funds.Balance, 1'000'000 + held.PositionProfit, 0.01);
    EXPECT_NEAR(funds.Available, funds.Balance - funds.CurrentMargin, 0.01);
    EXPECT_DOUBLE_EQ(funds.WithdrawQuota, funds.Available);

    trade("2", '1', '1', au.bid, 1, 303);
    const auto left = positions(304);
    EXPECT_EQ(left.Position, 1);
    EXPECT_NEAR(left.OpenCost, au.ask * multiple, 1e-3);
    const auto after = account(305);
    EXPECT_NEAR(after.CloseProfit, (au.bid - au.ask) * multiple, 0.01);
    EXPECT_NEAR(after.Balance, 1'000'000 + after.CloseProfit + left.PositionProfit, 0.01);
    EXPECT_NEAR(after.CurrentMargin, au.ask * multiple * 0.1, 0.01);
}

}  // namespace
}  // namespace ovtest
