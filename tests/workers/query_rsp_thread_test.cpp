// The query-answer thread: the frame that every decoder shares (error,
// empty answer, record, last flag, call-log line, registered callbacks
// only), the local answers, and the order, trade, account and key
// decoders.
#include "workers/query_rsp_thread.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "workers/answer_frame.h"
#include "workers_test_support.h"

namespace ov::test {
namespace {

// Messages under test carry this number; an answer is decoded with the callbacks and the data
// manager of the instance it names.
constexpr int kInstance = 1;
// Messages of a second instance close each test: its open-combination
// answer (always made, from an empty map) shows that everything queued
// before it has been decoded.
constexpr int kOther = 2;
// Negative, so that it cannot be mistaken for a request ID of a test, which are all positive.
constexpr int kSentinelId = -77;

// Tests play the request thread: Post() puts finished answers on TQ_QRY_RSP, the thread decodes
// them in queue order, and the callback objects note each call in m_recorder. Drain() closes a
// batch and returns its calls. No gateway or transport is involved, so field contents are entirely
// in the hands of the test.
class QueryAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_instance = m_registry.Add(kInstance, 0);
        m_instance->LogIn();
        m_instance->Callbacks().trader = &m_trader;
        m_instance->Callbacks().xtr = &m_xtr;
        auto other = m_registry.Add(kOther, 1);
        // The closing answer arrives through the xtr object, so the second instance needs no
        // trader object. Tests may also change the first instance's callbacks without disturbing
        // Drain().
        other->Callbacks().xtr = &m_xtr;
        m_thread = std::make_unique<CTraderRspQryThread>(m_registry);
        ASSERT_TRUE(m_thread->Start());
    }
    // The thread is ended while the callback objects and the registry that it uses still exist.
    void TearDown() override { m_thread.reset(); }

    void Post(const SOVFMsgField& msg) { ASSERT_TRUE(m_registry.Queues().Push(TQ_QRY_RSP, msg)); }
    void Post(int func, int requestId, const std::string& text, bool last)
    {
        // The 0 is a placeholder for the request structure; a decoder that reads the request needs
        // a message built with a real one.
        SOVFMsgField msg = Message(kInstance, func, requestId, 0, text);
        msg.IsLast = last ? 1 : 0;
        Post(msg);
    }

    std::vector<SCall> Drain()
    {
        // This answer takes its request ID from the text, so the closing number goes there and not
        // into the message's ID field.
        Post(Message(kOther, Func::QryInvestorOpenCombinePosition, 0, 0, std::to_string(kSentinelId) + "|"));
        std::vector<SCall> calls;
        EXPECT_TRUE(Eventually([&] {
            calls = m_recorder.Calls();
            // The size test is needed from the second drain on: the closing call of the previous
            // one is still the last in the recorder and would end the wait before anything new was
            // decoded.
            return calls.size() > m_seen && calls.back().requestId == kSentinelId;
        }));
        // The calls since the last drain, without its closing one.
        std::vector<SCall> fresh(calls.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, calls.size())),
                                 calls.end());
        // Counts the closing call too, so that the next drain starts behind it.
        m_seen = calls.size();
        if (!fresh.empty()) {
            fresh.pop_back();
        }
        return fresh;
    }

    size_t m_seen = 0;
    // Held for its lifetime alone; the tests read the captured lines through the static
    // Starting().
    CLogCapture m_log;
    CTestRegistry m_registry;
    std::shared_ptr<CTestInstance> m_instance;
    CCallRecorder m_recorder;
    CTraderAnswers m_trader{m_recorder};
    CXtrAnswers m_xtr{m_recorder};
    std::unique_ptr<CTraderRspQryThread> m_thread;
};

