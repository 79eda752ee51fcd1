// The main road through the public interface: connect, log in, trade, be cut
// off, log in again and find the day's orders and trades back, against the
// simulated exchange on loopback; two instances at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What one instance's callbacks saw; every wait has a generous limit.
class CRecorder final : public ovtest::COwnTraderRecorder {
public:
    int m_connected = 0;
    int m_disconnected = 0;
    int m_reason = 0;
    int m_logins = 0;
    // Starts at -1, so a recorder that has had no login answer yet cannot pass for one whose login
    // succeeded with 0.
    int m_loginError = -1;
    bool m_loginLast = false;
    CQarelFtdcRspUserLoginField m_login{};
    std::vector<int> m_insertErrors;
    // Keyed by order reference, each report replacing the one before it. An entry therefore holds
    // the latest status: reference 2 goes from '3' to '5' within one entry.
    std::map<std::string, CQarelFtdcOrderField> m_orders;
    // Keyed by trade ID, so a trade told again after a new login overwrites its entry instead of
    // adding a second.
    std::map<std::string, CQarelFtdcTradeField> m_trades;
    int m_orderReports = 0;

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnFrontDisconnected") {
            m_reason = c.reason;
            ++m_disconnected;
        } else if (c.name == "OnRspUserLogin") {
            m_loginError = c.errorId;
            // An answer without a record leaves m_login as it was, so m_loginError has to be
            // checked before m_login is believed.
            if (c.hasRecord) {
                m_login = c.As<CQarelFtdcRspUserLoginField>();
            }
            m_loginLast = c.last;
            ++m_logins;
        } else if (c.name == "OnRspOrderInsert") {
            m_insertErrors.push_back(c.errorId);
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            m_orders[o.OrderRef] = o;
            ++m_orderReports;
        } else if (c.name == "OnRtnTrade") {
            const auto t = c.As<CQarelFtdcTradeField>();
            m_trades[t.TradeID] = t;
        }
    }
};

// Releases an instance when a test ends early, before its callback object
// (declared first) goes away.
struct SReleaser {
    CQarelFtdcTraderApi* api = nullptr;
    // The null check covers both a start that failed and an instance already released through Now.
    ~SReleaser()
    {
        if (api != nullptr) {
            api->Release();
        }
    }
    // Clears the pointer after releasing, so that the destructor does not release the same
    // instance a second time.
    void Now()
    {
        if (api != nullptr) {
            api->Release();
            api = nullptr;
        }
    }
};

class MainRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library reads its settings beside the program that loads it.
        ovroad::WriteGatewaySettings();
    }

    void SetUp() override
    {
        // The process ID keeps test programs running side by side apart. The tests of one process
        // share the name, which is why the directory is emptied before it is made.
        m_dir = fs::path(::testing::TempDir()) / ("ov_main_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
        // Written after Start, once the port is known. The prefix takes 16 characters and a port
        // at most five, so with the final null at most 22 of the 64 bytes are used.
        std::snprintf(m_front, sizeof(m_front), "tcp://127.0.0.1:%u", m_sim.Port());
    }

    void TearDown() override
    {
        // The guards inside the test body have gone out of scope by now, so the instances they
        // held are released before the gateway stops and the directory is removed.
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // Each instance started in one test gets the same flow directory. The result may be null, so
    // callers check it after handing it to their guard.
    CQarelFtdcTraderApi* Start(CRecorder& spi) { return ovroad::StartInstance(m_dir.string() + "/", spi, m_front); }

    static int Login(CQarelFtdcTraderApi* api, CRecorder& spi, const char* user, int requestId)
    {
        return ovroad::LogIn(api, spi, user, requestId);
    }

    // The ask for a buy that should fill at once, the bid as the base for one that should rest. An
    // unknown instrument gives 0.
    double Price(const char* instrument, bool buy) const
    {
        for (const auto& i : m_exchange->Instruments()) {
            if (i.instrument == instrument) {
                return buy ? i.ask : i.bid;
            }
        }
        return 0;
    }

    // An order for a volume of 1 at the given price. Starting from an empty record leaves every
    // field not set here at zero.
    static CQarelFtdcInputOrderField Order(const char* user, const char* ref, const char* instrument, double price)
    {
        CQarelFtdcInputOrderField o{};
        std::strcpy(o.BrokerID, "9999");
        std::strcpy(o.InvestorID, user);
        std::strcpy(o.InstrumentID, instrument);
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

    // Declared before m_exchange, which is built on it, and so destroyed after it.
    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
    char m_front[64] = {};
};

// One session told in steps that lean on each other: the cancel needs the front and session of the
// first login, the refused reference needs 2 to have been used, and the last login needs both
// orders to exist.
TEST_F(MainRoad, LogsInTradesIsCutOffAndFindsItsOrdersBack)
{
    CRecorder spi;
    CQarelFtdcTraderApi* api = Start(spi);
    SReleaser release{api};
    ASSERT_NE(api, nullptr);
    EXPECT_STRNE(api->GetTradingDay(), m_exchange->TradingDay().c_str()) << "no trading day before the login";
    ASSERT_EQ(Login(api, spi, "10001", 1), 0);
    EXPECT_TRUE(spi.m_loginLast);
    EXPECT_EQ(std::string(spi.m_login.TradingDay), m_exchange->TradingDay());
    EXPECT_STREQ(api->GetTradingDay(), m_exchange->TradingDay().c_str());
    EXPECT_EQ(Login(api, spi, "10001", 2), -1) << "a second login while logged in is refused";

    // A marketable order fills: its report and the trade come back.
    CQarelFtdcInputOrderField buy = Order("10001", "1", "cu2601", Price("cu2601", true));
    ASSERT_EQ(api->ReqOrderInsert(&buy, 3), 0);
    // Report and trade come in separate callbacks, so the wait asks for both without assuming
    // which is first. If reference 1 is still missing, the lookup adds an empty record whose
    // status is a zero byte, not the character '0'.
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_trades.empty() && spi.m_orders["1"].OrderStatus == '0'; }));
    EXPECT_EQ(spi.m_trades.begin()->second.Volume, 1);
    EXPECT_STREQ(spi.m_trades.begin()->second.OrderRef, "1");

    // A resting order is cancelled.
    CQarelFtdcInputOrderField rest = Order("10001", "2", "cu2601", Price("cu2601", false) - 1000);
    // At 1000 below the bid the buy does not reach the ask, so it stays open with status '3' and
    // can be cancelled.
    ASSERT_EQ(api->ReqOrderInsert(&rest, 4), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_orders.count("2") && spi.m_orders["2"].OrderStatus == '3'; }));
    CQarelFtdcInputOrderActionField cancel{};
    std::strcpy(cancel.BrokerID, "9999");
    std::strcpy(cancel.InvestorID, "10001");
    std::strcpy(cancel.OrderRef, "2");
    // The order is named by its reference together with the front and session of the login that
    // placed it, so m_login must still hold that login's answer.
    cancel.FrontID = spi.m_login.FrontID;
    cancel.SessionID = spi.m_login.SessionID;
    std::strcpy(cancel.InstrumentID, "cu2601");
    ASSERT_EQ(api->ReqOrderAction(&cancel, 5), 0);
    // The text after the assertion is built only when it fails; it then shows the function 6022
    // lines at the gateway and the status last seen.
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_orders["2"].OrderStatus == '5'; })) << "cancelled" << [&] {
        std::string seen;
        for (const auto& l : m_sim.Lines()) {
            if (l.function == 6022) {
                seen += l.text + "\n";
            }
        }
        return seen + " status " + spi.m_orders["2"].OrderStatus;
    }();

    // A reference that is not larger than those used is refused locally.
    CQarelFtdcInputOrderField again = Order("10001", " 2 ", "cu2601", Price("cu2601", true));
    // The blanks do not make " 2 " a new reference. The call itself still returns 0; the refusal
    // arrives through OnRspOrderInsert with error 15.
    ASSERT_EQ(api->ReqOrderInsert(&again, 6), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return !spi.m_insertErrors.empty(); }));
    EXPECT_EQ(spi.m_insertErrors.front(), 15);

    // Cut off: the application hears of it, logs in again and sees the day's
    // orders and trade come back.
    {
        // Callbacks may be writing these maps, hence the lock. Emptying them means that whatever
        // the last wait finds was reported after this point.
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        spi.m_orders.clear();
        spi.m_trades.clear();
    }
    auto connection = m_sim.FindConnection("10001");
    ASSERT_TRUE(connection.has_value());
    m_sim.Cut(*connection);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_disconnected > 0; }));
    EXPECT_EQ(spi.m_reason, 0x2002);
    // The first connection left the count at 1, so a value above 1 means a new one. A login sent
    // before that would be refused.
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_connected > 1; }, 30s)) << "the front is found again";
    ASSERT_EQ(Login(api, spi, "10001", 7), 0);
    EXPECT_TRUE(spi.WaitFor([&] {
        return spi.m_orders.count("1") && spi.m_orders.count("2") && !spi.m_trades.empty();
    })) << "the day's orders and trade come back";
    EXPECT_EQ(spi.m_orders["2"].OrderStatus, '5');
}

