// The receive, return and flow threads: push data split into one record
// per line, the numbered-flow drop rule, and a push from the simulated
// gateway through the transport to the application's callback and the
// flow file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"
#include "platform/file.h"
#include "sim/sim_gateway.h"
#include "trading/recorders.h"
#include "transport/bridge.h"
#include "workers/flow_thread.h"
#include "workers/recv_thread.h"
#include "workers/rtn_thread.h"

namespace ov {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace OrvantisAPI;

// Field 3 of a line as a number.
int Field3(const std::string& line)
{
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        at = line.find('|', at) + 1;
    }
    return std::atoi(line.c_str() + at);
}

// An order line with key 1#2#<ref> (field 49) and notice sequence `notice`
// (field 38), carrying the push code `code` in field 3.
std::string OrderLine(int code, int ref, int notice)
{
    std::string line = "B|2||" + std::to_string(code) + "|QhSrvAll";
    for (int i = 5; i <= 49; ++i) {
        line += "|" + (i == 38 ? std::to_string(notice) : i == 49 ? "1#2#" + std::to_string(ref) : "v");
    }
    return line;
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

// The order reports told on the return thread, in the order the
// application heard them, once there are `count` (fewer after the limit).
std::vector<CQarelFtdcOrderField> Orders(ovtest::CCallLog& log, size_t count)
{
    std::vector<CQarelFtdcOrderField> orders;
    for (const auto& c : log.Of("OnRtnOrder", count)) {
        orders.push_back(c.As<CQarelFtdcOrderField>());
    }
    return orders;
}

class CHost final : public IInstanceHost {
public:
    CHost(int instanceNo, int connIndex, CTraderQueues& queues, const std::string& flowPath)
    {
        m_info.InstanceNo = instanceNo;
        m_info.ConnIndex = connIndex;
        m_info.State = State::LoggedIn;
        SDataMgrContext context;
        context.info = &m_info;
        context.callbacks = &m_callbacks;
        context.queues = &queues;
        context.flowPath = flowPath;
        m_dm = std::make_unique<CTraderDataMgr>(context);
    }
    SApiInstanceInfo& Info() override { return m_info; }
    SInstanceCallbacks& Callbacks() override { return m_callbacks; }
    CTraderDataMgr& DataMgr() override { return *m_dm; }

private:
    SApiInstanceInfo m_info{};
    SInstanceCallbacks m_callbacks;
    std::unique_ptr<CTraderDataMgr> m_dm;
};

class CRegistry final : public IInstanceRegistry {
public:
    void Add(const std::shared_ptr<CHost>& host)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hosts[host->Info().InstanceNo] = host;
    }
    InstanceRef FindByInstance(int instanceNo) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_hosts.find(instanceNo);
        return it != m_hosts.end() ? it->second : nullptr;
    }
    InstanceRef FindByConnIndex(int connection) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [no, host] : m_hosts) {
            if (host->Info().ConnIndex == connection) {
                return host;
            }
        }
        return nullptr;
    }
    CTraderQueues& Queues() override { return m_queues; }
    int CheckQueryConnection(SOVFMsgField&) override { return 0; }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hosts.clear();
    }

private:
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<CHost>> m_hosts;
    CTraderQueues m_queues;
};

class PushThreadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_push_threads_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_host = std::make_shared<CHost>(7, 3, m_registry.Queues(), m_dir.string() + "/");
        m_registry.Add(m_host);
    }
    void TearDown() override
    {
        // The data manager closes its flow files first: Windows keeps an
        // open file from being removed.
        m_registry.Clear();
        m_host.reset();
        fs::remove_all(m_dir);
    }

    std::vector<SOVFMsgField> Drain(int queue)
    {
        std::vector<SOVFMsgField> out;
        auto item = std::make_unique<SOVFMsgField>();
        while (m_registry.Queues().Get(queue)->Pop(item.get(), 0)) {
            out.push_back(*item);
        }
        return out;
    }

    fs::path m_dir;
    CRegistry m_registry;
    std::shared_ptr<CHost> m_host;
};

