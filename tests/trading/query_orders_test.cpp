// The queries of orders, trades, exercise orders and quotes through the
// public interface: the line the gateway receives, and every field of the
// records the application gets from rows in which each field holds a value
// of its own.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/trading/query_world.h"

namespace querytest {
namespace {

// The gateway's order key hash of a text: h = h * 131 + c over its signed
// characters, in 32 bits, top bit cleared.
int Hash(const std::string& text)
{
    uint32_t h = 0;
    for (char c : text) {
        h = h * 131u + static_cast<uint32_t>(static_cast<signed char>(c));
    }
    return static_cast<int>(h & 0x7FFFFFFFu);
}

class QueryOrders : public QueryWorld {};

TEST_F(QueryOrders, OrderRowsFillEveryFieldFromItsOwnPosition)
{
    const int id = NextId();
    const std::string keyed = Row(55, {{5, "SQ"},
                                       {8, "c"},
                                       {9, "2"},
                                       {10, "2"},
                                       {11, "1"},
                                       {12, "12.5"},
                                       {30, "e"},
                                       {34, "cu2601"},
                                       {35, ""},
                                       {38, "2"},
                                       {39, "X"},
                                       {40, "1"},
                                       {46, "3#7#12"}});
    // No key of three parts, a combination instrument, no known exchange.
    const std::string unkeyed = Row(55, {{5, "A"},
                                         {8, "d"},
                                         {9, "0"},
                                         {10, "0"},
                                         {11, "0"},
                                         {33, "SP"},
                                         {34, "a1"},
                                         {35, "b1"},
                                         {38, "1"},
                                         {40, ""},
                                         {46, "3#7"}});
    Script(id, ovsim::SReply::Rows({keyed, unkeyed}));
    CQarelFtdcQryOrderField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "cu2601");
    std::strcpy(q.ExchangeOrderID, "EX9");
    const auto calls = Run(id, [&] { return Api().ReqQryOrder(&q, id); });
    ExpectLine(id, "6145|9999|*|10001|*|EX9|SQ||");

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].last);
    EXPECT_TRUE(calls[1].last);
    const auto o = calls[0].As<CQarelFtdcOrderField>();
    EXPECT_STREQ(o.BrokerID, kBroker);
    EXPECT_STREQ(o.InvestorID, "3");
    EXPECT_STREQ(o.InstrumentID, "cu2601");
    EXPECT_STREQ(o.OrderRef, "12");
    EXPECT_STREQ(o.UserID, "");
    EXPECT_EQ(o.PriceType, '3');
    EXPECT_EQ(o.Direction, '1');
    EXPECT_EQ(std::string(o.OffsetFlags, 5), std::string("3\0\0\0\0", 5));
    EXPECT_EQ(std::string(o.HedgeFlags, 5), std::string("2\0\0\0\0", 5));
    EXPECT_EQ(o.LimitPrice, 12.5);
    EXPECT_EQ(o.OrderVolume, 13);
    EXPECT_EQ(o.ValidityType, 'X');
    EXPECT_EQ(o.VolumeRule, '1');
    EXPECT_EQ(o.MinimumVolume, 55);
    EXPECT_EQ(o.ConditionKind, '1');
    EXPECT_EQ(o.StopPrice, 41.0);
    EXPECT_STREQ(o.BusinessCode, "31");
    EXPECT_EQ(o.RequestID, 45);
    EXPECT_STREQ(o.LocalOrderNo, "4");
    EXPECT_STREQ(o.ExchangeID, "SHFE");
    EXPECT_STREQ(o.ClientCode, "20");
    EXPECT_STREQ(o.ExchangeInstrumentID, "cu2601");
    EXPECT_EQ(o.SubmitStatus, '4');
    EXPECT_STREQ(o.TradingDay, kTradingDay);
    EXPECT_EQ(o.SettlementNo, 32);
    EXPECT_STREQ(o.ExchangeOrderID, "17");
    EXPECT_EQ(o.OrderSource, '0');
    EXPECT_EQ(o.OrderStatus, '0');
    EXPECT_EQ(o.OrderType, '5');
    EXPECT_EQ(o.TradedVolume, 16);
    EXPECT_EQ(o.RemainingVolume, 14);
    EXPECT_STREQ(o.InsertDate, kTradingDay);
    EXPECT_STREQ(o.InsertTime, "18");
    EXPECT_STREQ(o.ActiveTime, "42");
    EXPECT_STREQ(o.CancelTime, "23");
    EXPECT_EQ(o.FrontID, 3);
    EXPECT_EQ(o.SessionID, 7);
    EXPECT_STREQ(o.ClientProductInfo, "44");
    EXPECT_STREQ(o.StatusText, "\xC8\xAB\xB2\xBF\xB3\xC9\xBD\xBB");  // "全部成交"
    EXPECT_EQ(o.UserForcedClose, 29);
    EXPECT_EQ(o.ExtraNumber1, 1);
    // Fields that no row position fills.
    EXPECT_EQ(o.NoticeSequence, 0);
    EXPECT_EQ(o.SequenceNo, 0);
    EXPECT_STREQ(o.UpdateTime, "");
    EXPECT_STREQ(o.RelatedExchangeOrderID, "");

    const auto u = calls[1].As<CQarelFtdcOrderField>();
    EXPECT_STREQ(u.InstrumentID, "SP a1&b1");
    EXPECT_STREQ(u.OrderRef, "4");
    EXPECT_EQ(u.FrontID, 65);  // the hash of "A"
    EXPECT_EQ(u.SessionID, Hash("31"));
    EXPECT_STREQ(u.ExchangeID, "");
    EXPECT_STREQ(u.ExchangeInstrumentID, "");
    EXPECT_EQ(u.OrderType, '0');
    EXPECT_EQ(u.PriceType, '1');
    EXPECT_EQ(u.OrderStatus, '5');
    EXPECT_EQ(u.Direction, '0');
    EXPECT_EQ(u.HedgeFlags[0], '1');
}

