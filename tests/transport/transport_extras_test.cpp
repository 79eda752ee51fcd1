// Heartbeats, the push thread, a proxy in front of the gateway, server tests
// and what the bridge writes to the API log, against the simulated gateway.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/api_log.h"
#include "foundation/log_test_support.h"
#include "loopback_peer.h"
#include "sim/sim_gateway.h"
#include "transport/bridge.h"
#include "transport/transport_api.h"
#include "transport/transport_errors.h"

namespace ov::transport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = 20s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

std::mutex g_mutex;
std::vector<std::string> g_pushes;
std::vector<std::string> g_states;

void OnPush(int connection, const char* data, int length)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pushes.push_back(std::to_string(connection) + ":" + std::string(data, static_cast<size_t>(length)));
}

void OnState(int connection, int oldState, int newState)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_states.push_back(std::to_string(connection) + ":" + std::to_string(oldState) + ">" + std::to_string(newState));
}

size_t Count(const std::vector<std::string>& v)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return v.size();
}

const char kLogin[] = "R||0|6011|9999|other#OVF|u1|secret||||||||||||||||||3|";

SOVIInitParam Param(int idle, int answer, int missed, PushDataCallback push = nullptr)
{
    SOVIInitParam p{};
    p.nSize = kInitParamSize;
    p.nTimeOut = 5000;
    p.nHeartIdleTicks = idle;
    p.nHeartAnswerTicks = answer;
    p.nHeartMaxMissed = missed;
    p.nPushOn = 1;
    p.nPushQueueSize = 1024;
    p.nAnswerQueueSize = 64;
    p.nPopOne = 1;
    p.pOnStateChange = &OnState;
    p.pOnReadPushData = push;
    p.nConnCount = 4;
    return p;
}

SOVIServerParam Servers(uint16_t port, uint32_t proxyType = 0, uint16_t proxyPort = 0)
{
    SOVIServerParam s{};
    std::strcpy(s.Servers[0].szHost, "127.0.0.1");
    s.Servers[0].nPort = port;
    s.nProxyType = proxyType;
    if (proxyType != 0) {
        std::strcpy(s.szProxyHost, "127.0.0.1");
        s.nProxyPort = proxyPort;
    }
    return s;
}

class TransportExtras : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_pushes.clear();
        g_states.clear();
    }
    void TearDown() override
    {
        OVI_CleanUp_B2C();
        m_sim.Stop();
    }
    int OpenOn(int connection, const SOVIServerParam& servers)
    {
        char answer[2049];
        EXPECT_EQ(OVI_StartConnect_B2C(connection), 0);
        return OVI_Open_B2C(connection, &servers, 1257, nullptr, 0, kLogin, answer, sizeof(answer), nullptr, 5000);
    }
    ovsim::CSimGateway m_sim;
};

TEST_F(TransportExtras, ASilentLineGetsHeartbeatsAndIsDroppedWhenTheyGoUnanswered)
{
    m_sim.SetAnswerHeartbeats(false);
    ASSERT_TRUE(m_sim.Start());
    SOVIInitParam p = Param(1, 1, 1);
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    ASSERT_EQ(OpenOn(0, Servers(m_sim.Port())), 0);
    const size_t from = m_sim.EventCount();
    auto beat = m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Heartbeat; }, 20s, from);
    ASSERT_TRUE(beat.has_value()) << "a silent line gets a heartbeat";
    ASSERT_TRUE(Eventually([] {
        std::lock_guard<std::mutex> lock(g_mutex);
        return std::find(g_states.begin(), g_states.end(), "0:5>6") != g_states.end();
    })) << "unanswered heartbeats drop the connection";
}

TEST_F(TransportExtras, AnsweredHeartbeatsKeepTheLineUp)
{
    ASSERT_TRUE(m_sim.Start());
    SOVIInitParam p = Param(1, 1, 1);
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    ASSERT_EQ(OpenOn(0, Servers(m_sim.Port())), 0);
    const size_t from = m_sim.EventCount();
    // Three heartbeats, each answered.
    size_t at = from;
    for (int i = 0; i < 3; ++i) {
        auto beat = m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Heartbeat; }, 20s, at);
        ASSERT_TRUE(beat.has_value());
        at = beat->index + 1;
    }
    EXPECT_EQ(OVI_GetStatus_B2C(0), ConnState::LoggedIn);
}

TEST_F(TransportExtras, ThePushThreadDeliversToTheCallbackAndPollingIsRefused)
{
    ASSERT_TRUE(m_sim.Start());
    SOVIInitParam p = Param(5, 3, 3, &OnPush);
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    ASSERT_EQ(OVI_Start_B2C(), 0) << "starts every connection and the push thread";
    char answer[2049];
    const SOVIServerParam servers = Servers(m_sim.Port());
    ASSERT_EQ(OVI_Open_B2C(2, &servers, 1257, nullptr, 0, kLogin, answer, sizeof(answer), nullptr, 5000), 0);
    ASSERT_EQ(m_sim.Push("B|1||16005|QhSrvAll|fill"), 1);
    ASSERT_TRUE(Eventually([] { return Count(g_pushes) == 1; }));
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EXPECT_EQ(g_pushes[0], "2:B|1||16005|QhSrvAll|fill");
    }
    int from = 0;
    int length = 0;
    EXPECT_EQ(OVI_ReceivePushData_B2C(&from, answer, sizeof(answer), &length, nullptr, 100), Err::PushCallbackSet);
    EXPECT_EQ(OVI_Stop_B2C(), 0);
    EXPECT_EQ(OVI_GetStatus_B2C(2), ConnState::Idle);
}

