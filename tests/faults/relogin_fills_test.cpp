// Fills across a lost connection and the login after it, through the public
// interface against the simulated exchange on loopback, for every resume
// type, with and without numbered flows, and with a gateway that gives the
// new login a new session number or the one it had before. A resting order
// fills once before the cut, twice while nobody is logged in, and once more
// after the login; then a new order fills at once. The login after the cut
// must tell each fill at most once, and every fill its resume type promises:
// restart the whole day again, resume what the application has not heard,
// quick only what arises after the login. However it got there, the
// application ends with the order's last state.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kUser[] = "10001";
// The market's cu2601 quote (last 72050, tick 10).
constexpr double kAsk = 72060;
constexpr double kFarBelow = 71000;

// Records what it is told in each login, counted from 0 and moved on by
// every loss of the connection.
class CEpochApp final : public ovtest::COwnTraderRecorder {
public:
    int m_connected = 0;
    int m_epoch = 0;
    int m_logins = 0;
    int m_loginError = -1;
    int m_instrumentAnswers = 0;
    std::map<std::string, int> m_traded;                 // the last report's traded volume by reference
    std::map<int, std::map<std::string, int>> m_trades;  // times each fill was told, by login

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnFrontDisconnected") {
            ++m_epoch;
        } else if (c.name == "OnRspUserLogin") {
            m_loginError = c.errorId;
            ++m_logins;
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            m_traded[o.OrderRef] = o.TradedVolume;
        } else if (c.name == "OnRtnTrade") {
            ++m_trades[m_epoch][c.As<CQarelFtdcTradeField>().TradeID];
        } else if (c.name == "OnRspQryInstrument") {
            m_instrumentAnswers += c.last ? 1 : 0;
        }
    }
};

struct SReloginCase {
    int resume;
    bool numbered;
    bool keptSession;  // the login after the cut gets the session number of the one before
};

std::string CaseName(const ::testing::TestParamInfo<SReloginCase>& param)
{
    const SReloginCase& c = param.param;
    static const char* const kTypes[] = {"Restart", "Resume", "Quick"};
    return std::string(kTypes[c.resume]) + (c.numbered ? "Numbered" : "Plain") +
           (c.keptSession ? "KeptSession" : "NewSession");
}

class FaultReloginFills : public ::testing::TestWithParam<SReloginCase> {
protected:
    static void SetUpTestSuite() { ovroad::WriteGatewaySettings(); }
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_relogin_fills_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir)); }

    static int LogIn(CQarelFtdcTraderApi* api, CEpochApp& app) { return ovroad::LogIn(api, app, kUser, 1); }

    fs::path m_dir;
};

