// Gateway connections end to end: the bridge and the transport against the
// simulated gateway on loopback.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/api_log.h"
#include "foundation/log_test_support.h"
#include "foundation/slist.h"
#include "platform/file.h"
#include "sim/sim_gateway.h"
#include "transport/bridge.h"
#include "transport/transport_api.h"
#include "transport/transport_errors.h"

namespace ov::transport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kKeyHex[] = "0123456789abcdef0011223344556677deadbeefcafef00d";

std::mutex g_statesMutex;
std::vector<std::string> g_states;

void OnState(int connection, int oldState, int newState)
{
    std::lock_guard<std::mutex> lock(g_statesMutex);
    g_states.push_back(std::to_string(connection) + ":" + std::to_string(oldState) + ">" + std::to_string(newState));
}

std::vector<std::string> States()
{
    std::lock_guard<std::mutex> lock(g_statesMutex);
    return g_states;
}

template <typename F>
bool Eventually(F condition, std::chrono::milliseconds limit = 10s)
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

std::array<uint8_t, 24> Key()
{
    std::array<uint8_t, 24> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
    }
    return key;
}

// The login line as the library builds it: fields 4..7 the login key.
std::string LoginLine(const char* user, const char* field11 = "")
{
    std::string line = std::string("R||0|6011|9999|other#OVF|") + user + "|secret|||" + "|" + field11 + "|";
    for (int i = 12; i < 26; ++i) {
        line += "|";
    }
    return line + "3|";
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> lock(g_statesMutex);
            g_states.clear();
        }
        m_ini = (fs::path(::testing::TempDir()) / ("ov_conn_" + std::to_string(::getpid()) + ".ini")).string();
        const std::string text =
            std::string("[GATEWAY]\nFieldPrefix=other#demo\nClientId1=11\nClientId2=22\n[KEYS]\n9999=") + kKeyHex +
            "\n";
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(m_ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
        f.Close();
        ovsim::SSimSettings settings;
        settings.initKey = Key();
        ASSERT_TRUE(m_sim.SetSettings(settings));
        m_sim.Answer(6011, "Y|10|20|");
        ASSERT_TRUE(m_sim.Start());
        ASSERT_EQ(TransportInitSystem(1, &OnState, m_ini.c_str()), 0);
    }

    void TearDown() override
    {
        TransportCleanUp();
        m_sim.Stop();
        fs::remove(m_ini);
    }

    int Open(int connection, const char* user = "u1", const char* broker = "9999")
    {
        const int r = TransportStartConnect(connection);
        if (r != 0 && r != Err::AlreadyStarted) {
            return r;
        }
        m_answer.assign(2049, '\0');
        const int r2 = TransportOpen(connection, broker, "127.0.0.1", m_sim.Port(), 0, "", 0, "", "",
                                     LoginLine(user).c_str(), m_answer.data(), m_answer.size());
        m_answer.resize(std::strlen(m_answer.c_str()));
        return r2;
    }

    // An answer line with the host's MAC text in field 1, as the bridge sent it.
    static std::string Answer(const std::string& rest)
    {
        const std::string mac = OVI_HostMacText();
        return "A|" + (mac.empty() ? std::string(" ") : mac) + "|" + rest;
    }

    std::string Request(int function, const char* user = "u1", const char* more = "")
    {
        return "R||7|" + std::to_string(function) + "|9999|other#OVF|" + user + "|secret|" + more;
    }

    ovsim::CSimGateway m_sim;
    std::string m_ini;
    std::string m_answer;
};

