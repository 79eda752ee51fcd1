// A trading process killed at random moments while fills arrive, through
// the public interface against the simulated exchange on loopback.
//
// The first process rests a large order; from then on the exchange fills it
// a lot at a time, without pause. Each process is this test program started
// again for one child test: it logs in with the same flow folder (the
// exchange keeps the session text, so the flow file resumes and is replayed)
// and writes down every order report and fill its callbacks hear. The
// parent kills it with SIGKILL, by its pid: sometimes soon after it starts
// (while it logs in, replays or rebuilds), otherwise after it has caught up
// with the exchange's book. Whatever the moment, the next process, from its
// flow file and the gateway, must hear every fill of the exchange exactly
// once and end with the order as the exchange has it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "OVTradeAPI.h"
#include "foundation/index_file_queue.h"
#include "protocol/msg_field.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/child_process.h"
#include "trading/flow_dir.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kFront[] = "OV_KILL_FRONT";
constexpr char kDir[] = "OV_KILL_DIR";
constexpr char kRound[] = "OV_KILL_ROUND";
constexpr char kUser[] = "10001";
constexpr int kRestingVolume = 1'000'000;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKills = 12;
#else
constexpr int kKills = 50;
#endif

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The child's callbacks: each report goes at once, with one write, to the
// file the parent reads ("login <error>", "order <ref> <status> <traded>",
// "trade <id>"), so that what was heard before a kill stays there.
class CKilledApp final : public CQarelFtdcTraderSpi {
public:
    explicit CKilledApp(const std::string& path) : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {}
    ~CKilledApp()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    CKilledApp(const CKilledApp&) = delete;
    CKilledApp& operator=(const CKilledApp&) = delete;

    void OnFrontConnected() override
    {
        CQarelFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, "9999");
        std::strcpy(login.UserID, kUser);
        std::strcpy(login.Password, "123456");
        m_api->ReqUserLogin(&login, 1);
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        const int error = info != nullptr ? info->ErrorID : -999;
        Write("login " + std::to_string(error));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_loggedIn = m_loggedIn || error == 0;
        m_changed.notify_all();
    }
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        Write(std::string("order ") + p->OrderRef + " " + p->OrderStatus + " " + std::to_string(p->TradedVolume));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_orders[p->OrderRef] = p->OrderStatus;
        m_changed.notify_all();
    }
    void OnRtnTrade(CQarelFtdcTradeField* p) override { Write(std::string("trade ") + p->TradeID); }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 60s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return pred(); });
    }

    CQarelFtdcTraderApi* m_api = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_loggedIn = false;
    std::map<std::string, char> m_orders;

private:
    void Write(std::string line)
    {
        line += '\n';
        if (m_fd >= 0 && ::write(m_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            std::abort();
        }
    }
    int m_fd;
};

// One process of the application: round 0 rests the order; every round
// then runs until the parent kills it or leaves a "stop" file.
void RunChild()
{
    const fs::path dir = Env(kDir);
    const std::string round = Env(kRound);
    CKilledApp app((dir / ("heard_" + round)).string());
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi((dir / "flow/").string().c_str());
    ASSERT_NE(api, nullptr);
    ovroad::SReleaser release(api);
    app.m_api = api;
    const std::string front = Env(kFront);
    std::vector<char> frontText(front.begin(), front.end());
    frontText.push_back('\0');
    api->RegisterSpi(&app);
    api->RegisterFront(frontText.data());
    api->SubscribePrivateTopic(0);
    api->SubscribePublicTopic(0);
    api->Init();
    ASSERT_TRUE(app.WaitFor([&] { return app.m_loggedIn; })) << "logged in";
    if (round == "0") {
        CQarelFtdcInputOrderField rest = ovroad::LimitOrder(kUser, "1", "cu2601", 71000);
        rest.OrderVolume = kRestingVolume;
        ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
        ASSERT_TRUE(app.WaitFor([&] { return app.m_orders.count("1") != 0; })) << "the resting order is reported";
    }
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    while (!fs::exists(dir / "stop") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(fs::exists(dir / "stop")) << "the parent ended the run";
}

bool Spawn(const std::vector<std::string>& vars, const std::string& log, pid_t& pid)
{
    return ovtest::SpawnSelf("FaultKillRun.OneProcessOfTheApplication", "OV_KILL_", vars, log, true, pid);
}

int Reap(pid_t pid)
{
    return ovtest::ReapChild(pid);
}

// What one process wrote down, complete lines only (a kill may leave half
// of one).
struct SHeard {
    int logins = 0;
    int loginErrors = 0;
    std::map<std::string, int> trades;  // times each trade was told
    int traded = -1;                    // of the resting order's last report
    std::string text;
};

SHeard ReadHeard(const fs::path& file)
{
    SHeard heard;
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    heard.text = all.str();
    std::istringstream lines(heard.text);
    std::string line;
    while (std::getline(lines, line)) {
        if (lines.eof()) {
            break;  // no newline: torn by the kill
        }
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "login") {
            int error = 0;
            fields >> error;
            ++(error == 0 ? heard.logins : heard.loginErrors);
        } else if (kind == "trade") {
            std::string id;
            fields >> id;
            ++heard.trades[id];
        } else if (kind == "order") {
            std::string ref;
            char status = 0;
            int traded = 0;
            fields >> ref >> status >> traded;
            if (ref == "1") {
                heard.traded = traded;
            }
        }
    }
    return heard;
}

