// The flow file across logins: a first login of a trading day writes its
// answer and the delivered messages; a later login of the same day and
// session replays them; another day or session starts afresh. With numbered
// flows the replay raises the sequence numbers that the resume check sends.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "datamgr/login_world.h"
#include "foundation/gbk.h"
#include "foundation/index_file_queue.h"

namespace ovtest {
namespace {

using ov::SOVFMsgField;
using ov::TQ_FLOW;
using ov::TQ_QRY_REQ;
using ov::TQ_RTN;

SOVFMsgField Push(int code, const std::string& line)
{
    SOVFMsgField msg{};
    msg.InstanceNo = 1;
    msg.FuncNo = code;
    msg.RequestID = ov::Source::Gateway;
    msg.IsLast = 1;
    std::strncpy(msg.Text, line.c_str(), sizeof msg.Text - 1);
    return msg;
}

// A trade push: exchange code in field 8, trade number in field 28.
SOVFMsgField TradePush(const std::string& seq, const std::string& tradeId)
{
    std::string line = "B|2|" + seq + "|16005|QhSrvAll|";
    for (int i = 5; i <= 28; ++i) {
        line += (i == 8 ? std::string("A") : i == 28 ? tradeId : std::string()) + "|";
    }
    return Push(ov::Push::Trade, line);
}

// What the first login of the day delivered, in delivery order.
std::vector<SOVFMsgField> FirstSession()
{
    return {
        Push(ov::Push::Order, "B|2|0,11/11,0|16002|QhSrvAll|order-1|"),
        TradePush("0,12/12,0", "101"),
        TradePush("0,13/13,0", " 101"),  // the same trade number once more
        Push(ov::Push::MatchOrder, "B|2|0,14/14,0|16016|||||||201|A|"),
        Push(ov::Push::Disconnected, "B|||16007|"),
        Push(ov::Push::CondOrderNotice, "B|2|0,15/15,0|16003|cnd|"),
        Push(ov::Push::Notice, "B|1|0,5/6,0|16006|QhSrvAll|status|"),
    };
}

class FlowResumeTest : public CLoginWorld {
protected:
    // One login as the login handler runs it, with this test acting as the
    // flow thread: the login answer that the resume queues is written, and
    // so is every message given.
    const char* Login(CTestInstance& instance, const std::vector<SOVFMsgField>& delivered = {})
    {
        std::string answer;
        EXPECT_EQ(OpenTrade(instance, &answer), 0);
        ov::CTraderDataMgr& dm = instance.DataMgr();
        dm.SetState(ov::State::FrontConnected);
        dm.SetSessionInfo(77, std::string(ov::CRow(answer.c_str())[43]).c_str());
        const char* failure = dm.SynchroniseAfterLogin(LoginMessage(instance.Info().InstanceNo, answer));
        for (const SOVFMsgField& msg : Drain(TQ_FLOW)) {
            dm.WriteFlowRecord(msg);
        }
        for (const SOVFMsgField& msg : delivered) {
            dm.WriteFlowRecord(msg);
        }
        ov::transport::TransportClose(instance.Info().ConnIndex);
        return failure;
    }

    // The flow as written, read back after its data manager is gone.
    std::vector<SOVFMsgField> ReadFlow(const std::string& prefix, int instanceNo = 1)
    {
        ov::CIndexFileQueue queue;
        queue.SetPath(FlowPath().c_str());
        std::vector<SOVFMsgField> out;
        if (!queue.Open(ov::CIndexFileQueue::kModeRead, instanceNo, prefix.c_str(), 10, false)) {
            ADD_FAILURE() << "no flow " << prefix;
            return out;
        }
        SOVFMsgField msg{};
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        for (uint64_t p = 0; queue.Get(p, &seq, &key, &msg, sizeof msg, &length) > 0; ++p) {
            EXPECT_EQ(seq, key);
            out.push_back(msg);
        }
        return out;
    }

