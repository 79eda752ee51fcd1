// Fills and cancellations that the gateway pushes while a login after a lost
// connection is still synchronising, through the public interface against
// the simulated exchange on loopback. Such a report reaches the client
// before the login has emptied its tables and rebuilt them from its flow
// file and the gateway: it must be told once (by the rebuild, where the
// resume type tells what the rebuild brings), and with numbered flows its
// number must not make the resume skip the fills made while nobody was
// logged in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

// Logs in on every OnFrontConnected; counts what it is told since the last
// loss of its connection (its resume type tells every login the whole day).
class CRelogApp final : public ovtest::COwnTraderRecorder {
public:
    void OnFrontConnected() override
    {
        CQarelFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, "9999");
        std::strcpy(login.UserID, kUser);
        std::strcpy(login.Password, "123456");
        m_api->ReqUserLogin(&login, 1);
        COwnTraderRecorder::OnFrontConnected();
    }

    CQarelFtdcTraderApi* m_api = nullptr;
    int m_disconnected = 0;
    int m_logins = 0;  // that succeeded
    int m_instrumentAnswers = 0;
    std::map<std::string, int> m_traded;     // the last report's traded volume by reference
    std::map<std::string, int> m_trades;     // times each trade was told
    std::map<std::string, int> m_cancelled;  // times each order was told cancelled, by reference

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontDisconnected") {
            ++m_disconnected;
            m_traded.clear();
            m_trades.clear();
        } else if (c.name == "OnRspUserLogin") {
            m_logins += c.hasInfo && c.errorId == 0 ? 1 : 0;
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            m_traded[o.OrderRef] = o.TradedVolume;
            m_cancelled[o.OrderRef] += o.OrderStatus == '5' ? 1 : 0;
        } else if (c.name == "OnRtnTrade") {
            ++m_trades[c.As<CQarelFtdcTradeField>().TradeID];
        } else if (c.name == "OnRspQryInstrument") {
            m_instrumentAnswers += c.last ? 1 : 0;
        }
    }
};

struct SLoginCase {
    bool numbered;
    const char* name;
    int resume = 0;  // of the private flow
};

class FaultLoginReturns : public ::testing::TestWithParam<SLoginCase> {
protected:
    static void SetUpTestSuite() { ovroad::WriteGatewaySettings(); }
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_login_returns_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir)); }

    // The simulated exchange, its flows numbered or not as the case says and
    // its session text kept, so that the flow file resumes at the next
    // login. Once m_armed is set, the first synchronisation step of a login
    // runs `atSync` and answers 200 ms later, with what it did already in
    // the client's hands while the login still synchronises.
    void StartGateway(std::function<void(ovsim::CSimExchange&)> atSync)
    {
        const std::string parameters = GetParam().numbered ? "SYS_MODE=0,PA5457=YES" : "SYS_MODE=0,PA5457=NO";
        ovsim::SSimExchangeSettings settings;
        settings.stableSessionText = true;
        settings.frontParameters = parameters;
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        m_sim.Handle(9901, [this, parameters, atSync](const ovsim::SEvent&) {
            ovsim::SReply reply{"Y|1||||SIMFRONT|" + parameters + "|", {}, {}};
            if (m_armed.exchange(false)) {
                atSync(*m_exchange);
                reply.fault.delay = 200ms;
            }
            return reply;
        });
        ASSERT_TRUE(m_sim.Start());
    }

    // An instance of `app` on the gateway, subscribed to the private flow
    // with `resume`, Init called (the app logs in once connected); NULL when
    // none can be made.
    CQarelFtdcTraderApi* CreateInstance(CRelogApp& app, int resume)
    {
        return ovroad::StartInstance(m_dir.string() + "/", app, "tcp://127.0.0.1:" + std::to_string(m_sim.Port()),
                                     ovroad::SInstanceSettings{resume, 0, false},
                                     [&](CQarelFtdcTraderApi* api) { app.m_api = api; });
    }

    fs::path m_dir;
    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    std::atomic<bool> m_armed{false};
};

TEST_P(FaultLoginReturns, AFillPushedWhileTheLoginSynchronisesIsToldOnceAndSkipsNothing)
{
    // Once armed, the first synchronisation step of a login fills a lot.
    ASSERT_NO_FATAL_FAILURE(StartGateway([](ovsim::CSimExchange& e) { e.FillWorkingOrder(kUser); }));
    auto& sim = m_sim;
    auto& exchange = *m_exchange;
    auto& armed = m_armed;

    CRelogApp app;
    CQarelFtdcTraderApi* api = CreateInstance(app, GetParam().resume);
    ASSERT_NE(api, nullptr);
    ovroad::SReleaser release(api);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_logins == 1; })) << "logged in";

    CQarelFtdcInputOrderField rest = ovroad::LimitOrder(kUser, "1", "cu2601", 71000);
    rest.OrderVolume = 10;
    ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_traded.count("1") != 0; })) << "the order rests";
    exchange.FillWorkingOrder(kUser);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_trades.size() == 1; })) << "a first fill is heard live";

    // The connection is lost; two fills come while nobody is logged in (or
    // while the next login is on its way), one more in the middle of the
    // login's synchronisation.
    armed = true;
    const auto connection = sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    ASSERT_TRUE(sim.Cut(*connection));
    ASSERT_TRUE(app.WaitFor([&] { return app.m_disconnected > 0; })) << "the loss is told";
    exchange.FillWorkingOrder(kUser);
    exchange.FillWorkingOrder(kUser);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_logins == 2; })) << "logged in again";
    EXPECT_FALSE(armed) << "the login synchronised with a fill on its way";

    const auto trades = exchange.Trades(kUser);
    ASSERT_EQ(trades.size(), 4u);
    if (GetParam().resume == 2) {
        // Only what is new from the login on: the fill made while it
        // synchronised is told once; those made while nobody was logged in
        // are not asked for.
        EXPECT_TRUE(app.WaitFor([&] { return app.m_trades.count(trades[3].tradeId) != 0; }))
            << "the fill made during the login is told";
        std::this_thread::sleep_for(300ms);  // room for a second telling
        std::lock_guard<std::mutex> lock(app.m_mutex);
        EXPECT_EQ(app.m_trades[trades[3].tradeId], 1);
        return;
    }
    const int traded = exchange.Orders(kUser).at(0).traded;
    EXPECT_TRUE(app.WaitFor([&] {
        size_t heard = 0;
        for (const auto& t : trades) {
            heard += app.m_trades.count(t.tradeId);
        }
        return heard == trades.size() && app.m_traded["1"] == traded;
    })) << "every fill and the order's last state are told";
    std::lock_guard<std::mutex> lock(app.m_mutex);
    for (const auto& t : trades) {
        EXPECT_EQ(app.m_trades[t.tradeId], 1) << "fill " << t.tradeId << " told once";
    }
    EXPECT_EQ(app.m_trades.size(), trades.size());
}