TEST_F(QueryOrders, OrderTypeFollowsTheCombinationMark)
{
    struct SCase {
        const char* field40;
        char type;
    } cases[] = {{"0", '2'}, {"1", '5'}, {"", '0'}, {"2", '0'}, {"10", '0'}};
    for (const auto& c : cases) {
        const int id = NextId();
        Script(id, ovsim::SReply::Rows({Row(55, {{40, c.field40}})}));
        CQarelFtdcQryOrderField q{};
        std::strcpy(q.InvestorID, kUser);
        const auto calls = Run(id, [&] { return Api().ReqQryOrder(&q, id); });
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].As<CQarelFtdcOrderField>().OrderType, c.type) << "field 40 \"" << c.field40 << "\"";
    }
}

TEST_F(QueryOrders, TradeRowsFillEveryFieldAndTakeThePriceSourceFromTheDirection)
{
    const int id = NextId();
    const std::string buy =
        Row(26, {{3, "SQ"}, {6, "cu2601"}, {8, "0"}, {10, "2"}, {12, "2"}, {15, "15.25"}, {26, "T"}});
    const std::string sell = Row(26, {{3, "ZZ"}, {8, "1"}, {10, "1"}, {12, "0"}});
    Script(id, ovsim::SReply::Rows({buy, sell}));
    CQarelFtdcQryTradeField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "cu2601");
    std::strcpy(q.TradeTimeStart, "09:00:00");
    std::strcpy(q.TradeTimeEnd, "15:00:00");
    const auto calls = Run(id, [&] { return Api().ReqQryTrade(&q, id); });
    ExpectLine(id, "6013|9999|*|10001|*|09:00:00|15:00:00||||SQ|cu2601||||a|");

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[0].last);
    EXPECT_TRUE(calls[1].last);
    const auto t = calls[0].As<CQarelFtdcTradeField>();
    EXPECT_STREQ(t.BrokerID, kBroker);
    EXPECT_STREQ(t.InvestorID, kUser);
    EXPECT_STREQ(t.InstrumentID, "cu2601");
    EXPECT_STREQ(t.OrderRef, "");  // no such order is known
    EXPECT_STREQ(t.ExchangeID, "SHFE");
    EXPECT_STREQ(t.TradeID, "25");
    EXPECT_EQ(t.Direction, '0');
    EXPECT_STREQ(t.ExchangeOrderID, "18");
    EXPECT_STREQ(t.ClientCode, "17");
    EXPECT_EQ(t.TradeRole, '2');
    EXPECT_STREQ(t.ExchangeInstrumentID, "cu2601");
    EXPECT_EQ(t.OffsetFlag, '3');
    EXPECT_EQ(t.HedgeFlag, '2');
    EXPECT_EQ(t.Price, 15.25);
    EXPECT_EQ(t.Volume, 14);
    EXPECT_STREQ(t.TradeDate, kTradingDay);
    EXPECT_STREQ(t.TradeTime, "21");
    EXPECT_EQ(t.TradeType, 'T');
    EXPECT_EQ(t.PriceSource, '1');
    EXPECT_STREQ(t.LocalOrderNo, "5");
    EXPECT_EQ(t.SequenceNo, 24);
    EXPECT_STREQ(t.TradingDay, kTradingDay);
    EXPECT_EQ(t.TradeSource, '0');
    EXPECT_STREQ(t.UserID, "");
    EXPECT_STREQ(t.BusinessCode, "");
    EXPECT_EQ(t.SettlementNo, 0);

    const auto s = calls[1].As<CQarelFtdcTradeField>();
    EXPECT_EQ(s.Direction, '1');
    EXPECT_EQ(s.PriceSource, '2');
    EXPECT_STREQ(s.ExchangeID, "");
    EXPECT_EQ(s.OffsetFlag, '1');
    EXPECT_EQ(s.HedgeFlag, '1');
}

