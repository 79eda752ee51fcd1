// The host's locale changes nothing: with a locale whose decimal mark is a
// comma in force for C and C++ alike, an order's price goes out with a
// point, and the prices that come back in the order and trade reports are
// read as the gateway wrote them. Through the public interface, against the
// simulated exchange on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/road_support.h"

namespace {

using namespace ovroad;
namespace fs = std::filesystem;

constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};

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

        WriteGatewaySettings();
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
    // A price with a fraction, which a decimal comma would cut or change.
    const double price = Ask("IF2601");
    ASSERT_NE(price, std::floor(price));

    CRoadRecorder spi;
    SReleaser api(StartInstance(m_dir.string() + "/", spi, "tcp://127.0.0.1:" + std::to_string(m_sim.Port())));
    ASSERT_NE(api.api, nullptr);
    ASSERT_EQ(LogIn(api.api, spi, "10001", 1), 0);
    CQarelFtdcInputOrderField order = LimitOrder("10001", "1", "IF2601", price);
    EXPECT_EQ(api.api->ReqOrderInsert(&order, 2), 0);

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

    // The buy at the ask fills at once: an order report and a trade.
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_orders.count("1") == 1 && !spi.m_trades.empty(); }));
    std::lock_guard<std::mutex> lock(spi.m_mutex);
    EXPECT_NEAR(spi.m_orders["1"].LimitPrice, price, 1e-6) << "order report";
    EXPECT_NEAR(spi.m_trades.begin()->second.Price, price, 1e-6) << "trade report";
}

}  // namespace