// The frame on every path, shown on the order query and on a single answer
// (which has no row-count test).
TEST_F(QueryAnswerTest, FrameAnswersErrorsEmptyAnswersAndRecordsWithTheRightLastFlag)
{
    struct SCase {
        const char* what;
        int func;
        int error;
        std::string text;
        bool messageLast;
        bool hasRecord;
        bool last;
        const char* logHead;
    };
    // An error and an empty answer are last even though their message is not flagged, because
    // nothing can follow them. A record takes over the flag of its message. The final case has "0"
    // in field 4, which marks an empty answer for the order query but is the account ID here. The
    // log heads show the request ID after "$", then the flag, then the record's first field.
    const SCase cases[] = {
        {"error", Func::QryOrder, 10, "", false, false, true, "ErrorOnRspQryOrder$3|false|10|gone|"},
        {"no records", Func::QryOrder, 0, "A|M|3|Y|0|", false, false, true, "CTraderLog::OnRspQryOrder_Log:$3|false|"},
        {"a record", Func::QryOrder, 0, RecordLine(), false, true, false,
         "CTraderLog::OnRspQryOrder_Log:$3|false|9999|"},
        {"the last record", Func::QryOrder, 0, RecordLine(), true, true, true,
         "CTraderLog::OnRspQryOrder_Log:$3|true|9999|"},
        {"single answer counting 0", Func::QryCFMMCTradingAccountKey, 0, "A|M|3|Y|0|m|7|k1|k2|k3", true, true, true,
         "CTraderLog::OnRspQryCFMMCTradingAccountKey_Log:$3|true|9999|"},
    };
    for (const SCase& c : cases) {
        SOVFMsgField msg = Message(kInstance, c.func, 3, 0, c.text);
        msg.IsLast = c.messageLast ? 1 : 0;
        if (c.error != 0) {
            SetError(msg, c.error, "gone");
        }
        Post(msg);
    }
    const auto calls = Drain();
    // One call per message and in queue order, which lets index i stand for both the case and its
    // call.
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(calls[i].hasRecord, cases[i].hasRecord);
        EXPECT_EQ(calls[i].last, cases[i].last);
        EXPECT_EQ(calls[i].errorId, cases[i].error);
        EXPECT_EQ(calls[i].requestId, 3);
        EXPECT_FALSE(CLogCapture::Starting(cases[i].logHead).empty()) << cases[i].logHead;
    }
    // The empty answer logs an all-zero record: no broker after the flag.
    EXPECT_EQ(CLogCapture::Starting("CTraderLog::OnRspQryOrder_Log:$3|false||").size(), 1u);
    const auto key = calls[4].As<CQarelFtdcCFMMCTradingAccountKeyField>();
    // The "0" that could pass for a record count has been decoded as data.
    EXPECT_STREQ(key.AccountID, "0");
    EXPECT_STREQ(key.MemberID, "m");
    EXPECT_EQ(key.KeyID, 7);
    // The key arrives in three fields, k1, k2 and k3, which are joined without a separator.
    EXPECT_STREQ(key.CurrentKey, "k1k2k3");
}

TEST_F(QueryAnswerTest, KeysWithoutDecoderAndReleasedInstancesAreDropped)
{
    // A re-synchronisation that failed can reach this queue with its error set, but no callback
    // belongs to it.
    SOVFMsgField resync = Message(kInstance, Msg::ResyncOrders, 3, 0);
    SetError(resync, -3, "no connection");
    Post(resync);
    // Instance 99 was never added to the registry, so the message has no owner to answer.
    SOVFMsgField stranger = Message(99, Func::QryOrder, 3, 0, RecordLine());
    Post(stranger);
    Post(Func::QryOrder, 4, RecordLine(), true);
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u) << "only the last message is answered";
    EXPECT_EQ(calls[0].requestId, 4);
    // The empty prefix matches every captured line. Both dropped messages have request ID 3 and
    // the answered one has 4, so a "$3|" could come only from a message that should have been
    // dropped.
    for (const auto& line : CLogCapture::Starting("")) {
        EXPECT_EQ(line.find("$3|"), std::string::npos) << "no log line either: " << line;
    }
}

