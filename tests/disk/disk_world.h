// What the failing-write scenarios share: an application that logs in,
// trades and queries against the simulated exchange, a next run of it in a
// fresh process, and readers of what it left on disk: the log files, read
// from their format alone, and the flow file, read as a login's replay
// reads it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "OVTradeAPI.h"
#include "foundation/index_file_queue.h"
#include "foundation/log_test_support.h"
#include "protocol/func_no.h"
#include "protocol/msg_field.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/child_process.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace ovdisk {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kUser[] = "10001";

// What the application heard; every wait has a generous limit.
class CDiskRecorder final : public ovtest::COwnTraderRecorder {
public:
    int m_connected = 0;
    int m_logins = 0;
    int m_loginError = -1;
    std::set<std::string> m_filled;               // references of filled orders
    std::map<std::string, std::string> m_trades;  // trade number → order reference
    int m_queries = 0;                            // query answers that ended
    int m_queryRows = 0;

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnRspUserLogin") {
            m_loginError = c.errorId;
            ++m_logins;
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            if (o.OrderStatus == '0') {
                m_filled.insert(o.OrderRef);
            }
        } else if (c.name == "OnRtnTrade") {
            const auto t = c.As<CQarelFtdcTradeField>();
            m_trades[t.TradeID] = t.OrderRef;
        } else if (c.name == "OnRspQryOrder") {
            m_queryRows += c.hasRecord ? 1 : 0;
            m_queries += c.last ? 1 : 0;
        }
    }
};

// One instance of the application on the test's flow path.
class CTrader {
public:
    CTrader(const fs::path& dir, const std::string& front)
    {
        ovroad::SInstanceSettings settings;
        settings.waitForFront = false;  // LogIn waits for it
        m_api = ovroad::StartInstance(dir.string() + "/", m_spi, front, settings);
    }
    ~CTrader() { Release(); }
    CTrader(const CTrader&) = delete;
    CTrader& operator=(const CTrader&) = delete;

    void Release()
    {
        if (m_api != nullptr) {
            m_api->Release();
            m_api = nullptr;
        }
    }

    // The login's error number (0), or -1000 when it was not answered.
    int LogIn()
    {
        if (m_api == nullptr || !m_spi.WaitFor([&] { return m_spi.m_connected > 0; })) {
            return -1000;
        }
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, kUser);
        std::strcpy(req.Password, "123456");
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(m_spi.m_mutex);
            before = m_spi.m_logins;
        }
        if (m_api->ReqUserLogin(&req, ++m_requestId) != 0 || !m_spi.WaitFor([&] { return m_spi.m_logins > before; })) {
            return -1000;
        }
        std::lock_guard<std::mutex> lock(m_spi.m_mutex);
        return m_spi.m_loginError;
    }

    // Buys one cu2601 at the ask, which fills at once, and waits for its
    // filled report and its trade.
    bool BuyAndFill(const std::string& ref, double ask)
    {
        const auto order = ovroad::LimitOrder(kUser, ref.c_str(), "cu2601", ask);
        CQarelFtdcInputOrderField o = order;
        if (m_api->ReqOrderInsert(&o, ++m_requestId) != 0) {
            return false;
        }
        return m_spi.WaitFor([&] {
            const bool traded = std::any_of(m_spi.m_trades.begin(), m_spi.m_trades.end(),
                                            [&](const auto& t) { return t.second == ref; });
            return traded && m_spi.m_filled.count(ref) == 1;
        });
    }

    // Asks for the day's orders and waits for the last answer.
    bool QueryOrders()
    {
        int before = 0;
        {
            std::lock_guard<std::mutex> lock(m_spi.m_mutex);
            before = m_spi.m_queries;
        }
        CQarelFtdcQryOrderField q{};
        std::strcpy(q.BrokerID, "9999");
        std::strcpy(q.InvestorID, kUser);
        return m_api->ReqQryOrder(&q, ++m_requestId) == 0 && m_spi.WaitFor([&] { return m_spi.m_queries > before; });
    }

    CDiskRecorder m_spi;  // outlives the instance

private:
    CQarelFtdcTraderApi* m_api = nullptr;
    int m_requestId = 0;
};

