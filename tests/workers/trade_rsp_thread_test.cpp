// The trade-answer thread: refused requests answered with the caller's own
// record and the error, successful order-type requests rebuilt into push
// lines of the gateway's form, the other answers' records and last flags.
#include "workers/trade_rsp_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "workers_test_support.h"

namespace ov::test {
namespace {

constexpr int kInstance = 1;
// An answer of a second instance closes each test: its callback shows that
// everything posted before it has been handled.
constexpr int kOther = 2;
constexpr int kSentinelId = -77;

class TradeAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_instance = m_registry.Add(kInstance, 0);
        m_instance->LogIn();
        m_instance->Info().FrontNo = 1234;
        auto& callbacks = m_instance->Callbacks();
        callbacks.trader = &m_trader;
        callbacks.cnd = &m_cnd;
        callbacks.option = &m_option;
        callbacks.xtr = &m_xtr;
        m_registry.Add(kOther, 1)->Callbacks().cnd = &m_cnd;
        m_thread = std::make_unique<CTraderRspTradeThread>(m_registry);
        ASSERT_TRUE(m_thread->Start());
    }
    void TearDown() override { m_thread.reset(); }

    void Post(const SOVFMsgField& msg) { ASSERT_TRUE(m_registry.Queues().Push(TQ_TRADE_RSP, msg)); }

    // Every callback of the messages posted so far, once all are handled.
    std::vector<SCall> Drain()
    {
        SOVFMsgField sentinel = Message(kOther, Func::Cnd6080, kSentinelId, 0);
        SetError(sentinel, 99, "closes the test");
        Post(sentinel);
        std::vector<SCall> calls;
        EXPECT_TRUE(Eventually([&] {
            calls = m_recorder.Calls();
            return calls.size() > m_seen && calls.back().requestId == kSentinelId;
        }));
        // The calls since the last drain, without its closing one.
        std::vector<SCall> fresh(calls.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, calls.size())),
                                 calls.end());
        m_seen = calls.size();
        if (!fresh.empty()) {
            fresh.pop_back();
        }
        return fresh;
    }

    // The lines that reached the return queue.
    std::vector<SOVFMsgField> Returns()
    {
        std::vector<SOVFMsgField> out;
        while (auto msg = m_registry.Pop(TQ_RTN, 0ms)) {
            out.push_back(*msg);
        }
        return out;
    }

    size_t m_seen = 0;
    CLogCapture m_log;
    CTestRegistry m_registry;
    std::shared_ptr<CTestInstance> m_instance;
    CCallRecorder m_recorder;
    CTraderAnswers m_trader{m_recorder};
    CCndAnswers m_cnd{m_recorder};
    COptionAnswers m_option{m_recorder};
    CXtrAnswers m_xtr{m_recorder};
    std::unique_ptr<CTraderRspTradeThread> m_thread;
};

CQarelFtdcInputOrderField InsertRequest()
{
    CQarelFtdcInputOrderField r{};
    SetText(r.BrokerID, "9999");
    SetText(r.InvestorID, "u1");
    SetText(r.InstrumentID, "IF2406");
    SetText(r.OrderRef, "000012");
    r.Direction = '0';
    r.LimitPrice = 3500.2;
    r.OrderVolume = 3;
    r.RequestID = 7;
    return r;
}

// Requests of whatever type, filled with a recognisable byte pattern: the
// decoders must hand the caller's bytes back untouched.
template <class Record>
Record Patterned()
{
    Record r;
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) {
        bytes[i] = static_cast<unsigned char>('A' + i % 26);
    }
    return r;
}

TEST_F(TradeAnswerTest, RefusedOrderInsertGetsTheCallersRecordAndTheError)
{
    const auto request = InsertRequest();
    SOVFMsgField msg = Message(kInstance, Func::OrderInsert, 7, request);
    SetError(msg, 31, "no such instrument");
    Post(msg);

    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "OnRspOrderInsert");
    ASSERT_TRUE(calls[0].hasRecord);
    EXPECT_EQ(std::memcmp(calls[0].record.data(), &request, sizeof request), 0) << "the caller's own record";
    EXPECT_EQ(calls[0].errorId, 31);
    EXPECT_EQ(calls[0].errorMsg, "no such instrument");
    EXPECT_EQ(calls[0].requestId, 7);
    EXPECT_TRUE(calls[0].last);
    EXPECT_TRUE(Returns().empty());
    const auto log = CLogCapture::Starting("ErrorOnRspOrderInsert$");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ErrorOnRspOrderInsert$7|true|31|no such instrument|");
}

