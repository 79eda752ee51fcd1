// The flow kept on disk across a restart of the application, through the
// public interface against the simulated exchange on loopback: a first run
// logs in, trades and is released; a second run with the same flow path logs
// in again on the same trading day and hears the earlier order and trade
// reports, or not, as its resume type asks, and the fill made while no run
// was logged in once, unless it asks only for what is new.
//
// Each run is a fresh process (this test program started again for one
// child test), as an application's restart is: the flow files are named by
// the instance's number, which counts from 1 in every process, so a second
// instance in the same process keeps a flow of its own.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "OVTradeAPI.h"
#include "foundation/index_file_queue.h"
#include "platform/module.h"
#include "protocol/msg_field.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/child_process.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kPhase[] = "OV_RESUME_ROAD_PHASE";
constexpr char kFront[] = "OV_RESUME_ROAD_FRONT";
constexpr char kDir[] = "OV_RESUME_ROAD_DIR";
constexpr char kResume[] = "OV_RESUME_ROAD_TYPE";
constexpr char kUser[] = "10001";

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What a run heard, one line per report: "order <ref> <status>" or
// "trade <trade id> <ref>".
class CRunRecorder final : public ovtest::COwnTraderRecorder {
public:
    int m_connected = 0;
    int m_logins = 0;
    int m_loginError = -1;
    std::vector<std::string> m_lines;
    std::map<std::string, char> m_status;
    std::map<std::string, int> m_tradesOf;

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
            m_lines.push_back(std::string("order ") + o.OrderRef + " " + o.OrderStatus);
            m_status[o.OrderRef] = o.OrderStatus;
        } else if (c.name == "OnRtnTrade") {
            const auto t = c.As<CQarelFtdcTradeField>();
            m_lines.push_back(std::string("trade ") + t.TradeID + " " + t.OrderRef);
            ++m_tradesOf[t.OrderRef];
        }
    }
};

CQarelFtdcInputOrderField Order(const char* ref, double price)
{
    CQarelFtdcInputOrderField o{};
    std::strcpy(o.BrokerID, "9999");
    std::strcpy(o.InvestorID, kUser);
    std::strcpy(o.InstrumentID, "cu2601");
    std::strcpy(o.OrderRef, ref);
    o.Direction = '0';
    o.OffsetFlags[0] = '0';
    o.HedgeFlags[0] = '1';
    o.PriceType = '2';
    o.LimitPrice = price;
    o.OrderVolume = 1;
    o.ValidityType = '3';
    o.VolumeRule = '1';
    return o;
}

// The market's cu2601 quote, as the exchange makes it (last 72050, tick 10).
constexpr double kAsk = 72060;
constexpr double kFarBelow = 71000;

// One run of the application, in the child process: connect, subscribe with
// the resume type, log in; "first" then trades, "second" waits for the
// parent's word that the post-login queries are out, then trades once more
// so that everything queued before has been dispatched, and writes down what
// it heard.
void RunChild()
{
    const std::string dir = Env(kDir);
    const std::string phase = Env(kPhase);
    const int resume = std::atoi(Env(kResume).c_str());
    CRunRecorder spi;
    CQarelFtdcTraderApi* api = ovroad::StartInstance(dir + "/flow/", spi, Env(kFront), resume);
    ASSERT_NE(api, nullptr);
    ovroad::SReleaser release(api);
    ASSERT_EQ(ovroad::LogIn(api, spi, kUser, 1), 0);

    if (phase == "first") {
        // The resting order goes first: the exchange reports in the order it
        // works, so when the fill's trade is heard, so are both orders' reports.
        CQarelFtdcInputOrderField rest = Order("1", kFarBelow);
        CQarelFtdcInputOrderField fill = Order("2", kAsk);
        ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.m_status["1"] == '3'; }));
        ASSERT_EQ(api->ReqOrderInsert(&fill, 3), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.m_tradesOf["2"] > 0; }));
        // Told filled once, before its trade, however late the login's
        // order query was answered.
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        const auto& lines = spi.m_lines;
        const auto filled = std::find(lines.begin(), lines.end(), "order 2 0");
        const auto trade = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 't'; });
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "order 2 0"), 1);
        EXPECT_LT(filled - lines.begin(), trade - lines.begin());
        return;
    }

    const fs::path go = fs::path(dir) / "go";
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(go) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(fs::exists(go)) << "the parent saw the post-login queries";
    CQarelFtdcInputOrderField fill = Order("100", kAsk);
    ASSERT_EQ(api->ReqOrderInsert(&fill, 4), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_tradesOf["100"] > 0; })) << "a new order trades";
    std::lock_guard<std::mutex> lock(spi.m_mutex);
    std::ofstream out(fs::path(dir) / "heard.tmp");
    for (const auto& line : spi.m_lines) {
        out << line << "\n";
    }
    out.close();
    fs::rename(fs::path(dir) / "heard.tmp", fs::path(dir) / "heard");
}

