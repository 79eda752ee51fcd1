// The host's locale changes nothing: with a locale whose decimal mark is a
// comma in force for C and C++ alike, an order's price goes out with a
// point, and the prices that come back in the order and trade reports are
// read as the gateway wrote them. Through the public interface, against the
// simulated exchange on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};

class CPriceSpi final : public CQarelFtdcTraderSpi {
public:
    void OnFrontConnected() override
    {
        Note([&] { ++connected; });
    }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        Note([&] {
            loginError = info != nullptr ? info->ErrorID : -1;
            ++logins;
        });
    }
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        Note([&] { orderPrices.push_back(p->LimitPrice); });
    }
    void OnRtnTrade(CQarelFtdcTradeField* p) override
    {
        Note([&] { tradePrices.push_back(p->Price); });
    }

    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, pred);
    }

    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0;
    int logins = 0;
    int loginError = -1;
    std::vector<double> orderPrices;
    std::vector<double> tradePrices;

private:
    void Note(const std::function<void()>& change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        change();
        changed.notify_all();
    }
};

class LocaleRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kCommaLocales) {
            try {
                std::locale::global(std::locale(name));  // sets the C locale too
                m_locale = name;
                break;
            } catch (const std::runtime_error&) {
            }
        }
        if (m_locale.empty()) {
            GTEST_SKIP() << "no locale with a decimal comma is installed (./run test installs de_DE.UTF-8)";
        }
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        ASSERT_STREQ(text, "1,5") << m_locale << " writes no decimal comma";

        const std::string target = ovplat::ExecutableDirectory() + "OVInterM.ini";
        const std::string scratch = target + "." + std::to_string(::getpid());
        std::ofstream(scratch)
            << "[GATEWAY]\nFieldPrefix=other#demo\n[KEYS]\n9999=000000000000000000000000000000000000000000000000\n";
        fs::rename(scratch, target);
        m_dir = fs::path(::testing::TempDir()) / ("ov_locale_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        fs::remove_all(m_dir);
        std::locale::global(std::locale::classic());
    }

    double Ask(const char* instrument) const
    {
        for (const auto& i : m_exchange->Instruments()) {
            if (i.instrument == instrument) {
                return i.ask;
            }
        }
        return 0;
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
    std::string m_locale;
};

TEST_F(LocaleRoad, PricesKeepTheirDecimalPointOnTheWireAndInReports)
{
    const double price = Ask("IF2601");
    ASSERT_NE(price, static_cast<double>(static_cast<long long>(price))) << "the test needs a price with a fraction";

    CPriceSpi spi;
    const std::string path = m_dir.string() + "/";
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
    ASSERT_NE(api, nullptr);
    api->RegisterSpi(&spi);
    char front[64];
    std::snprintf(front, sizeof front, "tcp://127.0.0.1:%u", m_sim.Port());
    api->RegisterFront(front);
    api->SubscribePrivateTopic(0);
    api->SubscribePublicTopic(0);
    api->Init();
    ASSERT_TRUE(spi.WaitFor([&] { return spi.connected > 0; }));
    CQarelFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "10001");
    std::strcpy(login.Password, "123456");
    ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.logins > 0; }));
    ASSERT_EQ(spi.loginError, 0);

    CQarelFtdcInputOrderField order{};
    std::strcpy(order.BrokerID, "9999");
    std::strcpy(order.InvestorID, "10001");
    std::strcpy(order.InstrumentID, "IF2601");
    std::strcpy(order.OrderRef, "1");
    order.Direction = '0';
    order.OffsetFlags[0] = '0';
    order.HedgeFlags[0] = '1';
    order.PriceType = '2';
    order.LimitPrice = price;
    order.OrderVolume = 1;
    order.ValidityType = '3';
    order.VolumeRule = '1';
    EXPECT_EQ(api->ReqOrderInsert(&order, 2), 0);

    const auto line = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6021; });
    ASSERT_TRUE(line.has_value());
    // Read as the C locale reads it, the price is one whole field.
    const bool priceSent = std::any_of(line->fields.begin(), line->fields.end(), [&](const std::string& f) {
        double value = 0;
        const auto [end, error] = std::from_chars(f.data(), f.data() + f.size(), value);
        return error == std::errc() && end == f.data() + f.size() && std::abs(value - price) < 1e-6;
    });
    EXPECT_TRUE(priceSent) << "no field holds " << price << " in " << line->text;
    EXPECT_EQ(line->text.find(','), std::string::npos) << line->text;

    ASSERT_TRUE(spi.WaitFor([&] { return !spi.orderPrices.empty() && !spi.tradePrices.empty(); }));
    {
        std::lock_guard<std::mutex> lock(spi.mutex);
        for (double p : spi.orderPrices) {
            EXPECT_NEAR(p, price, 1e-6) << "order report";
        }
        EXPECT_NEAR(spi.tradePrices.front(), price, 1e-6) << "trade report";
    }
    api->Release();
}

}  // namespace