TEST_F(MainRoad, TwoInstancesTradeAtOnceWithoutSeeingEachOther)
{
    CRecorder a;
    CRecorder b;
    CQarelFtdcTraderApi* apiA = Start(a);
    // Both recorders are declared before both guards, so each instance is released before either
    // recorder is destroyed.
    SReleaser releaseA{apiA};
    CQarelFtdcTraderApi* apiB = Start(b);
    SReleaser releaseB{apiB};
    ASSERT_NE(apiA, nullptr);
    ASSERT_NE(apiB, nullptr);
    ASSERT_EQ(Login(apiA, a, "10001", 1), 0);
    ASSERT_EQ(Login(apiB, b, "10002", 1), 0);
    CQarelFtdcInputOrderField oa = Order("10001", "11", "au2606", Price("au2606", true));
    CQarelFtdcInputOrderField ob = Order("10002", "21", "IF2601", Price("IF2601", true));
    ASSERT_EQ(apiA->ReqOrderInsert(&oa, 2), 0);
    ASSERT_EQ(apiB->ReqOrderInsert(&ob, 2), 0);
    ASSERT_TRUE(a.WaitFor([&] { return !a.m_trades.empty(); }));
    ASSERT_TRUE(b.WaitFor([&] { return !b.m_trades.empty(); }));
    // The two users' references differ, so a report delivered to the wrong instance would show up
    // here under the other's reference.
    EXPECT_EQ(a.m_orders.count("21"), 0u);
    EXPECT_EQ(b.m_orders.count("11"), 0u);
    releaseA.Now();
    // B goes on after A is gone.
    CQarelFtdcInputOrderField ob2 = Order("10002", "22", "IF2601", Price("IF2601", true));
    ASSERT_EQ(apiB->ReqOrderInsert(&ob2, 3), 0);
    EXPECT_TRUE(b.WaitFor([&] { return b.m_orders.count("22") > 0; }));
}

}  // namespace

namespace {

// A callback object that does awkward things from inside its callbacks.
class CAwkward final : public ovtest::COwnTraderRecorder {
public:
    int connected = 0;
    int logins = 0;
    int throws = 0;
    int orders = 0;
    int trades = 0;
    bool throwOnOrder = false;
    CQarelFtdcTraderApi* api = nullptr;
    CQarelFtdcInputOrderField next{};  // sent from inside the first trade's callback
    bool sendNext = false;
    bool releaseOnTrade = false;
    // Claimed by whichever comes first, the trade callback or the test's cleanup; the one that
    // finds it already set leaves the instance alone.
    bool released = false;
    CQarelFtdcTraderApi* created = nullptr;
    bool createOnLogin = false;
    std::string flowPath;

