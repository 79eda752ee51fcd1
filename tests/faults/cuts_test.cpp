// A connection cut at every frame of a trading application's run, through
// the public interface against the simulated exchange on loopback.
//
// A clean run is measured first: the number of frames the gateway sends in
// it (handshake answers, the login's and every synchronisation step's
// answers, order answers and reports, each row of the queries). Then the run
// is made again once for every N, with the gateway closing the connection in
// place of its Nth frame, after it acted on the request that frame answers
// (an order cut there is in the book though its answer never left). The
// application does what real ones do: it logs in on every OnFrontConnected,
// waits for each request to end before the next, never sends an order
// again, and asks about what it cannot tell. Every run must end with each
// request that returned 0 answered, reported or failed, no order inserted
// twice at the exchange, and the application's orders and fills, as its
// callbacks told them and as its final queries list them, equal to the
// exchange's book.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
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
// The market's cu2601 quote (last 72050, tick 10).
constexpr double kAsk = 72060;
constexpr double kFarBelow = 71000;

// An order as the application knows it: status and traded volume.
struct SOrderState {
    char status = 0;
    int traded = 0;
    bool operator==(const SOrderState&) const = default;
};
using COrderBook = std::map<std::string, SOrderState>;  // by reference
using CTradeSet = std::set<std::string>;                // trade numbers

// The application: it logs in whenever its front is connected and records
// how each request ended.
class CCutApp final : public ovtest::COwnTraderRecorder {
public:
    void OnFrontConnected() override
    {
        COwnTraderRecorder::OnFrontConnected();
        LogIn();
    }
    // As an application's timer does: a login that failed is tried again
    // while the front stays connected (a connection lost inside the login
    // leaves the instance connected to its front, not logged in).
    void LogInAgainIfFailed()
    {
        const bool again = Read([&] { return !m_loggedIn && !m_loginPending && m_failedLogins != 0; });
        if (again) {
            LogIn();
        }
    }

    CQarelFtdcTraderApi* m_api = nullptr;
    int m_connected = 0;
    int m_disconnected = 0;
    int m_logins = 0;
    int m_failedLogins = 0;
    bool m_loggedIn = false;
    bool m_loginPending = false;
    int m_loginCount = 0;
    std::vector<int> m_loginCalls;  // what ReqUserLogin returned
    CQarelFtdcRspUserLoginField m_login{};
    std::map<int, std::string> m_ended;                    // by request ID: how it failed, or "listed"
    std::map<std::string, CQarelFtdcOrderField> m_orders;  // the last report by reference
    COrderBook m_heard;                                    // the same, as state
    CTradeSet m_trades;
    std::map<int, COrderBook> m_orderRows;  // by request ID
    std::map<int, std::map<std::string, CQarelFtdcOrderField>> m_orderRecords;
    std::map<int, CTradeSet> m_tradeRows;

private:
    void View(const ovtest::SCall& c) override
    {
        const bool failed = c.hasInfo && c.errorId != 0;
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnFrontDisconnected") {
            m_loggedIn = false;
            ++m_disconnected;
        } else if (c.name == "OnRspUserLogin") {
            m_loginPending = false;
            if (c.hasInfo && c.errorId == 0 && c.hasRecord) {
                m_loggedIn = true;
                m_login = c.As<CQarelFtdcRspUserLoginField>();
                ++m_logins;
            } else {
                ++m_failedLogins;
            }
        } else if (c.name == "OnRspOrderInsert") {
            m_ended[c.requestId] = "insert failed " + Error(c);
        } else if (c.name == "OnRspOrderAction") {
            m_ended[c.requestId] = "cancel failed " + Error(c);
        } else if (c.name == "OnRspError") {
            m_ended[c.requestId] = "error " + Error(c);
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            m_orders[o.OrderRef] = o;
            m_heard[o.OrderRef] = {o.OrderStatus, o.TradedVolume};
        } else if (c.name == "OnRtnTrade") {
            m_trades.insert(c.As<CQarelFtdcTradeField>().TradeID);
        } else if (c.name == "OnRspQryOrder") {
            if (c.hasRecord && !failed) {
                const auto o = c.As<CQarelFtdcOrderField>();
                m_orderRows[c.requestId][o.OrderRef] = {o.OrderStatus, o.TradedVolume};
                m_orderRecords[c.requestId][o.OrderRef] = o;
            }
            if (c.last) {
                m_ended[c.requestId] = failed ? "query failed " + Error(c) : "listed";
            }
        } else if (c.name == "OnRspQryTrade") {
            if (c.hasRecord && !failed) {
                m_tradeRows[c.requestId].insert(c.As<CQarelFtdcTradeField>().TradeID);
            }
            if (c.last) {
                m_ended[c.requestId] = failed ? "query failed " + Error(c) : "listed";
            }
        }
    }
    void LogIn()
    {
        CQarelFtdcReqUserLoginField login{};
        std::strcpy(login.BrokerID, "9999");
        std::strcpy(login.UserID, kUser);
        std::strcpy(login.Password, "123456");
        const int id = Read([&] {
            if (m_loginPending) {
                return 0;
            }
            m_loginPending = true;
            return 1000 + ++m_loginCount;
        });
        if (id == 0) {
            return;
        }
        const int r = m_api->ReqUserLogin(&login, id);
        Change([&] {
            m_loginCalls.push_back(r);
            m_loginPending = m_loginPending && r == 0;
        });
    }
    static std::string Error(const ovtest::SCall& c)
    {
        return c.hasInfo ? std::to_string(c.errorId) : "without a record";
    }
};