// Runs one phase of the application in a fresh process, its output appended
// to `log`; false when it could not be started.
bool Spawn(const std::vector<std::string>& vars, const std::string& log, pid_t& pid)
{
    return ovtest::SpawnSelf("FlowResumeRoadRun.OneRunOfTheApplication", "OV_RESUME_ROAD_", vars, log, true, pid);
}

int Reap(pid_t pid)
{
    return ovtest::ReapChild(pid);
}

// The flow file of the run's instance, one item per record: its function
// number, and for a push its field 2 (the flow's numbers when the gateway
// numbers them).
std::vector<std::string> FlowRecords(const fs::path& flowDir, bool numbered)
{
    ov::CIndexFileQueue flow;
    flow.SetPath(flowDir.string().c_str());
    const std::string prefix = std::string(kUser) + "_ov0" + (numbered ? "1" : "0") + "_";
    std::vector<std::string> records;
    if (!flow.Open(ov::CIndexFileQueue::kModeRead, 1, prefix.c_str(), 10, false)) {
        return records;
    }
    auto m = std::make_unique<ov::SOVFMsgField>();
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 0;
    for (uint64_t position = 0; flow.Get(position, &seq, &key, m.get(), sizeof *m, &length) > 0; ++position) {
        m->Text[sizeof m->Text - 1] = '\0';
        std::string record = std::to_string(m->FuncNo);
        if (m->FuncNo != ov::Func::Login) {
            std::stringstream line(m->Text);
            std::string field;
            for (int i = 0; i <= 2; ++i) {
                std::getline(line, field, '|');  // a missing field reads as empty
            }
            record += " " + field;
        }
        records.push_back(record);
    }
    return records;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const auto& item : items) {
        text += item + "\n";
    }
    return text;
}

struct SResumeCase {
    int resume;
    bool stableText;  // the exchange keeps the session text: the flow resumes
    bool oldOrders;   // the first run's orders are reported to the second
    bool oldTrade;    // and its trade (without flow numbers the day's trades are
                      // told by the trade query after the login, not by the replay)
    const char* name;
    bool numbered = false;     // the exchange numbers its flows (PA5457=YES)
    bool keptSession = false;  // the second run's login gets the first run's session number
};