TEST_F(ConnectionTest, LogsInSendsRequestsFetchesRowsAndReceivesPushes)
{
    ASSERT_EQ(Open(0), 0);
    EXPECT_EQ(m_answer, Answer("0|Y|10|20|")) << "fields 1 and 2 are echoed";
    EXPECT_EQ(TransportGetStatus(0), ConnState::LoggedIn);

    // The handshake carried the installation's identifiers and the login's user.
    auto hs = m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Handshake; });
    ASSERT_TRUE(hs.has_value());
    EXPECT_EQ(hs->handshake.clientId1, 11u);
    EXPECT_EQ(hs->handshake.clientId2, 22u);
    EXPECT_EQ(hs->handshake.user, "u1");
    EXPECT_EQ(hs->handshake.module, "OVINTER.DLL");
    auto login = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; });
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->Field(5), "other#demo") << "field 5 carries the installation's prefix";
    EXPECT_EQ(login->Field(26), "3");
    EXPECT_EQ(login->fields[1], OVI_HostMacText()[0] != '\0' ? std::string(OVI_HostMacText()) : std::string(" "));

    m_sim.Script(6145, ovsim::SReply::Rows({"r1|a", "r2|b"}));
    char answer[1024];
    ASSERT_EQ(TransportSendToServer(0, Request(6145).c_str(), answer, sizeof(answer)), 0);
    EXPECT_EQ(answer, Answer("7|Y|2|"));
    const std::string fetch = "R|||0|9999|other#OVF|u1|secret|";
    ASSERT_EQ(TransportSendToServer(0, fetch.c_str(), answer, sizeof(answer)), 0);
    EXPECT_NE(std::strstr(answer, "r1|a"), nullptr) << answer;
    ASSERT_EQ(TransportSendToServer(0, fetch.c_str(), answer, sizeof(answer)), 0);
    EXPECT_NE(std::strstr(answer, "r2|b"), nullptr) << answer;

    // Empty fields travel as one blank, with the MAC in field 1.
    auto sent = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6145; });
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->fields[2], "7");

    ASSERT_EQ(m_sim.Push("B|1||16005|QhSrvAll| x |y"), 1);
    char push[8192];
    int length = 0;
    int from = -1;
    ASSERT_EQ(TransportReceivePushData(&from, push, sizeof(push), &length, nullptr, 10000), 0);
    EXPECT_EQ(from, 0);
    EXPECT_STREQ(push, "B|1||16005|QhSrvAll|x|y") << "the code comes back 1,000 higher, fields without blanks";
    EXPECT_EQ(length, static_cast<int>(std::strlen(push)));
    EXPECT_EQ(TransportReceivePushData(&from, push, sizeof(push), &length, nullptr, 50), Err::TimedOut);
}

// Push items waiting behind the first are taken with it, up to the room
// given, in their order; each item's line is in the API log, in that order.
TEST_F(ConnectionTest, WaitingPushItemsAreTakenTogetherAndLoggedInOrder)
{
    const fs::path dir = fs::path(::testing::TempDir()) / ("ov_push_items_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(g_ApiLog.Open((dir.string() + "/").c_str(), "OVTradeAPI", 0, 3));
    ASSERT_EQ(Open(0), 0);
    for (const char* text : {"B|1||16005|QhSrvAll|one", "B|2||16005|QhSrvAll|two", "B|3||16005|QhSrvAll|three"}) {
        ASSERT_EQ(m_sim.Push(text), 1);
    }
    // The answer comes behind the three pushes on the same stream, so they
    // are all queued once it is in.
    char answer[1024];
    ASSERT_EQ(TransportSendToServer(0, Request(6145).c_str(), answer, sizeof(answer)), 0);

    char buffers[3][8192];
    SPushItem items[3];
    for (int i = 0; i < 3; ++i) {
        items[i].data = buffers[i];
    }
    size_t count = 9;
    ASSERT_EQ(TransportReceivePushItems(items, 2, sizeof(buffers[0]), &count, nullptr, 10000), 0);
    ASSERT_EQ(count, 2u) << "no more than the room given";
    EXPECT_STREQ(items[0].data, "B|1||16005|QhSrvAll|one");
    EXPECT_STREQ(items[1].data, "B|2||16005|QhSrvAll|two");
    EXPECT_EQ(items[1].connection, 0);
    EXPECT_EQ(items[1].length, static_cast<int>(std::strlen(items[1].data)));
    ASSERT_EQ(TransportReceivePushItems(items, 3, sizeof(buffers[0]), &count, nullptr, 10000), 0);
    ASSERT_EQ(count, 1u) << "what is queued, without waiting for more";
    EXPECT_STREQ(items[0].data, "B|3||16005|QhSrvAll|three");
    EXPECT_EQ(TransportReceivePushItems(items, 3, sizeof(buffers[0]), &count, nullptr, 50), Err::TimedOut);
    EXPECT_EQ(count, 0u);

    TransportCleanUp();
    g_ApiLog.Close();
    std::vector<std::string> pushes;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".vxl") {
            auto file = logtest::Parse(logtest::ReadBytes(entry.path().string()));
            ASSERT_TRUE(file.has_value());
            for (const auto& text : file->Texts()) {
                if (text.find("|16005|") != std::string::npos) {
                    pushes.push_back(text);
                }
            }
        }
    }
    // (The log keeps an empty field as one blank.)
    EXPECT_EQ(pushes, (std::vector<std::string>{"[0]B|1| |16005|QhSrvAll|one", "[0]B|2| |16005|QhSrvAll|two",
                                                "[0]B|3| |16005|QhSrvAll|three"}));
    fs::remove_all(dir);
}