// The interface's order status for the exchange's code.
char StatusOf(char gatewayStatus)
{
    switch (gatewayStatus) {
    case 'c':
        return '0';
    case 'p':
        return '1';
    case 'a':
        return '3';
    case 'd':
        return '5';
    default:
        return '?';
    }
}

std::string RefOf(const std::string& key)
{
    const size_t hash = key.rfind('#');
    return hash == std::string::npos ? key : key.substr(hash + 1);
}

std::string Show(const COrderBook& book, const CTradeSet& trades)
{
    std::ostringstream out;
    for (const auto& [ref, state] : book) {
        out << "order " << ref << " status " << state.status << " traded " << state.traded << "; ";
    }
    for (const auto& id : trades) {
        out << "trade " << id << "; ";
    }
    return out.str();
}

// The gateway's side of what happened in one run.
struct SRunSummary {
    size_t sentFrames = 0;
    int logins = 0;        // logins the application made, failed ones included
    int disconnected = 0;  // OnFrontDisconnected calls
    bool cut = false;
    std::string cutText;
};

class FaultCuts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovroad::WriteGatewaySettings(); }

    void SetUp() override { m_root = fs::path(::testing::TempDir()) / ("ov_cuts_" + std::to_string(::getpid())); }
    void TearDown() override { EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_root)); }

    // One whole run with the gateway cutting in place of its `cutAt`-th frame
    // (0: a clean run). Failures carry `cutAt`.
    SRunSummary Run(size_t cutAt);

    fs::path m_root;
};

