// Trade returns: the fill's fields, the order it brings up to date, one
// record per fill, and the single re-query of a fill whose order is unknown.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "datamgr/push_test_support.h"
#include "protocol/call_log.h"

namespace ov::test {
namespace {

// Pushes trade lines through the data manager and checks what comes out at three places: the
// callbacks recorded in m_trader, the order and trade tables, and the messages waiting in TQ_FLOW
// and TQ_QRY_REQ. The tests put an order in the table with StoreOrder, build a matching fill with
// TradeLine and hand it to Dispatch. Drain empties a queue as it reads it, so each check on a
// queue covers what was posted since the last drain. The log sink below serves the one case where
// a fill is dropped and the API log is the only trace of it.
std::mutex g_logMutex;
std::vector<std::string> g_logLines;

// The text is copied into a string under the lock, so the caller's buffer need not outlive the
// call. The sink is a plain function pointer without context, which is why the lines live at
// namespace scope.
void KeepLogLine(int, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(line);
}

// The API log's lines while an object lives.
struct SLogLines {
    SLogLines()
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        // Lines of an earlier object stay in the vector after its destructor, so they are cleared
        // here before the sink is set.
        g_logLines.clear();
        CTraderLog::SetSink(&KeepLogLine);
    }
    ~SLogLines() { CTraderLog::SetSink(nullptr); }
    SLogLines(const SLogLines&) = delete;
    SLogLines& operator=(const SLogLines&) = delete;
    // Returns a copy taken under the lock, so a test can go through it while the sink may still
    // append.
    static std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        return g_logLines;
    }
};

class TradeReturnsTest : public CPushFixture {
protected:
    // A working order 12#345#7 with notice sequence 3 at exchange number "EX1".
    void StoreOrder(const char* status = "a", const char* notice = "3")
    {
        Dispatch(
            PushLine(Push::Order, {{9, kExchangeCode}, {13, status}, {26, "EX1"}, {38, notice}, {49, "12#345#7"}}));
        // What the order's own push caused is cleared, so the tests see only what the fill causes.
        // The trades are not cleared: a test that calls this in a loop counts them up.
        m_trader.calls.clear();
        m_trader.orders.clear();
        Drain(TQ_FLOW);
    }

    // The default notice "4" is one above the "3" of StoreOrder, so a plain TradeLine is newer
    // than the stored order and updates it. Key and exchange number "EX1" match that order too.
    static std::string TradeLine(const std::string& tradeID, const std::string& notice = "4",
                                 const std::string& key = "12#345#7", const std::map<int, std::string>& more = {})
    {
        std::map<int, std::string> set = {{8, kExchangeCode}, {11, "p"},                  // part traded: '1'
                                          {13, kInstrument},  {15, "0"},      {17, "2"},  // close today: '3'
                                          {19, "2"},          {23, "3520.5"}, {27, "EX1"},
                                          {34, notice},       {35, tradeID},  {48, key}};
        // Entries of `more` replace the defaults or add to them: {{15, "1"}, {38, "0"}} overwrites
        // the "0" of field 15 and adds field 38.
        for (const auto& [i, v] : more) {
            set[i] = v;
        }
        return PushLine(Push::Trade, set);
    }
};