// Each refused request goes back to its own callback with the request
// record as the caller gave it.
TEST_F(TradeAnswerTest, EveryRefusedRequestReachesItsCallbackWithTheRequest)
{
    struct SCase {
        int func;
        const char* callback;
        bool messageLast;  // the callback's last flag is the message's, not true
    };
    const SCase cases[] = {
        {Func::OrderInsert, "OnRspOrderInsert", false},
        {Func::CombOrderInsert, "OnRspOrderInsert", false},
        {Func::OrderAction, "OnRspOrderAction", false},
        {Func::CombOrderAction, "OnRspOrderAction", false},
        {Func::ExecOrderInsertExec, "OnRspExecOrderInsert", false},
        {Func::ExecOrderInsertAbandon, "OnRspExecOrderInsert", false},
        {Func::OVExecOrderInsertFirst, "OnRspOVExecOrderInsert", false},
        {Func::OVExecOrderInsertLast, "OnRspOVExecOrderInsert", false},
        {Func::ExecOrderAction, "OnRspExecOrderAction", false},
        {Func::ForQuoteInsert, "OnRspForQuoteInsert", false},
        {Func::QuoteInsert, "OnRspQuoteInsert", false},
        {Func::FromBankToFuture, "OnRspFromBankToFutureByFuture", false},
        {Func::Logout, "OnRspUserLogout", true},
        {Func::SettlementInfoConfirm, "OnRspSettlementInfoConfirm", true},
        {Func::BulkCancel, "OnRspBulkCancelOrder", true},
        {Func::BulkCancel2, "OnRspBulkCancelOrder", true},
        {Func::Xtr6330, "OnRspXtr6330", false},
    };
    // As large as the message's copy: each decoder takes its own size of it.
    struct SBig {
        char bytes[sizeof(SOVFMsgField::ReqData)];
    };
    const auto request = Patterned<SBig>();
    for (const SCase& c : cases) {
        SOVFMsgField msg = Message(kInstance, c.func, 40, request);
        msg.IsLast = 0;
        SetError(msg, 12, "refused");
        Post(msg);
    }
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), std::size(cases));
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(cases[i].func);
        EXPECT_EQ(calls[i].name, cases[i].callback);
        ASSERT_TRUE(calls[i].hasRecord);
        EXPECT_EQ(std::memcmp(calls[i].record.data(), &request, calls[i].record.size()), 0);
        EXPECT_EQ(calls[i].errorId, 12);
        EXPECT_EQ(calls[i].requestId, 40);
        EXPECT_EQ(calls[i].last, !cases[i].messageLast);
    }
    EXPECT_TRUE(Returns().empty());
}