TEST_F(QueryAnswerTest, AnswersGoOnlyToARegisteredCallbackObjectButAreLogged)
{
    // Drain() still ends, because its closing answer goes to the second instance.
    m_instance->Callbacks().trader = nullptr;
    Post(Func::QryOrder, 5, RecordLine(), true);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(CLogCapture::Starting("CTraderLog::OnRspQryOrder_Log:$5|true|").size(), 1u);
}

TEST_F(QueryAnswerTest, OrderRowsCarryTheirKeyOrHashesOfTheirCodes)
{
    // Rows give the exchange by its code, SF; this entry turns it into SHFE.
    m_instance->AddExchange("SHFE", "SF", "00000000000000000001");
    SOVFInstrInfoField instrument{};
    SetText(instrument.Instrument.InstrumentID, "cu2406");
    SetText(instrument.Instrument.ExchangeInstrumentID, "CU2406X");
    // The row does not contain CU2406X: the decoder has to look the instrument up in this table to
    // find it.
    m_instance->DataMgr().InstrumentTable().Add(instrument);

    Post(Func::QryOrder, 1,
         RecordLine({{5, "SF"},
                     {8, "a"},
                     {11, "0"},
                     {12, "3500.5"},
                     {13, "3"},
                     {14, "1"},
                     {16, "2"},
                     {34, "cu2406"},
                     {35, ""},
                     {40, "0"},
                     {46, "3#7#12"},
                     {55, "1"}}),
         false);
    Post(Func::QryOrder, 1,
         RecordLine({{4, "L9"}, {5, "A"}, {31, "B1"}, {33, "SP"}, {34, "a1"}, {35, "b1"}, {40, "1"}, {46, ""}}), false);
    Post(Func::QryOrder, 1, RecordLine({{40, ""}, {46, "3#7"}}), true);
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 3u);

    const auto keyed = calls[0].As<CQarelFtdcOrderField>();
    EXPECT_STREQ(keyed.BrokerID, "9999");
    EXPECT_STREQ(keyed.InvestorID, "r3");
    EXPECT_STREQ(keyed.InstrumentID, "cu2406") << "field 35 blank: field 34 alone";
    // Field 46 is split at '#': "3#7#12" gives front 3, session 7 and order reference 12. All
    // three parts are needed for the key to count.
    EXPECT_EQ(keyed.FrontID, 3);
    EXPECT_EQ(keyed.SessionID, 7);
    EXPECT_STREQ(keyed.OrderRef, "12");
    EXPECT_STREQ(keyed.LocalOrderNo, "r4");
    EXPECT_STREQ(keyed.ExchangeID, "SHFE");
    EXPECT_STREQ(keyed.ExchangeInstrumentID, "CU2406X");
    EXPECT_EQ(keyed.Direction, '0');
    EXPECT_DOUBLE_EQ(keyed.LimitPrice, 3500.5);
    EXPECT_EQ(keyed.OrderVolume, 3);
    EXPECT_EQ(keyed.RemainingVolume, 1);
    // The volumes come from separate fields: 13 holds the total of 3, 14 the remaining 1 and 16
    // the traded 2.
    EXPECT_EQ(keyed.TradedVolume, 2);
    EXPECT_EQ(keyed.MinimumVolume, 1);
    EXPECT_EQ(keyed.OrderType, '2');
    EXPECT_EQ(keyed.VolumeRule, '1');
    EXPECT_EQ(keyed.ConditionKind, '1');
    EXPECT_EQ(keyed.OrderSource, '0');
    EXPECT_STREQ(keyed.TradingDay, "20240612");
    EXPECT_STREQ(keyed.InsertDate, "20240612");
    EXPECT_STREQ(keyed.InsertTime, "r18");
    EXPECT_STREQ(keyed.ExchangeOrderID, "r17");
    EXPECT_STREQ(keyed.StatusText, CodeToText('a', TextTable::OrderStatusText));
    EXPECT_EQ(keyed.OrderStatus, ConvertCode('a', Dict::OrderStatusIn));
    EXPECT_EQ(keyed.OffsetFlags[1], '\0') << "one code only";

    const auto hashed = calls[1].As<CQarelFtdcOrderField>();
    // With field 35 filled, the name is put together from 33, 34 and 35: the strategy, a space,
    // and the two legs joined by '&'.
    EXPECT_STREQ(hashed.InstrumentID, "SP a1&b1");
    EXPECT_EQ(hashed.FrontID, 65) << "the hash of field 5, \"A\"";
    // Each character is added to 131 times the value so far. "A" gives 65; "B1" gives 66 * 131 +
    // 49 = 8695. An order without a key of its own thus gets the same numbers every time it is
    // decoded.
    EXPECT_EQ(hashed.SessionID, 'B' * 131 + '1') << "the hash of the business code";
    EXPECT_STREQ(hashed.OrderRef, "L9") << "field 4";
    EXPECT_EQ(hashed.OrderType, '5');
    EXPECT_STREQ(hashed.ExchangeID, "") << "an exchange that the table does not hold";

    const auto twoItems = calls[2].As<CQarelFtdcOrderField>();
    EXPECT_STREQ(twoItems.OrderRef, "r4") << "a key of two items takes the fallback";
    // Field 40 decides the order type: "0" gave '2' and "1" gave '5' above, and a blank gives '0'.
    EXPECT_EQ(twoItems.OrderType, '0');
    EXPECT_TRUE(calls[2].last);
}