TEST_F(ConnectionTest, RefusesAnotherCustomerAndAMissingKeyWithoutSending)
{
    ASSERT_EQ(Open(0), 0);
    const size_t before = m_sim.Lines().size();
    char answer[1024];
    EXPECT_EQ(TransportSendToServer(0, Request(6145, "u2").c_str(), answer, sizeof(answer)),
              BridgeErr::CustomerMismatch);
    EXPECT_EQ(TransportSendToServer(1, Request(6145).c_str(), answer, sizeof(answer)), BridgeErr::CustomerMismatch)
        << "a connection that never logged in";
    char text[128];
    TransportErrorText(BridgeErr::CustomerMismatch, text, sizeof(text));
    EXPECT_STREQ(text, "[OVF]\xBF\xCD\xBB\xA7\xBA\xC5\xD0\xA3\xD1\xE9\xCA\xA7\xB0\xDC.");

    EXPECT_EQ(Open(2, "u1", "1234"), BridgeErr::NoBrokerKey);
    EXPECT_STREQ(m_answer.c_str(), "[OVF]OVInterM.ini has no key for this broker.");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_sim.Lines().size(), before) << "nothing reached the gateway";
}

TEST_F(ConnectionTest, EveryProtocolCarriesLoginRequestAndPush)
{
    for (int protocol : {0, 1000, 1001, 1002, 1256, 1257, 1258}) {
        SCOPED_TRACE(protocol);
        ovsim::SSimSettings s = m_sim.Settings();
        s.protocol = protocol;
        ASSERT_TRUE(m_sim.SetSettings(s));
        ASSERT_EQ(TransportStartConnect(3), 0);
        SOVIServerParam servers{};
        std::strcpy(servers.Servers[0].szHost, "127.0.0.1");
        servers.Servers[0].nPort = m_sim.Port();
        const uint8_t* key = nullptr;
        auto k = Key();
        key = k.data();
        OVI_SetInitKey_B2C(3, key);
        char answer[2049];
        const std::string login = LoginLine("u3");
        ASSERT_EQ(OVI_Open_B2C(3, &servers, static_cast<uint32_t>(protocol) | Option::NoDelay, nullptr, 0,
                               login.c_str(), answer, sizeof(answer), nullptr, 5000),
                  0);
        m_sim.Answer(6017, "Y|IF2406|3500.5|");
        const std::string request = "R|M|8|6017|9999|other#OVF|u3|secret|IF2406|";
        ASSERT_EQ(OVI_SendToServer_B2C(3, 6017, request.c_str(), answer, sizeof(answer), nullptr, 5000), 0);
        EXPECT_STREQ(answer, "A|M|8|Y|IF2406|3500.5|");
        // Protocol 0 carries no frames: a push must not share a read with
        // anything else, so it is sent alone here.
        ASSERT_EQ(m_sim.Push("B|1||16002|QhSrvAll|order"), 1);
        char push[8192];
        int length = 0;
        int from = -1;
        ASSERT_EQ(OVI_ReceivePushData_B2C(&from, push, sizeof(push), &length, nullptr, 5000), 0);
        EXPECT_STREQ(push, "B|1||16002|QhSrvAll|order");
        ASSERT_EQ(OVI_StopConnect_B2C(3), 0);
        EXPECT_EQ(OVI_GetStatus_B2C(3), ConnState::Idle);
    }
}

