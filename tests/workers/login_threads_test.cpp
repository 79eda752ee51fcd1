// The connect thread and the trade request thread, running, against the
// simulated gateway: a connect message ends in OnFrontConnected, a login
// message in the login answer on the trade-answer queue, and trade requests
// in their answers, including the conditional order sent twice and the bulk
// cancel fetched result by result.
#include <optional>
#include <string>
#include <tuple>

#include "datamgr/login_world.h"
#include "datamgr/sync_text.h"
#include "foundation/gbk.h"
#include "workers/conn_thread.h"
#include "workers/trade_req_thread.h"

namespace ovtest {
namespace {

using ov::SOVFMsgField;
using ov::TQ_CONN_REQ;
using ov::TQ_QRY_REQ;
using ov::TQ_TRADE_REQ;
using ov::TQ_TRADE_RSP;

const char* const kCorrect = OV_GBK("正确");

class LoginThreadsTest : public CLoginWorld {
protected:
    void SetUp() override
    {
        CLoginWorld::SetUp();
        m_instance = MakeInstance();
        m_instance->Callbacks().trader = &m_spi;
        m_conn = std::make_unique<ov::CTraderReqConnThread>(m_registry);
        m_trade = std::make_unique<ov::CTraderReqTradeThread>(m_registry);
        ASSERT_TRUE(m_conn->Start());
        ASSERT_TRUE(m_trade->Start());
    }

    void TearDown() override
    {
        m_conn.reset();
        m_trade.reset();
        CLoginWorld::TearDown();
    }

    ov::CTraderDataMgr& Dm() { return m_instance->DataMgr(); }

    // What Init does: the trade connection started, state 1, a connect
    // message; then waits for the front.
    void Connect(const std::vector<std::string>& fronts)
    {
        for (const std::string& f : fronts) {
            Dm().RegisterFront(f.c_str());
        }
        ov::transport::TransportStartConnect(0);
        Dm().SetState(ov::State::Initialised);
        SOVFMsgField connect{};
        connect.InstanceNo = 1;
        ASSERT_TRUE(m_registry.Queues().Push(TQ_CONN_REQ, connect));
        ASSERT_EQ(m_log.Of("OnFrontConnected", 1).size(), 1u);
    }

    // A request as the request methods queue it; its answer.
    std::optional<SOVFMsgField> Request(int function, const std::string& line, int requestId = 7)
    {
        SOVFMsgField msg{};
        msg.InstanceNo = 1;
        msg.FuncNo = function;
        msg.RequestID = requestId;
        std::strncpy(msg.Text, line.c_str(), sizeof msg.Text - 1);
        std::strcpy(msg.RspInfo.ErrorMsg, kCorrect);
        EXPECT_TRUE(m_registry.Queues().Push(TQ_TRADE_REQ, msg));
        SOVFMsgField answer{};
        if (!PopOne(TQ_TRADE_RSP, answer)) {
            return std::nullopt;
        }
        return answer;
    }

    std::optional<SOVFMsgField> LogIn() { return Request(ov::Func::Login, LoginCommand(5), 5); }

    std::string Live() const { return "tcp://127.0.0.1:" + std::to_string(m_sim.Port()); }

    int LinesOf(int function) const
    {
        int n = 0;
        for (const ovsim::SEvent& e : m_sim.Lines()) {
            n += e.function == function ? 1 : 0;
        }
        return n;
    }

    std::shared_ptr<CTestInstance> m_instance;
    CCallLog m_log;
    CTraderRecorder m_spi{m_log};
    std::unique_ptr<ov::CTraderReqConnThread> m_conn;
    std::unique_ptr<ov::CTraderReqTradeThread> m_trade;
};

TEST_F(LoginThreadsTest, ConnectsThroughTheSecondFrontAndLogsInOnceSynchronised)
{
    Connect({"tcp://127.0.0.1:1", Live()});
    EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
    EXPECT_EQ(Dm().CurrentFront().Port, m_sim.Port());

    const std::optional<SOVFMsgField> answer = LogIn();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->FuncNo, ov::Func::Login);
    EXPECT_EQ(answer->InstanceNo, 1);
    EXPECT_EQ(answer->RspInfo.ErrorID, 0);
    EXPECT_STREQ(answer->RspInfo.ErrorMsg, kCorrect);
    EXPECT_EQ(answer->IsLast, 0);
    const ov::CRow line(answer->Text);
    EXPECT_EQ(line[0], "A");
    EXPECT_EQ(line[2], "5") << "the answer carries the login's request ID";
    EXPECT_EQ(line[23], "12345678 front");

