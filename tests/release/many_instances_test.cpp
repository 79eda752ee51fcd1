// Many instances at once, and many threads on one: 256 instances log in and
// trade side by side, each hearing only of its own orders, and the 257th is
// refused; eight threads send requests on one instance while the gateway
// cuts its connections again and again, and every request returns one of
// the results an application is told to expect.
// The limit on open descriptors is a POSIX one; on Windows sockets are not
// counted against such a limit, and there is nothing to raise.
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#define OV_HAS_RLIMIT 1
#endif

#include <cerrno>
#include <map>

#include "release/release_world.h"
#include "trading/recorders.h"

namespace {

using namespace ovrelease;

constexpr int kInstances = 256;
// Each logged-in instance holds 8 descriptors (two connections of a socket
// and two events each, and the two files of its flow); the gateway, in this
// process too, holds the other end of both connections.
#ifdef OV_HAS_RLIMIT
constexpr rlim_t kDescriptorsPerInstance = 8 + 2;
// The log, the test's own files and the gateway's listener, with room to spare.
constexpr rlim_t kSpareDescriptors = 100;

// Raises the soft limit on open descriptors to the hard limit when it is
// below what the test needs, and puts it back when the test is over. A
// login shell's soft limit is often 1024, far below 256 instances.
class CDescriptorLimit {
public:
    CDescriptorLimit() { m_saved = ::getrlimit(RLIMIT_NOFILE, &m_original) == 0; }
    ~CDescriptorLimit()
    {
        if (m_raised) {
            ::setrlimit(RLIMIT_NOFILE, &m_original);
        }
    }
    CDescriptorLimit(const CDescriptorLimit&) = delete;
    CDescriptorLimit& operator=(const CDescriptorLimit&) = delete;

    // "" when `needed` descriptors may be open; else why they may not.
    std::string Allow(rlim_t needed)
    {
        if (!m_saved) {
            return "the limit on open descriptors cannot be read";
        }
        if (m_original.rlim_cur == RLIM_INFINITY || m_original.rlim_cur >= needed) {
            return "";
        }
        if (m_original.rlim_max != RLIM_INFINITY && m_original.rlim_max < needed) {
            return "needs " + std::to_string(needed) + " open descriptors, and the hard limit is " +
                   std::to_string(m_original.rlim_max) + " (ulimit -Hn)";
        }
        rlimit raised = m_original;
        raised.rlim_cur = m_original.rlim_max == RLIM_INFINITY ? needed : m_original.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
            return "cannot raise the limit on open descriptors from " + std::to_string(m_original.rlim_cur) + " to " +
                   std::to_string(raised.rlim_cur) + ": " + std::strerror(errno);
        }
        m_raised = true;
        return "";
    }

private:
    rlimit m_original{};
    bool m_saved = false;
    bool m_raised = false;
};
#else
constexpr size_t kDescriptorsPerInstance = 8 + 2;
constexpr size_t kSpareDescriptors = 100;

class CDescriptorLimit {
public:
    std::string Allow(size_t /*needed*/) { return ""; }
};
#endif

// Releases the instances still in `apis` when the test ends, however it
// ends: a failed assertion returns early, and the callback objects that the
// instances call must not go away before them.
class CReleaseAtExit {
public:
    explicit CReleaseAtExit(std::vector<CQarelFtdcTraderApi*>& apis) : m_apis(apis) {}
    ~CReleaseAtExit()
    {
        for (CQarelFtdcTraderApi* api : m_apis) {
            api->Release();
        }
        m_apis.clear();
    }
    CReleaseAtExit(const CReleaseAtExit&) = delete;
    CReleaseAtExit& operator=(const CReleaseAtExit&) = delete;

private:
    std::vector<CQarelFtdcTraderApi*>& m_apis;
};

std::string UserOf(int i)
{
    return std::to_string(20000 + i);
}