SRunSummary FaultCuts::Run(size_t cutAt)
{
    SCOPED_TRACE("cut at sent frame " + std::to_string(cutAt));
    SRunSummary summary;
    ovsim::CSimGateway sim;
    ovsim::CSimExchange exchange(sim);
    sim.CutAtSentFrame(cutAt);
    if (!sim.Start()) {
        ADD_FAILURE() << sim.LastError();
        return summary;
    }
    const fs::path flow = m_root / std::to_string(cutAt);
    fs::create_directories(flow);

    CCutApp app;
    // The application logs in by itself once its front is connected.
    CQarelFtdcTraderApi* api = ovroad::StartInstance(
        flow.string() + "/", app, "tcp://127.0.0.1:" + std::to_string(sim.Port()),
        ovroad::SInstanceSettings{1, 1, false}, [&](CQarelFtdcTraderApi* created) { app.m_api = created; });
    if (api == nullptr) {
        ADD_FAILURE() << "no instance";
        return summary;
    }
    ovroad::SReleaser release(api);

    // What every request of the run returned 0 for, and how it ended.
    std::vector<int> accepted;
    std::string story;
    // Issues a request once the application is logged in; a request not
    // taken (not 0) is tried again after the next login.
    auto issue = [&](const char* what, int id, const std::function<int()>& call) {
        for (int attempt = 0; attempt < 5 && !::testing::Test::HasFailure(); ++attempt) {
            bool loggedIn = false;
            for (int second = 0; second < 30 && !loggedIn; ++second) {
                app.LogInAgainIfFailed();
                loggedIn = app.WaitFor([&] { return app.m_loggedIn; }, 1s);
            }
            if (!loggedIn) {
                std::lock_guard<std::mutex> lock(app.m_mutex);
                ADD_FAILURE() << what << ": never logged in; connected " << app.m_connected << ", disconnected "
                              << app.m_disconnected << ", logins " << app.m_logins << ", failed logins "
                              << app.m_failedLogins << "; " << story;
                return false;
            }
            const int r = call();
            story += std::string(what) + " returned " + std::to_string(r) + "; ";
            if (r == 0) {
                accepted.push_back(id);
                return true;
            }
            int logins = 0;
            {
                std::lock_guard<std::mutex> lock(app.m_mutex);
                logins = app.m_logins;
            }
            app.WaitFor([&] { return app.m_logins > logins; }, 5s);
        }
        ADD_FAILURE() << what << " was never taken; " << story;
        return false;
    };
    auto ended = [&](int id) {
        std::lock_guard<std::mutex> lock(app.m_mutex);
        return app.m_ended.count(id) != 0;
    };

    // 1. An order that rests, 2. one that fills: each ends in its report
    // or its failure.
    CQarelFtdcInputOrderField rest = ovroad::LimitOrder(kUser, "1", "cu2601", kFarBelow);
    CQarelFtdcInputOrderField fill = ovroad::LimitOrder(kUser, "2", "cu2601", kAsk);
    if (issue("insert 1", 11, [&] { return api->ReqOrderInsert(&rest, 11); })) {
        EXPECT_TRUE(app.WaitFor([&] { return app.m_orders.count("1") != 0 || app.m_ended.count(11) != 0; }))
            << "the resting order is reported or fails; " << story;
    }
    if (issue("insert 2", 12, [&] { return api->ReqOrderInsert(&fill, 12); })) {
        EXPECT_TRUE(app.WaitFor([&] { return app.m_orders.count("2") != 0 || app.m_ended.count(12) != 0; }))
            << "the filling order is reported or fails; " << story;
    }

    // 3. The resting order is cancelled, named by its exchange number; when
    // the application never heard of it, it asks the gateway first.
    std::optional<CQarelFtdcOrderField> resting;
    {
        std::lock_guard<std::mutex> lock(app.m_mutex);
        if (app.m_orders.count("1") != 0) {
            resting = app.m_orders["1"];
        }
    }
    CQarelFtdcQryOrderField orders{};
    std::strcpy(orders.BrokerID, "9999");
    std::strcpy(orders.InvestorID, kUser);
    if (!resting && issue("query orders", 16, [&] { return api->ReqQryOrder(&orders, 16); })) {
        EXPECT_TRUE(app.WaitFor([&] { return app.m_ended.count(16) != 0; })) << "the order query ends; " << story;
        std::lock_guard<std::mutex> lock(app.m_mutex);
        if (app.m_orderRecords[16].count("1") != 0) {
            resting = app.m_orderRecords[16]["1"];
        }
    }
    if (resting) {
        CQarelFtdcInputOrderActionField cancel{};
        std::strcpy(cancel.BrokerID, "9999");
        std::strcpy(cancel.InvestorID, kUser);
        std::strcpy(cancel.OrderRef, resting->OrderRef);
        cancel.FrontID = resting->FrontID;
        cancel.SessionID = resting->SessionID;
        std::strcpy(cancel.ExchangeID, resting->ExchangeID);
        std::strcpy(cancel.ExchangeOrderID, resting->ExchangeOrderID);
        std::strcpy(cancel.InstrumentID, "cu2601");
        if (issue("cancel 1", 13, [&] { return api->ReqOrderAction(&cancel, 13); })) {
            EXPECT_TRUE(app.WaitFor([&] {
                const auto heard = app.m_heard.find("1");
                return (heard != app.m_heard.end() && heard->second.status == '5') || app.m_ended.count(13) != 0;
            })) << "the cancel is reported or fails; "
                << story;
        }
    }

    // 4. The day's orders and trades, until one listing of each came
    // whole; each listing in the middle of its rows may be cut.
    CQarelFtdcQryTradeField trades{};
    std::strcpy(trades.BrokerID, "9999");
    std::strcpy(trades.InvestorID, kUser);
    int orderList = 0;
    int tradeList = 0;
    for (int id = 20; id < 30 && (orderList == 0 || tradeList == 0); id += 2) {
        if (orderList == 0 && issue("list orders", id, [&] { return api->ReqQryOrder(&orders, id); })) {
            EXPECT_TRUE(app.WaitFor([&] { return app.m_ended.count(id) != 0; })) << "the order list ends; " << story;
            std::lock_guard<std::mutex> lock(app.m_mutex);
            orderList = app.m_ended[id] == "listed" ? id : 0;
        }
        if (tradeList == 0 && issue("list trades", id + 1, [&] { return api->ReqQryTrade(&trades, id + 1); })) {
            EXPECT_TRUE(app.WaitFor([&] { return app.m_ended.count(id + 1) != 0; }))
                << "the trade list ends; " << story;
            std::lock_guard<std::mutex> lock(app.m_mutex);
            tradeList = app.m_ended[id + 1] == "listed" ? id + 1 : 0;
        }
    }
    EXPECT_NE(orderList, 0) << "an order list came whole; " << story;
    EXPECT_NE(tradeList, 0) << "a trade list came whole; " << story;

    // Every request that was taken ended: its report came, or its answer,
    // or its failure. (Inserts and the cancel were waited for above.)
    for (int id : accepted) {
        if (id >= 16) {
            EXPECT_TRUE(ended(id)) << "request " << id << "; " << story;
        }
    }

    // The exchange's book, and each order inserted at most once.
    COrderBook book;
    for (const auto& o : exchange.Orders(kUser)) {
        const std::string ref = RefOf(o.key);
        EXPECT_EQ(book.count(ref), 0u) << "order " << ref << " inserted twice; " << story;
        book[ref] = {StatusOf(o.status), o.traded};
    }
    std::map<std::string, int> inserts;
    for (const auto& line : sim.Lines()) {
        if (line.function == 6021) {
            ++inserts[RefOf(std::string(line.Field(22)))];
        }
    }
    for (const auto& [ref, count] : inserts) {
        EXPECT_EQ(count, 1) << "order " << ref << " sent " << count << " times; " << story;
    }
    CTradeSet booked;
    for (const auto& t : exchange.Trades(kUser)) {
        booked.insert(t.tradeId);
    }
    // What the callbacks told equals the book, once the last report of a
    // login's rebuilding is through.
    const bool heard = app.WaitFor([&] { return app.m_heard == book && app.m_trades == booked; });
    {
        std::lock_guard<std::mutex> lock(app.m_mutex);
        EXPECT_TRUE(heard) << "heard: " << Show(app.m_heard, app.m_trades) << "\nbook: " << Show(book, booked) << "\n"
                           << story;
        if (orderList != 0) {
            EXPECT_EQ(Show(app.m_orderRows[orderList], {}), Show(book, {})) << "the order list";
        }
        if (tradeList != 0) {
            EXPECT_EQ(Show({}, app.m_tradeRows[tradeList]), Show({}, booked)) << "the trade list";
        }
        summary.logins = app.m_logins + app.m_failedLogins;
        summary.disconnected = app.m_disconnected;
    }

    summary.sentFrames = sim.SentFrames();
    for (const auto& e : sim.Events()) {
        if (e.event == ovsim::EEvent::Closed && e.text.rfind("cut before sending", 0) == 0) {
            summary.cut = true;
            summary.cutText = e.text;
        }
    }
    return summary;
}