TEST_F(QueryOrders, ATradeGetsTheReferenceOfItsOrderOnceTheOrderIsKnown)
{
    // An order of this session, accepted and resting at the exchange.
    CQarelFtdcInputOrderField order{};
    std::strcpy(order.BrokerID, kBroker);
    std::strcpy(order.InvestorID, kUser);
    std::strcpy(order.InstrumentID, "cu2601");
    std::strcpy(order.OrderRef, "777");
    order.Direction = '0';
    order.OffsetFlags[0] = '0';
    order.HedgeFlags[0] = '1';
    order.PriceType = '2';
    for (const auto& i : Exchange().Instruments()) {
        if (i.instrument == "cu2601") {
            order.LimitPrice = i.bid;  // a buy at the bid rests
        }
    }
    order.OrderVolume = 1;
    order.ValidityType = '3';
    order.VolumeRule = '1';
    order.ConditionKind = '1';
    const int before = Spi().Read([&] { return Spi().OrderReports(); });
    ASSERT_EQ(Api().ReqOrderInsert(&order, NextId()), 0);
    ASSERT_TRUE(Spi().WaitFor([&] { return Spi().OrderReports() > before; })) << "order reported";
    const auto orders = Exchange().Orders(kUser);
    ASSERT_FALSE(orders.empty());
    const std::string exchangeOrderId = orders.back().exchangeOrderId;

    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(26, {{3, "SQ"}, {6, "cu2601"}, {18, exchangeOrderId}}),
                                    Row(26, {{3, "ZJ"}, {6, "cu2601"}, {18, exchangeOrderId}})}));
    CQarelFtdcQryTradeField q{};
    std::strcpy(q.InvestorID, kUser);
    const auto calls = Run(id, [&] { return Api().ReqQryTrade(&q, id); });
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_STREQ(calls[0].As<CQarelFtdcTradeField>().OrderRef, "777");
    // The same number at another exchange is another order.
    EXPECT_STREQ(calls[1].As<CQarelFtdcTradeField>().OrderRef, "");
}

TEST_F(QueryOrders, ExecOrderRowsFillEveryField)
{
    const int id = NextId();
    const std::string keyed =
        Row(37, {{5, "SQ"}, {6, "cu2601"}, {7, "2"}, {8, "2"}, {32, "2#9#5"}, {35, "1"}, {36, "6"}, {37, "C"}});
    const std::string unkeyed = Row(37, {{5, "A"}, {7, "1"}, {8, "1"}, {32, ""}});
    Script(id, ovsim::SReply::Rows({keyed, unkeyed}));
    CQarelFtdcQryExecOrderField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "cu2601");
    const auto calls = Run(id, [&] { return Api().ReqQryExecOrder(&q, id); });
    ExpectLine(id, "6257|9999|*|10001|*|SQ|0001|cu2601|||||");

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].last);
    const auto e = calls[0].As<CQarelFtdcExecOrderField>();
    EXPECT_STREQ(e.BrokerID, kBroker);
    EXPECT_STREQ(e.InvestorID, "3");
    EXPECT_STREQ(e.InstrumentID, "cu2601");
    EXPECT_STREQ(e.ExecOrderRef, "5");
    EXPECT_EQ(e.Volume, 9);
    EXPECT_EQ(e.RequestID, 31);
    EXPECT_STREQ(e.BusinessCode, "24");
    EXPECT_EQ(e.HedgeFlag, '2');
    EXPECT_EQ(e.PositionDirection, '3');
    EXPECT_EQ(e.ReservePositionFlag, '5');
    EXPECT_EQ(e.CloseFlag, 'C');
    EXPECT_STREQ(e.LocalExecOrderNo, "4");
    EXPECT_STREQ(e.ExchangeID, "SHFE");
    EXPECT_STREQ(e.ClientCode, "12");
    EXPECT_STREQ(e.ExchangeInstrumentID, "cu2601");
    EXPECT_EQ(e.InstallNo, 0);
    EXPECT_EQ(e.SubmitStatus, '3');
    EXPECT_STREQ(e.TradingDay, kTradingDay);
    EXPECT_EQ(e.SettlementNo, 25);
    EXPECT_STREQ(e.ExchangeExecOrderID, "11");
    EXPECT_STREQ(e.InsertDate, kTradingDay);
    EXPECT_STREQ(e.InsertTime, "13");
    EXPECT_STREQ(e.CancelTime, "17");
    EXPECT_EQ(e.ExecResult, '7');
    EXPECT_EQ(e.FrontID, 2);
    EXPECT_EQ(e.SessionID, 9);
    EXPECT_STREQ(e.ClientProductInfo, "30");
    EXPECT_STREQ(e.StatusText, "\xA3\xA4");  // "￥": the status table has no '2'
    EXPECT_EQ(e.OffsetFlag, '\0');
    EXPECT_EQ(e.ActionType, '\0');
    EXPECT_EQ(e.NoticeSequence, 0);
    EXPECT_EQ(e.SequenceNo, 0);

    const auto u = calls[1].As<CQarelFtdcExecOrderField>();
    EXPECT_STREQ(u.ExecOrderRef, "4");
    EXPECT_EQ(u.FrontID, 65);
    EXPECT_EQ(u.SessionID, Hash("24"));
    EXPECT_EQ(u.HedgeFlag, '3');
    EXPECT_EQ(u.SubmitStatus, '0');
    EXPECT_EQ(u.ExecResult, '1');
}