class FaultLoginCancels : public FaultLoginReturns {};

TEST_P(FaultLoginCancels, ACancellationPushedWhileTheLoginSynchronisesIsToldOnce)
{
    // Once armed, the first synchronisation step of a login has the order
    // cancelled.
    ASSERT_NO_FATAL_FAILURE(StartGateway([](ovsim::CSimExchange& e) { e.CancelWorkingOrder(kUser); }));
    auto& sim = m_sim;
    auto& exchange = *m_exchange;
    auto& armed = m_armed;

    // With numbered flows the quick type is not told the first report after
    // a login: the first login resumes, so that it hears its order.
    const int firstResume = GetParam().numbered && GetParam().resume == 2 ? 1 : GetParam().resume;
    CRelogApp app;
    CQarelFtdcTraderApi* api = CreateInstance(app, firstResume);
    ASSERT_NE(api, nullptr);
    ovroad::SReleaser release(api);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_logins == 1; })) << "logged in";
    // The first login's queries are done before the cut, so that none of
    // them is left to run into the second login.
    ASSERT_TRUE(ovroad::WaitForFunctions(sim, ovroad::PostLoginFunctions(GetParam().numbered, firstResume), 0));
    ASSERT_TRUE(
        ovroad::QueryBarrier(api, 8, [&] { return app.WaitFor([&] { return app.m_instrumentAnswers == 1; }); }));

    CQarelFtdcInputOrderField rest = ovroad::LimitOrder(kUser, "1", "cu2601", 71000);
    ASSERT_EQ(api->ReqOrderInsert(&rest, 2), 0);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_traded.count("1") != 0; })) << "the order rests";

    api->SubscribePrivateTopic(GetParam().resume);
    armed = true;
    const auto connection = sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    const size_t cutAt = sim.EventCount();
    ASSERT_TRUE(sim.Cut(*connection));
    ASSERT_TRUE(app.WaitFor([&] { return app.m_logins == 2; })) << "logged in again";
    EXPECT_FALSE(armed) << "the login synchronised with the cancellation on its way";
    ASSERT_EQ(exchange.Orders(kUser).at(0).status, 'd');
    // Once the login's queries are answered, whatever the rebuild brought is
    // queued; a new order that trades comes after it all.
    ASSERT_TRUE(
        ovroad::WaitForFunctions(sim, ovroad::PostLoginFunctions(GetParam().numbered, GetParam().resume), cutAt));
    ASSERT_TRUE(
        ovroad::QueryBarrier(api, 9, [&] { return app.WaitFor([&] { return app.m_instrumentAnswers == 2; }); }));
    CQarelFtdcInputOrderField marker = ovroad::LimitOrder(kUser, "100", "cu2601", 72060);
    ASSERT_EQ(api->ReqOrderInsert(&marker, 3), 0);
    ASSERT_TRUE(app.WaitFor([&] { return app.m_trades.size() == 1; })) << "the new order trades";
    std::string asked;
    for (const auto& line : sim.Lines()) {
        if (line.index >= cutAt) {
            asked += " [" + std::to_string(line.connection) + "]" + std::to_string(line.function);
        }
    }
    std::lock_guard<std::mutex> lock(app.m_mutex);
    EXPECT_EQ(app.m_cancelled["1"], 1) << "the cancellation is told once; asked since the cut:" << asked;
}

INSTANTIATE_TEST_SUITE_P(Flows, FaultLoginReturns,
                         ::testing::Values(SLoginCase{false, "Plain"}, SLoginCase{true, "NumberedByTheGateway"},
                                           SLoginCase{false, "QuickPlain", 2}),
                         [](const ::testing::TestParamInfo<SLoginCase>& param) {
                             return std::string(param.param.name);
                         });

// Every resume type without numbered flows; with them, those that tell what
// the gateway resends after its resume (a quick login with numbered flows
// takes the last item resent as the last one seen before, whatever came in
// while it synchronised).
INSTANTIATE_TEST_SUITE_P(Flows, FaultLoginCancels,
                         ::testing::Values(SLoginCase{false, "RestartPlain", 0}, SLoginCase{false, "ResumePlain", 1},
                                           SLoginCase{false, "QuickPlain", 2}, SLoginCase{true, "RestartNumbered", 0},
                                           SLoginCase{true, "ResumeNumbered", 1}),
                         [](const ::testing::TestParamInfo<SLoginCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
