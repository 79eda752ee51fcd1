// Release from inside each kind of callback and, from another thread, in
// each state an instance can be stuck in: it returns within 2 s plus the
// time of a callback already running, no callback of the instance is under
// way or begins once it has returned, what the application was told is in
// the flow file, and the next instance on the same connection index hears
// nothing of the released one.
#include "release/release_world.h"

namespace {

using namespace ovrelease;

// Release's own bound, and room for a loaded machine and the sanitizers.
constexpr auto kReleaseBound = 2s;
constexpr auto kSlack = 3s;

class ReleaseBase {
public:
    static void SetUpHolders()
    {
        ovtest::WriteSettingsFile();
        s_holderDir = FreshDir("ov_release_holders");
        s_holders = std::make_unique<CIndexHolders>();
        s_holders->Hold(s_holderDir, 255);
    }
    static void TearDownHolders()
    {
        s_holders->ReleaseAll();
        s_holders.reset();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(s_holderDir));
    }

protected:
    void StartSim()
    {
        m_dir = FreshDir("ov_release");
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
    }
    void StopSim()
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // The instance after a Release takes the released connection index (the
    // holders keep every other one): it logs in as another user, trades, and
    // hears only of itself, while the released one stays silent.
    void ExpectNextInstanceClean(CReleaseSpi& released)
    {
        m_sim.SetAnswerHeartbeats(true);
        CReleaseSpi next;
        CQarelFtdcTraderApi* api = Start(m_dir, next, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr) << "the released connection index is free again";
        EXPECT_EQ(ConnectAndLogIn(api, next, "10002", 900), 0);
        CQarelFtdcInputOrderField order = LimitOrder("10002", "1", kRestingPrice);
        EXPECT_EQ(api->ReqOrderInsert(&order, 901), 0);
        EXPECT_TRUE(next.WaitFor([&] { return next.counts[Order] > 0; })) << "the next instance's own report";
        api->Release();
        next.MarkReleased(false);
        std::lock_guard<std::mutex> lock(next.mutex);
        EXPECT_EQ(next.investors, std::set<std::string>{"10002"});
        for (int id : next.requestIds) {
            EXPECT_TRUE(id == 900 || id == 901) << "an answer to request " << id << " of the released instance";
        }
        EXPECT_EQ(next.counts[Login], 1);
        EXPECT_EQ(next.counts[Disconnected], 0);
        std::lock_guard<std::mutex> old(released.mutex);
        EXPECT_EQ(released.late, 0) << "callbacks of the released instance: " << released.lateKinds;
    }