TEST_F(QueryAnswerTest, TradeRowsTakeTheirOrderReferenceFromTheOrderTable)
{
    m_instance->AddExchange("SHFE", "SF", "00000000000000000001");
    CQarelFtdcOrderField order{};
    SetText(order.OrderRef, "42");
    SetText(order.ExchangeID, "SHFE");
    SetText(order.ExchangeOrderID, "SYS1");
    // Trade rows have no order reference. The decoder finds it by exchange and exchange order ID,
    // so the order must be in the table before the trade is decoded.
    m_instance->DataMgr().OrderTable().Add(order);

    Post(Func::QryTrade, 2, RecordLine({{3, "SF"}, {8, "0"}, {14, "4"}, {15, "71.5"}, {18, "SYS1"}, {24, "9"}}), false);
    Post(Func::QryTrade, 2, RecordLine({{3, "SF"}, {8, "1"}, {18, "SYS2"}, {26, "4"}}), true);
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 2u);
    const auto known = calls[0].As<CQarelFtdcTradeField>();
    EXPECT_STREQ(known.OrderRef, "42");
    EXPECT_STREQ(known.BrokerID, "9999");
    // Taken from the login and not from the row, whose unset fields would show an r value.
    EXPECT_STREQ(known.InvestorID, "u1");
    EXPECT_STREQ(known.InstrumentID, "r6");
    EXPECT_STREQ(known.TradeID, "r25");
    EXPECT_EQ(known.Volume, 4);
    EXPECT_DOUBLE_EQ(known.Price, 71.5);
    EXPECT_EQ(known.SequenceNo, 9);
    EXPECT_EQ(known.PriceSource, '1') << "a buy";
    EXPECT_EQ(known.TradeRole, '2');
    EXPECT_EQ(known.TradeSource, '0');
    EXPECT_STREQ(known.TradeDate, "20240612");
    const auto unknown = calls[1].As<CQarelFtdcTradeField>();
    // No order SYS2 is known: the trade is still delivered, with its reference left empty.
    EXPECT_STREQ(unknown.OrderRef, "");
    // Field 8 decides here: "0" gives '1' and "1" gives '2'.
    EXPECT_EQ(unknown.PriceSource, '2');
    EXPECT_EQ(unknown.TradeType, '4');
}