// The records of the one flow under `dir`, read as a login's replay reads
// them: position by position from 0 until a read gives no record.
struct SFlow {
    struct SRecord {
        uint64_t key = 0;
        int funcNo = 0;
        int flow = 0;      // field 1 of a push line: 2 for the private flow
        int sequence = 0;  // b of field 2 "a,b/c,d"
    };
    std::vector<SRecord> records;
    int end = -99;  // what the read after the last record gave: 0 is the end of the flow

    [[nodiscard]] int MaxPrivateSequence() const
    {
        int max = 0;
        for (const auto& r : records) {
            if (r.flow == 2) {
                max = std::max(max, r.sequence);
            }
        }
        return max;
    }
    // The records of the first login's session: those before the second
    // login answer.
    [[nodiscard]] SFlow FirstSession() const
    {
        SFlow first;
        first.end = end;
        int logins = 0;
        for (const auto& r : records) {
            if (r.funcNo == ov::Func::Login && ++logins == 2) {
                break;
            }
            first.records.push_back(r);
        }
        return first;
    }
    [[nodiscard]] size_t Count(int funcNo) const
    {
        return static_cast<size_t>(
            std::count_if(records.begin(), records.end(), [&](const SRecord& r) { return r.funcNo == funcNo; }));
    }
};

inline std::optional<SFlow> ReadFlow(const fs::path& dir)
{
    // <user>_ov<mode><numbered>_<instance>_0.idx: the instance number is the
    // process's count of instances, so it is read off the name.
    const fs::path flowDir = dir / "OVFlow";
    std::string prefix;
    int number = -1;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(flowDir, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string tail = "_0.idx";
        if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
            const std::string base = name.substr(0, name.size() - tail.size());
            const size_t cut = base.rfind('_');
            prefix = base.substr(0, cut + 1);
            number = std::stoi(base.substr(cut + 1));
        }
    }
    if (number < 0) {
        return std::nullopt;
    }
    ov::CIndexFileQueue queue;
    queue.SetPath(dir.string().c_str());
    if (!queue.Open(ov::CIndexFileQueue::kModeRead, number, prefix.c_str(), 10, false)) {
        return std::nullopt;
    }
    SFlow flow;
    auto m = std::make_unique<ov::SOVFMsgField>();
    for (uint64_t position = 0;; ++position) {
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        const int r = queue.Get(position, &seq, &key, m.get(), sizeof *m, &length);
        if (r < 1) {
            flow.end = r;
            break;
        }
        m->Text[sizeof m->Text - 1] = '\0';
        SFlow::SRecord record;
        record.key = key;
        record.funcNo = m->FuncNo;
        std::string_view text(m->Text);
        std::vector<std::string> fields;
        size_t at = 0;
        while (fields.size() < 3) {
            const size_t bar = text.find('|', at);
            fields.emplace_back(text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
            if (bar == std::string_view::npos) {
                break;
            }
            at = bar + 1;
        }
        if (m->FuncNo != ov::Func::Login && fields.size() == 3) {
            record.flow = std::atoi(fields[1].c_str());
            const std::string& numbers = fields[2];
            const size_t comma = numbers.find(',');
            if (comma != std::string::npos) {
                record.sequence = std::atoi(numbers.c_str() + comma + 1);
            }
        }
        flow.records.push_back(record);
    }
    return flow;
}

// The texts of the log files under `dir`, file by file in name order; each
// file must be well formed.
inline std::vector<std::string> ReadLogs(const fs::path& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".vxl") {
            names.push_back(entry.path().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const auto& name : names) {
        const auto bytes = logtest::ReadBytes(name);
        if (bytes.empty()) {
            continue;  // made, but its header could not be written
        }
        const auto f = logtest::Parse(bytes);
        EXPECT_TRUE(f) << name;
        if (!f) {
            continue;
        }
        logtest::ExpectWellFormed(*f);
        const auto more = f->Texts();
        texts.insert(texts.end(), more.begin(), more.end());
    }
    return texts;
}

// The log lines of the application's trade reports.
inline std::set<std::string> TradeLines(const std::vector<std::string>& texts)
{
    std::set<std::string> lines;
    for (const auto& t : texts) {
        if (t.rfind("CTraderLog::OnRtnTrade", 0) == 0) {
            lines.insert(t);
        }
    }
    return lines;
}

