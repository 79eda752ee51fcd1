// The connect step: registered fronts tested in order against the simulated
// gateway, the portal library's switch list through a stand-in library, and
// the same step when no portal library can be loaded.
#include <chrono>
#include <string>

#include "datamgr/fixtures/portal_stand_in.h"
#include "datamgr/login_world.h"
#include "datamgr/portal_library.h"
#include "platform/module.h"
#include "protocol/call_log.h"

namespace ovtest {
namespace {

using ov::SOVFMsgField;
using ov::TQ_CONN_REQ;

// Nothing listens on port 1 of the loopback, so a front there refuses.
const std::string kDeadFront = "tcp://127.0.0.1:1";

std::mutex g_logMutex;
std::vector<std::string> g_logLines;

void CollectLog(int /*level*/, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.emplace_back(line);
}

int CountLog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    int n = 0;
    for (const std::string& line : g_logLines) {
        n += line.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

class FrontConnectTest : public CLoginWorld {
protected:
    void SetUp() override
    {
        CLoginWorld::SetUp();
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_logLines.clear();
        }
        ov::CTraderLog::SetSink(&CollectLog);
        m_instance = MakeInstance();
        m_instance->DataMgr().SetState(ov::State::Initialised);
    }

    void TearDown() override
    {
        ov::CTraderLog::SetSink(nullptr);
        ov::SetPortalLibraryPath("");
        CLoginWorld::TearDown();
    }

    std::string LiveFront() const { return "tcp://127.0.0.1:" + std::to_string(m_sim.Port()); }

    ov::CTraderDataMgr& Dm() { return m_instance->DataMgr(); }

    std::shared_ptr<CTestInstance> m_instance;
    // The trader callbacks that the connect step makes.
    CCallLog m_log;
    CTraderRecorder m_spi{m_log};
};

TEST_F(FrontConnectTest, TakesTheFirstFrontThatAnswersInRegistrationOrder)
{
    m_instance->Callbacks().trader = &m_spi;
    Dm().RegisterFront(kDeadFront.c_str());
    Dm().RegisterFront(LiveFront().c_str());
    Dm().ConnectFront();

    const ov::SOVFFrontAddressField front = Dm().CurrentFront();
    EXPECT_STREQ(front.Address, LiveFront().c_str());
    EXPECT_EQ(front.Port, m_sim.Port());
    EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
    EXPECT_EQ(m_log.Count("OnFrontConnected"), 1u);
    EXPECT_EQ(CountLog("OnFrontConnected"), 1);
    EXPECT_TRUE(Drain(TQ_CONN_REQ).empty()) << "a connected instance posts no retry";
    EXPECT_TRUE(m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Accepted; }))
        << "the front was tested by connecting to it";
    EXPECT_EQ(ov::transport::TransportGetStatus(ov::QueryConnection(0)), ov::transport::ConnState::Idle)
        << "the query connection used for the test is stopped again";
}

TEST_F(FrontConnectTest, AFrontWhoseHostIsTooLongIsNeverDialled)
{
    // Cut to its first 15 characters this host reads as the loopback address,
    // where the gateway listens: dialled, the cut record would answer.
    const std::string port = std::to_string(m_sim.Port());
    const std::string tooLong = "tcp://127.000.000.0010:" + port + "/user:pw-secret@127.0.0.1:1";
    const std::string proxyTooLong = "tcp://127.0.0.1:" + port + "/user:pw-secret@127.000.000.0010:1";
    for (const std::string& address : {tooLong, proxyTooLong}) {
        SCOPED_TRACE(address);
        Dm().RegisterFront(address.c_str());
        Dm().RegisterFront(LiveFront().c_str());
        Dm().ConnectFront();
        EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
        EXPECT_STREQ(Dm().CurrentFront().Address, LiveFront().c_str()) << "the live front, not the cut one";
        EXPECT_EQ(CountLog("host too long"), 1);
        EXPECT_EQ(CountLog("user:******@"), 1);
        EXPECT_EQ(CountLog("pw-secret"), 0);
        TearDownInstances();
        m_instance = MakeInstance();
        m_instance->DataMgr().SetState(ov::State::Initialised);
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_logLines.clear();
    }
}

TEST_F(FrontConnectTest, RetriesAfterAPauseWhenNoFrontAnswers)
{
    Dm().RegisterFront(kDeadFront.c_str());
    const auto start = std::chrono::steady_clock::now();
    Dm().ConnectFront();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);

    const std::vector<SOVFMsgField> again = Drain(TQ_CONN_REQ);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].InstanceNo, 1);
    EXPECT_EQ(again[0].FuncNo, ov::Func::Connect);
    EXPECT_EQ(Dm().GetState(), ov::State::Initialised);
    EXPECT_EQ(CountLog("OnFrontConnected"), 0);
}

