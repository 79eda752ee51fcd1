// System mode 3 through the public interface against the simulated exchange
// on loopback: the front's parameters say SYS_MODE=3, and an order's hedge
// code goes on the wire as the application gave it (in mode 0 it is
// translated to the gateway's code), its trading code is the speculation
// one, the product query leaves out its filter; the order fills and its
// reports come back with the application's codes. The flow files carry the
// mode in their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/road_support.h"

namespace {

using namespace ovroad;
namespace fs = std::filesystem;

constexpr char kUser[] = "10001";

struct SModeCase {
    const char* parameters;     // the front's system parameters
    char hedge;                 // the application's hedge code
    char wireHedge;             // field 12 of the insert line
    const char* clientCode;     // field 15: the trading code found for the order
    const char* productFilter;  // field 10 of the product query line
    const char* flowPrefix;     // of the flow files
    const char* name;
};

class SysModeRoad : public ::testing::TestWithParam<SModeCase> {
protected:
    static void SetUpTestSuite() { WriteGatewaySettings(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_sys_mode_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ovsim::SSimExchangeSettings settings;
        settings.frontParameters = GetParam().parameters;
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim, settings);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    [[nodiscard]] std::optional<ovsim::SEvent> LineOf(int function) const
    {
        for (const auto& line : m_sim.Lines()) {
            if (line.function == function) {
                return line;
            }
        }
        return std::nullopt;
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(SysModeRoad, AnOrderIsPlacedFilledAndReportedWithTheApplicationsCodes)
{
    const SModeCase& c = GetParam();
    CRoadRecorder spi;
    CQarelFtdcTraderApi* api =
        StartInstance(m_dir.string() + "/", spi, "tcp://127.0.0.1:" + std::to_string(m_sim.Port()));
    SReleaser release(api);
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(LogIn(api, spi, kUser, 1), 0);

    const ovsim::SSimInstrument cu = m_exchange->Instruments().front();
    ASSERT_EQ(cu.instrument, "cu2601");
    CQarelFtdcInputOrderField order = LimitOrder(kUser, "7", "cu2601", cu.ask);
    order.HedgeFlags[0] = c.hedge;
    ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.m_orders["7"].OrderStatus == '0' && !spi.m_trades.empty(); }))
        << "filled and reported";

    // The wire.
    const auto insert = LineOf(6021);
    ASSERT_TRUE(insert.has_value());
    EXPECT_EQ(insert->Field(8), "SQ");
    EXPECT_EQ(insert->Field(9), "cu2601");
    EXPECT_EQ(insert->Field(10), "0") << "the direction is translated in every mode";
    EXPECT_EQ(insert->Field(11), "0");
    EXPECT_EQ(insert->Field(12), std::string(1, c.wireHedge)) << insert->text;
    EXPECT_EQ(insert->Field(15), c.clientCode) << insert->text;
    const auto products = LineOf(6168);
    ASSERT_TRUE(products.has_value());
    EXPECT_EQ(products->Field(9), "a");
    EXPECT_EQ(products->Field(10), c.productFilter) << products->text;
    const ovsim::SSimOrder placed = m_exchange->Orders(kUser).at(0);
    EXPECT_EQ(placed.hedge, c.hedge == '3' ? '1' : '0') << "the exchange read the hedge code as meant";

    // The callback records carry the application's codes.
    std::lock_guard<std::mutex> lock(spi.m_mutex);
    const CQarelFtdcOrderField& o = spi.m_orders["7"];
    EXPECT_EQ(o.HedgeFlags[0], c.hedge);
    EXPECT_EQ(o.Direction, '0');
    EXPECT_EQ(o.OffsetFlags[0], '0');
    EXPECT_STREQ(o.ExchangeID, "SHFE");
    EXPECT_STREQ(o.InstrumentID, "cu2601");
    EXPECT_EQ(o.TradedVolume, 1);
    EXPECT_STREQ(o.ClientCode, c.clientCode);
    EXPECT_EQ(o.FrontID, spi.m_login.FrontID);
    EXPECT_EQ(o.SessionID, spi.m_login.SessionID);
    ASSERT_EQ(spi.m_trades.size(), 1u);
    const CQarelFtdcTradeField& t = spi.m_trades.begin()->second;
    EXPECT_STREQ(t.OrderRef, "7");
    EXPECT_EQ(t.HedgeFlag, c.hedge);
    EXPECT_EQ(t.Direction, '0');
    EXPECT_EQ(t.Volume, 1);
    EXPECT_DOUBLE_EQ(t.Price, cu.ask);
    EXPECT_STREQ(t.ExchangeID, "SHFE");
    EXPECT_STREQ(t.ClientCode, c.clientCode);

    if (std::string_view(c.parameters).find("PA5457=YES") != std::string_view::npos) {
        // With numbered flows the acceptance is told as the gateway reports
        // it, once: the library builds no report of its own from the answer.
        EXPECT_EQ(std::count(spi.m_lines.begin(), spi.m_lines.end(), "order 7 3"), 1);
        const auto resume = LineOf(5457);
        ASSERT_TRUE(resume.has_value());
        EXPECT_EQ(resume->Field(10), "2,0") << "a fresh flow";
    }

    // Named <user><prefix><instance number>_<pair>; the instance number
    // counts the instances of the process.
    bool flowOfThisMode = false;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(m_dir / "OVFlow", error)) {
        const std::string name = entry.path().filename().string();
        flowOfThisMode = flowOfThisMode ||
                         (name.rfind(std::string(kUser) + c.flowPrefix, 0) == 0 && entry.path().extension() == ".idx");
    }
    EXPECT_TRUE(flowOfThisMode) << "the flow of this mode";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SysModeRoad,
    ::testing::Values(SModeCase{"SYS_MODE=0,PA5457=NO", '1', '0', "8110001", "4", "_ov00_", "Mode0Translates"},
                      SModeCase{"SYS_MODE=3,PA5457=NO", '1', '1', "8110001", "", "_ov30_", "Mode3Speculation"},
                      SModeCase{"SYS_MODE=3,PA5457=NO", '3', '3', "8110001", "", "_ov30_", "Mode3Hedge"},
                      SModeCase{"SYS_MODE=3,PA5457=YES", '1', '1', "8110001", "", "_ov31_", "Mode3NumberedFlows"}),
    [](const ::testing::TestParamInfo<SModeCase>& param) { return std::string(param.param.name); });

}  // namespace
