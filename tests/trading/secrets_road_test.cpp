// Secrets stay out of the files: after a day with a certificate login
// through a SOCKS5 proxy that wants credentials, both password changes, the
// three bank requests and a plain login on a second instance, none of the
// passwords, the broker's initial key or the re-login token is in the decoded binary log or in any other file under the flow
// path (the flow files among them). Through the public interface, against
// the simulated exchange and a real proxy on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "foundation/log_test_support.h"
#include "platform/module.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"
#include "transport/loopback_peer.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each secret is a text that nothing else in a run could contain.
constexpr char kLoginPassword[] = "LoginPw-7Q2x";
constexpr char kNewPassword[] = "NewLoginPw-8R3y";
constexpr char kAccountOld[] = "FundOldPw-9S4z";
constexpr char kAccountNew[] = "FundNewPw-1T5a";
constexpr char kBankPassword[] = "BankPw-2U6b";
constexpr char kFundPassword[] = "FundPw-3V7c";
constexpr char kProxyPassword[] = "ProxyPw-4W8d";
constexpr char kToken[] = "ReloginToken-5X9e";
constexpr const char* kKeyHex = ovtest::kKeyedBrokerKeyHex;
constexpr const char* kBroker = ovtest::kKeyedBroker;

// A login answer without an error record reads as error -1.
class CSecretsSpi final : public ovtest::COwnTraderRecorder {
public:
    CSecretsSpi() : COwnTraderRecorder({-1, 0, false}) {}

    int connected = 0;
    int logins = 0;
    int loginError = -1;
    std::string loginText;
    int answers = 0;  // of the password, transfer and bank-balance requests

private:
    void View(const ovtest::SCall& c) override
    {
        static const std::set<std::string> kAnswers = {"OnRspUserPasswordUpdate", "OnRspTradingAccountPasswordUpdate",
                                                       "OnRspFromBankToFutureByFuture", "OnRspFromFutureToBankByFuture",
                                                       "OnRspQueryBankAccountMoneyByFuture"};
        if (c.name == "OnFrontConnected") {
            ++connected;
        } else if (c.name == "OnRspUserLogin") {
            loginError = c.errorId;
            loginText = c.errorMsg;
            ++logins;
        } else if (kAnswers.count(c.name) != 0) {
            ++answers;
        }
    }
};

std::array<uint8_t, 24> KeyBytes()
{
    std::array<uint8_t, 24> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
    }
    return key;
}

ovsim::SSimSettings SimSettings()
{
    ovsim::SSimSettings s;
    s.initKey = KeyBytes();
    return s;
}

// The certificate login's answer as the exchange gives it, with the
// re-login token in field 39.
std::string CertLoginAnswer(const std::string& tradingDay)
{
    std::vector<std::string> f(44);
    f[3] = "Y";
    f[4] = "10001";
    f[5] = kBroker;
    f[8] = tradingDay;
    f[9] = "09:00:00";
    f[17] = "00000";
    f[39] = kToken;
    f[41] = "77";
    f[43] = tradingDay + "-cert-77";
    std::string text;
    for (size_t i = 3; i < f.size(); ++i) {
        text += f[i] + "|";
    }
    return text;
}

class SecretsRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string proxy = ovtest::CChildProcess::Find("microsocks");
        if (proxy.empty()) {
            GTEST_SKIP() << "microsocks is not installed (./run installs it)";
        }
        ovtest::WriteSettingsFile();

        m_dir = fs::path(::testing::TempDir()) / ("ov_secrets_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ovsim::SSimExchangeSettings exchange;
        exchange.broker = kBroker;
        exchange.accounts = {{"10001", kLoginPassword}, {"10002", kLoginPassword}};
        exchange.tradingDay = "20240612";
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, exchange);
        ASSERT_TRUE(m_sim.Start());
        m_proxyPort = ovtest::FreeLoopbackPort();
        ASSERT_TRUE(m_proxy.Start(
            proxy, {"-i", "127.0.0.1", "-p", std::to_string(m_proxyPort), "-u", "proxyuser", "-P", kProxyPassword},
            (m_dir / "microsocks.out").string()));
        const std::string failure = m_proxy.WaitListening(m_proxyPort);
        ASSERT_TRUE(failure.empty()) << failure;
    }

    void TearDown() override
    {
        m_proxy.Stop();
        m_sim.Stop();
        fs::remove_all(m_dir);
    }

    // An instance on the flow path, connected to the front text.
    CQarelFtdcTraderApi* Start(CSecretsSpi& spi, const std::string& front)
    {
        SCOPED_TRACE("front " + front);
        return ovroad::StartInstance(m_dir.string() + "/", spi, front);
    }

    static void LogIn(CQarelFtdcTraderApi* api, CSecretsSpi& spi, const char* user, bool certificate)
    {
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, kBroker);
        std::strcpy(req.UserID, user);
        std::strcpy(req.Password, kLoginPassword);
        if (certificate) {
            std::strcpy(req.CertAuthorityInfo, "3");
            std::strcpy(req.CertExtraInfo, "extra");
            std::strcpy(req.CertLoginText, "certificate text");
        }
        ASSERT_EQ(api->ReqUserLogin(&req, 1), 0);
        ASSERT_TRUE(spi.WaitFor([&] { return spi.logins > 0; })) << "login answered";
        ASSERT_EQ(spi.loginError, 0) << spi.loginText;
    }

    // Until the gateway has seen request lines of these functions, in turn,
    // after those it had seen already.
    void WaitForLines(std::initializer_list<int> functions)
    {
        for (int function : functions) {
            const auto line = m_sim.WaitForLine([&](const ovsim::SEvent& e) { return e.function == function; },
                                                ovsim::CSimGateway::kGenerousWait, m_seen);
            ASSERT_TRUE(line.has_value()) << function << " not sent";
            m_seen = line->index + 1;
        }
    }

    // Every text of every log record, and the bytes of every other file.
    void ExpectNoSecretAnywhere()
    {
        const char* const secrets[] = {kLoginPassword, kNewPassword,   kAccountOld, kAccountNew, kBankPassword,
                                       kFundPassword,  kProxyPassword, kToken,      kKeyHex};
        const auto key = KeyBytes();
        const std::string keyBytes(key.begin(), key.end());
        int logs = 0;
        int flows = 0;
        std::string allLogs;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir)) {
            if (!entry.is_regular_file() || entry.path().filename() == "microsocks.out") {
                continue;
            }
            std::string content;
            if (entry.path().extension() == ".vxl") {
                const auto vxl = logtest::ParseFile(entry.path().string());
                ASSERT_TRUE(vxl.has_value()) << entry.path();
                for (const std::string& text : vxl->Texts()) {
                    content += text + "\n";
                }
                allLogs += content;
                ++logs;
            } else {
                const auto bytes = logtest::ReadBytes(entry.path().string());
                content.assign(bytes.begin(), bytes.end());
                flows += entry.path().extension() == ".dat" ? 1 : 0;
            }
            for (const char* secret : secrets) {
                const size_t at = content.find(secret);
                EXPECT_EQ(at, std::string::npos)
                    << secret << " in " << entry.path().filename() << ": "
                    << content.substr(at == std::string::npos ? 0 : (at > 200 ? at - 200 : 0), 300);
            }
            EXPECT_EQ(content.find(keyBytes), std::string::npos) << "the initial key in " << entry.path().filename();
        }
        EXPECT_GT(logs, 0) << "no log was written";
        // The log was read: it holds the calls, with their other fields.
        for (const char* call :
             {"ReqUserLogin", "ReqUserPasswordUpdate", "ReqTradingAccountPasswordUpdate", "ReqFromBankToFutureByFuture",
              "ReqQueryBankAccountMoneyByFuture", "certificate text", "proxyuser"}) {
            EXPECT_NE(allLogs.find(call), std::string::npos) << call << " is not in the log";
        }
        EXPECT_GT(flows, 0) << "no flow file was written";
    }

    ovsim::CSimGateway m_sim{SimSettings()};
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    ovtest::CChildProcess m_proxy;
    uint16_t m_proxyPort = 0;
    size_t m_seen = 0;
    fs::path m_dir;
};

