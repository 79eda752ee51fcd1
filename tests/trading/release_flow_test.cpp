// What the application was told before it released an instance is in the
// flow file, whether Release comes from another thread right after a report
// or from inside the report's own callback, through the public interface
// against the simulated exchange on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "foundation/index_file_queue.h"
#include "platform/module.h"
#include "protocol/func_no.h"
#include "protocol/msg_field.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Counts what it is told; with releaseInside, releases its instance from
// inside the first order report's callback, once that report is counted.
class CReportRecorder final : public ovtest::COwnTraderRecorder {
public:
    void OnRtnOrder(CQarelFtdcOrderField* p) override
    {
        COwnTraderRecorder::OnRtnOrder(p);
        if (releaseInside) {
            api->Release();
            Change([this] { released = true; });
        }
    }

    int connected = 0;
    int logins = 0;
    int loginError = -1;
    int orders = 0;
    bool released = false;
    bool releaseInside = false;
    CQarelFtdcTraderApi* api = nullptr;

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++connected;
        } else if (c.name == "OnRspUserLogin") {
            loginError = c.errorId;
            ++logins;
        } else if (c.name == "OnRtnOrder") {
            ++orders;
        }
    }
};

class ReleaseFlow : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { ovtest::WriteSettingsFile(); }

    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ov_release_flow_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
    }

    void TearDown() override
    {
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // The order reports (16002, 16004) in the flow files of the directory.
    int OrderReportsInFlow() const
    {
        int reports = 0;
        for (const auto& entry : fs::directory_iterator(m_dir / "OVFlow")) {
            // <user>_ov<mode><flag>_<instance>_<pair>.idx; pair 0 opens the flow.
            const std::string name = entry.path().filename().string();
            const std::string prefix = "10001_ov00_";
            if (name.rfind(prefix, 0) != 0 || name.size() < 6 || name.substr(name.size() - 6) != "_0.idx") {
                continue;
            }
            const int instance = std::stoi(name.substr(prefix.size()));
            ov::CIndexFileQueue flow;
            flow.SetPath(m_dir.string().c_str());
            EXPECT_TRUE(flow.Open(ov::CIndexFileQueue::kModeRead, instance, prefix.c_str(), 10, false));
            ov::SOVFMsgField record{};
            uint64_t seq = 0;
            uint64_t key = 0;
            uint32_t length = 0;
            for (uint64_t p = 0; flow.Get(p, &seq, &key, &record, sizeof record, &length) > 0; ++p) {
                reports += record.FuncNo == ov::Push::Order || record.FuncNo == ov::Push::OrderAction ? 1 : 0;
            }
        }
        return reports;
    }

    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    fs::path m_dir;
};

TEST_P(ReleaseFlow, WhatTheApplicationWasToldIsInTheFlowFile)
{
    const bool inside = GetParam();
    CReportRecorder spi;
    CQarelFtdcTraderApi* api =
        ovroad::StartInstance(m_dir.string() + "/", spi, "tcp://127.0.0.1:" + std::to_string(m_sim.Port()),
                              ovroad::SInstanceSettings{}, [&](CQarelFtdcTraderApi* created) { spi.api = created; });
    ASSERT_NE(api, nullptr);
    ASSERT_EQ(ovroad::LogIn(api, spi, "10001", 1), 0);

    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        spi.releaseInside = inside;
    }
    CQarelFtdcInputOrderField order{};
    std::strcpy(order.BrokerID, "9999");
    std::strcpy(order.InvestorID, "10001");
    std::strcpy(order.InstrumentID, "cu2601");
    std::strcpy(order.OrderRef, "1");
    order.Direction = '0';
    order.OffsetFlags[0] = '0';
    order.HedgeFlags[0] = '1';
    order.PriceType = '2';
    order.LimitPrice = 71000;  // far below the market: it rests
    order.OrderVolume = 1;
    order.ValidityType = '3';
    order.VolumeRule = '1';
    ASSERT_EQ(api->ReqOrderInsert(&order, 2), 0);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.orders > 0; }));
    if (inside) {
        ASSERT_TRUE(spi.WaitFor([&] { return spi.released; }));
    } else {
        api->Release();  // at once, while the report's record may still be on its way to the file
    }
    int told = 0;
    {
        std::lock_guard<std::mutex> lock(spi.m_mutex);
        told = spi.orders;
    }
    if (inside) {
        // The report's own record is written once its callback has returned,
        // after Release: the flow file is closed when the last thread lets the
        // instance go.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (OrderReportsInFlow() < told && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_GE(OrderReportsInFlow(), told);
}

INSTANTIATE_TEST_SUITE_P(FromEitherSide, ReleaseFlow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "InsideTheCallback" : "FromTheApplicationsThread");
                         });

}  // namespace