    EXPECT_EQ(Dm().GetState(), ov::State::LoggedIn);
    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::SessionNo), 77);
    EXPECT_EQ(Dm().LoginText(), kSessionText);
    EXPECT_EQ(Dm().GetLoginAnswerFlag(), 'K');
    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::FrontNo), ov::HashString("front-7"));
    EXPECT_EQ(Dm().TradingDay(), kTradingDay);
    EXPECT_EQ(Dm().InstrumentTable().Size(), 5u);
    EXPECT_EQ(Drain(TQ_QRY_REQ).size(), 6u);

    // The login went out on the trade connection as the request built it.
    auto login = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; });
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->Field(6), kUser);
    EXPECT_EQ(login->Field(26), "3");
}

TEST_F(LoginThreadsTest, ALoginThatFailsLeavesTheInstanceConnected)
{
    struct SCase {
        const char* name;
        int function;
        const char* reply;
        int errorId;
        const char* errorMsg;
        int notAsked;  // a function that must not have been asked (0: none)
    };
    const SCase cases[] = {
        {"refused", 6011, "N|101|wrong password", 101, "wrong password", 9901},
        {"exchanges", 6038, "N|5|x", 1, OV_GBK("不在已同步状态：交易所查询失败"), 6030},
        {"trading codes", 6040, "N|5|x", 1, OV_GBK("不在已同步状态：交易编码查询失败"), 6042},
        {"bank accounts", 6042, "N|5|x", 0, kCorrect, 0},
    };
    Connect({Live()});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptChain();
        m_sim.Answer(c.function, c.reply);
        const size_t before = m_sim.Lines().size();
        Dm().SetState(ov::State::FrontConnected);
        const std::optional<SOVFMsgField> answer = LogIn();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->RspInfo.ErrorID, c.errorId);
        EXPECT_STREQ(answer->RspInfo.ErrorMsg, c.errorMsg);
        EXPECT_EQ(Dm().GetState(), c.errorId == 0 ? ov::State::LoggedIn : ov::State::FrontConnected);
        const auto lines = m_sim.Lines();
        for (size_t i = before; c.notAsked != 0 && i < lines.size(); ++i) {
            EXPECT_NE(lines[i].function, c.notAsked);
        }
        Drain(TQ_QRY_REQ);
        ov::transport::TransportClose(0);
    }
}

TEST_F(LoginThreadsTest, ALoginWithoutAReachableGatewayCarriesTheTransportsError)
{
    Connect({Live()});
    ov::SOVFFrontAddressField front = Dm().CurrentFront();
    front.Port = 1;
    Dm().SetCurrentFront(front);
    const std::optional<SOVFMsgField> answer = LogIn();
    ASSERT_TRUE(answer.has_value());
    EXPECT_LT(answer->RspInfo.ErrorID, 0);
    char text[256] = {};
    ov::transport::TransportGetErrorMsg(answer->RspInfo.ErrorID, text, sizeof text);
    EXPECT_STREQ(answer->RspInfo.ErrorMsg, text);
    EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
}

// The connection is lost while the reference data loads, at a step whose own
// failure would not stop the login: the login fails with the transport's text
// for a connection that is not up, and the instance stays below logged in,
// also when the transport has logged the connection in again by the time the
// steps end.
TEST_F(LoginThreadsTest, ALoginWhoseConnectionIsLostMeanwhileIsNotLoggedIn)
{
    Connect({Live()});
    m_sim.Handle(6042, [this](const ovsim::SEvent& line) -> std::optional<ovsim::SReply> {
        m_sim.Cut(line.connection);
        return std::nullopt;
    });
    const std::optional<SOVFMsgField> answer = LogIn();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->RspInfo.ErrorID, -20);
    EXPECT_STREQ(answer->RspInfo.ErrorMsg, OV_GBK("[OVI]和服务器的连接还未建立，无法执行命令."));
    EXPECT_EQ(answer->RequestID, 5);
    EXPECT_NE(Dm().GetState(), ov::State::LoggedIn);
}