TEST_F(QueryAnswerTest, TradingAccountSumsFieldsAndCarriesTheWithdrawQuota)
{
    // The quota is not part of the row. It has to be stored before the message is posted, since it
    // is read during decoding.
    m_instance->DataMgr().SetWithdrawQuota(1234.5);
    CQarelFtdcQryTradingAccountField request{};
    SetText(request.BrokerID, "B7");
    SOVFMsgField msg = Message(
        kInstance, Func::QryTradingAccount, 6, request,
        RecordLine({{8, "100"}, {9, "1.5"}, {10, "2"}, {13, "10"}, {14, "5"}, {23, "40"}, {40, "14"}, {49, "7"}}));
    msg.IsLast = 1;
    Post(msg);
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u);
    const auto a = calls[0].As<CQarelFtdcTradingAccountField>();
    // B7 differs from the login's 9999 so that the source of the value can be told.
    EXPECT_STREQ(a.BrokerID, "B7") << "the request's broker";
    EXPECT_STREQ(a.AccountID, "r3");
    EXPECT_DOUBLE_EQ(a.Available, 100);
    // Fields 9 and 10 added: 1.5 + 2 = 3.5. The current margin is likewise the sum of fields 13
    // and 14, 10 + 5 = 15.
    EXPECT_DOUBLE_EQ(a.FrozenMargin, 3.5);
    EXPECT_DOUBLE_EQ(a.CurrentMargin, 15);
    // Field 23 less the current margin: 40 - 15 = 25.
    EXPECT_DOUBLE_EQ(a.DeliveryMargin, 25);
    EXPECT_DOUBLE_EQ(a.WithdrawQuota, 1234.5);
    EXPECT_DOUBLE_EQ(a.ExtAmount7, 7);
    EXPECT_DOUBLE_EQ(a.ExtAmount14, 14);
    // Unset fields hold text such as "r7", which reads as 0 instead of failing the row.
    EXPECT_DOUBLE_EQ(a.PrevBalance, 0) << "field 7 holds no number";
    EXPECT_STREQ(a.CurrencyID, "RMB");
    EXPECT_STREQ(a.TradingDay, "20240612");
}

TEST_F(QueryAnswerTest, LocalAnswersComeFromTheRequestAndTheDataManager)
{
    for (const char* exchange : {"DCE", "CZCE", "SHFE", ""}) {
        CQarelFtdcQryBrokerTradingAlgosField request{};
        SetText(request.BrokerID, "9999");
        SetText(request.ExchangeID, exchange);
        SetText(request.InstrumentID, "m2409");
        // The text is a request line, as the request thread forwards it for a local query, so the
        // record has to be made from the request structure.
        SOVFMsgField msg = Message(kInstance, Func::QryBrokerTradingAlgos, 8, request, "R||8|1001|");
        msg.IsLast = 1;
        Post(msg);
    }
    CQarelFtdcQrySettlementInfoConfirmField confirm{};
    SetText(confirm.BrokerID, "9999");
    SetText(confirm.InvestorID, "u1");
    SOVFMsgField msg = Message(kInstance, Func::QrySettlementInfoConfirm, 9, confirm, "R||9|1002|");
    msg.IsLast = 1;
    Post(msg);

    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 5u);
    // DCE gives '2', CZCE '3', and SHFE as well as a blank exchange the default '1'. The same code
    // goes into all three algorithm fields.
    const char expected[] = {'2', '3', '1', '1'};
    for (size_t i = 0; i < 4; ++i) {
        const auto algos = calls[i].As<CQarelFtdcBrokerTradingAlgosField>();
        EXPECT_EQ(algos.PositionAlgorithmCode, expected[i]) << i;
        EXPECT_EQ(algos.MarginRateAlgorithmCode, expected[i]);
        EXPECT_EQ(algos.AccountAlgorithmCode, expected[i]);
        EXPECT_STREQ(algos.InstrumentID, "m2409");
        EXPECT_TRUE(calls[i].last);
    }
    const auto confirmed = calls[4].As<CQarelFtdcSettlementInfoConfirmField>();
    EXPECT_STREQ(confirmed.InvestorID, "u1");
    // The date is the instance's trading day; no time is known locally, so that field stays empty.
    EXPECT_STREQ(confirmed.ConfirmDate, "20240612");
    EXPECT_STREQ(confirmed.ConfirmTime, "");
}

