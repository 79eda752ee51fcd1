// Release right after a login, while the query thread opens the query
// connection for the queries that follow every login: no handshake goes out
// under any key but the broker's (the gateway, which knows only that key,
// would read a handshake under another one as a damaged frame), nothing of
// the instance goes to the network once Release has begun, and no
// connection of the released instance stays open.
#include <algorithm>
#include <array>

#include "release/release_world.h"

namespace {

using namespace ovrelease;

// The broker whose key the settings file gives, and that key.
constexpr const char* kBroker = ovtest::kKeyedBroker;
constexpr int kRounds = 12;

std::array<uint8_t, 24> BrokerKey()
{
    std::array<uint8_t, 24> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(std::stoi(std::string(ovtest::kKeyedBrokerKeyHex + 2 * i, 2), nullptr, 16));
    }
    return key;
}

ovsim::SSimSettings KeyedSettings()
{
    ovsim::SSimSettings s;
    s.initKey = BrokerKey();
    return s;
}

class ReleaseAfterLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ovtest::WriteSettingsFile();
        m_dir = FreshDir("ov_release_after_login");
        ovsim::SSimExchangeSettings exchange;
        exchange.broker = kBroker;
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, exchange);
        ASSERT_TRUE(m_sim.Start());
    }
    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // Whether every connection the gateway accepted has ended.
    bool AllClosed() const
    {
        const auto infos = m_sim.Connections();
        return std::none_of(infos.begin(), infos.end(), [](const ovsim::SConnectionInfo& c) { return c.open; });
    }

    ovsim::CSimGateway m_sim{KeyedSettings()};
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_F(ReleaseAfterLogin, NoHandshakeUnderAnotherKeyAndNoConnectionOutlivesRelease)
{
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        CReleaseSpi spi;
        CQarelFtdcTraderApi* api = nullptr;
        // Odd rounds release from the login's own callback, even rounds from
        // the application's thread as soon as the answer is heard.
        const bool inside = round % 2 == 1;
        std::atomic<bool> armed{inside};
        spi.SetHook([&](int kind) {
            if (kind == Login && armed.exchange(false)) {
                api->Release();
                spi.MarkReleased(true);
            }
        });
        api = Start(m_dir, spi, Front(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Connected] > 0; }));
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, kBroker);
        std::strcpy(req.UserID, "10001");
        std::strcpy(req.Password, "123456");
        ASSERT_EQ(api->ReqUserLogin(&req, 1), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Login] > 0; }));
        if (!inside) {
            api->Release();
            spi.MarkReleased(false);
        }
        // The callback that released the instance also ends before `spi` goes.
        ASSERT_TRUE(spi.WaitFor([&] { return spi.released && spi.running == 0; }));
        {
            std::lock_guard<std::mutex> lock(spi.mutex);
            EXPECT_EQ(spi.loginError, 0);
        }
        // Every connection of the released instance ends; one that the query
        // thread opened after Release would stay logged in.
        const auto deadline = Clock::now() + ovsim::CSimGateway::kGenerousWait;
        while (!AllClosed() && Clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(AllClosed()) << "a connection of the released instance is still open";
    }
    int handshakes = 0;
    for (const ovsim::SEvent& e : m_sim.Events()) {
        handshakes += e.event == ovsim::EEvent::Handshake ? 1 : 0;
        if (e.event == ovsim::EEvent::Closed) {
            EXPECT_EQ(e.text.find("bad frame"), std::string::npos)
                << "connection " << e.connection << " sent what the broker's key cannot read: " << e.text;
        }
    }
    // Each round shakes hands at least for the front test and the login.
    EXPECT_GE(handshakes, kRounds);
}

// The query connection's handshake is answered late, and Release, called
// meanwhile, waits for the login's callback, which the application holds:
// the open under way goes no further (its login line would come only after
// the late answer, so after Release began), and nothing else of the
// instance reaches the gateway while Release waits.
TEST_F(ReleaseAfterLogin, AnOpenUnderWaySendsNothingMoreOnceReleaseHasBegun)
{
    // Long enough that Release surely begins before the answer comes.
    constexpr auto kLateAnswer = 1500ms;
    m_sim.HandshakeFaultOnce({});                      // the trade connection's
    m_sim.HandshakeFaultOnce({.delay = kLateAnswer});  // the query connection's
    CReleaseSpi spi;
    CLatch hold;
    spi.SetHook([&](int kind) {
        if (kind == Login) {
            hold.Wait(30s);
        }
    });
    CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Connected] > 0; }));
    CQarelFtdcReqUserLoginField req{};
    std::strcpy(req.BrokerID, kBroker);
    std::strcpy(req.UserID, "10001");
    std::strcpy(req.Password, "123456");
    ASSERT_EQ(api->ReqUserLogin(&req, 1), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Login] > 0; })) << "the login's callback, held";
    // The second handshake is the query connection's, whose answer is late.
    size_t from = 0;
    for (int n = 0; n < 2; ++n) {
        const auto shake =
            m_sim.WaitFor([](const ovsim::SEvent& e) { return e.event == ovsim::EEvent::Handshake; }, 10s, from);
        ASSERT_TRUE(shake.has_value()) << "handshake " << n + 1;
        from = shake->index + 1;
    }
    std::thread release([&] {
        api->Release();
        spi.MarkReleased(false);
    });
    // Past the late answer, with a second to spare: no request line comes in
    // on any connection while Release waits for the held callback.
    const auto line = m_sim.WaitForLine([](const ovsim::SEvent&) { return true; }, kLateAnswer + 1s, from);
    EXPECT_FALSE(line.has_value()) << "sent after Release began, on connection " << line->connection << ": "
                                   << line->text;
    hold.Open();
    release.join();
    ASSERT_TRUE(spi.WaitFor([&] { return spi.running == 0; }));
    const auto deadline = Clock::now() + ovsim::CSimGateway::kGenerousWait;
    while (!AllClosed() && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(AllClosed()) << "a connection of the released instance is still open";
}

}  // namespace