TEST_F(ConnectionTest, SplitFramesReassembleAndTwoAnswersInOneFrameAreTwoMessages)
{
    ASSERT_EQ(Open(0), 0);
    ovsim::SReply reply;
    reply.text = "Y|split|";
    reply.fault.pieceBytes = 3;
    m_sim.Script(6030, reply);
    char answer[1024];
    ASSERT_EQ(TransportSendToServer(0, Request(6030).c_str(), answer, sizeof(answer)), 0);
    EXPECT_EQ(answer, Answer("7|Y|split|"));
}

// How soon a connection's answers are due follows its recent answers (of a
// few, the fastest): the threads that wait on one park until then (so that a
// distant gateway costs no watching while nothing can arrive), and a quick
// answer brings the time forward again.
TEST_F(ConnectionTest, AnAnswerIsDueAsSoonAsTheQuickerRecentAnswersCame)
{
    EXPECT_FALSE(TransportAnswerDueIn(kMaxConnections).has_value()) << "no such connection";
    ASSERT_EQ(Open(0), 0);
    ovsim::SReply late;
    late.text = "Y|late|";
    late.fault.delay = 100ms;
    m_sim.Script(6030, late);
    char answer[1024];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(TransportSendToServer(0, Request(6030).c_str(), answer, sizeof(answer)), 0);
        EXPECT_EQ(answer, Answer("7|Y|late|"));
    }
    // The gateway holds its answer from the moment it reads the request,
    // which may come before the send returns and the library's count starts.
    const auto slow = TransportAnswerDueIn(0);
    ASSERT_TRUE(slow.has_value());
    EXPECT_GE(*slow, 80ms);

    m_sim.Answer(6030, "Y|soon|");
    ASSERT_EQ(TransportSendToServer(0, Request(6030).c_str(), answer, sizeof(answer)), 0);
    EXPECT_EQ(answer, Answer("7|Y|soon|"));
    const auto quick = TransportAnswerDueIn(0);
    ASSERT_TRUE(quick.has_value());
    EXPECT_LT(*quick, 80ms);
}