// A successful order-type request: no response callback, one line of the
// gateway's form on the return queue. The expected fields are those of
// the line layouts, spot-checked at the ends of every run of answer fields.
TEST_F(TradeAnswerTest, SuccessfulOrderTypeRequestsBecomePushLines)
{
    CQarelFtdcInputOrderActionField action{};
    action.FrontID = 3;
    action.SessionID = 77;
    SetText(action.OrderRef, "12");
    CQarelFtdcInputExecOrderActionField execAction{};
    execAction.FrontID = 3;
    execAction.SessionID = 77;
    SetText(execAction.ExecOrderRef, "5");

    struct SCase {
        int func;
        SOVFMsgField msg;
        int code;
        size_t fieldCount;
        std::vector<std::pair<int, std::string>> fields;
    };
    // A combination order names its legs, which the report takes from it.
    CQarelFtdcInputOrderField combInsert = InsertRequest();
    SetText(combInsert.InstrumentID, "SP a1&b2");
    CQarelFtdcInputOrderField combInsertNoStrategy = InsertRequest();
    SetText(combInsertNoStrategy.InstrumentID, "a1&b2");
    const auto answer = AnswerLine(8);
    const std::vector<SCase> cases = {
        {Func::OrderInsert,
         Message(kInstance, Func::OrderInsert, 8, InsertRequest(), answer),
         Push::Order,
         50,
         {{0, "B"},
          {1, ""},
          {2, ""},
          {3, "16002"},
          {4, ""},
          {6, ""},
          {7, "u1"},
          {8, "a4"},
          {36, "a32"},
          {37, "0"},
          {38, ""},
          {39, ""},
          {40, "0"},
          {41, "a33"},
          {49, "a41"}}},
        {Func::CombOrderInsert,
         Message(kInstance, Func::CombOrderInsert, 8, combInsert, answer),
         Push::CombOrder,
         44,
         {{3, "16008"},
          {5, ""},
          {6, "a1"},
          {7, "b2"},
          {8, "a5"},
          {28, "a25"},
          {29, "SP"},
          {30, "a27"},
          {39, "a36"},
          {40, "0"},
          {41, "a45"},
          {43, "a47"}}},
        {Func::CombOrderInsert,
         Message(kInstance, Func::CombOrderInsert, 8, combInsertNoStrategy, answer),
         Push::CombOrder,
         44,
         {{6, "a1"}, {7, "b2"}, {29, "a26"}}},
        {Func::OrderAction,
         Message(kInstance, Func::OrderAction, 8, action, answer),
         Push::OrderAction,
         52,
         {{3, "16004"}, {7, "u1"}, {8, "a5"},   {9, "a14"},  {10, ""},        {12, ""},    {13, "a7"},
          {14, "a8"},   {15, ""},  {20, ""},    {21, "a9"},  {22, ""},        {23, "a11"}, {24, "a12"},
          {25, "a10"},  {26, ""},  {32, ""},    {33, "a13"}, {34, ""},        {40, ""},    {41, "a15"},
          {42, "0"},    {45, ""},  {46, "a16"}, {48, ""},    {49, "3#77#12"}, {50, "a17"}, {51, "a18"}}},
        {Func::CombOrderAction,
         Message(kInstance, Func::CombOrderAction, 8, action, answer),
         Push::CombOrderAction,
         44,
         {{3, "16009"}, {7, "a4"}, {39, "a36"}, {40, "0"}, {41, ""}, {42, ""}, {43, "3#77#12"}}},
        {Func::ExecOrderInsertExec,
         Message(kInstance, Func::ExecOrderInsertExec, 8, 0, answer),
         Push::ExecOrder,
         41,
         {{3, "16012"},
          {7, "u1"},
          {8, "a5"},
          {22, "a19"},
          {23, ""},
          {24, "a20"},
          {25, ""},
          {26, ""},
          {27, "a21"},
          {40, "a34"}}},
        {Func::OVExecOrderInsertFirst + 1,
         Message(kInstance, Func::OVExecOrderInsertFirst + 1, 8, 0, answer),
         Push::ExecOrder,
         41,
         {{3, "16012"}, {8, "a5"}, {40, "a34"}}},
        {Func::ExecOrderAction,
         Message(kInstance, Func::ExecOrderAction, 8, execAction, answer),
         Push::ExecOrderAction,
         41,
         {{3, "16013"}, {7, "u1"}, {8, "a5"},   {15, "a12"},    {16, ""}, {18, ""}, {19, "a13"},
          {21, "a15"},  {22, ""},  {23, ""},    {24, "a16"},    {25, ""}, {26, ""}, {27, "a17"},
          {28, "a18"},  {29, ""},  {30, ""},    {31, "3#77#5"}, {32, ""}, {33, ""}, {34, "a20"},
          {36, "a22"},  {37, ""},  {38, "a23"}, {40, "a25"}}},
        {Func::Xtr6330,
         Message(kInstance, Func::Xtr6330, 8, 0, answer),
         Push::MatchOrder,
         54,
         {{3, "16016"},
          {4, ""},
          {5, ""},
          {6, "a7"},
          {7, "a10"},
          {8, "a4"},
          {9, "a5"},
          {10, "a6"},
          {11, "a8"},
          {12, "a9"},
          {13, "a11"},
          {53, "a51"}}},
    };
    for (const SCase& c : cases) {
        Post(c.msg);
    }
    EXPECT_TRUE(Drain().empty()) << "no response callback for a successful order";
    const auto returns = Returns();
    ASSERT_EQ(returns.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].func);
        const SOVFMsgField& line = returns[i];
        EXPECT_EQ(line.FuncNo, cases[i].code);
        EXPECT_EQ(line.RequestID, Source::Library);
        EXPECT_EQ(line.IsLast, 1);
        EXPECT_EQ(line.InstanceNo, kInstance);
        const auto fields = RawFields(line.Text);
        EXPECT_EQ(fields.size(), cases[i].fieldCount) << line.Text;
        for (const auto& [index, value] : cases[i].fields) {
            ASSERT_LT(static_cast<size_t>(index), fields.size());
            EXPECT_EQ(fields[static_cast<size_t>(index)], value) << "field " << index;
        }
    }
}