TEST_F(TradeReturnsTest, FillUpdatesItsOrderThenIsStoredAndTold)
{
    StoreOrder();
    Dispatch(TradeLine("T1"));
    EXPECT_EQ(m_trader.calls, (std::vector<std::string>{"OnRtnOrder", "OnRtnTrade"}));

    // The size is asserted, not just expected, because the next line takes a reference to element
    // 0.
    ASSERT_EQ(m_trader.orders.size(), 1u);
    const CQarelFtdcOrderField& o = m_trader.orders[0];
    EXPECT_EQ(o.SubmitStatus, '3');
    EXPECT_EQ(o.NoticeSequence, 4);
    EXPECT_STREQ(o.ExchangeOrderID, "EX1");
    EXPECT_EQ(o.OrderStatus, '1');
    EXPECT_EQ(o.TradedVolume, N(51));
    EXPECT_EQ(o.RemainingVolume, N(22));
    EXPECT_EQ(o.SequenceNo, N(5));
    EXPECT_STREQ(o.StatusText, F(12).c_str());
    EXPECT_STREQ(o.OrderRef, "7");
    EXPECT_EQ(o.OrderVolume, N(21)) << "the rest of the order as stored";
    const auto stored = m_dm->OrderTable().Snapshot();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].NoticeSequence, 4) << "updated in the table too";
    EXPECT_EQ(stored[0].TradedVolume, N(51));

    ASSERT_EQ(m_trader.trades.size(), 1u);
    const CQarelFtdcTradeField& t = m_trader.trades[0];
    EXPECT_STREQ(t.BrokerID, kBroker);
    EXPECT_STREQ(t.InvestorID, kUser);
    EXPECT_STREQ(t.InstrumentID, kInstrument);
    // The fill names its order by the key "12#345#7"; the reference told is its last part.
    EXPECT_STREQ(t.OrderRef, "7");
    EXPECT_STREQ(t.UserID, "");
    EXPECT_STREQ(t.ExchangeID, kExchangeID);
    EXPECT_STREQ(t.TradeID, "T1");
    EXPECT_EQ(t.Direction, '0');
    EXPECT_STREQ(t.ExchangeOrderID, "EX1");
    EXPECT_STREQ(t.ClientCode, F(26).c_str());
    EXPECT_EQ(t.TradeRole, '2');
    EXPECT_STREQ(t.ExchangeInstrumentID, kExchangeInstrument);
    EXPECT_EQ(t.OffsetFlag, '3');
    EXPECT_EQ(t.HedgeFlag, '2');
    EXPECT_DOUBLE_EQ(t.Price, 3520.5);
    EXPECT_EQ(t.Volume, N(21));
    EXPECT_STREQ(t.TradeDate, kTradingDay);
    EXPECT_STREQ(t.TradeTime, F(30).c_str());
    EXPECT_EQ(t.TradeType, '4');
    EXPECT_EQ(t.PriceSource, '1');
    EXPECT_STREQ(t.LocalOrderNo, F(10).c_str());
    EXPECT_STREQ(t.BusinessCode, F(36).c_str());
    EXPECT_EQ(t.SequenceNo, 0);
    EXPECT_STREQ(t.TradingDay, kTradingDay);
    EXPECT_EQ(t.SettlementNo, N(37));
    EXPECT_EQ(t.TradeSource, '0');
    EXPECT_EQ(m_dm->TradeTable().Size(), 1u);

    // Type and price source follow fields 38 and 15.
    Dispatch(TradeLine("T2", "5", "12#345#7", {{15, "1"}, {38, "0"}}));
    ASSERT_EQ(m_trader.trades.size(), 2u);
    // Field 38 as "0" gives type '0' where the first fill, which did not set it, gave '4'; field
    // 15 as "1" gives source '2' where "0" gave '1'.
    EXPECT_EQ(m_trader.trades[1].TradeType, '0');
    EXPECT_EQ(m_trader.trades[1].PriceSource, '2');
}

TEST_F(TradeReturnsTest, OrderIsUpdatedOnlyWhenTheFillIsNewerAndTheOrderNotFilled)
{
    struct SCase {
        const char* what;
        const char* storedStatus;  // gateway code of the stored order's status
        const char* fillNotice;
        bool orderTold;
    };
    // The stored notice is 3, so fills with 4, 3 and 2 lie above, at and below it. The last case
    // has 9, newer by far, so only the order's status can hold the update back.
    const SCase cases[] = {
        {"newer", "a", "4", true},
        {"same notice sequence", "a", "3", false},
        {"older", "a", "2", false},
        {"order all traded", "c", "9", false},
    };
    int n = 0;
    for (const SCase& c : cases) {
        // The first case leaves the order at notice 4; each case needs one that starts again at 3.
        m_dm->OrderTable().Clear();
        StoreOrder(c.storedStatus);
        // Each round has its own trade number, N1 to N4, since a repeated one would be dropped as
        // a duplicate.
        Dispatch(TradeLine("N" + std::to_string(++n), c.fillNotice));
        EXPECT_EQ(m_trader.orders.size(), c.orderTold ? 1u : 0u) << c.what;
        ASSERT_EQ(m_trader.trades.size(), size_t(n)) << c.what << ": the fill is stored and told all the same";
        EXPECT_STREQ(m_trader.trades.back().OrderRef, "7") << c.what;
        EXPECT_EQ(m_dm->OrderTable().Snapshot()[0].NoticeSequence, c.orderTold ? 4 : 3) << c.what;
    }
}

TEST_F(TradeReturnsTest, TheSameFillTwiceIsStoredAndToldOnce)
{
    StoreOrder();
    Dispatch(TradeLine("T1", "4"));
    Drain(TQ_FLOW);
    // The repeat carries notice 5, newer than the 4 now stored. If the duplicate were noticed only
    // after the order update, the order would move to 5 and be told again.
    Dispatch(TradeLine("T1", "5"));
    EXPECT_EQ(m_trader.calls, (std::vector<std::string>{"OnRtnOrder", "OnRtnTrade"}));
    EXPECT_EQ(m_dm->OrderTable().Snapshot()[0].NoticeSequence, 4) << "the repeat changes no order";
    EXPECT_TRUE(Drain(TQ_FLOW).empty());
    EXPECT_TRUE(Drain(TQ_QRY_REQ).empty());
}