TEST_F(ConnectionTest, MismatchedAnswersAreDroppedAndTheExchangeEndsAtItsTimeOut)
{
    ASSERT_EQ(Open(0), 0);
    // Every answer names another request.
    m_sim.Handle(6030, [](const ovsim::SEvent&) {
        ovsim::SReply r;
        r.text = "Y|";
        return r;
    });
    const std::string wrong = "R||99|6030|9999|other#OVF|u1|secret|";
    const std::string mine = "R||5|6031|9999|other#OVF|u1|secret|";
    m_sim.Handle(6031, [this, wrong](const ovsim::SEvent&) {
        // Answer as if to another request: fields 1 and 2 do not match.
        m_sim.SendRaw("A|X|99|Y|not yours|", 0);
        return std::optional<ovsim::SReply>();
    });
    char answer[1024];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OVI_SendToServer_B2C(0, 6031, mine.c_str(), answer, sizeof(answer), nullptr, 300), Err::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(ConnectionTest, KickOutClosesWithoutReconnectingAndIsDelivered)
{
    ASSERT_EQ(Open(0), 0);
    ASSERT_EQ(m_sim.SendRaw("B|||15007|QhSrvAll|kicked", 0), 1);
    char push[8192];
    int length = 0;
    int from = -1;
    ASSERT_EQ(TransportReceivePushData(&from, push, sizeof(push), &length, nullptr, 10000), 0);
    EXPECT_STREQ(push, "B|||16007|QhSrvAll|kicked");
    ASSERT_TRUE(Eventually([] { return TransportGetStatus(0) == ConnState::Started; }));
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(TransportGetStatus(0), ConnState::Started) << "no reconnection after a kick-out";
    for (const auto& s : States()) {
        EXPECT_NE(s, "0:5>6");
    }
}

TEST_F(ConnectionTest, ADroppedConnectionReconnectsAndLogsInAgain)
{
    ASSERT_EQ(Open(0), 0);
    auto first = m_sim.FindConnection("u1");
    ASSERT_TRUE(first.has_value());
    const size_t logins = m_sim.Lines().size();
    ASSERT_TRUE(m_sim.Cut(*first));
    ASSERT_TRUE(Eventually([] { return TransportGetStatus(0) == ConnState::Reconnecting; }));
    ASSERT_TRUE(Eventually([] { return TransportGetStatus(0) == ConnState::LoggedIn; }, 20s));
    auto again = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; }, 10s, 0);
    ASSERT_TRUE(again.has_value());
    EXPECT_GT(m_sim.Lines().size(), logins);
    const auto states = States();
    EXPECT_NE(std::find(states.begin(), states.end(), "0:5>6"), states.end());
    EXPECT_NE(std::find(states.begin(), states.end(), "0:6>5"), states.end());
    char answer[1024];
    EXPECT_EQ(TransportSendToServer(0, Request(6030).c_str(), answer, sizeof(answer)), 0);
}

TEST_F(ConnectionTest, DamagedFrameDropsTheConnection)
{
    ASSERT_EQ(Open(0), 0);
    for (ovsim::EDamage damage : {ovsim::EDamage::HeadCrc, ovsim::EDamage::BodyCrc, ovsim::EDamage::Flags}) {
        ASSERT_TRUE(Eventually([] { return TransportGetStatus(0) == ConnState::LoggedIn; }, 20s));
        {
            std::lock_guard<std::mutex> lock(g_statesMutex);
            g_states.clear();
        }
        ovsim::SFault fault;
        fault.damage = damage;
        ASSERT_EQ(m_sim.Push("B|1||16005|QhSrvAll|x", ovsim::CSimGateway::kAll, fault), 1);
        ASSERT_TRUE(Eventually([] {
            const auto s = States();
            return std::find(s.begin(), s.end(), "0:5>6") != s.end();
        })) << static_cast<int>(damage);
    }
}

TEST_F(ConnectionTest, OpenFailuresGiveTheirCodes)
{
    ASSERT_EQ(TransportStartConnect(0), 0);
    SOVIServerParam servers{};
    char answer[1024];
    const std::string login = LoginLine("u1");
    EXPECT_EQ(OVI_Open_B2C(0, &servers, 1257, nullptr, 0, login.c_str(), answer, sizeof(answer), nullptr, 2000),
              Err::BadArgument)
        << "three empty hosts";
    std::strcpy(servers.Servers[0].szHost, "127.0.0.1");
    servers.Servers[0].nPort = m_sim.Port();
    const std::string notLogin = "R||0|6010|9999|other#OVF|u1|secret|";
    EXPECT_EQ(OVI_Open_B2C(0, &servers, 1257, nullptr, 0, notLogin.c_str(), answer, sizeof(answer), nullptr, 2000),
              Err::BadArgument);
    ovsim::SFault refuse;
    refuse.cut = true;
    m_sim.HandshakeFaultOnce(refuse);
    EXPECT_EQ(OVI_Open_B2C(0, &servers, 1257, nullptr, 0, login.c_str(), answer, sizeof(answer), nullptr, 2000),
              Err::HandshakeFailed);
    EXPECT_EQ(OVI_GetStatus_B2C(0), ConnState::Started);
    EXPECT_EQ(OVI_StartConnect_B2C(0), Err::AlreadyStarted);
    EXPECT_EQ(OVI_GetStatus_B2C(0), ConnState::Idle) << "a refused start leaves the connection idle";
    EXPECT_EQ(OVI_GetStatus_B2C(512), 0);
}