TEST_F(TradeAnswerTest, NoLineIsBuiltWhenTheGatewayPushesOrdersItself)
{
    m_instance->Info().Pa5457 = 1;
    for (int func : {int(Func::OrderInsert), int(Func::CombOrderInsert), int(Func::OrderAction),
                     int(Func::CombOrderAction), int(Func::ExecOrderInsertExec), int(Func::OVExecOrderInsertLast),
                     int(Func::ExecOrderAction), int(Func::Xtr6330)}) {
        Post(Message(kInstance, func, 8, InsertRequest(), AnswerLine(8)));
    }
    EXPECT_TRUE(Drain().empty());
    EXPECT_TRUE(Returns().empty());
}

TEST_F(TradeAnswerTest, CallbacksGoOnlyToRegisteredCallbackObjects)
{
    m_instance->Callbacks().trader = nullptr;
    m_instance->Callbacks().xtr = nullptr;
    SOVFMsgField insert = Message(kInstance, Func::OrderInsert, 7, InsertRequest());
    SetError(insert, 31, "refused");
    Post(insert);
    SOVFMsgField match = Message(kInstance, Func::Xtr6330, 7, 0);
    SetError(match, 31, "refused");
    Post(match);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(CLogCapture::Starting("ErrorOnRspOrderInsert$7|").size(), 1u) << "the log line is written all the same";

    m_instance->Callbacks().released = true;
    Post(insert);
    EXPECT_TRUE(Drain().empty()) << "nor after the instance was released";
}

TEST_F(TradeAnswerTest, LoginAnswerCarriesTheAnswersRequestIdAndTheSession)
{
    SOVFMsgField msg = Message(kInstance, Func::Login, 5, 0, AnswerLine(9, {{23, "OVSYS"}, {41, "77"}}));
    Post(msg);
    SOVFMsgField refused = Message(kInstance, Func::Login, 6, 0);
    SetError(refused, -12, "login failed");
    Post(refused);

    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "OnRspUserLogin");
    EXPECT_EQ(calls[0].requestId, 9) << "from the answer's field 2";
    EXPECT_TRUE(calls[0].last);
    const auto login = calls[0].As<CQarelFtdcRspUserLoginField>();
    EXPECT_STREQ(login.TradingDay, "20240612");
    EXPECT_STREQ(login.LoginTime, "09:00:01");
    EXPECT_STREQ(login.BrokerID, "9999");
    EXPECT_STREQ(login.UserID, "u1");
    EXPECT_STREQ(login.SystemName, "OVSYS");
    EXPECT_EQ(login.FrontID, 1234);
    EXPECT_EQ(login.SessionID, 77);
    EXPECT_STREQ(login.MaxOrderRef, "1");
    EXPECT_STREQ(login.SHFETime, "09:00:02");
    EXPECT_STREQ(login.INETime, "09:00:06");

    EXPECT_FALSE(calls[1].hasRecord);
    EXPECT_EQ(calls[1].errorId, -12);
    EXPECT_EQ(calls[1].requestId, 6) << "no answer line: the message's own ID";
    EXPECT_EQ(CLogCapture::Starting("CTraderLog::OnRspUserLogin_Log:$9|true|").size(), 1u);
    EXPECT_EQ(CLogCapture::Starting("ErrorOnRspUserLogin$6|true|-12|").size(), 1u);
}