class TradeRequestsTest : public LoginThreadsTest {
protected:
    void SetUp() override
    {
        LoginThreadsTest::SetUp();
        Connect({Live()});
        const std::optional<SOVFMsgField> answer = LogIn();
        ASSERT_TRUE(answer.has_value());
        ASSERT_EQ(answer->RspInfo.ErrorID, 0);
        Drain(TQ_QRY_REQ);
    }

    std::string Line(int function, const std::string& more = "") const
    {
        return "R||7|" + std::to_string(function) + "|" + LoginKey() + "|" + more;
    }
};

TEST_F(TradeRequestsTest, ATradeRequestGetsOneAnswer)
{
    struct SCase {
        const char* reply;
        int errorId;
        const char* errorMsg;
    };
    for (const SCase c : {SCase{"Y|ok|", 0, kCorrect}, SCase{"N|31|no money", 31, "no money"},
                          SCase{" |31|blank is not a failure", 0, kCorrect}}) {
        SCOPED_TRACE(c.reply);
        m_sim.Answer(6021, c.reply);
        const std::optional<SOVFMsgField> answer = Request(ov::Func::OrderInsert, Line(6021, "cu2406|"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->FuncNo, ov::Func::OrderInsert);
        EXPECT_EQ(answer->IsLast, 1);
        EXPECT_EQ(answer->RspInfo.ErrorID, c.errorId);
        EXPECT_STREQ(answer->RspInfo.ErrorMsg, c.errorMsg);
        EXPECT_NE(std::string(answer->Text).find(c.reply), std::string::npos) << answer->Text;
    }
}

TEST_F(TradeRequestsTest, AConditionalOrderIsSentAgainWhenTheGatewayAsks)
{
    std::string request = Line(6077);
    for (int i = 8; i < 30; ++i) {
        request += (i == 25 ? "0" : i == 12 ? "IF2406" : "") + std::string("|");
    }
    for (const char* flag : {"1", "0"}) {
        SCOPED_TRACE(std::string("field 39 ") + flag);
        const int before = LinesOf(6077);
        m_sim.ScriptOnce(6077, {Fields({{3, "Y"}, {4, "first"}, {39, flag}})});
        m_sim.ScriptOnce(6077, {Fields({{3, "Y"}, {4, "second"}})});
        const std::optional<SOVFMsgField> answer = Request(ov::Func::Cnd6077, request);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->RspInfo.ErrorID, 0);
        const bool again = flag[0] == '1';
        EXPECT_EQ(ov::CRow(answer->Text)[4], again ? "second" : "first");
        EXPECT_EQ(LinesOf(6077) - before, again ? 2 : 1);
        if (again) {
            const ovsim::SEvent second = m_sim.Lines().back();
            EXPECT_EQ(second.Field(25), "1");
            EXPECT_EQ(second.Field(12), "IF2406");
        }
        m_sim.ClearScripts();
        ScriptChain();
    }
}

// A request line goes to the gateway whole, however near it comes to the
// 2,048 characters of a message, also when it goes a second time with its
// empty fields as blanks.
TEST_F(TradeRequestsTest, LongRequestLinesReachTheGatewayWhole)
{
    const std::string wide(1900, 'w');
    const auto lastLineOf = [&](int function) {
        std::optional<ovsim::SEvent> last;
        for (const ovsim::SEvent& e : m_sim.Lines()) {
            if (e.function == function) {
                last = e;
            }
        }
        return last;
    };
    m_sim.Answer(6021, "Y|ok|");
    ASSERT_TRUE(Request(ov::Func::OrderInsert, Line(6021, wide + "|END|")).has_value());
    std::optional<ovsim::SEvent> sent = lastLineOf(6021);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->Field(8), wide);
    EXPECT_EQ(sent->Field(9), "END");

    std::string request = Line(6077);
    for (int i = 8; i < 30; ++i) {
        request += (i == 12 ? wide : i == 29 ? "END" : "") + std::string("|");
    }
    m_sim.ScriptOnce(6077, {Fields({{3, "Y"}, {4, "first"}, {39, "1"}})});
    m_sim.ScriptOnce(6077, {Fields({{3, "Y"}, {4, "second"}})});
    const std::optional<SOVFMsgField> answer = Request(ov::Func::Cnd6077, request);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(ov::CRow(answer->Text)[4], "second");
    sent = lastLineOf(6077);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->Field(25), "1");
    EXPECT_EQ(sent->Field(12), wide);
    EXPECT_EQ(sent->Field(29), "END");
}