    static std::vector<int> Codes(const std::vector<SOVFMsgField>& messages)
    {
        std::vector<int> codes;
        for (const SOVFMsgField& m : messages) {
            codes.push_back(m.FuncNo);
        }
        return codes;
    }
};

struct SResumeCase {
    const char* name;
    int privateResume;
    const char* params;
    const char* prefix;          // of the flow files
    std::vector<int> replayed;   // codes on the return queue, in order
    size_t collectedTrades;      // trade-flow records
    std::vector<int> postLogin;  // codes on the query request queue
};

class FlowReplayTest : public FlowResumeTest, public ::testing::WithParamInterface<SResumeCase> {};

TEST_P(FlowReplayTest, ASecondLoginOfTheSameSessionReplaysTheFlow)
{
    const SResumeCase& c = GetParam();
    ScriptChain(c.params);
    // The gateway resumes numbered flows from the numbers it is given.
    m_sim.Answer(5457, Fields({{3, "Y"}, {5, kSessionText}, {6, "1"}, {7, "1"}}));

    auto instance = MakeInstance();
    ov::CTraderDataMgr& dm = instance->DataMgr();
    dm.SubscribeTopic(c.privateResume, 1);
    dm.SubscribeTopic(2, 2);
    ASSERT_EQ(Login(*instance, FirstSession()), nullptr);
    EXPECT_TRUE(Drain(TQ_RTN).empty()) << "a first login has nothing to replay";
    EXPECT_EQ(dm.FlowCounter(), 8u);
    Drain(TQ_QRY_REQ);

    OrvantisAPI::CQarelFtdcOrderField order{};
    std::strcpy(order.OrderRef, "1");
    dm.OrderTable().Add(order);
    ASSERT_EQ(Login(*instance), nullptr);

    const std::vector<SOVFMsgField> replayed = Drain(TQ_RTN);
    EXPECT_EQ(Codes(replayed), c.replayed);
    for (const SOVFMsgField& m : replayed) {
        EXPECT_EQ(m.RequestID, ov::Source::Replay);
        EXPECT_EQ(m.IsLast, 0);
        EXPECT_EQ(m.InstanceNo, 1);
    }
    EXPECT_EQ(dm.TradeFlowTable().Size(), c.collectedTrades);
    EXPECT_EQ(dm.OrderTable().Size(), 0u) << "the session's tables start empty";
    EXPECT_EQ(dm.ExchangeTable().Size(), 3u) << "reference data is refreshed in place";
    EXPECT_TRUE(dm.PrivateFirstDelivery());
    EXPECT_EQ(Codes(Drain(TQ_QRY_REQ)), c.postLogin);
    EXPECT_EQ(dm.FlowCounter(), 9u) << "the counter goes on across logins";

    // The flow goes on after its earlier records.
    instance.reset();
    TearDownInstances();
    const std::vector<SOVFMsgField> flow = ReadFlow(c.prefix);
    ASSERT_EQ(flow.size(), 9u);
    EXPECT_EQ(flow[0].FuncNo, ov::Func::Login);
    EXPECT_EQ(flow[1].FuncNo, ov::Push::Order);
    EXPECT_EQ(flow[8].FuncNo, ov::Func::Login) << "the second login's answer follows the first session";
}

INSTANTIATE_TEST_SUITE_P(
    ResumeTypes, FlowReplayTest,
    ::testing::Values(
        // Flows without numbers: trades wait for the trade re-synchronisation,
        // which a private resume type of 2 leaves out.
        SResumeCase{"Restart",
                    0,
                    "SYS_MODE=0",
                    "12345678_ov00_",
                    {16002, 16006},
                    2,
                    {60261, 61451, 62571, 63291, 60131, 60361}},
        SResumeCase{
            "Resume", 1, "SYS_MODE=0", "12345678_ov00_", {16002, 16006}, 2, {60261, 61451, 62571, 63291, 60131, 60361}},
        SResumeCase{"Quick", 2, "SYS_MODE=3", "12345678_ov30_", {16002, 16006}, 2, {60261, 61451, 62571, 60361}},
        // Numbered flows: everything is replayed and the gateway resumes.
        SResumeCase{
            "NumberedRestart", 0, "PA5457=YES", "12345678_ov01_", {16002, 16005, 16005, 16016, 16006}, 0, {60361}},
        SResumeCase{"NumberedResume",
                    1,
                    "SYS_MODE=3,PA5457=YES",
                    "12345678_ov31_",
                    {16002, 16005, 16005, 16016, 16006},
                    0,
                    {60361}},
        SResumeCase{
            "NumberedQuick", 2, "PA5457=YES", "12345678_ov01_", {16002, 16005, 16005, 16016, 16006}, 0, {60361}}),
    [](const ::testing::TestParamInfo<SResumeCase>& p) { return std::string(p.param.name); });

TEST_F(FlowResumeTest, NumberedFlowsSendTheSequencesSeenInTheResumeCheck)
{
    ScriptChain("PA5457=YES");
    m_sim.Answer(5457, Fields({{3, "Y"}, {5, kSessionText}, {6, "1"}, {7, "1"}}));
    auto instance = MakeInstance();
    ASSERT_EQ(Login(*instance, FirstSession()), nullptr);
    EXPECT_EQ(instance->DataMgr().PrivateFlowSeq(), 0) << "live records are the dispatcher's to count";
    ASSERT_EQ(Login(*instance), nullptr);

    ov::CTraderDataMgr& dm = instance->DataMgr();
    EXPECT_EQ(dm.PrivateFlowSeq(), 14);
    EXPECT_EQ(dm.PrivateSeqMark(), 14);
    EXPECT_EQ(dm.PublicFlowSeq(), 5);
    EXPECT_EQ(dm.PublicSeqMark(), 6);
    std::optional<ovsim::SEvent> check;
    for (const ovsim::SEvent& e : m_sim.Lines()) {
        if (e.function == 5457) {
            check = e;  // the last one
        }
    }
    ASSERT_TRUE(check.has_value());
    EXPECT_EQ(check->Field(8), "0");
    EXPECT_EQ(check->Field(9), "2,5") << "the public number first";
    EXPECT_EQ(check->Field(10), "2,14");
}

TEST_F(FlowResumeTest, AFailedResumeCheckFailsTheLogin)
{
    ScriptChain("PA5457=YES");
    const std::string other = "SESSION-B";
    for (const std::string& answer : {std::string("N|9|refused|"), Fields({{3, "Y"}, {5, other}, {6, "1"}, {7, "1"}}),
                                      Fields({{3, "Y"}, {5, kSessionText}, {6, "0"}, {7, "1"}}),
                                      Fields({{3, "Y"}, {5, kSessionText}, {6, "1"}, {7, "0"}})}) {
        SCOPED_TRACE(answer);
        m_sim.Answer(5457, answer);
        auto instance = MakeInstance();
        EXPECT_STREQ(Login(*instance), OV_GBK("不在已同步状态：主题订阅失败"));
        EXPECT_TRUE(Drain(TQ_QRY_REQ).empty());
    }
}

TEST_F(FlowResumeTest, AnotherDayOrSessionStartsAFreshFlow)
{
    struct SCase {
        const char* day;
        const char* session;
    };
    for (const SCase c : {SCase{"20240106", kSessionText}, SCase{kTradingDay, "SESSION-B"}}) {
        SCOPED_TRACE(std::string(c.day) + " " + c.session);
        ScriptChain();
        {
            auto first = MakeInstance();
            ASSERT_EQ(Login(*first, FirstSession()), nullptr);
        }
        TearDownInstances();

        ScriptChain("SYS_MODE=0", LoginAnswer(c.day, c.session));
        m_sim.Answer(6030, Fields({{3, "Y"}, {4, c.day}, {9, "09:00:05"}}));
        auto second = MakeInstance();
        ASSERT_EQ(Login(*second), nullptr);
        EXPECT_TRUE(Drain(TQ_RTN).empty());
        EXPECT_EQ(second->DataMgr().FlowCounter(), 1u) << "a new data manager counts from 0";
        second.reset();
        TearDownInstances();

        const std::vector<SOVFMsgField> flow = ReadFlow("12345678_ov00_");
        ASSERT_EQ(flow.size(), 1u);
        EXPECT_EQ(flow[0].FuncNo, ov::Func::Login);
        EXPECT_EQ(ov::CRow(flow[0].Text)[43], c.session);
        Drain(TQ_QRY_REQ);
    }
}

TEST_F(FlowResumeTest, TheFlowFilesAreNamedForUserModesAndInstance)
{
    ScriptChain("SYS_MODE=3,PA5457=YES");
    m_sim.Answer(5457, Fields({{3, "Y"}, {5, kSessionText}, {6, "1"}, {7, "1"}}));
    auto instance = MakeInstance(1, 0);
    ASSERT_EQ(Login(*instance), nullptr);
    EXPECT_EQ(instance->DataMgr().FlowFilePrefix(), "12345678_ov31_");
    instance.reset();
    TearDownInstances();
    EXPECT_TRUE(std::filesystem::exists(FlowDir() / "12345678_ov31_1_0.idx"));
    EXPECT_TRUE(std::filesystem::exists(FlowDir() / "12345678_ov31_1_0.dat"));
}

TEST_F(FlowResumeTest, UserNamesAreEscapedInTheFlowFileName)
{
    struct SCase {
        const char* user;
        const char* prefix;
    };
    const SCase cases[] = {
        {"a/b", "a%2Fb_ov00_"},
        {"..\\x", "%2E%2E%5Cx_ov00_"},
        {"Ab-9_z", "Ab-9_z_ov00_"},
        {"u:1 *", "u%3A1%20%2A_ov00_"},
        {"../../../../etc", "%2E%2E%2F%2E%2E%2F%"},  // cut to 19 characters like any prefix
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.user);
        auto instance = MakeInstance();
        ov::SLoginInfo login = instance->DataMgr().LoginInfo();
        std::strcpy(login.UserID, c.user);
        instance->DataMgr().SetLoginInfo(login);
        EXPECT_EQ(instance->DataMgr().FlowFilePrefix(), c.prefix);
        TearDownInstances();
    }