TEST_F(FaultCuts, EveryFrameOfARunCutOnceLeavesTheBookAndTheApplicationAlike)
{
    const SRunSummary clean = Run(0);
    ASSERT_FALSE(HasFailure()) << "the clean run";
    ASSERT_FALSE(clean.cut);
    // Handshakes, the login and its synchronisation, two orders with their
    // reports, the cancel, and two listings of several rows.
    ASSERT_GT(clean.sentFrames, 20u);
    size_t relogged = 0;
    for (size_t n = 1; n <= clean.sentFrames; ++n) {
        const SRunSummary run = Run(n);
        relogged += run.logins > 1 ? 1 : 0;
        // The last frames are rows and reports whose number varies a little
        // from run to run: a run that sent fewer had nothing to cut.
        EXPECT_TRUE(run.cut || run.sentFrames < n) << "frame " << n << " of " << clean.sentFrames << " was cut";
        if (HasFailure()) {
            ADD_FAILURE() << "stopped at frame " << n << ": " << run.cutText;
            return;
        }
    }
    // The cuts of the trade connection (its login, each synchronisation
    // step, the order answers and reports) made the application log in
    // again; the others fell on the front test and the query connection.
    EXPECT_GT(relogged, clean.sentFrames / 3);
    std::cout << "[ figures  ] " << clean.sentFrames << " frames in a clean run, each cut once; " << relogged
              << " runs logged in again\n";
}

}  // namespace