TEST_F(SecretsRoad, NoPasswordKeyOrTokenReachesTheLogOrTheFlowFiles)
{
    m_sim.ScriptOnce(6011, ovsim::SReply{CertLoginAnswer("20240612"), {}, {}});
    {
        CSecretsSpi spi;
        const std::string front = "socks5://127.0.0.1:" + std::to_string(m_sim.Port()) +
                                  "/proxyuser:" + kProxyPassword + "@127.0.0.1:" + std::to_string(m_proxyPort);
        CQarelFtdcTraderApi* api = Start(spi, front);
        ASSERT_NE(api, nullptr);
        LogIn(api, spi, "10001", true);

        // The bank requests first, until they are sent: the balance query
        // opens the query connection, which the gateway would refuse once
        // the login password has changed.
        CQarelFtdcReqTransferField transfer{};
        std::strcpy(transfer.BankID, "1");
        std::strcpy(transfer.BrokerID, kBroker);
        std::strcpy(transfer.AccountID, "10001");
        std::strcpy(transfer.BankPassword, kBankPassword);
        std::strcpy(transfer.Password, kFundPassword);
        std::strcpy(transfer.CurrencyID, "RMB");
        transfer.TradeAmount = 100;
        EXPECT_EQ(api->ReqFromBankToFutureByFuture(&transfer, 4), 0);
        EXPECT_EQ(api->ReqFromFutureToBankByFuture(&transfer, 5), 0);
        CQarelFtdcReqQueryAccountField query{};
        std::strcpy(query.BankID, "1");
        std::strcpy(query.BrokerID, kBroker);
        std::strcpy(query.AccountID, "10001");
        std::strcpy(query.BankPassword, kBankPassword);
        std::strcpy(query.Password, kFundPassword);
        EXPECT_EQ(api->ReqQueryBankAccountMoneyByFuture(&query, 6), 0);
        WaitForLines({6041, 6041, 6041});
        CQarelFtdcUserPasswordUpdateField user{};
        std::strcpy(user.BrokerID, kBroker);
        std::strcpy(user.UserID, "10001");
        std::strcpy(user.OldPassword, kLoginPassword);
        std::strcpy(user.NewPassword, kNewPassword);
        EXPECT_EQ(api->ReqUserPasswordUpdate(&user, 2), 0);
        CQarelFtdcTradingAccountPasswordUpdateField account{};
        std::strcpy(account.BrokerID, kBroker);
        std::strcpy(account.AccountID, "10001");
        std::strcpy(account.OldPassword, kAccountOld);
        std::strcpy(account.NewPassword, kAccountNew);
        EXPECT_EQ(api->ReqTradingAccountPasswordUpdate(&account, 3), 0);
        WaitForLines({6023, 6023});
        // Each of the five is answered.
        EXPECT_TRUE(spi.WaitFor([&] { return spi.answers >= 5; })) << spi.answers << " answers";
        api->Release();
    }
    {
        CSecretsSpi spi;
        CQarelFtdcTraderApi* api = Start(spi, "tcp://127.0.0.1:" + std::to_string(m_sim.Port()));
        ASSERT_NE(api, nullptr);
        LogIn(api, spi, "10002", false);
        api->Release();
    }
    ExpectNoSecretAnywhere();
}

}  // namespace