class ManyInstances : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }
    void SetUp() override { m_dir = FreshDir("ov_many"); }
    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_F(ManyInstances, TwoHundredFiftySixTradeAtOnceAndTheNextIsRefused)
{
    ovsim::SSimExchangeSettings settings;
    settings.accounts.clear();
    for (int i = 0; i < kInstances; ++i) {
        settings.accounts.push_back({UserOf(i), "123456"});
    }
    m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
    CDescriptorLimit limit;
    const std::string why = limit.Allow(kInstances * kDescriptorsPerInstance + kSpareDescriptors);
    if (!why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(m_sim.Start());

    std::vector<std::unique_ptr<CReleaseSpi>> spis;
    std::vector<CQarelFtdcTraderApi*> apis;
    const CReleaseAtExit releaseAtExit(apis);
    for (int i = 0; i < kInstances; ++i) {
        spis.push_back(std::make_unique<CReleaseSpi>());
        CQarelFtdcTraderApi* api = Start(m_dir, *spis.back(), Front(m_sim.Port()));
        ASSERT_NE(api, nullptr) << "instance " << i;
        apis.push_back(api);
    }
    EXPECT_EQ(CQarelFtdcTraderApi::CreateFtdcTraderApi((m_dir.string() + "/").c_str()), nullptr) << "a 257th instance";

    for (int i = 0; i < kInstances; ++i) {
        ASSERT_TRUE(spis[i]->WaitFor([&] { return spis[i]->counts[Connected] > 0; }, 60s)) << "instance " << i;
    }
    for (int i = 0; i < kInstances; ++i) {
        ASSERT_EQ(SendLogin(apis[i], UserOf(i), 1), 0);
    }
    for (int i = 0; i < kInstances; ++i) {
        ASSERT_TRUE(spis[i]->WaitFor([&] { return spis[i]->counts[Login] > 0; }, 120s)) << "instance " << i;
        std::lock_guard<std::mutex> lock(spis[i]->mutex);
        ASSERT_EQ(spis[i]->loginError, 0) << "instance " << i;
    }
    // One order each, every other one filled at once.
    for (int i = 0; i < kInstances; ++i) {
        CQarelFtdcInputOrderField order = LimitOrder(UserOf(i), "1", i % 2 == 0 ? kRestingPrice : kFillingPrice);
        ASSERT_EQ(apis[i]->ReqOrderInsert(&order, 2), 0);
    }
    for (int i = 0; i < kInstances; ++i) {
        CReleaseSpi& spi = *spis[i];
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Order] > 0 && (i % 2 == 0 || spi.counts[Trade] > 0); }, 60s))
            << "instance " << i;
    }
    // Each heard of its own order only, as the exchange booked it.
    for (int i = 0; i < kInstances; ++i) {
        CReleaseSpi& spi = *spis[i];
        const auto orders = m_exchange->Orders(UserOf(i));
        ASSERT_EQ(orders.size(), 1u) << "instance " << i;
        EXPECT_EQ(m_exchange->Trades(UserOf(i)).size(), i % 2 == 0 ? 0u : 1u) << "instance " << i;
        std::lock_guard<std::mutex> lock(spi.mutex);
        EXPECT_EQ(spi.investors, std::set<std::string>{UserOf(i)}) << "instance " << i;
        EXPECT_EQ(spi.orderRefs, std::set<std::string>{"1"}) << "instance " << i;
        EXPECT_EQ(spi.counts[Trade], i % 2 == 0 ? 0 : 1) << "instance " << i;
    }

    // A released instance's place is taken again.
    apis.back()->Release();
    spis.back()->MarkReleased(false);
    apis.pop_back();
    CQarelFtdcTraderApi* again = CQarelFtdcTraderApi::CreateFtdcTraderApi((m_dir.string() + "/").c_str());
    EXPECT_NE(again, nullptr);
    if (again != nullptr) {
        again->Release();
    }
    for (size_t i = 0; i < apis.size(); ++i) {
        apis[i]->Release();
        spis[i]->MarkReleased(false);
    }
    apis.clear();
}

// ---- eight threads on one instance while its connection is cut --------------