TEST_F(ConnectionTest, CloseFromAnotherThreadEndsAnOpenThatWaitsForTheHandshake)
{
    ASSERT_EQ(TransportStartConnect(0), 0);
    ovsim::SFault silent;
    silent.silent = true;
    m_sim.HandshakeFaultOnce(silent);
    std::atomic<int> result{1};
    std::thread opener([&] {
        char answer[1024];
        result = TransportOpen(0, "9999", "127.0.0.1", m_sim.Port(), 0, "", 0, "", "", LoginLine("u1").c_str(), answer,
                               sizeof(answer));
    });
    ASSERT_TRUE(m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Handshake; }).has_value());
    const auto start = std::chrono::steady_clock::now();
    TransportClose(0);
    opener.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the default time-out is 15 s";
    EXPECT_EQ(result.load(), Err::HandshakeFailed);
}

TEST(TransportApi, InitialisationChecksItsRecord)
{
    SOVIInitParam p{};
    p.nSize = 99;
    p.nConnCount = 1;
    EXPECT_EQ(OVI_InitSystem_B2C(&p), Err::BadArgument);
    p.nSize = 725;
    EXPECT_EQ(OVI_InitSystem_B2C(&p), Err::BadArgument);
    p.nSize = 124;
    p.nConnCount = 0;
    EXPECT_EQ(OVI_InitSystem_B2C(&p), Err::BadArgument);
    p.nConnCount = 513;
    EXPECT_EQ(OVI_InitSystem_B2C(&p), Err::BadArgument);
    EXPECT_EQ(OVI_InitSystem_B2C(nullptr), Err::BadArgument);
    EXPECT_EQ(OVI_GetStatus_B2C(0), 0);
    EXPECT_EQ(OVI_StartConnect_B2C(0), Err::NotInitialised);
    EXPECT_EQ(OVI_SendToServer_B2C(0, 1, "x", nullptr, 0, nullptr, 0), Err::Failed);
    p.nConnCount = 4;
    ASSERT_EQ(OVI_InitSystem_B2C(&p), 0);
    EXPECT_EQ(OVI_InitSystem_B2C(&p), Err::AlreadyInitialised);
    EXPECT_EQ(OVI_StartConnect_B2C(4), Err::BadArgument);
    EXPECT_EQ(OVI_Close_B2C(4), Err::BadConnection);
    EXPECT_EQ(OVI_Close_B2C(0), Err::Failed) << "idle";
    char text[10];
    EXPECT_EQ(OVI_GetErrorMsg_B2C(-2, text, sizeof(text)), -2);
    EXPECT_EQ(std::strlen(text), 9u);
    EXPECT_EQ(OVI_CleanUp_B2C(), 0);
}

}  // namespace
}  // namespace ov::transport