// The answers that are not orders: which callback, with which record, and
// which last flag, on success and on failure.
TEST_F(TradeAnswerTest, OtherAnswersAndTheirLastFlags)
{
    struct SCase {
        int func;
        bool refused;
        const char* callback;  // nullptr: no callback at all
        bool hasRecord;
        bool last;
    };
    const SCase cases[] = {
        {Func::Logout, false, "OnRspUserLogout", true, false},
        {Func::SettlementInfoConfirm, false, "OnRspSettlementInfoConfirm", true, false},
        {Func::ForQuoteInsert, false, "OnRspForQuoteInsert", true, true},
        {Func::QuoteInsert, false, nullptr, false, false},
        {Func::QuoteAction, false, nullptr, false, false},
        {Func::FromBankToFuture, false, "OnRspFromBankToFutureByFuture", true, false},
        {Func::FromFutureToBank, false, "OnRspFromFutureToBankByFuture", true, false},
        {Func::FromFutureToBank, true, "OnRspFromFutureToBankByFuture", false, true},
        {Func::UserPasswordUpdate, true, "OnRspUserPasswordUpdate", false, true},
        {Func::Cnd6077, false, "OnRspCnd6077", true, false},
        {Func::Cnd6077, true, "OnRspCnd6077", false, true},
        {Func::Option6268, false, "OnRspOption6268", true, false},
        {Func::Option6268, true, "OnRspOption6268", false, true},
        {6999, false, nullptr, false, false},
    };
    for (const SCase& c : cases) {
        SOVFMsgField msg = Message(kInstance, c.func, 21, InsertRequest(), AnswerLine(21));
        msg.IsLast = 0;
        if (c.refused) {
            SetError(msg, 5, "refused");
        }
        Post(msg);
    }
    const auto calls = Drain();
    size_t next = 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.func);
        if (c.callback == nullptr) {
            continue;
        }
        ASSERT_LT(next, calls.size());
        const SCall& call = calls[next++];
        EXPECT_EQ(call.name, c.callback);
        EXPECT_EQ(call.hasRecord, c.hasRecord);
        EXPECT_EQ(call.last, c.last);
        EXPECT_EQ(call.errorId, c.refused ? 5 : 0);
        EXPECT_EQ(call.requestId, 21);
    }
    EXPECT_EQ(next, calls.size()) << "no further callbacks";
    EXPECT_TRUE(Returns().empty());
}

TEST_F(TradeAnswerTest, PasswordChangeKeepsTheNewPasswordInTheLoginKey)
{
    CQarelFtdcUserPasswordUpdateField request{};
    SetText(request.BrokerID, "other");
    SetText(request.UserID, "other");
    SetText(request.OldPassword, "secret");
    SetText(request.NewPassword, "n3w");
    Post(Message(kInstance, Func::UserPasswordUpdate, 4, request, AnswerLine(4)));

    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u);
    const auto answer = calls[0].As<CQarelFtdcUserPasswordUpdateField>();
    EXPECT_STREQ(answer.BrokerID, "9999") << "the login's";
    EXPECT_STREQ(answer.UserID, "u1");
    EXPECT_STREQ(answer.OldPassword, "secret");
    EXPECT_STREQ(answer.NewPassword, "n3w");
    EXPECT_STREQ(m_instance->DataMgr().LoginInfo().Password, "n3w");
    EXPECT_EQ(m_instance->DataMgr().LoginKey(), "9999|other#OVF|u1|n3w") << "later commands carry the new password";
}

