// ovtrade_bench: the time of an order's round trip through the library,
// against the simulated exchange on loopback in the same process.
//
//     ovtrade_bench [orders]   (default 2000)
//
// One instance logs in, then sends market orders one at a time: each is
// sent when the report of the one before has come. It prints, in
// microseconds, the median, 90th and 99th percentiles of the round trip
// (ReqOrderInsert until OnRtnOrder for that order) and of the time spent
// inside ReqOrderInsert. The simulated exchange's own work is in the figures;
// a broker's gateway and network add theirs.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"

namespace {

using namespace OrvantisAPI;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class CBenchSpi final : public CQarelFtdcTraderSpi {
public:
    void OnFrontConnected() override { Set(m_connected); }
    void OnRspUserLogin(CQarelFtdcRspUserLoginField*, CQarelFtdcRspInfoField* info, int, bool) override
    {
        if (info != nullptr && info->ErrorID == 0) {
            Set(m_loggedIn);
        }
    }
    void OnRtnOrder(CQarelFtdcOrderField* order) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::atoi(order->OrderRef) == m_awaited) {
            m_reportedAt = Clock::now();
            m_awaited = 0;
            m_changed.notify_all();
        }
    }

    bool WaitFor(const bool& flag)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return flag; });
    }
    void Await(int ref)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_awaited = ref;
    }
    // The time of the awaited order's report; false when none came in 30 s.
    bool WaitReport(Clock::time_point& at)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_awaited == 0; })) {
            return false;
        }
        at = m_reportedAt;
        return true;
    }

    bool m_connected = false;
    bool m_loggedIn = false;

private:
    void Set(bool& flag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = true;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_awaited = 0;
    Clock::time_point m_reportedAt;
};

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace

int main(int argc, char** argv)
{
    const int orders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    std::ofstream(ovplat::ExecutableDirectory() + "OVInterM.ini")
        << "[KEYS]\n9999=000000000000000000000000000000000000000000000000\n";
    const fs::path dir = fs::temp_directory_path() / "ov_bench_flow";
    fs::remove_all(dir);
    fs::create_directories(dir);

    ovsim::CSimGateway gateway;
    ovsim::CSimExchange exchange(gateway);
    if (!gateway.Start()) {
        std::fprintf(stderr, "the simulated gateway did not start\n");
        return 1;
    }
    char front[64] = {};
    std::snprintf(front, sizeof front, "tcp://127.0.0.1:%u", gateway.Port());
    const std::string flowPath = dir.string() + std::string(1, static_cast<char>(fs::path::preferred_separator));
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
    CBenchSpi spi;
    api->RegisterSpi(&spi);
    api->RegisterFront(front);
    api->SubscribePrivateTopic(2);
    api->SubscribePublicTopic(2);
    api->Init();
    CQarelFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, "9999");
    std::strcpy(login.UserID, "10001");
    std::strcpy(login.Password, "123456");
    if (!spi.WaitFor(spi.m_connected) || api->ReqUserLogin(&login, 1) != 0 || !spi.WaitFor(spi.m_loggedIn)) {
        std::fprintf(stderr, "no login\n");
        api->Release();
        return 1;
    }

    std::vector<double> roundTrips;
    std::vector<double> inCall;
    for (int ref = 1; ref <= orders; ++ref) {
        CQarelFtdcInputOrderField order{};
        std::strcpy(order.BrokerID, "9999");
        std::strcpy(order.InvestorID, "10001");
        std::strcpy(order.UserID, "10001");
        std::strcpy(order.InstrumentID, "cu2601");
        std::snprintf(order.OrderRef, sizeof order.OrderRef, "%d", ref);
        order.PriceType = '1';
        order.ValidityType = '1';
        order.Direction = ref % 2 == 0 ? '1' : '0';  // buy and sell by turns
        order.OffsetFlags[0] = '0';
        order.HedgeFlags[0] = '1';
        order.OrderVolume = 1;
        order.VolumeRule = '1';
        order.MinimumVolume = 1;
        order.ConditionKind = '1';
        order.ForcedCloseReason = '0';
        spi.Await(ref);
        const auto sent = Clock::now();
        const int rc = api->ReqOrderInsert(&order, ref + 1);
        const auto returned = Clock::now();
        Clock::time_point reported;
        if (rc != 0 || !spi.WaitReport(reported)) {
            std::fprintf(stderr, "order %d: no report\n", ref);
            api->Release();
            return 1;
        }
        roundTrips.push_back(std::chrono::duration<double, std::micro>(reported - sent).count());
        inCall.push_back(std::chrono::duration<double, std::micro>(returned - sent).count());
    }
    api->Release();
    gateway.Stop();
    std::printf("%d orders one at a time, in microseconds:\n", orders);
    std::printf("  round trip      median %.0f  p90 %.0f  p99 %.0f\n", Percentile(roundTrips, 0.5),
                Percentile(roundTrips, 0.9), Percentile(roundTrips, 0.99));
    std::printf("  inside the call median %.1f  p90 %.1f  p99 %.1f\n", Percentile(inCall, 0.5), Percentile(inCall, 0.9),
                Percentile(inCall, 0.99));
    return 0;
}