constexpr char kChildDir[] = "OV_DISK_NEXT_RUN_DIR";
constexpr char kChildFront[] = "OV_DISK_NEXT_RUN_FRONT";

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts this test program again to run only the next run of the
// application (DiskNextRun.LogsInOnTheFlowLeftBehind), its output to `output`.
inline bool SpawnNextRun(const std::string& dir, const std::string& front, const std::string& output, pid_t& pid)
{
    return ovtest::SpawnSelf("DiskNextRun.LogsInOnTheFlowLeftBehind", "OV_DISK_NEXT_RUN_",
                             {std::string(kChildDir) + "=" + dir, std::string(kChildFront) + "=" + front}, output,
                             false, pid);
}

inline int ReapNextRun(pid_t pid)
{
    return ovtest::ReapChild(pid);
}

// The simulated exchange with numbered flows and a session text that lasts,
// so that the next run of the application resumes the flow that this one
// wrote, and asks the gateway to go on from the highest number its replay
// read.
class CDiskRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovroad::WriteGatewaySettings(); }

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_dir = fs::path(::testing::TempDir()) / ("ov_disk_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        StartMarket();
    }

    void TearDown() override
    {
        StopMarket();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // A fresh market and directory for the next round of a test.
    void Clear()
    {
        StopMarket();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
        fs::create_directories(m_dir);
        StartMarket();
    }

    void StartMarket()
    {
        m_sim = std::make_unique<ovsim::CSimGateway>();
        ovsim::SSimExchangeSettings settings;
        settings.stableSessionText = true;
        settings.frontParameters = "SYS_MODE=0,PA5457=YES";
        m_exchange = std::make_unique<ovsim::CSimExchange>(*m_sim, settings);
        ASSERT_TRUE(m_sim->Start());
        m_front = "tcp://127.0.0.1:" + std::to_string(m_sim->Port());
        for (const auto& i : m_exchange->Instruments()) {
            if (i.instrument == "cu2601") {
                m_ask = i.ask;
            }
        }
    }

    void StopMarket()
    {
        if (m_sim) {
            m_sim->Stop();
        }
        m_exchange.reset();
        m_sim.reset();
    }

    // The next run of the application, in a fresh process (whose first
    // instance is number 1), logs in on the flow that this process left: it
    // replays the flow and asks the gateway to go on from the private number
    // the replay read last. That number, or -1 when the run or its resume
    // request failed.
    int ResumeInNextProcess()
    {
        RenumberFlow(1);
        const size_t from = m_sim->EventCount();
        const std::string output = (m_dir / "next_run.txt").string();
        pid_t pid = 0;
        if (!SpawnNextRun(m_dir.string(), m_front, output, pid)) {
            ADD_FAILURE() << "the next run could not be started";
            return -1;
        }
        const int status = ReapNextRun(pid);
        EXPECT_EQ(status, 0) << "the next run logs in\n" << ReadText(output);
        const auto resume = m_sim->WaitForLine([](const ovsim::SEvent& e) { return e.function == 5457; }, 1s, from);
        if (status != 0 || !resume) {
            return -1;
        }
        const std::string field(resume->Field(10));  // "2,<private number>"
        return field.rfind("2,", 0) == 0 ? std::atoi(field.c_str() + 2) : -1;
    }

    // Gives the flow files the instance number `number`:
    // <prefix><instance>_<pair>.idx and .dat.
    void RenumberFlow(int number)
    {
        std::error_code ec;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(m_dir / "OVFlow", ec)) {
            files.push_back(entry.path());
        }
        for (const auto& file : files) {
            const std::string stem = file.stem().string();
            const size_t pair = stem.rfind('_');
            const size_t instance = pair == std::string::npos ? std::string::npos : stem.rfind('_', pair - 1);
            if (instance == std::string::npos) {
                continue;
            }
            const std::string name =
                stem.substr(0, instance + 1) + std::to_string(number) + stem.substr(pair) + file.extension().string();
            fs::rename(file, file.parent_path() / name, ec);
            EXPECT_FALSE(ec) << file;
        }
    }

    std::unique_ptr<ovsim::CSimGateway> m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
    std::string m_front;
    double m_ask = 0;
};

}  // namespace ovdisk
