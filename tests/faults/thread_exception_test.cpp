// An exception inside one of the library's threads ends that thread, never
// the trading application: the socket layer is made to throw std::bad_alloc
// in the middle of a logged-in session, in the connection's receive thread,
// through the public interface against the simulated exchange on loopback.
#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/log_test_support.h"
#include "platform/socket.h"
#include "release/release_world.h"

namespace {

using namespace ovrelease;

// While set, every read that a receive thread makes (its pieces are of
// 8,192 bytes; the handshake and the login read smaller exact counts)
// throws.
std::atomic<bool> g_throwOnRead{false};

int ThrowingReads(ovplat::ESocketOp op, size_t size)
{
    if (op == ovplat::ESocketOp::Recv && size == 8192 && g_throwOnRead.load()) {
        throw std::bad_alloc();
    }
    return 0;
}

int LogLines(const fs::path& dir, const std::string& text)
{
    int n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".vxl") {
            continue;
        }
        if (const auto file = logtest::ParseFile(entry.path().string())) {
            for (const std::string& t : file->Texts()) {
                n += t.find(text) != std::string::npos ? 1 : 0;
            }
        }
    }
    return n;
}

class ThreadException : public ::testing::Test {
protected:
    void SetUp() override
    {
        ovtest::WriteSettingsFile();
        m_dir = FreshDir("ov_thread_exception");
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
        ovplat::SetSocketFaultHook(&ThrowingReads);
    }
    void TearDown() override
    {
        g_throwOnRead = false;
        ovplat::SetSocketFaultHook(nullptr);
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

// The trade connection's reader ends on the exception: the line is logged,
// the application hears the connection lost, and the instance connects and
// logs in again on a new reader, trades, and is released as usual.
TEST_F(ThreadException, InTheReceiveThreadIsLoggedAndTheConnectionLost)
{
    CReleaseSpi spi;
    CQarelFtdcTraderApi* api = Start(m_dir, spi, Front(m_sim.Port()));
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(ConnectAndLogIn(api, spi, "10001", 1), 0);
    // The queries after the login have opened the query connection too.
    const auto deadline = Clock::now() + ovsim::CSimGateway::kGenerousWait;
    auto loggedIn = [&] {
        const auto infos = m_sim.Connections();
        return std::count_if(infos.begin(), infos.end(), [](const ovsim::SConnectionInfo& c) { return c.loggedIn; });
    };
    while (loggedIn() < 2 && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(loggedIn(), 2);

    g_throwOnRead = true;
    CQarelFtdcInputOrderField order = LimitOrder("10001", "1", kRestingPrice);
    ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Disconnected] > 0; })) << "the lost connection reported";
    g_throwOnRead = false;
    EXPECT_GE(LogLines(m_dir, "Uncaptured Exception in thread ReceiveThread."), 1);

    // The instance goes on: it connects again and logs in on a new reader.
    ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Connected] > 1; }));
    const int logins = spi.Count(Login);
    ASSERT_EQ(SendLogin(api, "10001", 3), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.counts[Login] > logins; }));
    {
        std::lock_guard<std::mutex> lock(spi.mutex);
        EXPECT_EQ(spi.loginError, 0);
    }
    const int reports = spi.Count(Order);
    CQarelFtdcInputOrderField again = LimitOrder("10001", "2", kRestingPrice);
    ASSERT_EQ(api->ReqOrderInsert(&again, 4), 0);
    EXPECT_TRUE(spi.WaitFor([&] { return spi.counts[Order] > reports; })) << "a report read by the new reader";
    api->Release();
    spi.MarkReleased(false);
}

}  // namespace