TEST_F(FrontConnectTest, DoesNothingWhenNoAddressIsRegistered)
{
    m_instance->Callbacks().trader = &m_spi;
    Dm().ConnectFront();
    EXPECT_TRUE(Drain(TQ_CONN_REQ).empty());
    EXPECT_EQ(Dm().GetState(), ov::State::Initialised);
    EXPECT_EQ(m_log.Count("OnFrontConnected"), 0u);
}

// ---------------------------------------------------------------- portal

class PortalTest : public FrontConnectTest {
protected:
    void SetUp() override
    {
        FrontConnectTest::SetUp();
        ov::SetPortalLibraryPath(OV_TEST_PORTAL_LIBRARY);
        // The test reaches the stand-in's controls through the same module.
        ASSERT_TRUE(m_control.Load(OV_TEST_PORTAL_LIBRARY)) << m_control.LastError();
        m_script = reinterpret_cast<PortalScriptFn>(m_control.Symbol("PortalStandIn_Script"));
        m_record = reinterpret_cast<PortalRecordFn>(m_control.Symbol("PortalStandIn_Record"));
        ASSERT_TRUE(m_script != nullptr && m_record != nullptr);
        Script(SPortalScript{});
        OrvantisAPI::COVPortalUserInfoField user{};
        std::strcpy(user.BrokerID, kBroker);
        std::strcpy(user.UserID, "portal-user");
        user.LoginMode = 'M';
        Dm().RegisterPortalUserInfo(&user);
    }

    void Script(const SPortalScript& script) { m_script(&script); }
    SPortalRecord Record()
    {
        SPortalRecord r;
        m_record(&r);
        return r;
    }
    static SPortalScript OneGateway(const char* host, int port)
    {
        SPortalScript s;
        s.list.Count = 1;
        std::strcpy(s.list.Entry[0].Host, host);
        s.list.Entry[0].Port = port;
        return s;
    }

    ovplat::CModule m_control;
    PortalScriptFn m_script = nullptr;
    PortalRecordFn m_record = nullptr;
};

TEST_F(PortalTest, GatewayFromTheSwitchListKeepsWhatAnEarlierFrontLeft)
{
    Dm().RegisterFront(LiveFront().c_str());
    Dm().ConnectFront();
    ASSERT_STREQ(Dm().CurrentFront().Address, LiveFront().c_str());

    // No trader callback is registered: the state still becomes 3.
    SPortalScript script = OneGateway("10.20.30.40", 41205);
    script.list.Count = 2;
    std::strcpy(script.list.Entry[1].Host, "10.20.30.41");
    Script(script);
    Dm().RegisterNameServer("tcp://ns.example:9000");
    Dm().SetState(ov::State::Initialised);
    Dm().ConnectFront();

    const ov::SOVFFrontAddressField front = Dm().CurrentFront();
    EXPECT_STREQ(front.Host, "10.20.30.40");
    EXPECT_EQ(front.Port, 41205);
    EXPECT_EQ(front.ProxyType, 0);
    EXPECT_STREQ(front.Address, LiveFront().c_str()) << "only the address changes";
    EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
    EXPECT_EQ(CountLog("OnFrontConnected"), 2);

    const SPortalRecord r = Record();
    EXPECT_EQ(r.switchCalls, 1);
    EXPECT_STREQ(r.switchUser, "portal-user");
    EXPECT_EQ(r.switchArgs[0], 8);
    EXPECT_EQ(r.switchArgs[1], 3000);
    EXPECT_EQ(r.switchArgs[2], 1);
    EXPECT_EQ(r.describeCalls, 0);
}

TEST_F(PortalTest, AnEmptyOrFailedSwitchListFallsBackToTheFronts)
{
    struct SCase {
        int result;
        int count;
    };
    for (const SCase c : {SCase{0, 0}, SCase{7, 1}}) {
        SCOPED_TRACE("result " + std::to_string(c.result) + ", count " + std::to_string(c.count));
        SPortalScript script = OneGateway("10.20.30.40", 41205);
        script.switchResult = c.result;
        script.list.Count = c.count;
        Script(script);
        Dm().RegisterNameServer("tcp://ns.example:9000");
        Dm().RegisterFront(LiveFront().c_str());
        Dm().SetState(ov::State::Initialised);
        Dm().ConnectFront();

        EXPECT_EQ(Dm().CurrentFront().Port, m_sim.Port());
        EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
        const SPortalRecord r = Record();
        EXPECT_EQ(r.describeCalls, 1);
        EXPECT_EQ(r.describeCode, c.result) << "the text of the switch list's own code is asked for";
        EXPECT_EQ(r.describeSize, 255);
    }
}