    // The files of such a user stay in the flow directory.
    auto instance = MakeInstance();
    ov::SLoginInfo login = instance->DataMgr().LoginInfo();
    std::strcpy(login.UserID, "../up");
    instance->DataMgr().SetLoginInfo(login);
    ASSERT_TRUE(instance->DataMgr().OpenFlowFile(ov::CIndexFileQueue::kModeWrite, true));
    instance.reset();
    TearDownInstances();
    EXPECT_TRUE(std::filesystem::exists(FlowDir() / "%2E%2E%2Fup_ov00_1_0.dat"));
    for (const auto& entry : std::filesystem::directory_iterator(FlowDir().parent_path())) {
        EXPECT_EQ(entry.path().filename(), "OVFlow") << "nothing beside the flow directory";
    }
}

TEST_F(FlowResumeTest, FlowRecordsHoldNoRequestRecordNorReloginToken)
{
    const std::string token = "RELOGIN-TOKEN-0123456789";
    std::map<int, std::string> fields = {{3, "Y"},    {8, kTradingDay}, {17, "0000K"},     {23, "12345678 front"},
                                         {39, token}, {41, "77"},       {43, kSessionText}};
    ScriptChain("SYS_MODE=0", Fields(fields));
    auto instance = MakeInstance();
    ov::CTraderDataMgr& dm = instance->DataMgr();
    std::string answer;
    ASSERT_EQ(OpenTrade(*instance, &answer), 0);
    ASSERT_EQ(std::string(ov::CRow(answer.c_str())[39]), token);
    dm.SetState(ov::State::FrontConnected);
    dm.SetSessionInfo(77, kSessionText);
    // The login message carries the request record, password and all.
    SOVFMsgField loginMsg = LoginMessage(1, answer);
    OrvantisAPI::CQarelFtdcReqUserLoginField request{};
    std::strcpy(request.Password, "LOGIN-PASSWORD");
    std::memcpy(loginMsg.ReqData, &request, sizeof request);
    ASSERT_EQ(dm.SynchroniseAfterLogin(loginMsg), nullptr);
    SOVFMsgField order = Push(ov::Push::Order, "B|2|0,11/11,0|16002|QhSrvAll|order-1|");
    std::memset(order.ReqData, 0x5A, sizeof order.ReqData);
    dm.WriteFlowRecord(order);
    ov::transport::TransportClose(0);
    instance.reset();
    TearDownInstances();

    const std::vector<SOVFMsgField> flow = ReadFlow("12345678_ov00_");
    ASSERT_EQ(flow.size(), 2u);
    for (const SOVFMsgField& m : flow) {
        EXPECT_TRUE(std::all_of(std::begin(m.ReqData), std::end(m.ReqData), [](uint8_t b) { return b == 0; }))
            << m.FuncNo;
    }
    const ov::CRow stored(flow[0].Text);
    EXPECT_EQ(stored[39], "********");
    EXPECT_EQ(stored[43], kSessionText) << "the rest of the answer as it came";
    EXPECT_EQ(stored[8], kTradingDay);
    EXPECT_STREQ(flow[1].Text, order.Text);

    // Neither secret is anywhere in the files.
    for (const auto& entry : std::filesystem::directory_iterator(FlowDir())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("LOGIN-PASSWORD"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
    }
}

TEST_F(FlowResumeTest, TheLoginAnswerOpensAFreshFlowWhateverWaitsOnTheFlowQueue)
{
    ScriptChain();
    auto instance = MakeInstance();
    // A message of the session before, still waiting for the flow thread
    // when the login starts.
    ASSERT_TRUE(m_registry.Queues().Push(TQ_FLOW, Push(ov::Push::Order, "B|2|0,9/9,0|16002|QhSrvAll|late|"), 100));
    ASSERT_EQ(Login(*instance), nullptr);
    Drain(TQ_QRY_REQ);
    // The same session again: the flow is resumed, not thrown away.
    ASSERT_EQ(Login(*instance), nullptr);
    EXPECT_EQ(Codes(Drain(TQ_RTN)), std::vector<int>{ov::Push::Order});
    instance.reset();
    TearDownInstances();

    const std::vector<SOVFMsgField> flow = ReadFlow("12345678_ov00_");
    ASSERT_EQ(Codes(flow), (std::vector<int>{ov::Func::Login, ov::Push::Order, ov::Func::Login}));
}

TEST_F(FlowResumeTest, FlowSequencesOnlyGrow)
{
    auto instance = MakeInstance();
    ov::CTraderDataMgr& dm = instance->DataMgr();
    struct SCase {
        const char* line;
        int privateSeq, privateMark, publicSeq, publicMark;
    };
    const SCase steps[] = {
        {"B|2|7,40/41,0|16002|", 40, 41, 0, 0}, {"B|2|7,30/31,0|16002|", 40, 41, 0, 0},  // lower: kept
        {"B|1|1,5/9|16006|", 40, 41, 5, 9},     {"B|7|1,90/99|16006|", 40, 41, 5, 9},    // neither flow
        {"B|2|x|16002|", 40, 41, 5, 9},                                                  // no numbers: 0
        {"B|2|1,41|16002|", 41, 41, 5, 9},                                               // no mark part
    };
    for (const SCase& s : steps) {
        SCOPED_TRACE(s.line);
        dm.UpdateFlowSequences(Push(ov::Push::Order, s.line));
        EXPECT_EQ(dm.PrivateFlowSeq(), s.privateSeq);
        EXPECT_EQ(dm.PrivateSeqMark(), s.privateMark);
        EXPECT_EQ(dm.PublicFlowSeq(), s.publicSeq);
        EXPECT_EQ(dm.PublicSeqMark(), s.publicMark);
    }
}

TEST_F(FlowResumeTest, NothingIsWrittenWhileWritingIsOff)
{
    auto instance = MakeInstance();
    ov::CTraderDataMgr& dm = instance->DataMgr();
    EXPECT_TRUE(dm.WriteFlowRecord(Push(ov::Push::Order, "B|||16002|")));
    EXPECT_EQ(dm.FlowCounter(), 0u);
    dm.SubscribeTopic(2, 1);
    dm.SubscribeTopic(1, 2);
    EXPECT_EQ(dm.PrivateResumeType(), 2);
    EXPECT_EQ(dm.PublicResumeType(), 1);
}

}  // namespace
}  // namespace ovtest