TEST_F(TradeAnswerTest, TransferIsRebuiltFromTheAnswer)
{
    const auto answer = AnswerLine(
        3,
        {{4, "FUND01"}, {5, "20240612000123"}, {7, "ICB"}, {8, "6222"}, {9, "10:11:12"}, {10, "dg"}, {11, "1500.5"}});
    SOVFMsgField msg = Message(kInstance, Func::FromBankToFuture, 3, Patterned<CQarelFtdcReqTransferField>(), answer);
    msg.IsLast = 1;
    Post(msg);
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 1u);
    const auto t = calls[0].As<CQarelFtdcReqTransferField>();
    EXPECT_STREQ(t.TransferKindCode, "202001");
    EXPECT_STREQ(t.BankID, "ICB");
    EXPECT_STREQ(t.BrokerID, "9999");
    EXPECT_STREQ(t.TradeDate, "20240612");
    EXPECT_STREQ(t.TradeTime, "10:11:12");
    EXPECT_STREQ(t.BankSerial, "000123") << "field 5 from its ninth character";
    EXPECT_EQ(t.PlatformSerial, 123);
    EXPECT_EQ(t.FuturesSerial, 123);
    EXPECT_STREQ(t.BankAccount, "6222");
    EXPECT_STREQ(t.AccountID, "FUND01");
    EXPECT_STREQ(t.CurrencyID, "RMB");
    EXPECT_DOUBLE_EQ(t.TradeAmount, 1500.5);
    EXPECT_STREQ(t.Digest, "dg");
    EXPECT_EQ(t.BankAccountType, '1');
    EXPECT_EQ(t.RequestID, 3);
    EXPECT_EQ(t.TransferStatus, '0');
    EXPECT_STREQ(t.UserID, "") << "the request's other fields are cleared";
    EXPECT_TRUE(calls[0].last);
}

TEST_F(TradeAnswerTest, ConditionalOrderAndKeyRecords)
{
    m_instance->AddExchange("SHFE", "SF", "00000000000000000001");
    Post(Message(kInstance, Func::Cnd6077, 2, 0,
                 AnswerLine(2, {{4, "501"}, {6, "SF"}, {8, "cu2406"}, {9, ""}, {10, "0"}, {22, "2"}, {14, "6"}})));
    Post(Message(kInstance, Func::Option6268, 2, 0, AnswerLine(2, {{4, "44"}, {5, "88"}})));
    const auto calls = Drain();
    ASSERT_EQ(calls.size(), 2u);
    const auto cnd = calls[0].As<COVCnd6077OrderField>();
    EXPECT_STREQ(cnd.BrokerID, "9999");
    EXPECT_STREQ(cnd.InvestorID, "u1");
    EXPECT_EQ(cnd.CndOrderNo, 501);
    EXPECT_STREQ(cnd.ExchangeID, "SHFE");
    EXPECT_STREQ(cnd.InstrumentID, "cu2406");
    EXPECT_EQ(cnd.OrderStatus, 'b') << "a blank status";
    EXPECT_EQ(cnd.Volume, 6);
    EXPECT_EQ(cnd.Code1, CTraderDataMgr::MapCondOrderStatus('2', '0'));
    EXPECT_STREQ(cnd.Text9, "a44");
    EXPECT_EQ(calls[1].As<COVCndKeyField>().CndOrderNo, 88) << "6268 reads field 5";
}