TEST_F(PortalTest, OnlyNameServersWithoutAGatewayRetry)
{
    SPortalScript script;
    script.switchResult = 3;
    Script(script);
    Dm().RegisterNameServer("tcp://ns.example:9000");
    Dm().ConnectFront();
    EXPECT_EQ(Drain(TQ_CONN_REQ).size(), 1u);
    EXPECT_EQ(Dm().GetState(), ov::State::Initialised);
}

TEST_F(PortalTest, InitialisationHandsOverTheFirstSixteenNameServersOnce)
{
    Dm().SetState(ov::State::Created);
    for (int i = 0; i < 20; ++i) {
        const std::string host = "ns" + std::to_string(i) + ".example";
        Dm().RegisterNameServer(("socks5://" + host + ":" + std::to_string(9000 + i) + "/user" + std::to_string(i) +
                                 ":pw@proxy" + std::to_string(i) + ":1080")
                                    .c_str());
    }
    SPortalScript script;
    script.initResult = 0;
    Script(script);
    EXPECT_EQ(Dm().InitPortal(), 0);

    SPortalRecord r = Record();
    ASSERT_EQ(r.initCalls, 1);
    EXPECT_EQ(r.initList.Count, 16);
    EXPECT_STREQ(r.initList.Entry[0].Host, "ns0.example");
    EXPECT_EQ(r.initList.Entry[0].Port, 9000);
    EXPECT_STREQ(r.initList.Entry[15].Host, "ns15.example");
    EXPECT_STREQ(r.initProxy.User, "user0") << "the first name server's proxy";
    EXPECT_STREQ(r.initProxy.Host, "proxy0");
    EXPECT_EQ(r.initProxy.Port, 1080);
    EXPECT_EQ(r.initProxy.Type, 2);
    EXPECT_EQ(r.initLoginMode, 'M');
    EXPECT_EQ(r.initLast, 1);

    Dm().SetState(ov::State::Initialised);
    EXPECT_EQ(Dm().InitPortal(), 0) << "only before Init has set the state";
    Dm().ExitPortal();
    Dm().ExitPortal();
    r = Record();
    EXPECT_EQ(r.initCalls, 1);
    EXPECT_EQ(r.exitCalls, 1);
}

TEST_F(PortalTest, WhatTheLibraryReturnsIsBoundedBeforeUse)
{
    SPortalScript script;
    script.list.Count = 99;
    for (auto& entry : script.list.Entry) {
        std::memset(entry.Host, 'h', sizeof entry.Host);  // no NUL anywhere
        entry.Port = 1;
    }
    std::memset(script.errorText, 'e', sizeof script.errorText - 1);
    Script(script);

    const auto portal = ov::AcquirePortalLibrary();
    ASSERT_TRUE(portal->IsLoaded());
    ov::SOVFNsHostList list{};
    EXPECT_EQ(portal->GetSwitchList("u", list), 0);
    EXPECT_EQ(list.Count, 16);
    for (const auto& entry : list.Entry) {
        EXPECT_EQ(strnlen(entry.Host, sizeof entry.Host), sizeof entry.Host - 1);
    }
    script.list.Count = -4;
    Script(script);
    EXPECT_EQ(portal->GetSwitchList("u", list), 0);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(portal->ErrorDescribe(1).size(), 255u);

    script.list.Count = 1;
    Script(script);
    Dm().RegisterNameServer("tcp://ns.example:9000");
    Dm().ConnectFront();
    EXPECT_EQ(std::string(Dm().CurrentFront().Host), std::string(15, 'h'));
}

TEST_F(FrontConnectTest, WithoutThePortalLibraryTheFrontsAreUsed)
{
    ov::SetPortalLibraryPath(FlowPath() + "no-such-library.so");
    const auto portal = ov::AcquirePortalLibrary();
    EXPECT_FALSE(portal->IsLoaded());
    EXPECT_NE(portal->ErrorDescribe(0).find("not loaded"), std::string::npos) << portal->ErrorDescribe(0);

    Dm().SetState(ov::State::Created);
    Dm().RegisterNameServer("tcp://ns.example:9000");
    EXPECT_NE(Dm().InitPortal(), 0);
    Dm().SetState(ov::State::Initialised);
    Dm().ExitPortal();  // nothing to shut down, and nothing breaks

    Dm().RegisterFront(LiveFront().c_str());
    Dm().ConnectFront();
    EXPECT_EQ(Dm().CurrentFront().Port, m_sim.Port());
    EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
}

}  // namespace
}  // namespace ovtest