    static inline fs::path s_holderDir;
    static inline std::unique_ptr<CIndexHolders> s_holders;

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

// ---- from inside each kind of callback -------------------------------------

class ReleaseInside : public ReleaseBase, public ::testing::TestWithParam<EKind> {
protected:
    static void SetUpTestSuite() { SetUpHolders(); }
    static void TearDownTestSuite() { TearDownHolders(); }
    void SetUp() override { StartSim(); }
    void TearDown() override { StopSim(); }
};

TEST_P(ReleaseInside, ReturnsAndNothingFollows)
{
    const EKind target = GetParam();
    CReleaseSpi spi;
    CQarelFtdcTraderApi* api = nullptr;
    std::atomic<long long> tookMs{-1};
    std::atomic<bool> armed{target == Connected || target == Login};
    // The requests of the test are all made before the callback releases
    // the instance: a request on a released instance would use a freed
    // object. A report's callback must not wait for them, though: it runs
    // under the instance's push lock, which an order request takes too (to
    // check its reference), so such a wait would hold the very request it
    // waits for. A report that comes while the test still sends leaves the
    // instance alone, and the gateway pushes more once the test is done.
    const bool reports = target == Order || target == Trade;
    CLatch requested;
    spi.SetHook([&](int kind) {
        if (kind != target || !armed.load() || (reports && !requested.IsOpen())) {
            return;
        }
        if (!armed.exchange(false)) {
            return;
        }
        requested.Wait(30s);
        const auto start = Clock::now();
        api->Release();
        tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        spi.MarkReleased(true);
    });
    api = Start(m_dir, spi, Front(m_sim.Port()));
    ASSERT_NE(api, nullptr);

    if (target != Connected) {
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Connected] > 0; }));
        ASSERT_EQ(SendLogin(api, "10001", 1), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Login] > 0; }));
    }
    switch (target) {
    case Order:
    case Trade: {
        // Several orders at once, so that reports queue up behind the one
        // whose callback releases the instance.
        armed = true;
        for (int ref = 1; ref <= 5; ++ref) {
            CQarelFtdcInputOrderField order =
                LimitOrder("10001", std::to_string(ref), target == Trade ? kFillingPrice : kRestingPrice);
            ASSERT_EQ(api->ReqOrderInsert(&order, 10 + ref), 0);
        }
        break;
    }
    case Query: {
        for (int ref = 1; ref <= 3; ++ref) {
            CQarelFtdcInputOrderField order = LimitOrder("10001", std::to_string(ref), kRestingPrice);
            ASSERT_EQ(api->ReqOrderInsert(&order, 10 + ref), 0);
        }
        ASSERT_TRUE(spi.WaitFor([&] { return spi.orderRefs.size() == 3; }));
        armed = true;  // at the first of the three rows
        CQarelFtdcQryOrderField query{};
        std::strcpy(query.BrokerID, "9999");
        std::strcpy(query.InvestorID, "10001");
        ASSERT_EQ(api->ReqQryOrder(&query, 20), 0);
        break;
    }
    case Instruments: {
        // Answered by the library from its own tables, row after row.
        armed = true;
        CQarelFtdcQryInstrumentField query{};
        ASSERT_EQ(api->ReqQryInstrument(&query, 21), 0);
        break;
    }
    case Disconnected: {
        CQarelFtdcInputOrderField order = LimitOrder("10001", "1", kRestingPrice);
        ASSERT_EQ(api->ReqOrderInsert(&order, 11), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Order] > 0; }));
        armed = true;
        const auto connection = m_sim.FindConnection("10001");
        ASSERT_TRUE(connection.has_value());
        m_sim.Cut(*connection);
        break;
    }
    default:
        break;
    }
    requested.Open();
    if (target == Order) {
        (void)m_exchange->PushOrderBurst("10001", 3);  // nothing, once the instance is gone
    } else if (target == Trade) {
        (void)m_exchange->PushFillBurst("10001", 3, true);
    }
    ASSERT_TRUE(spi.WaitFor([&] { return spi.released; })) << KindName(target) << " released the instance";
    EXPECT_LT(std::chrono::milliseconds(tookMs.load()), kReleaseBound + kSlack);
    ExpectSilenceAfterRelease(spi);
    if (target == Query || target == Instruments) {
        EXPECT_EQ(spi.Count(target), 1) << "no row after the one that released the instance";
    }
    ExpectReturnsInFlow(m_dir, "10001", spi.Returns());
    ExpectNextInstanceClean(spi);
}

INSTANTIATE_TEST_SUITE_P(EachCallback, ReleaseInside,
                         ::testing::Values(Connected, Login, Order, Trade, Query, Instruments, Disconnected),
                         [](const ::testing::TestParamInfo<EKind>& param) {
                             return std::string(KindName(param.param));
                         });

// ---- from another thread, in each state --------------------------------------

enum class EState { NothingListens, SilentProxy, SilentLogin, SilentGateway, QueuesFull, StalledQueryAnswer };

const char* StateName(EState s)
{
    switch (s) {
    case EState::NothingListens:
        return "ConnectingWhereNothingListens";
    case EState::SilentProxy:
        return "InsideAProxyHandshake";
    case EState::SilentLogin:
        return "LoggingInToAGatewayThatNeverAnswers";
    case EState::SilentGateway:
        return "WaitingOnASilentGateway";
    case EState::QueuesFull:
        return "QueuesFullBehindAStalledCallback";
    case EState::StalledQueryAnswer:
        return "InsideAStalledQueryAnswer";
    }
    return "";
}