TEST_F(TradeAnswerTest, BulkCancelResultsBecomeCancelLinesOfKnownOrders)
{
    m_instance->AddExchange("SHFE", "SF", "00000000000000000001");
    CQarelFtdcOrderField order{};
    order.FrontID = 1;
    order.SessionID = 2;
    SetText(order.OrderRef, "9");
    SetText(order.ExchangeID, "SHFE");
    SetText(order.LocalOrderNo, "L1");
    SetText(order.BusinessCode, "B1");
    SetText(order.InstrumentID, "cu2406");
    order.OrderVolume = 10;
    order.TradedVolume = 3;
    m_instance->DataMgr().OrderTable().Add(order);

    const std::string known = "A|M|0|0|x|00000000000000000001|B1|L1|";
    Post(Message(kInstance, Func::BulkCancel2, 1, 0, known));
    Post(Message(kInstance, Func::BulkCancel, 1, 0, known));
    Post(Message(kInstance, Func::BulkCancel, 1, 0, "A|M|0|0|x|00000000000000000001|B1|L2|"));
    EXPECT_TRUE(Drain().empty());

    const auto returns = Returns();
    ASSERT_EQ(returns.size(), 2u) << "nothing for an order that is not known";
    const auto comb = RawFields(returns[0].Text);
    EXPECT_EQ(returns[0].FuncNo, Push::CombOrderAction);
    EXPECT_EQ(returns[0].RequestID, Source::Library);
    EXPECT_EQ(comb[3], "16009");
    EXPECT_EQ(comb[7], "u1");
    EXPECT_EQ(comb[8], "L1");
    EXPECT_EQ(comb[13], "SF");
    EXPECT_EQ(comb[14], "00000000000000000001");
    EXPECT_EQ(comb[15], "B1");
    EXPECT_EQ(comb[24], "7");
    EXPECT_EQ(comb[25], "3");
    EXPECT_EQ(comb[27], "10");
    EXPECT_EQ(comb[43], "1#2#9") << "the stored order's key";
    EXPECT_EQ(comb.size(), 48u);
    const auto plain = RawFields(returns[1].Text);
    EXPECT_EQ(returns[1].FuncNo, Push::OrderAction);
    EXPECT_EQ(plain[3], "16004");
    EXPECT_EQ(plain[0], "R");
    EXPECT_EQ(plain[7], "u1");
    EXPECT_EQ(plain[8], "L1");
    EXPECT_EQ(plain[9], "SF");
    EXPECT_EQ(plain[11], "cu2406");
    EXPECT_EQ(plain[13], "f");
    EXPECT_EQ(plain[14], OV_GBK("等待撤除"));
    EXPECT_EQ(plain[21], "10");
    EXPECT_EQ(plain[23], "3");
    EXPECT_EQ(plain[25], "7");
    EXPECT_EQ(plain[35], "00000000000000000001");
    EXPECT_EQ(plain[41], "B1");
    EXPECT_EQ(plain[42], "0");
    EXPECT_EQ(plain[49], "1#2#9") << "the stored order's key";
    EXPECT_EQ(plain.size(), 53u);
}

// A cancel that names its order only by the exchange's order number: the
// line takes the key of the stored order of that number, and the request's
// own fields when no order has it.
TEST_F(TradeAnswerTest, CancelByExchangeOrderNumberCarriesTheStoredOrdersKey)
{
    CQarelFtdcOrderField order{};
    order.FrontID = 1;
    order.SessionID = 2;
    SetText(order.OrderRef, "9");
    SetText(order.ExchangeID, "SHFE");
    SetText(order.ExchangeOrderID, "100007");
    m_instance->DataMgr().OrderTable().Add(order);

    auto byNumber = [](const char* exchange, const char* number) {
        CQarelFtdcInputOrderActionField a{};
        SetText(a.ExchangeID, exchange);
        SetText(a.ExchangeOrderID, number);
        return a;
    };
    const auto answer = AnswerLine(8);
    Post(Message(kInstance, Func::OrderAction, 8, byNumber("SHFE", "100007"), answer));
    Post(Message(kInstance, Func::CombOrderAction, 8, byNumber("SHFE", "100007"), answer));
    Post(Message(kInstance, Func::OrderAction, 8, byNumber("SHFE", "100008"), answer));
    Post(Message(kInstance, Func::OrderAction, 8, byNumber("DCE", "100007"), answer));
    EXPECT_TRUE(Drain().empty());
    const auto returns = Returns();
    ASSERT_EQ(returns.size(), 4u);
    EXPECT_EQ(FieldOf(returns[0].Text, 49), "1#2#9");
    EXPECT_EQ(FieldOf(returns[1].Text, 43), "1#2#9");
    EXPECT_EQ(FieldOf(returns[2].Text, 49), "0#0#") << "no order of that number";
    EXPECT_EQ(FieldOf(returns[3].Text, 49), "0#0#") << "that number at another exchange";
}

}  // namespace
}  // namespace ov::test