TEST_P(FaultReloginFills, EachFillIsToldAtMostOnceAndNonePromisedIsMissing)
{
    const SReloginCase& c = GetParam();
    ovsim::CSimGateway sim;
    ovsim::SSimExchangeSettings settings;
    settings.stableSessionText = true;  // the flow file is resumed
    settings.stableSessionNumber = c.keptSession;
    settings.frontParameters = c.numbered ? "SYS_MODE=0,PA5457=YES" : "SYS_MODE=0,PA5457=NO";
    ovsim::CSimExchange exchange(sim, settings);
    ASSERT_TRUE(sim.Start());

    CEpochApp app;
    // With numbered flows a first login that asks only for what is new is
    // not told the first report after it (it stands for the last one seen
    // before); the first login resumes instead, so that it sees its order.
    const int firstResume = c.numbered && c.resume == 2 ? 1 : c.resume;
    CQarelFtdcTraderApi* api =
        ovroad::StartInstance(m_dir.string() + "/", app, "tcp://127.0.0.1:" + std::to_string(sim.Port()),
                              ovroad::SInstanceSettings{firstResume, 0, true});
    ASSERT_NE(api, nullptr);
    ovroad::SReleaser release(api);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_connected == 1; })) << "front connected once";
    ASSERT_EQ(LogIn(api, app), 0);
    // The first login's queries are done before the cut, so that none of
    // them is left to run into the second login.
    ASSERT_TRUE(ovroad::WaitForFunctions(sim, ovroad::PostLoginFunctions(c.numbered, firstResume), 0));
    ASSERT_TRUE(
        ovroad::QueryBarrier(api, 8, [&] { return app.WaitFor([&] { return app.m_instrumentAnswers == 1; }); }));

    CQarelFtdcInputOrderField rest = ovroad::LimitOrder(kUser, "1", "cu2601", kFarBelow);
    rest.OrderVolume = 10;
    ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_traded.count("1") != 0; })) << "the order rests";
    const std::string before = exchange.FillWorkingOrder(kUser);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_trades[0].count(before) != 0; })) << "a fill heard live";

    // Cut; two fills while nobody is logged in; the login is asked for only
    // once they are booked.
    const auto connection = sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    const size_t cutAt = sim.EventCount();
    ASSERT_TRUE(sim.Cut(*connection));
    ASSERT_TRUE(app.WaitFor([&] { return app.m_epoch == 1 && app.m_connected == 2; })) << "lost and connected again";
    const std::string during1 = exchange.FillWorkingOrder(kUser);
    const std::string during2 = exchange.FillWorkingOrder(kUser);
    api->SubscribePrivateTopic(c.resume);
    ASSERT_EQ(LogIn(api, app), 0);
    const auto login = sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; }, 10s, cutAt);
    ASSERT_TRUE(login.has_value());
    // Once the login's queries are answered, whatever the rebuild brought is
    // on its way to the application, ahead of what comes next.
    ASSERT_TRUE(ovroad::WaitForFunctions(sim, ovroad::PostLoginFunctions(c.numbered, c.resume), cutAt));
    ASSERT_TRUE(
        ovroad::QueryBarrier(api, 9, [&] { return app.WaitFor([&] { return app.m_instrumentAnswers == 2; }); }));

    const std::string after = exchange.FillWorkingOrder(kUser);
    CQarelFtdcInputOrderField marker = ovroad::LimitOrder(kUser, "100", "cu2601", kAsk);
    ASSERT_EQ(api->ReqOrderInsert(&marker, 3), 0);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_traded["100"] == 1 && app.m_trades[1].size() >= 2; }))
        << "the new order trades";
    const auto trades = exchange.Trades(kUser);
    ASSERT_EQ(trades.size(), 5u);
    const std::string markerFill = trades.back().tradeId;

    // What the login after the cut promises, by resume type.
    std::map<std::string, int> promised{{after, 1}, {markerFill, 1}};
    if (c.resume != 2) {
        promised[during1] = 1;
        promised[during2] = 1;
    }
    if (c.resume == 0) {
        promised[before] = 1;
    }
    EXPECT_TRUE(app.WaitFor(
        [&] {
            for (const auto& [id, times] : promised) {
                if (app.m_trades[1][id] < times) {
                    return false;
                }
            }
            return app.m_traded["1"] == exchange.Orders(kUser).at(0).traded;
        },
        10s))
        << "every promised fill and the order's last state are told";
    std::lock_guard<std::mutex> lock(app.m_mutex);
    std::map<std::string, int> heard = app.m_trades[1];
    for (auto it = heard.begin(); it != heard.end();) {
        it = it->second == 0 ? heard.erase(it) : std::next(it);
    }
    EXPECT_EQ(heard, promised) << "fills told after the cut (before it: " << before << ", during it: " << during1
                               << " and " << during2 << ")";
}

std::vector<SReloginCase> AllCases()
{
    std::vector<SReloginCase> cases;
    for (const bool numbered : {false, true}) {
        for (const bool kept : {false, true}) {
            for (const int resume : {0, 1, 2}) {
                cases.push_back({resume, numbered, kept});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ResumeTypesFlowsAndSessions, FaultReloginFills, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