// Successes first (unless the gateway pushes them itself), then the failures
// as errors with their code and text, the last one marked; without a failure
// the request ends with one successful answer that holds no result.
TEST_F(TradeRequestsTest, ABulkCancelDeliversEachResultTheFailuresLast)
{
    struct SCase {
        int pa5457;
        std::vector<std::string> results;
        std::vector<std::tuple<std::string, int, int>> delivered;  // field 4, ErrorID and IsLast
    };
    const std::vector<std::string> mixed = {"0|r1|", "5|r2|", "0|r3|"};
    const SCase cases[] = {
        {0, mixed, {{"r1", 0, 0}, {"r3", 0, 0}, {"r2", 5, 1}}},
        {1, mixed, {{"r2", 5, 1}}},
        {0, {"0|r1|", "0|r3|"}, {{"r1", 0, 0}, {"r3", 0, 0}, {"", 0, 1}}},
        {1, {"0|r1|"}, {{"", 0, 1}}},
        {0, {}, {{"", 0, 1}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE("Pa5457 " + std::to_string(c.pa5457) + ", " + std::to_string(c.results.size()) + " results");
        std::atomic_ref<int32_t>(m_instance->Info().Pa5457).store(c.pa5457);
        m_sim.Script(6131, ovsim::SReply::Rows(c.results));
        const std::optional<SOVFMsgField> first = Request(ov::Func::BulkCancel, Line(6131, "2|k1|k2|k3|"));
        ASSERT_TRUE(first.has_value());
        std::vector<SOVFMsgField> all = {*first};
        SOVFMsgField next{};
        while (all.size() < c.delivered.size() && PopOne(TQ_TRADE_RSP, next)) {
            all.push_back(next);
        }
        ASSERT_EQ(all.size(), c.delivered.size());
        EXPECT_TRUE(Drain(TQ_TRADE_RSP, 200).empty()) << "nothing more is delivered";
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string result = all[i].Text[0] == '\0' ? "" : std::string(ov::CRow(all[i].Text)[4]);
            EXPECT_EQ(result, std::get<0>(c.delivered[i]));
            EXPECT_EQ(all[i].RspInfo.ErrorID, std::get<1>(c.delivered[i]));
            EXPECT_EQ(all[i].IsLast, std::get<2>(c.delivered[i]));
            EXPECT_EQ(all[i].FuncNo, ov::Func::BulkCancel);
        }
    }
}

TEST_F(TradeRequestsTest, ABulkCancelWhoseFetchFailsEndsWithTheError)
{
    m_sim.Script(6131, ovsim::SReply::Rows({"0|r1|", "5|r2|", "0|r3|"}));
    // The request, the first fetch, then the second fetch is cut.
    m_sim.CutAtFrame(3);
    const std::optional<SOVFMsgField> first = Request(ov::Func::BulkCancel, Line(6131, "2|k1|k2|k3|"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(ov::CRow(first->Text)[4], "r1");
    EXPECT_EQ(first->IsLast, 0);
    SOVFMsgField error{};
    ASSERT_TRUE(PopOne(TQ_TRADE_RSP, error));
    EXPECT_LT(error.RspInfo.ErrorID, 0);
    EXPECT_EQ(error.IsLast, 1);
    EXPECT_TRUE(Drain(TQ_TRADE_RSP, 300).empty()) << "the kept result is not delivered";
}

}  // namespace
}  // namespace ovtest