// The trade numbers of the trade records in the flow file (field 35 of a
// trade line), read back whole as the next process would; -1 entries mean
// none could be opened.
std::map<std::string, int> FlowTrades(const fs::path& flowDir, bool numbered)
{
    ov::CIndexFileQueue flow;
    flow.SetPath(flowDir.string().c_str());
    const std::string prefix = std::string(kUser) + "_ov0" + (numbered ? "1" : "0") + "_";
    std::map<std::string, int> trades;
    if (!flow.Open(ov::CIndexFileQueue::kModeRead, 1, prefix.c_str(), 10, false)) {
        trades["none"] = -1;
        return trades;
    }
    auto m = std::make_unique<ov::SOVFMsgField>();
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 0;
    for (uint64_t position = 0; flow.Get(position, &seq, &key, m.get(), sizeof *m, &length) > 0; ++position) {
        m->Text[sizeof m->Text - 1] = '\0';
        if (m->FuncNo == ov::Push::Trade) {
            std::istringstream line(m->Text);
            std::string field;
            for (int i = 0; i <= 35; ++i) {
                std::getline(line, field, '|');
            }
            ++trades[field];
        }
    }
    return trades;
}

struct SKillCase {
    bool numbered;  // the exchange numbers its flows
    const char* name;
};

class FaultKill : public ::testing::TestWithParam<SKillCase> {
protected:
    static void SetUpTestSuite() { ovroad::WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_kill_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "flow");
        ovsim::SSimExchangeSettings settings;
        settings.stableSessionText = true;
        if (GetParam().numbered) {
            settings.frontParameters = "SYS_MODE=0,PA5457=YES";
        }
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        StopFills();
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    std::vector<std::string> Vars(int round) const
    {
        return {std::string(kFront) + "=tcp://127.0.0.1:" + std::to_string(m_sim.Port()),
                std::string(kDir) + "=" + m_dir.string(), std::string(kRound) + "=" + std::to_string(round)};
    }
    std::string Log() const { return (m_dir / "runs.log").string(); }
    std::string Output() const
    {
        std::ifstream in(Log());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The exchange fills a lot of the resting order every few milliseconds.
    void StartFills()
    {
        m_filling = true;
        m_filler = std::thread([this] {
            while (m_filling) {
                m_exchange->FillWorkingOrder(kUser, 1);
                std::this_thread::sleep_for(3ms);
            }
        });
    }
    void StopFills()
    {
        m_filling = false;
        if (m_filler.joinable()) {
            m_filler.join();
        }
    }

    // Waits until process `round` has heard every fill of the exchange and
    // the order's last state; each fill must have been told once.
    void ExpectCaughtUp(int round)
    {
        const fs::path file = m_dir / ("heard_" + std::to_string(round));
        const auto trades = m_exchange->Trades(kUser);
        const auto orders = m_exchange->Orders(kUser);
        ASSERT_EQ(orders.size(), 1u);
        SHeard heard;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (;;) {
            heard = ReadHeard(file);
            if ((heard.trades.size() == trades.size() && heard.traded == orders[0].traded) ||
                std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        std::string missing;
        std::string doubled;
        for (const auto& t : trades) {
            const auto told = heard.trades.find(t.tradeId);
            if (told == heard.trades.end()) {
                missing += " " + t.tradeId;
            } else if (told->second != 1) {
                doubled += " " + t.tradeId + "x" + std::to_string(told->second);
            }
        }
        EXPECT_EQ(missing, "") << "round " << round << ": fills never heard";
        EXPECT_EQ(doubled, "") << "round " << round << ": fills heard more than once";
        EXPECT_EQ(heard.trades.size(), trades.size()) << "round " << round << " heard only the exchange's fills";
        EXPECT_EQ(heard.traded, orders[0].traded) << "round " << round << " ends with the order's state";
        if (!missing.empty() || !doubled.empty() || heard.traded != orders[0].traded) {
            std::string resumes;
            for (const auto& line : m_sim.Lines()) {
                if (line.function == 5457) {
                    resumes += " [" + std::to_string(line.connection) + "] " + std::string(line.Field(10));
                }
            }
            ADD_FAILURE() << "round " << round << "; resumes asked:" << resumes << "\nlast heard:\n"
                          << heard.text.substr(heard.text.size() > 3000 ? heard.text.size() - 3000 : 0);
        }
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
    std::atomic<bool> m_filling{false};
    std::thread m_filler;
};

TEST_P(FaultKill, EveryFillIsHeardOnceByTheProcessAfterEachKill)
{
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    pid_t pid = 0;
    ASSERT_TRUE(Spawn(Vars(0), Log(), pid));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (m_exchange->Orders(kUser).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(m_exchange->Orders(kUser).empty()) << "the first process rests its order\n" << Output();
    StartFills();
    int early = 0;
    for (int round = 0; round <= kKills; ++round) {
        if (round > 0) {
            ASSERT_TRUE(Spawn(Vars(round), Log(), pid));
        }
        // A third of the kills fall while the process starts, logs in and
        // replays; the others once it caught up, while fills keep coming.
        const bool soon = round > 0 && round < kKills && random() % 3 == 0;
        if (soon) {
            ++early;
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 800));
        } else {
            StopFills();
            ExpectCaughtUp(round);
            StartFills();
            if (HasFailure()) {
                ::kill(pid, SIGKILL);
                Reap(pid);
                return;
            }
            if (round == kKills) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
        }
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_EQ(Reap(pid), 128 + SIGKILL);
        // Even a process killed early told no fill twice.
        std::string doubled;
        for (const auto& [id, times] : ReadHeard(m_dir / ("heard_" + std::to_string(round))).trades) {
            doubled += times != 1 ? " " + id + "x" + std::to_string(times) : "";
        }
        EXPECT_EQ(doubled, "") << "round " << round << ": fills heard more than once";
    }
    StopFills();
    ExpectCaughtUp(kKills);
    std::ofstream(m_dir / "stop") << "stop\n";
    EXPECT_EQ(Reap(pid), 0) << "the last process ends cleanly\n" << Output();

    // The processes resumed the flow file the ones before left: with
    // numbered flows the logins after the first ask the gateway to go on
    // from numbers read there (a process killed before it wrote its last
    // records, which the file keeps in batches of ten, leaves a lower number,
    // and the gateway sends the rest again). And the file, written by
    // processes that were killed, still reads whole and holds every fill.
    int resumes = 0;
    int fromTheFile = 0;
    for (const auto& line : m_sim.Lines()) {
        if (line.function == 5457 && resumes++ > 0) {
            fromTheFile += line.Field(10) != "2,0" ? 1 : 0;
        }
    }
    EXPECT_EQ(resumes > 0, GetParam().numbered);
    if (GetParam().numbered) {
        EXPECT_GT(fromTheFile, 0) << "of " << resumes << " resumes";
    }
    const std::map<std::string, int> kept = FlowTrades(m_dir / "flow", GetParam().numbered);
    std::string notKept;
    for (const auto& t : m_exchange->Trades(kUser)) {
        notKept += kept.count(t.tradeId) == 0 ? " " + t.tradeId : "";
    }
    EXPECT_EQ(notKept, "") << "fills missing from the flow file";
    std::cout << "[ figures  ] " << kKills << " kills (" << early << " while starting), "
              << m_exchange->Trades(kUser).size() << " fills\n";
}

INSTANTIATE_TEST_SUITE_P(Flows, FaultKill,
                         ::testing::Values(SKillCase{false, "Plain"}, SKillCase{true, "NumberedByTheGateway"}),
                         [](const ::testing::TestParamInfo<SKillCase>& param) {
                             return std::string(param.param.name);
                         });

// One process of the application, started by the scenario above.
TEST(FaultKillRun, OneProcessOfTheApplication)
{
    if (Env(kDir).empty()) {
        GTEST_SKIP() << "one process of the application, started by the kill scenario";
    }
    RunChild();
}

}  // namespace