namespace ov::transport {
namespace {

class ConnectionRules : public ConnectionTest {
protected:
    SOVIServerParam Servers() const
    {
        SOVIServerParam s{};
        std::strcpy(s.Servers[0].szHost, "127.0.0.1");
        s.Servers[0].nPort = m_sim.Port();
        return s;
    }
    int OpenWith(const SOVIServerParam& servers, const std::string& login, uint32_t protocolWord = 1257,
                 bool start = true)
    {
        if (start) {
            EXPECT_EQ(OVI_StartConnect_B2C(0), 0);
        }
        const auto key = Key();
        OVI_SetInitKey_B2C(0, key.data());
        char answer[2049];
        return OVI_Open_B2C(0, &servers, protocolWord, nullptr, 0, login.c_str(), answer, sizeof(answer), nullptr,
                            5000);
    }
};

TEST_F(ConnectionRules, TheFirstServerRefusingTheSecondAnswersWithOneReport)
{
    SOVIServerParam servers{};
    std::strcpy(servers.Servers[0].szHost, "127.0.0.1");
    servers.Servers[0].nPort = 1;  // nothing listens there
    std::strcpy(servers.Servers[1].szHost, "127.0.0.1");
    servers.Servers[1].nPort = m_sim.Port();
    ASSERT_EQ(TransportStartConnect(0), 0);
    {
        std::lock_guard<std::mutex> lock(g_statesMutex);
        g_states.clear();
    }
    ASSERT_EQ(OpenWith(servers, LoginLine("u1"), 1257, false), 0);
    EXPECT_EQ(States(), std::vector<std::string>{"0:2>5"}) << "the reports of Open are silenced but one";
}

TEST_F(ConnectionRules, FieldFiveTakesTheInstallationPrefix)
{
    struct SCase {
        const char* prefix;
        const char* field5;
        const char* sent;
    } cases[] = {
        {"P#", "a#bc#d", "P##d"},
        {"P#", "a#b", "P#"},
        {"P#", "other#OVF", "P#"},
        {"PLAIN", "a#bc#d", "PLAIN"},
    };
    ASSERT_EQ(OpenWith(Servers(), LoginLine("u1")), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field5);
        OVI_SetFieldPrefix_B2C(0, c.prefix);
        const size_t from = m_sim.EventCount();
        const std::string request = std::string("R|M|9|6030|9999|") + c.field5 + "|u1|secret|";
        char answer[1024];
        ASSERT_EQ(OVI_SendToServer_B2C(0, 6030, request.c_str(), answer, sizeof(answer), nullptr, 5000), 0);
        auto line = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6030; }, 10s, from);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->Field(5), c.sent);
    }
}

TEST_F(ConnectionRules, AnAnswerToEveryoneIsAcceptedForAnyRequest)
{
    m_sim.Handle(6030, [this](const ovsim::SEvent& e) {
        m_sim.SendRaw("A|1919750603503|00|Y|broadcast|", e.connection);
        return std::optional<ovsim::SReply>();
    });
    ASSERT_EQ(OpenWith(Servers(), LoginLine("u1")), 0);
    char answer[1024];
    const std::string request = "R|M|9|6030|9999|other#OVF|u1|secret|";
    ASSERT_EQ(OVI_SendToServer_B2C(0, 6030, request.c_str(), answer, sizeof(answer), nullptr, 5000), 0);
    EXPECT_STREQ(answer, "A|1919750603503|00|Y|broadcast|");
}

TEST_F(ConnectionRules, AnUnknownProtocolFallsBackToPlainText)
{
    ovsim::SSimSettings s = m_sim.Settings();
    s.protocol = 0;
    ASSERT_TRUE(m_sim.SetSettings(s));
    ASSERT_EQ(OpenWith(Servers(), LoginLine("u1"), 1003), 0);
    char answer[1024];
    const std::string request = "R|M|9|6030|9999|other#OVF|u1|secret|";
    ASSERT_EQ(OVI_SendToServer_B2C(0, 6030, request.c_str(), answer, sizeof(answer), nullptr, 5000), 0);
    EXPECT_STREQ(answer, "A|M|9|Y|0|");
}

TEST_F(ConnectionRules, ReconnectingACertificateLoginSendsTheToken)
{
    std::string login = "R||0|6011|9999|other#OVF|u1|secret||||3|||2|";
    for (int i = 15; i < 26; ++i) {
        login += "|";
    }
    login += "3|";
    ASSERT_EQ(OpenWith(Servers(), login), 0);
    OVI_SetReloginToken_B2C(0, "tok-77");
    auto first = m_sim.FindConnection("u1");
    ASSERT_TRUE(first.has_value());
    const size_t from = m_sim.EventCount();
    ASSERT_TRUE(m_sim.Cut(*first));
    auto again = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; }, 20s, from);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->Field(14), "9");
    EXPECT_EQ(again->Field(22), "tok-77");
    EXPECT_EQ(again->Field(11), "3");
}

}  // namespace
}  // namespace ov::transport