    void OnRspUserLogin(CQarelFtdcRspUserLoginField* p, CQarelFtdcRspInfoField* info, int id, bool last) override
    {
        // Done before the base class records the answer, so a test that has seen the login counted
        // can rely on created being set. The null check keeps it to one instance.
        if (createOnLogin && created == nullptr) {
            created = CQarelFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
        }
        COwnTraderRecorder::OnRspUserLogin(p, info, id, last);
    }
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        // Recorded before the throw, so the report is counted even though the callback fails.
        COwnTraderRecorder::OnRtnOrder(p);
        if (throwOnOrder) {
            throwOnOrder = false;  // once: the message in hand is lost, the next ones are not
            Change([this] { ++throws; });
            throw std::runtime_error("application fault");
        }
    }
    void OnRtnTrade(CQarelFtdcTradeField* p) override
    {
        // The first trade sends the next order, the second releases the instance. The trade is
        // recorded last, so a count of 2 also shows that Release returned.
        if (sendNext) {
            sendNext = false;
            api->ReqOrderInsert(&next, 99);
        } else if (releaseOnTrade) {
            bool already = false;
            Change([&] {
                already = released;
                released = true;
            });
            if (!already) {
                api->Release();
            }
        }
        COwnTraderRecorder::OnRtnTrade(p);
    }

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++connected;
        } else if (c.name == "OnRspUserLogin") {
            ++logins;
        } else if (c.name == "OnRtnOrder") {
            ++orders;
        } else if (c.name == "OnRtnTrade") {
            ++trades;
        }
    }
};

}  // namespace

TEST_F(MainRoad, CallbacksMayThrowTradeReleaseAndCreate)
{
    CAwkward spi;
    spi.flowPath = m_dir.string() + "/";
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(spi.flowPath.c_str());
    ASSERT_NE(api, nullptr);
    // Set before Init, because the trade callback uses this pointer to send and to release.
    spi.api = api;
    // Whatever happens below, nothing may call spi once it is gone.
    struct SCleanup {
        CAwkward& spi;
        ~SCleanup()
        {
            bool released = false;
            {
                std::lock_guard<std::mutex> lock(spi.m_mutex);
                released = spi.released;
                // Set under the same lock as the check, so a trade callback arriving later finds
                // the release taken. The lock is given back before Release, so callbacks still
                // recording are not held up by it.
                spi.released = true;
            }
            if (!released) {
                spi.api->Release();
            }
            if (spi.created != nullptr) {
                spi.created->Release();
            }
        }
    } cleanup{spi};
    api->RegisterSpi(&spi);
    api->RegisterFront(m_front);
    api->Init();
    api->Init();  // a second Init changes nothing
    ASSERT_TRUE(spi.WaitFor([&] { return spi.connected > 0; }));
    spi.createOnLogin = true;
    CQarelFtdcReqUserLoginField req{};
    std::strcpy(req.BrokerID, "9999");
    std::strcpy(req.UserID, "10001");
    std::strcpy(req.Password, "123456");
    ASSERT_EQ(api->ReqUserLogin(&req, 1), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.logins > 0; }));
    EXPECT_NE(spi.created, nullptr) << "the factory works from inside a callback";

    // Order reports throw; the library goes on, and a request made from
    // inside the trade's callback is sent and filled too.
    spi.throwOnOrder = true;
    // Reference 2 is larger than the 1 used by the first order, as references must grow. The
    // switches are set before that order goes out, since its callbacks read them.
    spi.next = Order("10001", "2", "cu2601", Price("cu2601", true));
    spi.sendNext = true;
    spi.releaseOnTrade = true;
    CQarelFtdcInputOrderField first = Order("10001", "1", "cu2601", Price("cu2601", true));
    ASSERT_EQ(api->ReqOrderInsert(&first, 2), 0);
    EXPECT_TRUE(spi.WaitFor([&] { return spi.trades >= 2; })) << "both orders filled despite the throwing callback";
    EXPECT_GT(spi.throws, 0);
    EXPECT_TRUE(spi.WaitFor([&] { return spi.released; })) << "Release from inside a callback returns";
}
