// A world for the login tests: the simulated gateway on loopback, the
// transport set up with a key for the test broker, the seven queues, and
// instances (instance block, callbacks, data manager) that a test registry
// lends to the worker threads. The gateway is scripted with a complete
// synchronisation chain that a test changes where it needs to.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "datamgr/data_mgr.h"
#include "platform/file.h"
#include "protocol/row_reader.h"
#include "protocol/trader_queues.h"
#include "sim/sim_gateway.h"
#include "trading/recorders.h"
#include "transport/bridge.h"
#include "workers/instance_host.h"

namespace ovtest {

using namespace std::chrono_literals;

inline constexpr char kBroker[] = "9999";
inline constexpr char kUser[] = "12345678";
inline constexpr char kPassword[] = "secret";
inline constexpr char kProduct[] = "other#OVF";
inline constexpr char kKeyHex[] = "0123456789abcdef0011223344556677deadbeefcafef00d";
inline constexpr char kTradingDay[] = "20240105";
inline constexpr char kSessionText[] = "SESSION-A";

// A line of fields 3 and on, from a map of field number to text: what the
// gateway writes after "A|<field 1>|<field 2>|".
inline std::string Fields(const std::map<int, std::string>& fields)
{
    std::string line;
    const int last = fields.empty() ? 3 : fields.rbegin()->first;
    for (int i = 3; i <= last; ++i) {
        const auto it = fields.find(i);
        line += (it != fields.end() ? it->second : std::string()) + "|";
    }
    return line;
}

inline std::string LoginKey()
{
    return std::string(kBroker) + "|" + kProduct + "|" + kUser + "|" + kPassword;
}

// The login command as the login request builds it.
inline std::string LoginCommand(int requestId = 5)
{
    std::string line = "R||" + std::to_string(requestId) + "|6011|" + LoginKey() + "|";
    for (int i = 8; i < 26; ++i) {
        line += "|";
    }
    return line + "3|";
}

// The gateway's answer to a login, with the fields the library reads.
inline std::string LoginAnswer(const std::string& tradingDay = kTradingDay,
                               const std::string& sessionText = kSessionText, int sessionNo = 77)
{
    return Fields({{3, "Y"},
                   {8, tradingDay},
                   {17, "0000K"},
                   {23, "12345678 front"},
                   {41, std::to_string(sessionNo)},
                   {43, sessionText}});
}

// One instrument record of the 6018 query: exchange code, instrument, and
// the fields that the tests look at.
inline std::string InstrumentRow(const std::string& exchangeCode, const std::string& id, char kind,
                                 const std::string& delivery = "2406", const std::string& multiple = "0")
{
    return Fields({{3, exchangeCode}, {5, id},      {6, id + " name"}, {7, "10"},        {10, delivery},
                   {11, "500"},       {13, "prod"}, {15, "0.2"},       {21, "1"},        {22, std::string(1, kind)},
                   {24, "C"},         {25, "3500"}, {27, "20230601"},  {28, "20240615"}, {29, "underlying"},
                   {32, "1"},         {33, "20"},   {34, "2"},         {35, "20240616"}, {36, "20240620"},
                   {46, multiple}});
}

class CTestInstance final : public ov::IInstanceHost {
public:
    CTestInstance(int instanceNo, int connIndex, ov::CTraderQueues& queues, const std::string& flowPath)
    {
        m_info.InstanceNo = instanceNo;
        m_info.ConnIndex = connIndex;
        ov::SDataMgrContext context;
        context.info = &m_info;
        context.callbacks = &m_callbacks;
        context.queues = &queues;
        context.flowPath = flowPath;
        m_dm = std::make_unique<ov::CTraderDataMgr>(context);
        ov::SLoginInfo login{};
        std::strcpy(login.BrokerID, kBroker);
        std::strcpy(login.ProductInfo, kProduct);
        std::strcpy(login.UserID, kUser);
        std::strcpy(login.Password, kPassword);
        m_dm->SetLoginInfo(login);
    }

    ov::SApiInstanceInfo& Info() override { return m_info; }
    ov::SInstanceCallbacks& Callbacks() override { return m_callbacks; }
    ov::CTraderDataMgr& DataMgr() override { return *m_dm; }