TEST_F(TransportExtras, LogsInThroughARealSocksProxy)
{
    const std::string microsocks = ovtest::CChildProcess::Find("microsocks");
    if (microsocks.empty()) {
        GTEST_SKIP() << "microsocks is not installed";
    }
    ASSERT_TRUE(m_sim.Start());
    const uint16_t port = ovtest::FreeLoopbackPort();
    ovtest::CChildProcess proxy;
    ASSERT_TRUE(proxy.Start(microsocks, {"-i", "127.0.0.1", "-p", std::to_string(port)},
                            (fs::path(::testing::TempDir()) / "ov_microsocks.log").string()));
    const std::string failure = proxy.WaitListening(port);
    ASSERT_TRUE(failure.empty()) << failure;
    SOVIInitParam p = Param(5, 3, 3);
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    ASSERT_EQ(OpenOn(1, Servers(m_sim.Port(), Proxy::Socks5, port)), 0);
    char answer[1024];
    const std::string request = "R|M|4|6030|9999|other#OVF|u1|secret|";
    ASSERT_EQ(OVI_SendToServer_B2C(1, 6030, request.c_str(), answer, sizeof(answer), nullptr, 5000), 0);
    EXPECT_STREQ(answer, "A|M|4|Y|0|");
    proxy.Stop();
}

TEST_F(TransportExtras, TestServerFindsTheServerThatAnswersAndLeavesTheConnectionStarted)
{
    ASSERT_TRUE(m_sim.Start());
    SOVIInitParam p = Param(5, 3, 3);
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    ASSERT_EQ(OVI_StartConnect_B2C(0), 0);
    SOVIServerParam servers = Servers(ovtest::FreeLoopbackPort());
    std::strcpy(servers.Servers[1].szHost, "127.0.0.1");
    servers.Servers[1].nPort = m_sim.Port();
    EXPECT_EQ(OVI_TestServer_B2C(0, &servers, 1001), 0);
    EXPECT_EQ(OVI_GetStatus_B2C(0), ConnState::Started);
    const SOVIServerParam closed = Servers(ovtest::FreeLoopbackPort());
    const int r = OVI_TestServer_B2C(0, &closed, 1001);
    EXPECT_TRUE(r == Err::Refused) << r;
}

TEST_F(TransportExtras, TheLogShowsNeitherPasswordsNorTheReloginToken)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("ov_bridge_log_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string ini = (dir / "OVInterM.ini").string();
    {
        std::ofstream(ini) << "[KEYS]\n9999=000000000000000000000000000000000000000000000000\n";
    }
    std::string answer39 = "Y";
    for (int i = 4; i < 39; ++i) {
        answer39 += "|f" + std::to_string(i);
    }
    answer39 += "|TOKEN-0042|end|";
    m_sim.Answer(6011, answer39);
    ASSERT_TRUE(m_sim.Start());
    ASSERT_TRUE(g_ApiLog.Open((dir.string() + "/").c_str(), "OVTradeAPI", 0, 3));
    ASSERT_EQ(TransportInitSystem(1, &OnState, ini.c_str()), 0);
    ASSERT_EQ(TransportStartConnect(0), 0);
    char answer[2049];
    std::string login = "R||0|6011|9999|other#OVF|u1|secret||||3|";
    for (int i = 12; i < 26; ++i) {
        login += "|";
    }
    login += "3|";
    ASSERT_EQ(
        TransportOpen(0, "9999", "127.0.0.1", m_sim.Port(), 0, "", 0, "", "", login.c_str(), answer, sizeof(answer)),
        0);
    EXPECT_NE(std::strstr(answer, "TOKEN-0042"), nullptr) << "the caller gets the token";
    int from = 0;
    int length = 0;
    char push[256];
    EXPECT_EQ(TransportReceivePushData(&from, push, sizeof(push), &length, nullptr, 20), Err::TimedOut);
    TransportCleanUp();
    g_ApiLog.Close();
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".vxl") {
            auto file = logtest::Parse(logtest::ReadBytes(entry.path().string()));
            ASSERT_TRUE(file.has_value());
            for (const auto& text : file->Texts()) {
                all += text + "\n";
            }
        }
    }
    EXPECT_NE(all.find("6011"), std::string::npos) << all;
    EXPECT_EQ(all.find("secret"), std::string::npos) << all;
    EXPECT_EQ(all.find("TOKEN-0042"), std::string::npos) << all;
    EXPECT_EQ(all.find("OVI_ReceivePushData_B2C error"), std::string::npos) << "a poll that timed out is not logged";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ov::transport