class ReleaseInState : public ReleaseBase, public ::testing::TestWithParam<EState> {
protected:
    static void SetUpTestSuite() { SetUpHolders(); }
    static void TearDownTestSuite() { TearDownHolders(); }
    void SetUp() override { StartSim(); }
    void TearDown() override { StopSim(); }

    // Release on a thread of its own, as an application may: how long it took.
    static std::chrono::milliseconds ReleaseElsewhere(CQarelFtdcTraderApi* api, CReleaseSpi& spi)
    {
        std::chrono::milliseconds took{};
        std::thread releaser([&] {
            const auto start = Clock::now();
            api->Release();
            took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            spi.MarkReleased(false);
        });
        releaser.join();
        return took;
    }
};

TEST_P(ReleaseInState, ReturnsInTimeAndNothingFollows)
{
    const EState state = GetParam();
    CReleaseSpi spi;
    std::chrono::milliseconds stall{0};  // of a callback already running when Release begins
    std::chrono::milliseconds took{};

    switch (state) {
    case EState::NothingListens: {
        // A port that was just given back: connections to it are refused.
        // Released at several moments of the connect thread's round of
        // tries and pauses.
        std::string error;
        uint16_t port = 0;
        {
            ovsim::CSimSocket closed = ovsim::ListenLoopback(0, error);
            ASSERT_TRUE(closed.IsOpen()) << error;
            port = ovsim::BoundPort(closed);
        }
        for (auto pause : {0ms, 250ms, 700ms}) {
            CReleaseSpi round;
            CQarelFtdcTraderApi* api = Start(m_dir, round, Front(port));
            ASSERT_NE(api, nullptr);
            std::this_thread::sleep_for(pause);  // where in the round it lands, not a wait for a result
            took = ReleaseElsewhere(api, round);
            EXPECT_LT(took, kReleaseBound + kSlack) << "after " << pause.count() << " ms";
            ExpectSilenceAfterRelease(round);
        }
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(port));
        ASSERT_NE(api, nullptr);
        took = ReleaseElsewhere(api, spi);
        break;
    }
    case EState::SilentProxy: {
        // A SOCKS5 proxy that takes the connection and never answers.
        std::string error;
        ovsim::CSimSocket proxy = ovsim::ListenLoopback(0, error);
        ASSERT_TRUE(proxy.IsOpen()) << error;
        const std::string front = "socks5://127.0.0.1:" + std::to_string(m_sim.Port()) +
                                  "/127.0.0.1:" + std::to_string(ovsim::BoundPort(proxy));
        CQarelFtdcTraderApi* api = Start(m_dir, spi, front);
        ASSERT_NE(api, nullptr);
        ovsim::CSimSocket peer;
        const auto deadline = Clock::now() + 30s;
        while (!(peer = ovsim::AcceptOne(proxy)).IsOpen() && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(peer.IsOpen()) << "the library reached the proxy";
        took = ReleaseElsewhere(api, spi);
        break;
    }
    case EState::SilentLogin: {
        m_sim.ScriptOnce(6011, ovsim::SReply{"", {}, ovsim::SFault{.silent = true}});
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Connected] > 0; }));
        ASSERT_EQ(SendLogin(api, "10001", 1), 0);
        ASSERT_TRUE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6011; }).has_value());
        took = ReleaseElsewhere(api, spi);
        break;
    }
    case EState::SilentGateway: {
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(ConnectAndLogIn(api, spi, "10001", 1), 0);
        // From now on the gateway hears requests and heartbeats and answers
        // none: an order and a query wait for their answers.
        m_sim.SetAnswerHeartbeats(false);
        m_sim.ScriptOnce(6021, ovsim::SReply{"", {}, ovsim::SFault{.silent = true}});
        m_sim.ScriptOnce(6114, ovsim::SReply{"", {}, ovsim::SFault{.silent = true}});
        const size_t from = m_sim.EventCount();
        CQarelFtdcInputOrderField order = LimitOrder("10001", "1", kRestingPrice);
        ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
        CQarelFtdcQryTradingAccountField query{};
        std::strcpy(query.BrokerID, "9999");
        std::strcpy(query.InvestorID, "10001");
        ASSERT_EQ(api->ReqQryTradingAccount(&query, 3), 0);
        ASSERT_TRUE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6021; }, 30s, from));
        ASSERT_TRUE(m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6114; }, 30s, from));
        took = ReleaseElsewhere(api, spi);
        break;
    }
    case EState::QueuesFull: {
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(ConnectAndLogIn(api, spi, "10001", 1), 0);
        CQarelFtdcInputOrderField order = LimitOrder("10001", "1", kRestingPrice);
        ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Order] > 0; }));
        // The next report's callback stalls; thousands more fill the
        // library's queues behind it.
        CLatch latch;
        std::atomic<bool> stalled{false};
        std::atomic<bool> armed{true};
        spi.SetHook([&](int kind) {
            if (kind == Order && armed.exchange(false)) {
                stalled = true;
                latch.Wait();
            }
        });
        ASSERT_EQ(m_exchange->PushOrderBurst("10001", 4000), 4000u);
        const auto deadline = Clock::now() + 30s;
        while (!stalled && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(stalled);
        std::this_thread::sleep_for(1s);  // lets the burst fill the queues, not a wait for a result
        // The stalled callback goes on for a while after Release has begun,
        // longer than Release may take on its own.
        stall = 2500ms;
        std::thread opener([&] {
            std::this_thread::sleep_for(stall);
            latch.Open();
        });
        took = ReleaseElsewhere(api, spi);
        opener.join();
        break;
    }
    case EState::StalledQueryAnswer: {
        CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        ASSERT_EQ(ConnectAndLogIn(api, spi, "10001", 1), 0);
        for (int ref = 1; ref <= 3; ++ref) {
            CQarelFtdcInputOrderField order = LimitOrder("10001", std::to_string(ref), kRestingPrice);
            ASSERT_EQ(api->ReqOrderInsert(&order, 10 + ref), 0);
        }
        ASSERT_TRUE(spi.WaitFor([&] { return spi.orderRefs.size() == 3; }));
        // The first of three rows stalls on the query-answer thread.
        CLatch latch;
        std::atomic<bool> stalled{false};
        std::atomic<bool> armed{true};
        spi.SetHook([&](int kind) {
            if (kind == Query && armed.exchange(false)) {
                stalled = true;
                latch.Wait();
            }
        });
        CQarelFtdcQryOrderField query{};
        std::strcpy(query.BrokerID, "9999");
        std::strcpy(query.InvestorID, "10001");
        ASSERT_EQ(api->ReqQryOrder(&query, 20), 0);
        const auto deadline = Clock::now() + 30s;
        while (!stalled && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(stalled);
        stall = 2500ms;
        std::thread opener([&] {
            std::this_thread::sleep_for(stall);
            latch.Open();
        });
        took = ReleaseElsewhere(api, spi);
        opener.join();
        EXPECT_EQ(spi.Count(Query), 1) << "no row after Release";
        break;
    }
    }
    EXPECT_LT(took, kReleaseBound + stall + kSlack);
    ExpectSilenceAfterRelease(spi);
    ExpectReturnsInFlow(m_dir, "10001", spi.Returns());
    ExpectNextInstanceClean(spi);
}

INSTANTIATE_TEST_SUITE_P(EachState, ReleaseInState,
                         ::testing::Values(EState::NothingListens, EState::SilentProxy, EState::SilentLogin,
                                           EState::SilentGateway, EState::QueuesFull, EState::StalledQueryAnswer),
                         [](const ::testing::TestParamInfo<EState>& param) {
                             return std::string(StateName(param.param));
                         });

}  // namespace