// The results a request may give (see the application guide): 0 queued, 1
// the queue stayed full, -1 not possible now, below -1 refused before
// sending, with an error answer of that code queued.
bool IsDefinedResult(int r)
{
    return r <= 1;
}

// Notes logins, cuts, order reports and the errors of the order-insert
// answers; logs in again whenever the front is connected again, and once
// more when a login fails (a cut in the middle of it fails it).
// Logs in on every connection and again after every refused login; an
// order answer without an error record reads as error 0.
class CCutSpi final : public ovtest::COwnTraderRecorder {
public:
    CCutSpi() : COwnTraderRecorder({0, 0, false}) {}

    void OnFrontConnected() override
    {
        COwnTraderRecorder::OnFrontConnected();
        CQarelFtdcTraderApi* a = api.load();
        if (a != nullptr) {
            SendLogin(a, "10001", 1);
        }
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField* p, CQarelFtdcRspInfoField* info, int id, bool last) override
    {
        COwnTraderRecorder::OnRspUserLogin(p, info, id, last);
        const bool ok = info != nullptr && info->ErrorID == 0;
        CQarelFtdcTraderApi* a = api.load();
        if (!ok && a != nullptr) {
            std::this_thread::sleep_for(50ms);  // not at full speed against a gateway that refuses
            SendLogin(a, "10001", 1);
        }
    }

    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds limit = 60s)
    {
        return COwnTraderRecorder::WaitFor(pred, limit);
    }

    std::atomic<CQarelFtdcTraderApi*> api{nullptr};
    int connected = 0;
    int disconnected = 0;
    int loggedIn = 0;
    std::map<int, int> insertErrors;  // ErrorID of OnRspOrderInsert -> how often
    std::set<std::string> orderRefs;

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++connected;
        } else if (c.name == "OnFrontDisconnected") {
            ++disconnected;
        } else if (c.name == "OnRspUserLogin") {
            loggedIn += c.hasInfo && c.errorId == 0 ? 1 : 0;
        } else if (c.name == "OnRspOrderInsert") {
            ++insertErrors[c.errorId];
        } else if (c.name == "OnRtnOrder") {
            orderRefs.insert(c.As<CQarelFtdcOrderField>().OrderRef);
        }
    }
};