TEST_F(PushThreadsTest, EachLineOfPushDataBecomesOneRecord)
{
    struct SCase {
        int pa5457;
        std::vector<std::string> lines;
        std::vector<int> queued;  // indexes of the lines that are queued
    };
    const SCase cases[] = {
        {0, {"B|1||16002|a", "B|2||16005|b", "B|0||16005|c"}, {0, 1, 2}},
        {0, {"B|||16006|d"}, {0}},
        // numbered flows: field 1 must name a flow, but for 16003 and 16007
        {1, {"B|0||16005|e", "B|0||16007|f", "B|0||16003|g", "B|7||16005|h", "B|||16002|i", "B|x||16002|j"}, {1, 2, 3}},
    };
    CTraderRecvThread recv(m_registry);
    for (const SCase& c : cases) {
        m_host->Info().Pa5457 = c.pa5457;
        std::string data;
        for (const auto& line : c.lines) {
            data += line;
            data.push_back('\0');
        }
        EXPECT_EQ(recv.Deliver(3, data.data(), data.size()), static_cast<int>(c.queued.size()));
        const auto queued = Drain(TQ_RTN);
        ASSERT_EQ(queued.size(), c.queued.size());
        for (size_t i = 0; i < queued.size(); ++i) {
            const std::string& line = c.lines[static_cast<size_t>(c.queued[i])];
            EXPECT_STREQ(queued[i].Text, line.c_str());
            EXPECT_EQ(queued[i].FuncNo, Field3(line));
            EXPECT_EQ(queued[i].RequestID, Source::Gateway);
            EXPECT_EQ(queued[i].IsLast, 1);
            EXPECT_EQ(queued[i].InstanceNo, 7);
            EXPECT_EQ(queued[i].Reserved, 0);
        }
    }
}

TEST_F(PushThreadsTest, LongLinesAreCutAndTheWalkStaysInsideTheData)
{
    CTraderRecvThread recv(m_registry);
    std::string longLine = "B|1||16002|";
    while (longLine.size() < 3000) {
        longLine += "0123456789";
    }
    longLine.resize(3000);
    ASSERT_EQ(recv.Deliver(3, longLine.c_str(), longLine.size()), 1);
    auto queued = Drain(TQ_RTN);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(std::string(queued[0].Text), longLine.substr(0, 2048));

    // An empty line ends the data; bytes past the length are never a line.
    const std::string data = std::string("B|1||16002|a") + '\0' + '\0' + "B|1||16002|b" + '\0' + "B|1||16002|c";
    EXPECT_EQ(recv.Deliver(3, data.data(), data.size()), 1);
    EXPECT_EQ(Drain(TQ_RTN).size(), 1u);
    const std::string two = std::string("B|1||16002|a") + '\0' + "B|1||16002|b";
    EXPECT_EQ(recv.Deliver(3, two.data(), 13), 1) << "the second line lies past the length";
    EXPECT_EQ(Drain(TQ_RTN).size(), 1u);

    // A connection that is no instance's trade connection (a query
    // connection among them) finds nobody.
    EXPECT_EQ(recv.Deliver(QueryConnection(3), "B|1||16002|a", 12), 0);
    EXPECT_EQ(recv.Deliver(4, "B|1||16002|a", 12), 0);
    EXPECT_TRUE(Drain(TQ_RTN).empty());
}