// The fetch handler posts the order lines it gets, then the fill again,
// unchanged but for its push code.
TEST_F(TradeReturnsTest, FillOfAnUnknownOrderIsReQueriedExactlyOnce)
{
    const std::string line = TradeLine("T9", "4", "12#345#7");
    // No order has been stored, so the lookup fails. Dispatch gives back the message as handling
    // left it, with its function number turned into the re-query's.
    const SOVFMsgField left = Dispatch(line);
    EXPECT_EQ(left.FuncNo, Msg::FetchTradeOrder);
    EXPECT_TRUE(m_trader.calls.empty());
    EXPECT_EQ(m_dm->TradeTable().Size(), 0u);
    EXPECT_TRUE(Drain(TQ_FLOW).empty()) << "not taken: not written while the flows are not numbered";
    auto requery = Drain(TQ_QRY_REQ);
    ASSERT_EQ(requery.size(), 1u);
    EXPECT_EQ(requery[0].FuncNo, Msg::FetchTradeOrder);
    EXPECT_STREQ(requery[0].Text, line.c_str());
    EXPECT_EQ(requery[0].RequestID, Source::Gateway);
    EXPECT_EQ(requery[0].InstanceNo, 7);

    // Back without its order: dropped with one line in the API log that
    // names the trade (and nothing of the login), and no second re-query.
    SOVFMsgField back = requery[0];
    // Only the function number changes; the copy keeps the mark in Reserved that says this fill
    // was already re-queried. It therefore goes straight to DispatchRtn, as Dispatch would start a
    // new message from the text.
    back.FuncNo = Push::Trade;
    {
        const SLogLines log;
        m_dm->DispatchRtn(back);
        const auto lines = SLogLines::Lines();
        ASSERT_EQ(lines.size(), 1u);
        // The blank after T9 keeps a longer number such as T90 from matching.
        EXPECT_NE(lines[0].find("trade T9 "), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("pw"), std::string::npos) << lines[0];
    }
    EXPECT_TRUE(Drain(TQ_QRY_REQ).empty());
    EXPECT_EQ(m_dm->TradeTable().Size(), 0u);
    EXPECT_TRUE(m_trader.calls.empty());

    // The same fill arriving afresh is a new message: one re-query; this
    // time the order comes first and the fill is stored.
    Dispatch(line);
    requery = Drain(TQ_QRY_REQ);
    ASSERT_EQ(requery.size(), 1u);
    // This also drains TQ_FLOW, so the one record found there below is the fill's.
    StoreOrder();
    back = requery[0];
    back.FuncNo = Push::Trade;
    m_dm->DispatchRtn(back);
    EXPECT_TRUE(Drain(TQ_QRY_REQ).empty());
    EXPECT_EQ(m_trader.calls, (std::vector<std::string>{"OnRtnOrder", "OnRtnTrade"}));
    EXPECT_EQ(m_dm->TradeTable().Size(), 1u);
    const auto flow = Drain(TQ_FLOW);
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_EQ(flow[0].FuncNo, Push::Trade);
    EXPECT_EQ(flow[0].Reserved, 0) << "the re-query mark does not reach the flow file";
}

TEST_F(TradeReturnsTest, ReplayedFillFindsItsOrderByExchangeOrderNumber)
{
    StoreOrder();
    Dispatch(TradeLine("R1", "4", "99#99#99"), Source::Replay, 0);
    EXPECT_TRUE(Drain(TQ_QRY_REQ).empty());
    ASSERT_EQ(m_trader.trades.size(), 1u) << "private resume type 0 tells replays";
    // The "7" comes from the stored order; the fill's own key would have given "99".
    EXPECT_STREQ(m_trader.trades[0].OrderRef, "7");

    // A live fill with the same exchange number but another key does not find it.
    Dispatch(TradeLine("L1", "5", "99#99#99"));
    EXPECT_EQ(Drain(TQ_QRY_REQ).size(), 1u);
    // Nor does a replayed one whose exchange number differs.
    Dispatch(TradeLine("R2", "5", "12#345#7", {{27, "EX2"}}), Source::Replay, 0);
    // Here the key is the stored order's and only the exchange number is wrong, which shows that a
    // replayed fill is not looked up by key.
    EXPECT_EQ(Drain(TQ_QRY_REQ).size(), 1u);
    EXPECT_EQ(m_trader.trades.size(), 1u);
}

TEST_F(TradeReturnsTest, NumberedFlowFirstDeliveryIsTakenByTheOrderReportOfAFill)
{
    // The order is stored before the topic is subscribed, so that its own report cannot use up the
    // first delivery the test is about.
    StoreOrder();
    m_info.Pa5457 = 1;
    m_dm->SubscribeTopic(2, 1);
    Dispatch(PushLine(Push::Trade,
                      {{8, kExchangeCode}, {11, "p"}, {27, "EX1"}, {34, "4"}, {35, "T1"}, {48, "12#345#7"}}, 55, "2",
                      "1,5/5,0"));
    // Notice 4 against 3 would normally tell the order and then the trade. Here the order's report
    // takes the first delivery and is not told, so the trade alone is heard.
    EXPECT_EQ(m_trader.calls, std::vector<std::string>{"OnRtnTrade"});
    EXPECT_FALSE(m_dm->PrivateFirstDelivery());
    EXPECT_EQ(m_dm->OrderTable().Snapshot()[0].NoticeSequence, 4) << "the order is updated though not told";
}

}  // namespace
}  // namespace ov::test