    // Reads a word of the block as another thread may be writing it.
    int Word(int32_t ov::SApiInstanceInfo::*member) { return std::atomic_ref<int32_t>(m_info.*member).load(); }

private:
    ov::SApiInstanceInfo m_info{};
    ov::SInstanceCallbacks m_callbacks;
    std::unique_ptr<ov::CTraderDataMgr> m_dm;
};

class CTestRegistry final : public ov::IInstanceRegistry {
public:
    void Add(const std::shared_ptr<CTestInstance>& instance)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instances[instance->Info().InstanceNo] = instance;
    }
    void Remove(int instanceNo)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instances.erase(instanceNo);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_instances.clear();
    }
    ov::InstanceRef FindByInstance(int instanceNo) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_instances.find(instanceNo);
        return it != m_instances.end() ? it->second : nullptr;
    }
    ov::InstanceRef FindByConnIndex(int connection) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [no, instance] : m_instances) {
            if (instance->Info().ConnIndex == connection) {
                return instance;
            }
        }
        return nullptr;
    }
    ov::CTraderQueues& Queues() override { return m_queues; }
    int CheckQueryConnection(ov::SOVFMsgField& /*msg*/) override { return 0; }

private:
    std::mutex m_mutex;
    std::map<int, std::shared_ptr<CTestInstance>> m_instances;
    ov::CTraderQueues m_queues;
};

class CLoginWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = std::filesystem::path(::testing::TempDir()) /
                ("ov_login_" + std::to_string(::getpid()) + "_" + SafeName(name));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "flow");
        m_ini = (m_dir / "OVInterM.ini").string();
        const std::string text = std::string("[KEYS]\n") + kBroker + "=" + kKeyHex + "\n";
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(m_ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
        f.Close();

        ovsim::SSimSettings settings;
        for (size_t i = 0; i < settings.initKey.size(); ++i) {
            settings.initKey[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
        }
        ASSERT_TRUE(m_sim.SetSettings(settings));
        ScriptChain();
        ASSERT_TRUE(m_sim.Start());
        ASSERT_EQ(ov::transport::TransportInitSystem(1, nullptr, m_ini.c_str()), 0);
    }

    void TearDown() override
    {
        m_instances.clear();
        m_registry.Clear();
        ov::transport::TransportCleanUp();
        m_sim.Stop();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // A complete synchronisation chain: three known exchanges and one that
    // the library does not trade on, times, instruments, trading codes,
    // bank accounts and the system parameters given.
    void ScriptChain(const std::string& params = "SYS_MODE=0,PA5457=NO", const std::string& loginAnswer = LoginAnswer())
    {
        m_sim.ClearScripts();
        m_sim.Answer(6011, loginAnswer);
        m_sim.Answer(9901, Fields({{3, "Y"}, {8, "front-7"}, {9, params}}));
        m_sim.Script(6038, ovsim::SReply::Rows({
                               Fields({{3, "A"}, {4, "Shanghai"}, {5, "sfe"}, {6, "00000000000000000001"}}),
                               Fields({{3, "G"}, {4, "Financial"}, {5, "cffex"}, {6, "00000000000000000002"}}),
                               Fields({{3, "C"}, {4, "Zhengzhou"}, {5, "czce"}, {6, "00000000000000000003"}}),
                               Fields({{3, "K"}, {4, "Hong Kong"}, {5, "hkex"}, {6, "00000000000000000009"}}),
                           }));
        m_sim.Answer(6030, Fields({{3, "Y"}, {4, kTradingDay}, {9, "09:00:05"}}));
        m_sim.Script(6037, ovsim::SReply::Rows({
                               Fields({{3, "00000000000000000001"}, {5, "-3600"}}),
                               Fields({{3, "00000000000000000002"}, {5, "60"}}),
                           }));
        m_sim.Script(6168, ovsim::SReply::Rows({Fields({{3, "A"}, {5, "cu"}, {6, "copper"}, {7, "5"}, {20, "10"}})}));
        m_sim.Script(6105, ovsim::SReply::Rows({Fields({{3, "G"}, {6, "IF-IH"}, {7, "spread"}, {14, "0.2"}})}));
        m_sim.Script(6018, ovsim::SReply::Rows({
                               InstrumentRow("A", "cu2406", '0'),
                               InstrumentRow("C", "SR1501", '0', "1501"),
                               InstrumentRow("G", "IO2406-C-3500", '1', "1412", "5"),
                               InstrumentRow("K", "HSI2406", '0'),
                           }));
        m_sim.Script(6040, ovsim::SReply::Rows({
                               Fields({{3, "12345678"}, {4, "A"}, {5, "88001"}, {8, "1"}}),
                               Fields({{3, "12345678"}, {4, "Z"}, {5, "88009"}, {8, "1"}}),
                           }));
        // 6042 counts its header among the records: 3 announces two rows.
        ovsim::SReply banks;
        banks.text = "Y|3|";
        banks.rows = {Fields({{3, "12345678"}, {4, "B01"}, {6, "6222000011112222"}, {8, "1"}}),
                      Fields({{3, "12345678"}, {4, "B02"}, {6, "6222000033334444"}, {8, "2"}})};
        m_sim.Script(6042, banks);
    }

    std::shared_ptr<CTestInstance> MakeInstance(int instanceNo = 1, int connIndex = 0)
    {
        auto instance = std::make_shared<CTestInstance>(instanceNo, connIndex, m_registry.Queues(), FlowPath());
        m_instances.push_back(instance);
        m_registry.Add(instance);
        return instance;
    }

    // Destroys every instance made so far (their data managers close their
    // flow files).
    void TearDownInstances()
    {
        m_instances.clear();
        m_registry.Clear();
    }

    // Opens the instance's trade connection and logs it in, as the login
    // handler does before the synchronisation; the answer in *answer.
    int OpenTrade(CTestInstance& instance, std::string* answer = nullptr)
    {
        const int connection = instance.Info().ConnIndex;
        // Starting a started connection stops it: start only an idle one.
        if (ov::transport::TransportGetStatus(connection) <= ov::transport::ConnState::Idle) {
            ov::transport::TransportStartConnect(connection);
        }
        char text[2049] = {};
        const int r = ov::transport::TransportOpen(connection, kBroker, "127.0.0.1", m_sim.Port(), 0, "", 0, "", "",
                                                   LoginCommand().c_str(), text, sizeof text);
        if (answer != nullptr) {
            *answer = text;
        }
        return r;
    }

    // The login answer message as the login handler holds it.
    static ov::SOVFMsgField LoginMessage(int instanceNo, const std::string& answerLine)
    {
        ov::SOVFMsgField msg{};
        msg.InstanceNo = instanceNo;
        msg.FuncNo = ov::Func::Login;
        std::strncpy(msg.Text, answerLine.c_str(), sizeof msg.Text - 1);
        return msg;
    }

    // Every message on a queue right now, in order.
    std::vector<ov::SOVFMsgField> Drain(int queue, int waitMs = 0)
    {
        std::vector<ov::SOVFMsgField> out;
        ov::SOVFMsgField msg{};
        while (m_registry.Queues().Get(queue)->Pop(&msg, waitMs)) {
            out.push_back(msg);
        }
        return out;
    }

    // Waits (generously) for one message on a queue.
    bool PopOne(int queue, ov::SOVFMsgField& out, std::chrono::milliseconds limit = 10s)
    {
        return m_registry.Queues().Get(queue)->Pop(&out, static_cast<int>(limit.count()));
    }

    [[nodiscard]] std::string FlowPath() const { return (m_dir / "flow").string() + "/"; }
    [[nodiscard]] std::filesystem::path FlowDir() const { return m_dir / "flow" / "OVFlow"; }

    ovsim::CSimGateway m_sim;
    CTestRegistry m_registry;

private:
    static std::string SafeName(std::string name)
    {
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        return name;
    }

    std::filesystem::path m_dir;
    std::string m_ini;
    std::vector<std::shared_ptr<CTestInstance>> m_instances;
};

}  // namespace ovtest
