// Order-type returns: every field of every record from its position in the
// push line, the key and notice-sequence rules that keep one record per
// order, and the callbacks made only for registered callback objects.
#include <gtest/gtest.h>

#include <string>

#include "datamgr/push_test_support.h"
#include "foundation/gbk.h"

namespace ov::test {
namespace {

// Uses the push fixture as it is; the name merely groups the tests of the order-type records.
class OrderReturnsTest : public CPushFixture {};

// Code fields hold characters whose translation differs from that of the
// "10.." in the fields around them, so a neighbour read by mistake shows.
TEST_F(OrderReturnsTest, OrderLineFillsEveryFieldOfANewOrder)
{
    // The set gives a real value to the fields that are translated, looked up or parsed. All
    // others keep their filler, so a field copied from the wrong position shows a wrong number.
    const std::string line = PushLine(Push::Order, {{9, kExchangeCode},
                                                    {11, kInstrument},
                                                    {13, "p"},  // part traded: status '1', submit '3'
                                                    {15, "0"},
                                                    {17, "2"},  // close today: '3'
                                                    {19, "2"},  // hedge '2'
                                                    {18, OV_GBK(" 强平 ")},
                                                    {22, "3512.5"},
                                                    {29, " "},  // blank: the insert time is field 30
                                                    {38, "5"},
                                                    {43, "0"},  // price type '2'
                                                    {44, "2"},  // time condition '1'
                                                    {45, "3400.25"},
                                                    {49, "12#345#7"}});
    Dispatch(line);
    ASSERT_EQ(m_trader.orders.size(), 1u);
    const CQarelFtdcOrderField& o = m_trader.orders[0];
    EXPECT_STREQ(o.BrokerID, kBroker);
    EXPECT_STREQ(o.InvestorID, kUser);
    EXPECT_STREQ(o.InstrumentID, kInstrument);
    // Field 49 is the key "12#345#7": front 12, session 345 and order reference 7. The three
    // together identify the order in the table.
    EXPECT_STREQ(o.OrderRef, "7");
    EXPECT_STREQ(o.UserID, F(6).c_str());
    EXPECT_EQ(o.PriceType, '2');
    EXPECT_EQ(o.Direction, '0');
    EXPECT_EQ(o.OffsetFlags[0], '3');
    EXPECT_EQ(o.HedgeFlags[0], '2');
    EXPECT_DOUBLE_EQ(o.LimitPrice, 3512.5);
    EXPECT_EQ(o.OrderVolume, N(21));
    EXPECT_EQ(o.ValidityType, '1');
    // Constant in the record: the line has no value for it, just as for the volume rule, the
    // condition kind and the order source.
    EXPECT_STREQ(o.ValidUntilDate, "");
    EXPECT_EQ(o.VolumeRule, '1');
    EXPECT_EQ(o.MinimumVolume, N(52));
    EXPECT_EQ(o.ConditionKind, '1');
    EXPECT_DOUBLE_EQ(o.StopPrice, 3400.25);
    // Stays '0' even for this forced close. That is reported through UserForcedClose, which is 1
    // because field 18 holds the forced-close text, in GBK and with blanks around it.
    EXPECT_EQ(o.ForcedCloseReason, '0');
    EXPECT_STREQ(o.BusinessCode, F(41).c_str());
    EXPECT_EQ(o.RequestID, N(48));
    EXPECT_STREQ(o.LocalOrderNo, F(8).c_str());
    EXPECT_STREQ(o.ExchangeID, kExchangeID);
    EXPECT_STREQ(o.ClientCode, F(27).c_str());
    // Not on the line itself but looked up by the instrument in field 11. An unknown instrument
    // leaves it empty, as the second order below shows.
    EXPECT_STREQ(o.ExchangeInstrumentID, kExchangeInstrument);
    // One character of the line fills two fields: the "p" in field 13 gives submit status '3' here
    // and order status '1' further down.
    EXPECT_EQ(o.SubmitStatus, '3');
    EXPECT_EQ(o.NoticeSequence, 5);
    EXPECT_STREQ(o.TradingDay, kTradingDay);
    EXPECT_STREQ(o.ExchangeOrderID, F(26).c_str());
    EXPECT_EQ(o.OrderSource, '0');
    EXPECT_EQ(o.OrderStatus, '1');
    EXPECT_EQ(o.OrderType, '0');
    EXPECT_EQ(o.TradedVolume, N(23));
    EXPECT_EQ(o.RemainingVolume, N(25));
    EXPECT_STREQ(o.InsertDate, kTradingDay);
    // Field 29 is blank, so field 30 steps in. The second order has field 29 filled and takes that
    // one.
    EXPECT_STREQ(o.InsertTime, F(30).c_str());
    EXPECT_STREQ(o.ActiveTime, F(46).c_str());
    EXPECT_STREQ(o.CancelTime, F(33).c_str());
    EXPECT_EQ(o.SequenceNo, N(5));
    EXPECT_EQ(o.FrontID, 12);
    EXPECT_EQ(o.SessionID, 345);
    EXPECT_STREQ(o.ClientProductInfo, F(47).c_str());
    EXPECT_STREQ(o.StatusText, F(14).c_str());
    EXPECT_EQ(o.UserForcedClose, 1);
    EXPECT_EQ(o.ExtraNumber1, 0);
    EXPECT_EQ(m_trader.calls, std::vector<std::string>{"OnRtnOrder"});

    // Field 29 when it is set; a neighbour of the forced-close text is not it.
    Dispatch(PushLine(Push::Order, {{18, "x"}, {49, "12#345#8"}}));
    ASSERT_EQ(m_trader.orders.size(), 2u);
    EXPECT_STREQ(m_trader.orders[1].InsertTime, F(29).c_str());
    EXPECT_EQ(m_trader.orders[1].UserForcedClose, 0);
    EXPECT_STREQ(m_trader.orders[1].ExchangeID, "") << "field 9 names no known exchange";
    EXPECT_STREQ(m_trader.orders[1].ExchangeInstrumentID, "");
}

// The table keeps one record per key, and the notice sequence in field 38 decides what happens to
// a line: a new key is stored, a higher sequence updates the record, an equal or lower one is
// dropped.
TEST_F(OrderReturnsTest, OrderStateIsKeptAcrossPushes)
{
    // Field 11 is always "first" here, so the later line with "changed" can show that the
    // instrument is not overwritten.
    const auto line = [](const char* key, const char* notice, const char* status, const char* text) {
        return PushLine(Push::Order, {{13, status}, {14, text}, {38, notice}, {49, key}, {11, "first"}});
    };
    EXPECT_EQ(Dispatch(line("12#345#7", "5", "a", "working")).FuncNo, Push::Order);
    Dispatch(line("1#1#99", "1", "a", "other order"));
    EXPECT_EQ(m_trader.orders.size(), 2u);

    // The same line again, and an older one: dropped, not told.
    Dispatch(line("12#345#7", "5", "c", "again"));
    // Sequence 4 is below the stored 5. The line before it repeats the 5, so an equal sequence is
    // dropped too and a replayed line does no harm.
    Dispatch(line("12#345#7", "4", "c", "older"));
    EXPECT_EQ(m_trader.orders.size(), 2u);
    EXPECT_EQ(Drain(TQ_FLOW).size(), 2u) << "the dropped lines are not written to the flow";

    // A newer one changes the update fields of the stored order in place.
    Dispatch(PushLine(Push::Order, {{13, "c"}, {14, "filled"}, {38, "6"}, {49, "12#345#007"}, {11, "changed"}}));
    // The callback gets the stored record after the update, not one made from the new line. That
    // is why it mixes the new status and text with the old instrument.
    ASSERT_EQ(m_trader.orders.size(), 3u);
    const CQarelFtdcOrderField& o = m_trader.orders[2];
    EXPECT_EQ(o.NoticeSequence, 6);
    EXPECT_EQ(o.OrderStatus, '0');
    EXPECT_STREQ(o.StatusText, "filled");
    EXPECT_STREQ(o.InstrumentID, "first") << "not an update field";
    // The key compares references as numbers, so 007 finds the order stored as 7, and the stored
    // spelling remains.
    EXPECT_STREQ(o.OrderRef, "7") << "references 7 and 007 are one order";

    const auto stored = m_dm->OrderTable().Snapshot();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_STREQ(stored[0].StatusText, "filled") << "overwritten in place, first position kept";
    EXPECT_STREQ(stored[1].StatusText, "other order");

    // A line built from an answer carries no notice sequence: it never
    // replaces a stored order.
    Dispatch(PushLine(Push::OrderAction, {{13, "d"}, {38, " "}, {49, "12#345#7"}}), Source::Library);
    // Field 38 is blank, so there is no sequence that could beat the stored 6. The order keeps
    // status '0' and no callback is made.
    EXPECT_EQ(m_trader.orders.size(), 3u);
    EXPECT_EQ(m_dm->OrderTable().Snapshot()[0].OrderStatus, '0');
}

// If field 49 does not split into three parts, the key is made from other fields: a hash of field
// 9 for the front, a hash of field 41 for the session and field 8 as the reference.
TEST_F(OrderReturnsTest, LinesWithoutAThreePartKeyAreKeyedByHashes)
{
    for (const char* key : {" ", "12#345"}) {
        // Both rounds lead to the same key. Without clearing, the lines of the second would be
        // dropped as repeats.
        m_dm->OrderTable().Clear();
        const std::string line = PushLine(Push::Order, {{9, "SHF"}, {41, "BU"}, {8, "L88"}, {49, key}});
        Dispatch(line);
        // Sent twice on purpose: the same line must give the same key, so the second one meets the
        // stored record and is dropped.
        Dispatch(line);
        const auto stored = m_dm->OrderTable().Snapshot();
        ASSERT_EQ(stored.size(), 1u) << key;
        // 'S'=83, 'H'=72, 'F'=70: (83 * 131 + 72) * 131 + 70; 'B'=66, 'U'=85.
        EXPECT_EQ(stored[0].FrontID, (83 * 131 + 72) * 131 + 70) << key;
        // BU gives 66 * 131 + 85 = 8731.
        EXPECT_EQ(stored[0].SessionID, 66 * 131 + 85) << key;
        EXPECT_STREQ(stored[0].OrderRef, "L88") << key;
    }
    // Four dispatches but two callbacks, one for each form of the key.
    EXPECT_EQ(m_trader.orders.size(), 2u);
}

// A combination order fills the same record type and table as a plain order, but most of its
// values sit in other fields of the line, and its key is in field 43.
TEST_F(OrderReturnsTest, CombinationOrderLineFillsEveryField)
{
    const std::string line = PushLine(Push::CombOrder, {{6, "a1"},
                                                        {7, "a2"},
                                                        {9, "f"},  // waiting for cancel: status '3', submit '1'
                                                        {10, "9"},
                                                        {13, kExchangeCode},
                                                        {20, " "},
                                                        {28, "12.75"},
                                                        {29, "SP"},
                                                        {30, "2"},  // price type '3'
                                                        {31, "2"},  // time condition '1'
                                                        {33, "0"},
                                                        {34, "2"},
                                                        {35, "2"},
                                                        {43, "3#4#55"}});
    Dispatch(line);
    ASSERT_EQ(m_trader.orders.size(), 1u);
    const CQarelFtdcOrderField& o = m_trader.orders[0];
    EXPECT_STREQ(o.BrokerID, kBroker);
    EXPECT_STREQ(o.InvestorID, kUser);
    // Put together from field 29 and the two legs in fields 6 and 7, as strategy, blank, first
    // leg, '&' and second leg.
    EXPECT_STREQ(o.InstrumentID, "SP a1&a2");
    EXPECT_STREQ(o.UserID, "a1");
    EXPECT_EQ(o.PriceType, '3');
    EXPECT_EQ(o.Direction, '0');
    EXPECT_EQ(o.OffsetFlags[0], '3');
    EXPECT_EQ(o.HedgeFlags[0], '2');
    EXPECT_DOUBLE_EQ(o.LimitPrice, 12.75);
    EXPECT_EQ(o.OrderVolume, N(27));
    EXPECT_EQ(o.ValidityType, '1');
    EXPECT_EQ(o.VolumeRule, '1');
    // This line has no minimum volume, so the field is 0 and not the number of some neighbour.
    EXPECT_EQ(o.MinimumVolume, 0);
    EXPECT_EQ(o.ConditionKind, '1');
    EXPECT_EQ(o.ForcedCloseReason, '0');
    EXPECT_STREQ(o.BusinessCode, F(15).c_str());
    EXPECT_EQ(o.RequestID, N(42));
    EXPECT_STREQ(o.LocalOrderNo, F(8).c_str());
    EXPECT_STREQ(o.ExchangeID, kExchangeID);
    EXPECT_STREQ(o.ClientCode, F(12).c_str());
    EXPECT_STREQ(o.ExchangeInstrumentID, "");
    EXPECT_EQ(o.SubmitStatus, '1');
    EXPECT_STREQ(o.TradingDay, kTradingDay);
    EXPECT_STREQ(o.ExchangeOrderID, F(11).c_str());
    EXPECT_EQ(o.OrderSource, '0');
    EXPECT_EQ(o.OrderStatus, '3');
    // '2' marks a combination, where a plain order has '0'.
    EXPECT_EQ(o.OrderType, '2');
    // The traded volume is in field 25 and the remaining volume in field 24, so field 25 means the
    // opposite of what it does on a plain order line.
    EXPECT_EQ(o.TradedVolume, N(25));
    EXPECT_EQ(o.RemainingVolume, N(24));
    EXPECT_STREQ(o.InsertDate, kTradingDay);
    // Field 20 is blank, so the time comes from field 21, by the same rule as for plain orders.
    EXPECT_STREQ(o.InsertTime, F(21).c_str());
    EXPECT_STREQ(o.CancelTime, F(22).c_str());
    EXPECT_EQ(o.SequenceNo, N(5));
    EXPECT_EQ(o.NoticeSequence, 9);
    EXPECT_EQ(o.FrontID, 3);
    EXPECT_EQ(o.SessionID, 4);
    EXPECT_STREQ(o.OrderRef, "55");
    EXPECT_STREQ(o.ClientProductInfo, F(41).c_str());
    // Here this is the number in field 17 as it stands; no text is compared.
    EXPECT_EQ(o.UserForcedClose, N(17));
    EXPECT_EQ(o.ExtraNumber1, N(32));
    EXPECT_STREQ(o.StatusText, "");

    // The update fields of a later state.
    Dispatch(PushLine(Push::CombOrderAction,
                      {{9, "d"}, {10, "10"}, {11, "X9"}, {22, "10:00:01"}, {24, "0"}, {25, "6"}, {43, "3#4#55"}}));
    // The second line shares the key 3#4#55 and has sequence 10 after 9, so it updates the stored
    // order.
    ASSERT_EQ(m_trader.orders.size(), 2u);
    const CQarelFtdcOrderField& u = m_trader.orders[1];
    EXPECT_EQ(u.SubmitStatus, '3');
    EXPECT_EQ(u.OrderStatus, '5');
    EXPECT_EQ(u.NoticeSequence, 10);
    EXPECT_STREQ(u.ExchangeOrderID, "X9");
    EXPECT_STREQ(u.CancelTime, "10:00:01");
    EXPECT_EQ(u.RemainingVolume, 0);
    EXPECT_EQ(u.TradedVolume, 6);
    // The update line has fillers for the legs and the strategy. The name of the first line must
    // survive them.
    EXPECT_STREQ(u.InstrumentID, "SP a1&a2");
    EXPECT_EQ(m_dm->OrderTable().Size(), 1u);
}

TEST_F(OrderReturnsTest, ExecOrderLineFillsEveryField)
{
    // Field 11 feeds two fields again: "2" becomes submit status '3' and result '7'. Field 16 is
    // blank, so the insert time comes from field 17.
    const std::string line = PushLine(Push::ExecOrder, {{9, kExchangeCode},
                                                        {11, "2"},  // submit '3', result '7'
                                                        {12, "2"},
                                                        {16, " "},
                                                        {24, "4"},
                                                        {31, "5#6#E1"},
                                                        {36, "A"},
                                                        {38, "0"},  // long '2'
                                                        {39, "1"},  // short '3'
                                                        {40, "C"}});
    Dispatch(line);
    ASSERT_EQ(m_trader.execOrders.size(), 1u);
    const CQarelFtdcExecOrderField& e = m_trader.execOrders[0];
    EXPECT_STREQ(e.BrokerID, kBroker);
    EXPECT_STREQ(e.InvestorID, kUser);
    EXPECT_STREQ(e.InstrumentID, F(10).c_str());
    // The third part of the key in field 31, "5#6#E1"; the first two are the front and the
    // session.
    EXPECT_STREQ(e.ExecOrderRef, "E1");
    EXPECT_STREQ(e.UserID, F(6).c_str());
    EXPECT_EQ(e.Volume, N(13));
    EXPECT_EQ(e.RequestID, N(30));
    EXPECT_STREQ(e.BusinessCode, F(27).c_str());
    // An exec order line has no offset, so the flag stays a zero byte and not the character '0'.
    EXPECT_EQ(e.OffsetFlag, '\0');
    EXPECT_EQ(e.HedgeFlag, '2');
    EXPECT_EQ(e.ActionType, 'A');
    // The two codes run the other way than one might expect: "0" in field 38 gives '2' and "1" in
    // field 39 gives '3'.
    EXPECT_EQ(e.PositionDirection, '2');
    EXPECT_EQ(e.ReservePositionFlag, '3');
    EXPECT_EQ(e.CloseFlag, 'C');
    EXPECT_STREQ(e.LocalExecOrderNo, F(8).c_str());
    EXPECT_STREQ(e.ExchangeID, kExchangeID);
    EXPECT_STREQ(e.ClientCode, F(15).c_str());
    EXPECT_EQ(e.SubmitStatus, '3');
    EXPECT_EQ(e.NoticeSequence, 4);
    EXPECT_STREQ(e.TradingDay, kTradingDay);
    EXPECT_STREQ(e.ExchangeExecOrderID, F(14).c_str());
    EXPECT_STREQ(e.InsertDate, kTradingDay);
    EXPECT_STREQ(e.InsertTime, F(17).c_str());
    EXPECT_STREQ(e.CancelTime, F(20).c_str());
    EXPECT_EQ(e.ExecResult, '7');
    EXPECT_EQ(e.SequenceNo, N(5));
    EXPECT_EQ(e.FrontID, 5);
    EXPECT_EQ(e.SessionID, 6);
    EXPECT_STREQ(e.ClientProductInfo, F(29).c_str());
    EXPECT_STREQ(e.StatusText, F(25).c_str());
    EXPECT_STREQ(e.ActingUserID, F(19).c_str());

    Dispatch(
        PushLine(Push::ExecOrderAction,
                 {{11, "3"}, {14, "EX2"}, {20, "11:00:00"}, {24, "5"}, {25, "done"}, {10, "other"}, {31, "5#6#E1"}}));
    // Same key and sequence 5 after 4, so this is an update. Field 10 says "other", but the
    // instrument is not among the fields an update may change.
    ASSERT_EQ(m_trader.execOrders.size(), 2u);
    const CQarelFtdcExecOrderField& u = m_trader.execOrders[1];
    EXPECT_EQ(u.SubmitStatus, '4');
    EXPECT_EQ(u.NoticeSequence, 5);
    EXPECT_STREQ(u.ExchangeExecOrderID, "EX2");
    EXPECT_STREQ(u.CancelTime, "11:00:00");
    EXPECT_STREQ(u.StatusText, "done");
    EXPECT_STREQ(u.InstrumentID, F(10).c_str());
    // The "3" in field 11 moved the submit status from '3' to '4', yet the result it would also
    // give is not taken over.
    EXPECT_EQ(u.ExecResult, '7') << "not an update field";
}

// A quote has two sides and three references, so its key in field 32 has five parts: front,
// session, quote, ask order and bid order.
TEST_F(OrderReturnsTest, QuoteLineFillsEveryField)
{
    const std::string line = PushLine(Push::Quote, {{9, kExchangeCode},
                                                    {11, "b"},  // submit '3', status '5'
                                                    {18, "2"},
                                                    {19, "10.5"},
                                                    {21, "0"},
                                                    {22, "11.5"},
                                                    {32, "8#9#Q1#A1#B1"},
                                                    {38, "3"}});
    Dispatch(line);
    ASSERT_EQ(m_trader.quotes.size(), 1u);
    const CQarelFtdcQuoteField& q = m_trader.quotes[0];
    EXPECT_STREQ(q.BrokerID, kBroker);
    EXPECT_STREQ(q.InvestorID, kUser);
    EXPECT_STREQ(q.InstrumentID, F(14).c_str());
    EXPECT_STREQ(q.QuoteRef, "Q1");
    EXPECT_STREQ(q.AskOrderRef, "A1");
    EXPECT_STREQ(q.BidOrderRef, "B1");
    EXPECT_STREQ(q.UserID, F(6).c_str());
    // The bid side is read from fields 18 to 20 and the ask side from fields 21 to 23, each as
    // offset, price and volume. The different prices would reveal swapped sides.
    EXPECT_DOUBLE_EQ(q.AskPrice, 11.5);
    EXPECT_DOUBLE_EQ(q.BidPrice, 10.5);
    EXPECT_EQ(q.AskVolume, N(23));
    EXPECT_EQ(q.BidVolume, N(20));
    EXPECT_EQ(q.RequestID, N(31));
    EXPECT_STREQ(q.BusinessCode, F(10).c_str());
    EXPECT_EQ(q.AskOffsetFlag, '0');
    EXPECT_EQ(q.BidOffsetFlag, '3');
    // Only the bid side gets a hedge flag; the ask side stays a zero byte.
    EXPECT_EQ(q.AskHedgeFlag, '\0');
    EXPECT_EQ(q.BidHedgeFlag, '1');
    EXPECT_STREQ(q.LocalQuoteNo, F(24).c_str());
    EXPECT_STREQ(q.ExchangeID, kExchangeID);
    EXPECT_STREQ(q.ExchangeTraderID, F(29).c_str());
    EXPECT_EQ(q.NoticeSequence, 3);
    EXPECT_EQ(q.SubmitStatus, '3');
    EXPECT_STREQ(q.TradingDay, kTradingDay);
    EXPECT_STREQ(q.ExchangeQuoteID, F(8).c_str());
    // Taken from field 46 of the line. Orders use the trading day for their insert date.
    EXPECT_STREQ(q.InsertDate, F(46).c_str());
    EXPECT_STREQ(q.InsertTime, F(27).c_str());
    EXPECT_STREQ(q.CancelTime, F(28).c_str());
    EXPECT_EQ(q.QuoteStatus, '5');
    EXPECT_EQ(q.SequenceNo, N(5));
    EXPECT_EQ(q.FrontID, 8);
    EXPECT_EQ(q.SessionID, 9);

    Dispatch(PushLine(Push::QuoteAction, {{8, "XQ"}, {11, "c"}, {28, "12:00:00"}, {38, "4"}, {32, "8#9#Q1#A1#B1"}}));
    // The update replaces the sequence, the status pair, the exchange's quote ID and the cancel
    // time.
    ASSERT_EQ(m_trader.quotes.size(), 2u);
    const CQarelFtdcQuoteField& u = m_trader.quotes[1];
    EXPECT_EQ(u.NoticeSequence, 4);
    EXPECT_EQ(u.SubmitStatus, '3');
    EXPECT_EQ(u.QuoteStatus, '0');
    EXPECT_STREQ(u.ExchangeQuoteID, "XQ");
    EXPECT_STREQ(u.CancelTime, "12:00:00");
    // The update line has a filler in field 22, so the old 11.5 shows that prices are left alone.
    EXPECT_DOUBLE_EQ(u.AskPrice, 11.5);
    EXPECT_EQ(m_dm->QuoteTable().Size(), 1u);

    // Without a five-part key: hashes of fields 9 and 10, references 8, 25, 24.
    Dispatch(PushLine(Push::Quote, {{9, "A"}, {10, "B"}, {8, "r"}, {25, "s"}, {24, "t"}, {32, "1#2#3"}}));
    ASSERT_EQ(m_trader.quotes.size(), 3u);
    // Three parts are too few for a quote. The hash of a single character is the character itself,
    // so the front is 'A', which is 65, and not the 1 of the incomplete key.
    EXPECT_EQ(m_trader.quotes[2].FrontID, 'A');
    EXPECT_EQ(m_trader.quotes[2].SessionID, 'B');
    EXPECT_STREQ(m_trader.quotes[2].QuoteRef, "r");
    EXPECT_STREQ(m_trader.quotes[2].AskOrderRef, "s");
    EXPECT_STREQ(m_trader.quotes[2].BidOrderRef, "t");
}

// Match orders have a record, a table and a callback of their own: they go to the xtr object, and
// the trader object hears nothing of them.
TEST_F(OrderReturnsTest, MatchOrderLineFillsEveryFieldAndGoesToTheXtrCallbacks)
{
    const std::string line = PushLine(Push::MatchOrder, {{11, kExchangeCode},
                                                         {13, "SPD"},
                                                         {14, "m1"},
                                                         {15, "m2"},
                                                         {19, "S"},
                                                         {30, "p"},  // status '1', submit '3'
                                                         {37, "2"},
                                                         {42, "21#22#M7"},
                                                         {49, "O"},
                                                         {50, "H"}});
    Dispatch(line);
    EXPECT_TRUE(m_trader.calls.empty());
    ASSERT_EQ(m_xtr.matchOrders.size(), 1u);
    const COVMatchOrderField& m = m_xtr.matchOrders[0];
    EXPECT_STREQ(m.BrokerID, kBroker);
    EXPECT_STREQ(m.InvestorID, F(7).c_str());
    // Built from fields 13 to 15 in the same form as the name of a combination order.
    EXPECT_STREQ(m.InstrumentID, "SPD m1&m2");
    EXPECT_STREQ(m.OrderRef, "M7");
    EXPECT_STREQ(m.UserID, F(6).c_str());
    EXPECT_EQ(m.Direction, 'S');
    EXPECT_EQ(m.Volume, N(23));
    EXPECT_STREQ(m.LocalOrderNo, F(10).c_str());
    EXPECT_STREQ(m.ExchangeOrderID, F(21).c_str());
    EXPECT_STREQ(m.InsertDate, F(8).c_str());
    // Field 24 serves as both insert time and update time. The cancel time has field 26 to itself.
    EXPECT_STREQ(m.InsertTime, F(24).c_str());
    EXPECT_STREQ(m.UpdateTime, F(24).c_str());
    EXPECT_STREQ(m.CancelTime, F(26).c_str());
    EXPECT_STREQ(m.ActingUserID, F(27).c_str());
    EXPECT_EQ(m.SequenceNo, N(5));
    EXPECT_EQ(m.FrontID, 21);
    EXPECT_EQ(m.SessionID, 22);
    EXPECT_STREQ(m.ClientProductInfo, F(40).c_str());
    EXPECT_EQ(m.NoticeSequence, 2);
    // Field 8 of the line gives the trading day as well as the insert date.
    EXPECT_STREQ(m.TradingDay, F(8).c_str());
    EXPECT_EQ(m.OrderSource, '0');
    EXPECT_EQ(m.OrderStatus, '1');
    EXPECT_EQ(m.SubmitStatus, '3');
    EXPECT_EQ(m.OrderType, '2');
    EXPECT_EQ(m.TradedVolume, N(39));
    EXPECT_STREQ(m.ClientCode, F(12).c_str());
    EXPECT_STREQ(m.ExchangeID, kExchangeID);
    EXPECT_STREQ(m.StatusText, F(9).c_str());
    EXPECT_EQ(m.RemainingVolume, N(41));
    // The offset and hedge flags of fields 49 and 50 are copied as they are, without the
    // translation used for plain orders; O and H would not come through it unchanged.
    EXPECT_EQ(m.OffsetFlag, 'O');
    EXPECT_EQ(m.HedgeFlag, 'H');
    EXPECT_EQ(m.MatchType, 'S');
    EXPECT_EQ(m.BrokerOrderSeqNo, N(38));

    Dispatch(PushLine(Push::MatchOrder,
                      {{21, "XM"}, {24, "13:00:00"}, {26, "13:00:05"}, {30, "c"}, {37, "3"}, {42, "21#22#M7"}}));
    // Sequence 3 follows 2 under the same key. Field 24 is an update field, so the insert time
    // moves to 13:00:00 together with the update time.
    ASSERT_EQ(m_xtr.matchOrders.size(), 2u);
    const COVMatchOrderField& u = m_xtr.matchOrders[1];
    EXPECT_STREQ(u.ExchangeOrderID, "XM");
    EXPECT_STREQ(u.InsertTime, "13:00:00");
    EXPECT_STREQ(u.UpdateTime, "13:00:00");
    EXPECT_STREQ(u.CancelTime, "13:00:05");
    EXPECT_EQ(u.NoticeSequence, 3);
    EXPECT_EQ(u.OrderStatus, '0');
    // The "c" in field 30 sets the order status to '0', but the submit status of the first line
    // stays.
    EXPECT_EQ(u.SubmitStatus, '3') << "not an update field";
    EXPECT_EQ(m_dm->MatchOrderTable().Size(), 1u);
}

// A return is applied whoever is told: with no callback object, a released
// instance, or only some interfaces registered.
TEST_F(OrderReturnsTest, NoCallbackForUnregisteredOrReleasedCallbackObjects)
{
    struct SCase {
        const char* what;
        bool trader;
        bool xtr;
        bool released;
    };
    const SCase cases[] = {
        {"nothing registered", false, false, false},
        {"released", true, true, true},
        {"trader only", true, false, false},
        {"xtr only", false, true, false},
    };
    int n = 0;
    // Counts the cases whose records reach the tables. It runs 1, 1, 2, 3 over the four cases, as
    // the released one adds nothing.
    size_t kept = 0;  // records of a released instance change no table either
    for (const SCase& c : cases) {
        const size_t traderBefore = m_trader.calls.size();
        const size_t xtrBefore = m_xtr.matchOrders.size();
        // The manager looks at the callbacks at each dispatch, so changing them between cases
        // takes effect at once.
        m_callbacks.trader = c.trader ? &m_trader : nullptr;
        m_callbacks.xtr = c.xtr ? &m_xtr : nullptr;
        m_callbacks.released = c.released;
        // A fresh key for each case. With a repeated one the lines would have the same sequence as
        // the stored record and be dropped, and the counts would no longer tell who was called.
        const std::string key = "1#1#" + std::to_string(++n);
        Dispatch(PushLine(Push::Order, {{38, "1"}, {49, key}}));
        Dispatch(PushLine(Push::ExecOrder, {{24, "1"}, {31, key}}));
        // Two more parts make the five that a quote key needs, for example 1#1#1#a#b.
        Dispatch(PushLine(Push::Quote, {{38, "1"}, {32, key + "#a#b"}}));
        // Plain and combination orders share one table, so this key starts with 2#2 to keep it
        // apart from the order sent above.
        Dispatch(PushLine(Push::CombOrder, {{10, "1"}, {43, "2#2#" + std::to_string(n)}}));
        Dispatch(PushLine(Push::MatchOrder, {{37, "1"}, {42, key}}));
        const bool traderTold = c.trader && !c.released;
        const bool xtrTold = c.xtr && !c.released;
        // Four callbacks, for the order, the exec order, the quote and the combination order. The
        // match order counts for the xtr object on the next line.
        EXPECT_EQ(m_trader.calls.size() - traderBefore, traderTold ? 4u : 0u) << c.what;
        EXPECT_EQ(m_xtr.matchOrders.size() - xtrBefore, xtrTold ? 1u : 0u) << c.what;
        kept += c.released ? 0 : 1;
        // Twice the number of kept cases, because each adds a plain and a combination order: 2, 2,
        // 4 and 6. The first case shows that records are stored even with nobody registered.
        EXPECT_EQ(m_dm->OrderTable().Size(), 2u * kept) << c.what;
        EXPECT_EQ(m_dm->ExecOrderTable().Size(), kept) << c.what;
        EXPECT_EQ(m_dm->QuoteTable().Size(), kept) << c.what;
        EXPECT_EQ(m_dm->MatchOrderTable().Size(), kept) << c.what;
    }
}

}  // namespace
}  // namespace ov::test