TEST_F(PushThreadsTest, ReturnAndFlowThreadsHandTheirQueuesToTheInstance)
{
    CTraderDataMgr& dm = m_host->DataMgr();
    ovtest::CCallLog log;
    ovtest::CTraderRecorder spi(log);
    m_host->Callbacks().trader = &spi;
    SLoginInfo login{};
    SetText(login.UserID, "u1");
    dm.SetLoginInfo(login);

    // A login with no flow of the day: the flow starts with the login answer.
    SOVFMsgField answer{};
    answer.InstanceNo = 7;
    answer.FuncNo = Func::Login;
    SetText(answer.Text, "A||0|Y|");
    ASSERT_TRUE(dm.ResumeFlowAfterLogin(answer));
    Drain(TQ_QRY_REQ);

    CTraderRtnThread rtn(m_registry);
    COVFFlowThread flow(m_registry);
    ASSERT_TRUE(rtn.Start());
    ASSERT_TRUE(flow.Start());

    SOVFMsgField push{};
    push.InstanceNo = 7;
    push.FuncNo = Push::Order;
    push.RequestID = Source::Gateway;
    push.IsLast = 1;
    SetText(push.Text, OrderLine(Push::Order, 3, 5));
    ASSERT_TRUE(m_registry.Queues().Push(TQ_RTN, push));
    SOVFMsgField other = push;
    other.InstanceNo = 99;  // no such instance: dropped
    ASSERT_TRUE(m_registry.Queues().Push(TQ_RTN, other));

    const auto orders = Orders(log, 1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_STREQ(orders[0].OrderRef, "3");
    EXPECT_TRUE(Eventually([&] { return dm.FlowCounter() == 2; })) << "the login answer and the order";
    rtn.Stop();
    flow.Stop();
    EXPECT_EQ(dm.OrderTable().Size(), 1u);
    EXPECT_EQ(log.Count("OnRtnOrder"), 1u);
}

// From the simulated gateway through the transport: the receive thread
// polls, the return thread dispatches, the application is told.
class PushRoadTest : public PushThreadsTest {
protected:
    static constexpr char kKeyHex[] = "00112233445566778899aabbccddeeff0123456789abcdef";

    static void OnState(int, int, int) {}

    void SetUp() override
    {
        PushThreadsTest::SetUp();
        std::array<uint8_t, 24> key{};
        for (size_t i = 0; i < key.size(); ++i) {
            key[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
        }
        m_ini = (m_dir / "gateway.ini").string();
        const std::string text = std::string("[KEYS]\n9999=") + kKeyHex + "\n";
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(m_ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
        f.Close();
        ovsim::SSimSettings settings;
        settings.initKey = key;
        ASSERT_TRUE(m_sim.SetSettings(settings));
        m_sim.Answer(Func::Login, "Y|10|20|");
        ASSERT_TRUE(m_sim.Start());
        ASSERT_EQ(transport::TransportInitSystem(1, &OnState, m_ini.c_str()), 0);
        m_transport = true;
    }

    void TearDown() override
    {
        if (m_transport) {
            transport::TransportCleanUp();
        }
        m_sim.Stop();
        PushThreadsTest::TearDown();
    }

    int Login(int connection)
    {
        transport::TransportStartConnect(connection);
        std::string line = "R||0|6011|9999|other#OVF|u1|secret|";
        char answer[2049] = {};
        return transport::TransportOpen(connection, "9999", "127.0.0.1", m_sim.Port(), 0, "", 0, "", "", line.c_str(),
                                        answer, sizeof answer);
    }

    ovsim::CSimGateway m_sim;
    std::string m_ini;
    bool m_transport = false;
};

TEST_F(PushRoadTest, GatewayPushesReachTheApplicationInOrder)
{
    ovtest::CCallLog log;
    ovtest::CTraderRecorder spi(log);
    m_host->Callbacks().trader = &spi;
    ASSERT_EQ(Login(3), 0);

    CTraderRecvThread recv(m_registry);
    CTraderRtnThread rtn(m_registry);
    ASSERT_TRUE(recv.Start());
    ASSERT_TRUE(rtn.Start());

    // As the gateway sends them: push codes 1,000 lower.
    const auto order = [](int ref, int notice) { return OrderLine(Push::Order - Push::WireOffset, ref, notice); };
    // Three lines in one frame, on the trade connection only.
    const auto connection = m_sim.FindConnection("u1");
    ASSERT_TRUE(connection.has_value());
    const std::string frame = order(1, 1) + '\0' + order(2, 1) + '\0' + order(1, 2);
    ASSERT_EQ(m_sim.SendRaw(frame, *connection), 1);
    const auto orders = Orders(log, 3);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_STREQ(orders[0].OrderRef, "1");
    EXPECT_STREQ(orders[1].OrderRef, "2");
    EXPECT_STREQ(orders[2].OrderRef, "1");
    EXPECT_EQ(orders[2].NoticeSequence, 2);
    recv.Stop();
    rtn.Stop();
    EXPECT_EQ(log.Count("OnRtnOrder"), 3u);
    EXPECT_EQ(m_host->DataMgr().OrderTable().Size(), 2u);
}

}  // namespace
}  // namespace ov