class FlowResumeRoad : public ::testing::TestWithParam<SResumeCase> {
protected:
    static void SetUpTestSuite()
    {
        // The library reads its settings beside the program that loads it.
        ovroad::WriteGatewaySettings();
    }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_resume_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "flow");
        ovsim::SSimExchangeSettings settings;
        settings.stableSessionText = GetParam().stableText;
        settings.stableSessionNumber = GetParam().keptSession;
        if (GetParam().numbered) {
            settings.frontParameters = "SYS_MODE=0,PA5457=YES";
        }
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    std::vector<std::string> Vars(const char* phase) const
    {
        // With numbered flows a first run that asks only for what is new is
        // not told the first report after its login (it is taken for the
        // last one seen before, and here there is none): the first run
        // resumes instead, so that it sees its orders through.
        int resume = GetParam().resume;
        if (GetParam().numbered && resume == 2 && std::string_view(phase) == "first") {
            resume = 1;
        }
        return {std::string(kPhase) + "=" + phase,
                std::string(kFront) + "=tcp://127.0.0.1:" + std::to_string(m_sim.Port()),
                std::string(kDir) + "=" + m_dir.string(), std::string(kResume) + "=" + std::to_string(resume)};
    }

    std::string Log() const { return (m_dir / "runs.log").string(); }
    std::string Output() const
    {
        std::ifstream in(Log());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(FlowResumeRoad, TheSecondRunHearsTheFirstRunsReportsAsItsResumeTypeSays)
{
    const SResumeCase& c = GetParam();
    pid_t first = 0;
    ASSERT_TRUE(Spawn(Vars("first"), Log(), first));
    ASSERT_EQ(Reap(first), 0) << "the first run logs in and trades\n" << Output();
    ASSERT_EQ(m_exchange->Trades(kUser).size(), 1u);
    const std::vector<std::string> firstFlow = FlowRecords(m_dir / "flow", c.numbered);
    // The resting order fills a lot while the application is down.
    ASSERT_FALSE(m_exchange->FillWorkingOrder(kUser).empty());
    const bool gapFillPromised = c.resume != 2;
    if (c.numbered) {
        // Released once the trade was told: the flow holds the login answer
        // and the four reports, each with its number, in the order told.
        EXPECT_EQ(firstFlow, (std::vector<std::string>{"6011", "16002 2,1/1,0", "16002 2,2/2,0", "16002 2,3/3,0",
                                                       "16005 2,4/4,0"}));
    }

    const size_t from = m_sim.EventCount();
    pid_t second = 0;
    ASSERT_TRUE(Spawn(Vars("second"), Log(), second));
    // The combined positions are the last post-login query: once it is asked,
    // whatever the earlier ones brought is queued for the application.
    const bool asked =
        m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6036; }, 60s, from).has_value();
    std::ofstream(m_dir / "go") << "go\n";
    ASSERT_TRUE(asked) << "the second run logs in";
    ASSERT_EQ(Reap(second), 0) << "the second run logs in and trades\n" << Output();

    if (c.numbered) {
        // The second run asks to resume from the numbers its flow file held
        // (none for a new session), and the day's order and trade queries are
        // left to the gateway's resent reports. (A trade resent ahead of the
        // replayed report of its order may still have that one order fetched.)
        std::optional<ovsim::SEvent> resume;
        for (const auto& line : m_sim.Lines()) {
            const bool dayQuery = (line.function == 6145 || line.function == 6013) && line.Field(8).empty();
            EXPECT_FALSE(line.index >= from && dayQuery) << line.text;
            if (line.index >= from && line.function == 5457) {
                resume = line;
            }
        }
        ASSERT_TRUE(resume.has_value());
        EXPECT_EQ(resume->Field(8), "0");
        EXPECT_EQ(resume->Field(9), "2,0") << "no public flow";
        if (c.stableText) {
            EXPECT_EQ(resume->Field(10), "2,4") << "the flow file held the four reports\n" << Joined(firstFlow);
        } else {
            EXPECT_EQ(resume->Field(10), "2,0") << "a new session starts a new flow";
        }
    }

    std::ifstream in(m_dir / "heard");
    ASSERT_TRUE(in.good());
    std::map<std::string, int> orders;  // reports by reference
    std::map<std::string, int> trades;
    std::map<std::string, int> accepted;  // acceptance reports by reference
    std::string kind;
    std::string id;
    std::string rest;
    std::string all;
    while (in >> kind >> id >> rest) {
        all += kind + " " + id + " " + rest + "\n";
        ++(kind == "order" ? orders[id] : trades[rest]);
        if (kind == "order" && rest == "3") {
            ++accepted[id];
        }
    }
    EXPECT_GT(accepted["100"], 0) << "the first new order's acceptance is told\n" << all;
    EXPECT_EQ(trades["100"], 1) << all;
    // With the first run's flow file beside what was heard, a report told
    // twice shows whether the file lacked it.
    all += "first run's flow file:\n" + Joined(firstFlow);
    // The resting order's new state comes with the fill.
    EXPECT_EQ(orders["1"] > 0, c.oldOrders || gapFillPromised) << all;
    EXPECT_EQ(trades["1"], gapFillPromised ? 1 : 0) << "the fill made while the application was down\n" << all;
    EXPECT_EQ(orders["2"] > 0, c.oldOrders) << all;
    EXPECT_EQ(trades["2"] > 0, c.oldTrade) << all;
    EXPECT_LE(trades["2"], 1) << "the old trade is told once at most\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    ResumeTypes, FlowResumeRoad,
    ::testing::Values(SResumeCase{0, true, true, true, "RestartReplaysAll"},
                      SResumeCase{2, true, false, false, "QuickTellsOnlyWhatIsNew"},
                      SResumeCase{1, true, false, false, "ResumeTellsNothingTheFlowFileHeld"},
                      SResumeCase{1, false, true, true, "ResumeWithANewSessionIsToldTheDayAgain"},
                      SResumeCase{2, false, false, false, "QuickWithANewSessionIsToldNothingOld"},
                      SResumeCase{0, true, true, true, "RestartInTheSameSessionReplaysAll", false, true},
                      SResumeCase{1, true, false, false, "ResumeInTheSameSessionTellsNothingOld", false, true},
                      SResumeCase{2, true, false, false, "QuickInTheSameSessionTellsNothingOld", false, true}),
    [](const ::testing::TestParamInfo<SResumeCase>& param) { return std::string(param.param.name); });

// With numbered flows the exchange sends again what the client has not seen
// (and the last item it has), and the client tells the application by its
// resume type: restart, everything of the day; resume, what the flow file
// did not already hold (here nothing); quick, nothing old (with a new session
// the last old report, the trade, is where the new ones begin, and is held
// back once as the first of them).
INSTANTIATE_TEST_SUITE_P(
    NumberedFlows, FlowResumeRoad,
    ::testing::Values(SResumeCase{0, true, true, true, "RestartReplaysAll", true},
                      SResumeCase{1, true, false, false, "ResumeIsToldNothingTheFlowFileHeld", true},
                      SResumeCase{2, true, false, false, "QuickTellsOnlyWhatIsNew", true},
                      SResumeCase{0, false, true, true, "RestartWithANewSessionIsToldTheDayAgain", true},
                      SResumeCase{1, false, true, true, "ResumeWithANewSessionIsToldTheDayAgain", true},
                      SResumeCase{2, false, false, false, "QuickWithANewSessionIsToldNothingOld", true}),
    [](const ::testing::TestParamInfo<SResumeCase>& param) { return std::string(param.param.name); });

// The application's run in a child process; it does nothing when it is not
// started by the scenarios above.
TEST(FlowResumeRoadRun, OneRunOfTheApplication)
{
    if (Env(kPhase).empty()) {
        GTEST_SKIP() << "one run of the application, started by the flow resume scenarios";
    }
    RunChild();
}

}  // namespace