TEST_F(QueryAnswerTest, InstrumentQueryIsAnsweredFromTheTableUnlessItFailed)
{
    for (const char* id : {"cu2406", "cu2407"}) {
        SOVFInstrInfoField instrument{};
        SetText(instrument.Instrument.InstrumentID, id);
        SetText(instrument.Instrument.ExchangeID, "SHFE");
        m_instance->DataMgr().InstrumentTable().Add(instrument);
    }
    CQarelFtdcQryInstrumentField filter{};
    SetText(filter.ExchangeID, "SHFE");
    // Both instruments match this filter, so a decoder that went to the table without looking at
    // the error would deliver them here.
    SOVFMsgField failed = Message(kInstance, Func::QryInstrument, 10, filter, "10|||");
    SetError(failed, -20, "not logged in");
    Post(failed);
    Post(Message(kInstance, Func::QryInstrument, 11, filter, "11|||"));

    const auto calls = Drain();
    // One answer for the failure and one for each of the two matching instruments.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, -20);
    EXPECT_TRUE(calls[0].last);
    EXPECT_STREQ(calls[1].As<CQarelFtdcInstrumentField>().InstrumentID, "cu2406");
    // The posted message has no last flag of its own; the flag follows the position among the
    // matching instruments.
    EXPECT_FALSE(calls[1].last);
    EXPECT_STREQ(calls[2].As<CQarelFtdcInstrumentField>().InstrumentID, "cu2407");
    EXPECT_TRUE(calls[2].last);
}

TEST_F(QueryAnswerTest, OpenCombinationPositionsComeFromTheLoadedLegs)
{
    // An empty map: one answer without a record, success and last.
    Post(Message(kInstance, Func::QryInvestorOpenCombinePosition, 0, 0, "12|"));
    auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].requestId, 12) << "the request ID travels in the text";
    EXPECT_EQ(calls[0].errorId, 0);
    EXPECT_EQ(calls[0].errorMsg, OV_GBK("正确"));
    EXPECT_TRUE(calls[0].last);

    CTraderDataMgr& dataMgr = m_instance->DataMgr();
    // Added with leg 2 first, under one key, so that the name must come from the LegID order and
    // not from the order of arrival.
    for (int leg : {2, 1}) {
        COVInvestorOpenCombinePositionField record{};
        SetText(record.CombinationTradeID, "C1");
        SetText(record.InstrumentID, leg == 1 ? "a" : "b");
        record.LegID = leg;
        SCombPositionKey key{};
        SetText(key.CombPositionID, "C1");
        SetText(key.StrategyCode, "SP");
        dataMgr.AddCombPosition(key, record);
    }
    // Called after both legs are in, because a name needs all legs of its position: leg 1 is "a"
    // and leg 2 "b", which gives "SP a&b".
    dataMgr.BuildCombInstrumentNames();
    SOVFMsgField failed = Message(kInstance, Func::QryInvestorOpenCombinePosition, 0, 0, "13|");
    // This answer is made from the loaded legs alone, so the error must neither replace them nor
    // show up in a callback.
    SetError(failed, -3, "no connection");
    Post(failed);
    calls = Drain();
    ASSERT_EQ(calls.size(), 2u) << "one answer per leg, no answer without a record";
    EXPECT_TRUE(calls[0].hasRecord);
    EXPECT_EQ(calls[0].errorId, 0) << "the error block of the request is not looked at";
    EXPECT_FALSE(calls[0].last);
    EXPECT_TRUE(calls[1].last);
    EXPECT_EQ(calls[0].requestId, 13);
    // The name belongs to the whole position, so both legs carry the same one.
    for (const SCall& call : calls) {
        EXPECT_STREQ(call.As<COVInvestorOpenCombinePositionField>().CombInstrumentID, "SP a&b");
    }
    // One log line per leg, headed by the request ID from the text and not by the 0 in the
    // message.
    EXPECT_EQ(CLogCapture::Starting("CTraderLog::OnRspQryInvestorOpenCombinePosition_Log:$13|").size(), 2u);
}

}  // namespace
}  // namespace ov::test
