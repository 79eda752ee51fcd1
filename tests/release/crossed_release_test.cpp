// Two callbacks, of two instances and on two of the library's threads,
// each releasing the other's instance at the same time. Release waits for
// the callbacks of its instance that run on other threads; a callback that
// is itself waiting inside Release must not count, or each Release would
// wait for the other for ever. (So here a Release returns while the other
// instance's callback has still to return from its own.)
#include "release/release_world.h"

namespace {

using namespace ovrelease;

class CrossedRelease : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }

    void SetUp() override
    {
        m_dir = FreshDir("ov_crossed_release");
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
    }
    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_F(CrossedRelease, TwoCallbacksReleasingEachOthersInstanceBothReturn)
{
    CReleaseSpi spiA;
    CReleaseSpi spiB;
    CQarelFtdcTraderApi* apiA = Start(m_dir / "a", spiA, Front(m_sim.Port()));
    CQarelFtdcTraderApi* apiB = Start(m_dir / "b", spiB, Front(m_sim.Port()));
    ASSERT_NE(apiA, nullptr);
    ASSERT_NE(apiB, nullptr);
    ASSERT_EQ(ConnectAndLogIn(apiA, spiA, "10001", 1), 0);
    ASSERT_TRUE(spiB.WaitFor([&] { return spiB.counts[Connected] > 0; }));

    // A's order report (return thread) and B's login answer (trade-answer
    // thread): each waits until the other has begun, then releases it.
    CLatch insideA;
    CLatch insideB;
    std::atomic<bool> metA{false};
    std::atomic<bool> metB{false};
    std::atomic<bool> releasedA{false};
    std::atomic<bool> releasedB{false};
    spiA.SetHook([&](int kind) {
        if (kind != Order || releasedB.load()) {
            return;
        }
        insideA.Open();
        metB.store(insideB.Wait(30s));
        apiB->Release();
        releasedB.store(true);
    });
    spiB.SetHook([&](int kind) {
        if (kind != Login || releasedA.load()) {
            return;
        }
        insideB.Open();
        metA.store(insideA.Wait(30s));
        apiA->Release();
        releasedA.store(true);
    });
    ASSERT_EQ(SendLogin(apiB, "10002", 2), 0);
    CQarelFtdcInputOrderField order = LimitOrder("10001", "1", kRestingPrice);
    ASSERT_EQ(apiA->ReqOrderInsert(&order, 3), 0);

    const auto deadline = Clock::now() + 60s;
    while (!(releasedA.load() && releasedB.load()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(metA.load() && metB.load()) << "both callbacks were under way at once";
    EXPECT_TRUE(releasedA.load()) << "Release of A returned";
    EXPECT_TRUE(releasedB.load()) << "Release of B returned";
    // Each Release returned while the other callback was still inside its
    // own Release, so the callback objects stay until both have ended.
    EXPECT_TRUE(spiA.WaitFor([&] { return spiA.running == 0; }));
    EXPECT_TRUE(spiB.WaitFor([&] { return spiB.running == 0; }));
}

}  // namespace