TEST_F(ManyInstances, EightThreadsSendWhileTheGatewayCutsAgainAndAgain)
{
    // Each thread sends until the gateway has cut the connection that
    // often, at most this many requests and for at most a minute.
    constexpr int kCuts = 6;
    constexpr int kPerThread = 3000;
    const auto sendUntil = Clock::now() + 60s;
    constexpr int kThreads = 8;
    m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
    ASSERT_TRUE(m_sim.Start());

    CCutSpi spi;
    std::vector<CQarelFtdcTraderApi*> live;
    const CReleaseAtExit releaseAtExit(live);
    // It logs in by itself as soon as the front is connected.
    ovroad::SInstanceSettings settings;
    settings.waitForFront = false;
    CQarelFtdcTraderApi* api =
        ovroad::StartInstance(m_dir.string() + "/", spi, Front(m_sim.Port()), settings, [&](CQarelFtdcTraderApi* made) {
            live.push_back(made);
            spi.api = made;
        });
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.loggedIn > 0; }));

    std::atomic<int> nextRef{1};
    std::atomic<int> cuts{0};
    std::atomic<bool> sending{true};
    std::mutex resultsMutex;
    std::map<int, int> insertResults;  // result of ReqOrderInsert -> how often
    std::map<int, int> otherResults;   // of the queries and cancels
    std::vector<int> undefined;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            std::map<int, int> inserts;
            std::map<int, int> others;
            std::vector<int> bad;
            for (int n = 0; n < kPerThread && cuts.load() < kCuts && Clock::now() < sendUntil; ++n) {
                const int id = 1000 * (t + 1) + n;
                int r = 0;
                switch (n % 4) {
                case 0:
                case 1: {
                    CQarelFtdcInputOrderField order =
                        LimitOrder("10001", std::to_string(nextRef.fetch_add(1)), kRestingPrice);
                    r = api->ReqOrderInsert(&order, id);
                    ++inserts[r];
                    break;
                }
                case 2: {
                    CQarelFtdcQryTradingAccountField query{};
                    std::strcpy(query.BrokerID, "9999");
                    std::strcpy(query.InvestorID, "10001");
                    r = api->ReqQryTradingAccount(&query, id);
                    ++others[r];
                    break;
                }
                default: {
                    CQarelFtdcInputOrderActionField cancel{};
                    std::strcpy(cancel.BrokerID, "9999");
                    std::strcpy(cancel.InvestorID, "10001");
                    std::strcpy(cancel.InstrumentID, "cu2601");
                    std::snprintf(cancel.OrderRef, sizeof cancel.OrderRef, "%d", nextRef.load() - 1);
                    cancel.ActionFlag = '0';
                    r = api->ReqOrderAction(&cancel, id);
                    ++others[r];
                    break;
                }
                }
                if (!IsDefinedResult(r)) {
                    bad.push_back(r);
                }
                if (n % 10 == 0) {
                    std::this_thread::sleep_for(20ms);  // spreads the requests over the cuts
                }
            }
            std::lock_guard<std::mutex> lock(resultsMutex);
            for (const auto& [result, count] : inserts) {
                insertResults[result] += count;
            }
            for (const auto& [result, count] : others) {
                otherResults[result] += count;
            }
            undefined.insert(undefined.end(), bad.begin(), bad.end());
        });
    }
    // The gateway cuts every open connection of the instance, again and
    // again, while the requests go out; the instance logs in each time.
    std::thread cutter([&] {
        while (sending.load()) {
            for (const auto& info : m_sim.Connections()) {
                if (info.open) {
                    cuts += m_sim.Cut(info.index) ? 1 : 0;
                }
            }
            std::this_thread::sleep_for(150ms);
        }
    });
    const auto start = Clock::now();
    for (auto& sender : senders) {
        sender.join();
    }
    sending = false;
    cutter.join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

    {
        std::lock_guard<std::mutex> lock(resultsMutex);
        EXPECT_TRUE(undefined.empty()) << "a request returned " << undefined.front();
    }
    int sent = 0;
    for (const auto& results : {insertResults, otherResults}) {
        for (const auto& [result, count] : results) {
            sent += count;
        }
    }
    std::printf("%d requests on %d threads in %lld ms, %d cuts; order inserts:", sent, kThreads,
                static_cast<long long>(took.count()), cuts.load());
    for (const auto& [result, count] : insertResults) {
        std::printf(" %d returned %d", count, result);
    }
    std::printf("; queries and cancels:");
    for (const auto& [result, count] : otherResults) {
        std::printf(" %d returned %d", count, result);
    }
    std::printf("\n");
    EXPECT_GE(cuts.load(), 3) << "the gateway cut the connection again and again";
    // Each insert refused before sending has its error answer.
    for (const auto& [result, count] : insertResults) {
        if (result < -1) {
            EXPECT_TRUE(spi.WaitFor([&, r = result, c = count] { return spi.insertErrors[-r] >= c; }))
                << count << " inserts returned " << result;
        }
    }
    // Once the cuts stop the instance is logged in again and trades.
    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        EXPECT_GT(spi.disconnected, 0);
    }
    int r = 1;
    for (int attempt = 0; attempt < 100 && r != 0; ++attempt) {
        // A login may still be on its way: until it is through, the insert
        // is refused or not answered.
        const std::string ref = std::to_string(nextRef.fetch_add(1000) + 1000);
        CQarelFtdcInputOrderField order = LimitOrder("10001", ref, kRestingPrice);
        r = api->ReqOrderInsert(&order, 99);
        if (r == 0 && !spi.WaitFor([&] { return spi.orderRefs.count(ref) > 0; }, 5s)) {
            r = 1;
        }
        if (r != 0) {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_EQ(r, 0) << "an order after the cuts";
}

}  // namespace
