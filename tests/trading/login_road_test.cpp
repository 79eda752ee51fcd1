// Logins that go wrong on the way, through the public interface against the
// simulated exchange on loopback: the connection refused or cut before the
// gateway answers, or cut while the reference data is being loaded. The
// application hears of each with its own request ID and is never told it is
// logged in on a connection that was lost.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "settings_file.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

class LoginRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_login_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
        std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
        m_api = ovroad::StartInstance(m_dir.string() + "/", m_spi, m_front);
        ASSERT_NE(m_api, nullptr);
    }

    void TearDown() override
    {
        if (m_api != nullptr) {
            m_api->Release();
        }
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // Sends a login; true once it is answered.
    bool LogIn(int requestId)
    {
        const int before = m_calls.Read([&] { return m_spi.Logins(); });
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "10001");
        std::strcpy(req.Password, "123456");
        EXPECT_EQ(m_api->ReqUserLogin(&req, requestId), 0);
        return m_calls.WaitFor([&] { return m_spi.Logins() > before; }, 30s);
    }

    // The last login answer.
    ovtest::SCall Login()
    {
        return m_calls.Read([&] { return m_spi.LastLogin(); });
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    // A login answer without an error record reads as error -999.
    ovtest::COwnTraderRecorder m_spi;
    ovtest::CCallLog& m_calls = m_spi.Log();
    CQarelFtdcTraderApi* m_api = nullptr;
    fs::path m_dir;
    char m_front[64] = {};
};

// The gateway never answers the login: the failure carries the request ID the
// application gave, and a later login on a sound connection goes through.
TEST_F(LoginRoad, ALoginWithoutAnAnswerKeepsTheApplicationsRequestId)
{
    using Step = std::function<void(ovsim::CSimGateway&)>;
    struct SCase {
        const char* name;
        Step breakIt;
        Step mend;
    };
    const uint16_t port = m_sim.Port();
    const SCase cases[] = {
        {"handshake refused", [](ovsim::CSimGateway& sim) { sim.SetHandshakeFault({.cut = true}); },
         [](ovsim::CSimGateway& sim) { sim.SetHandshakeFault({}); }},
        // The handshake is the first frame, the login line the second.
        {"cut at the login line", [](ovsim::CSimGateway& sim) { sim.CutAtFrame(2); },
         [](ovsim::CSimGateway& sim) { sim.CutAtFrame(0); }},
        {"no gateway listening", [](ovsim::CSimGateway& sim) { sim.Stop(); },
         [port](ovsim::CSimGateway& sim) { ASSERT_TRUE(sim.Start(port)); }},
    };
    int requestId = 40;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt(m_sim);
        ASSERT_TRUE(LogIn(++requestId));
        c.mend(m_sim);
        const auto login = Login();
        EXPECT_NE(login.errorId, 0);
        EXPECT_FALSE(login.hasRecord);
        EXPECT_EQ(login.requestId, requestId);
    }
    ASSERT_TRUE(LogIn(++requestId));
    const auto login = Login();
    EXPECT_EQ(login.errorId, 0) << login.errorMsg;
    EXPECT_EQ(login.requestId, requestId);
}

// The connection is cut while the reference data loads (at the bank-account
// step, whose own failure would not stop a login), and the transport logs in
// again by itself: the application is told that the login failed, with its
// request ID, and a later login goes through.
TEST_F(LoginRoad, ALoginCutWhileTheReferenceDataLoadsIsNotReportedAsLoggedIn)
{
    auto cuts = std::make_shared<std::atomic<int>>(1);
    m_sim.Handle(6042, [this, cuts](const ovsim::SEvent& line) -> std::optional<ovsim::SReply> {
        if (cuts->fetch_sub(1) > 0) {
            m_sim.Cut(line.connection);
            return std::nullopt;
        }
        return ovsim::SReply{.text = "Y|1|"};  // one counted: no accounts
    });
    ASSERT_TRUE(LogIn(71));
    {
        const auto login = Login();
        EXPECT_EQ(login.errorId, -20);
        EXPECT_FALSE(login.hasRecord);
        EXPECT_EQ(login.requestId, 71);
    }
    // The cut is told as a disconnection, and the front is found again
    // before the next login can be sent.
    ASSERT_TRUE(m_calls.WaitFor([&] { return m_spi.Disconnections() > 0 && m_spi.Connections() > 1; }, 30s));
    ASSERT_TRUE(LogIn(72));
    const auto login = Login();
    EXPECT_EQ(login.errorId, 0) << login.errorMsg;
    EXPECT_TRUE(login.hasRecord);
    EXPECT_EQ(login.requestId, 72);
}

}  // namespace