TEST_F(QueryOrders, QuoteRowsFillEveryField)
{
    const int id = NextId();
    const std::string keyed = Row(
        42,
        {{5, "ZJ"}, {7, "a"}, {10, "IF2601"}, {14, "1"}, {15, "3499.8"}, {17, "2"}, {18, "3500.6"}, {28, "4#8#66"}});
    const std::string unkeyed = Row(42, {{5, "A"}, {28, "4#8#6#1"}});
    Script(id, ovsim::SReply::Rows({keyed, unkeyed}));
    CQarelFtdcQryQuoteField q{};
    std::strcpy(q.BrokerID, kBroker);
    std::strcpy(q.InvestorID, kUser);
    std::strcpy(q.InstrumentID, "IF2601");
    std::strcpy(q.ExchangeQuoteID, "Q1");
    std::strcpy(q.InsertTimeStart, "09:30:00");
    std::strcpy(q.InsertTimeEnd, "10:30:00");
    const auto calls = Run(id, [&] { return Api().ReqQryQuote(&q, id); });
    ExpectLine(id, "6166|9999|*|10001|*|ZJ|IF2601|||Q1|09:30:00|10:30:00|");

    ASSERT_EQ(calls.size(), 2u);
    const auto r = calls[0].As<CQarelFtdcQuoteField>();
    EXPECT_STREQ(r.BrokerID, kBroker);
    EXPECT_STREQ(r.InvestorID, "3");
    EXPECT_STREQ(r.InstrumentID, "IF2601");
    EXPECT_STREQ(r.QuoteRef, "66");
    EXPECT_EQ(r.AskPrice, 3500.6);
    EXPECT_EQ(r.BidPrice, 3499.8);
    EXPECT_EQ(r.AskVolume, 19);
    EXPECT_EQ(r.BidVolume, 16);
    EXPECT_STREQ(r.BusinessCode, "6");
    EXPECT_EQ(r.AskOffsetFlag, '3');
    EXPECT_EQ(r.BidOffsetFlag, '1');
    EXPECT_EQ(r.AskHedgeFlag, '\0');
    EXPECT_EQ(r.BidHedgeFlag, '1');
    EXPECT_STREQ(r.ExchangeID, "CFFEX");
    EXPECT_STREQ(r.ExchangeQuoteID, "4");
    EXPECT_STREQ(r.InsertDate, "42");
    EXPECT_STREQ(r.InsertTime, "23");
    EXPECT_STREQ(r.CancelTime, "24");
    EXPECT_EQ(r.QuoteStatus, '3');
    EXPECT_EQ(r.FrontID, 4);
    EXPECT_EQ(r.SessionID, 8);
    EXPECT_EQ(r.RequestID, 0);
    EXPECT_STREQ(r.TradingDay, "");
    EXPECT_STREQ(r.StatusText, "");

    const auto u = calls[1].As<CQarelFtdcQuoteField>();
    EXPECT_STREQ(u.QuoteRef, "4");
    EXPECT_EQ(u.FrontID, 65);
    EXPECT_EQ(u.SessionID, Hash("6"));
}

}  // namespace
}  // namespace querytest
