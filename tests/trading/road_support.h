// What the scenarios through the public interface share: a callback object
// that records what an instance heard, the settings file the transport reads
// beside the test program, a login and an order of the simulated market.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "platform/module.h"
#include "sim/sim_gateway.h"
#include "trading/recorders.h"
#include "trading/settings_file.h"

namespace ovroad {

using namespace OrvantisAPI;
using namespace std::chrono_literals;

// The settings file beside the test program, replaced whole.
inline void WriteGatewaySettings()
{
    ovtest::WriteSettingsFile();
}

// What one instance's callbacks saw: every callback in its own log, and the
// views that the road tests read, kept as each call is, under the log's
// lock (m_mutex; WaitFor's predicate runs under it). Every wait has a
// generous limit.
class CRoadRecorder final : public ovtest::COwnTraderRecorder {
public:
    void OnFrontDisconnected(int nReason) override
    {
        if (onDisconnected) {
            onDisconnected();
        }
        COwnTraderRecorder::OnFrontDisconnected(nReason);
    }

    // Called first thing in OnFrontDisconnected, on the library's thread.
    std::function<void()> onDisconnected;

    int m_connected = 0;
    std::vector<int> m_reasons;  // of OnFrontDisconnected, in order
    int m_logins = 0;
    int m_loginError = -1;
    CQarelFtdcRspUserLoginField m_login{};
    std::vector<int> m_insertErrors;
    std::map<std::string, CQarelFtdcOrderField> m_orders;  // the last report by reference
    std::map<std::string, CQarelFtdcTradeField> m_trades;  // by trade number
    std::vector<std::string> m_lines;                      // "order <ref> <status>" or "trade <id> <ref>", as heard

private:
    void View(const ovtest::SCall& c) override
    {
        if (c.name == "OnFrontConnected") {
            ++m_connected;
        } else if (c.name == "OnFrontDisconnected") {
            m_reasons.push_back(c.reason);
        } else if (c.name == "OnRspUserLogin") {
            m_loginError = c.errorId;
            if (c.hasRecord) {
                m_login = c.As<CQarelFtdcRspUserLoginField>();
            }
            ++m_logins;
        } else if (c.name == "OnRspOrderInsert") {
            m_insertErrors.push_back(c.errorId);
        } else if ((c.name == "OnRtnOrder" || c.name == "OnRtnTrade") && !c.hasRecord) {
            ADD_FAILURE() << c.name << " without its record";
        } else if (c.name == "OnRtnOrder") {
            const auto o = c.As<CQarelFtdcOrderField>();
            m_orders[o.OrderRef] = o;
            m_lines.push_back(std::string("order ") + o.OrderRef + " " + o.OrderStatus);
        } else if (c.name == "OnRtnTrade") {
            const auto t = c.As<CQarelFtdcTradeField>();
            m_trades[t.TradeID] = t;
            m_lines.push_back(std::string("trade ") + t.TradeID + " " + t.OrderRef);
        }
    }
};

// Releases an instance when a test ends, before its callback object
// (declared first) goes away.
struct SReleaser {
    CQarelFtdcTraderApi* api = nullptr;
    SReleaser() = default;
    explicit SReleaser(CQarelFtdcTraderApi* p) : api(p) {}
    SReleaser(const SReleaser&) = delete;
    SReleaser& operator=(const SReleaser&) = delete;
    ~SReleaser()
    {
        if (api != nullptr) {
            api->Release();
        }
    }
};

// How an instance of a road test is started: the resume types of its
// private and public flows, whether it subscribes them at all (not for an
// application that leaves the instance's own choice), and whether
// StartInstance waits until the front is connected (not for an application
// that logs in by itself as soon as it is).
struct SInstanceSettings {
    int privateResume = 0;
    int publicResume = 0;
    bool waitForFront = true;
    bool subscribe = true;
};

// Creates an instance with its flow files under `flowPath` (ending in '/'),
// registers the callbacks and the front, subscribes both flows as the
// settings say, starts it and waits until the front is connected; nullptr
// when the factory gives nothing. `spi` writes into `log`, which other
// recorders may share. `onCreated` sees the instance before it is started
// (for an application that sends from its callbacks, or a test that
// releases it at the end).
inline CQarelFtdcTraderApi* StartInstance(const std::string& flowPath, ovtest::CTraderRecorder& spi,
                                          ovtest::CCallLog& log, const std::string& front, SInstanceSettings settings,
                                          const std::function<void(CQarelFtdcTraderApi*)>& onCreated = {})
{
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(flowPath.c_str());
    EXPECT_NE(api, nullptr);
    if (api == nullptr) {
        return nullptr;
    }
    if (onCreated) {
        onCreated(api);
    }
    const int connected = log.Read([&] { return spi.Connections(); });
    std::vector<char> text(front.begin(), front.end());
    text.push_back('\0');
    api->RegisterSpi(&spi);
    api->RegisterFront(text.data());
    if (settings.subscribe) {
        api->SubscribePrivateTopic(settings.privateResume);
        api->SubscribePublicTopic(settings.publicResume);
    }
    api->Init();
    if (settings.waitForFront) {
        EXPECT_TRUE(log.WaitFor([&] { return spi.Connections() > connected; }, 30s)) << "front connected";
    }
    return api;
}
// The same for a recorder with a log of its own.
inline CQarelFtdcTraderApi* StartInstance(const std::string& flowPath, ovtest::COwnTraderRecorder& spi,
                                          const std::string& front, SInstanceSettings settings,
                                          const std::function<void(CQarelFtdcTraderApi*)>& onCreated = {})
{
    return StartInstance(flowPath, spi, spi.Log(), front, settings, onCreated);
}
// The same with both flows subscribed with `resume`.
inline CQarelFtdcTraderApi* StartInstance(const std::string& flowPath, ovtest::COwnTraderRecorder& spi,
                                          const std::string& front, int resume = 0)
{
    return StartInstance(flowPath, spi, front, SInstanceSettings{resume, resume, true, true});
}

// Sends a login of broker 9999 and waits for its answer: the answer's error
// number (as the recorder reads an answer without an error record), the
// request's own result when it was not sent, or -1000 without an answer.
inline int LogIn(CQarelFtdcTraderApi* api, ovtest::COwnTraderRecorder& spi, const char* user, int requestId)
{
    const int before = spi.Read([&] { return spi.Logins(); });
    CQarelFtdcReqUserLoginField req{};
    std::strcpy(req.BrokerID, "9999");
    std::strcpy(req.UserID, user);
    std::strcpy(req.Password, "123456");
    const int r = api->ReqUserLogin(&req, requestId);
    if (r != 0) {
        return r;
    }
    if (!spi.WaitFor([&] { return spi.Logins() > before; })) {
        ADD_FAILURE() << "login not answered";
        return -1000;
    }
    return spi.Read([&] { return spi.LastLogin().errorId; });
}

// A limit order of one lot for the simulated market's broker.
inline CQarelFtdcInputOrderField LimitOrder(const char* user, const char* ref, const char* instrument, double price,
                                            char direction = '0')
{
    CQarelFtdcInputOrderField o{};
    std::strcpy(o.BrokerID, "9999");
    std::strcpy(o.InvestorID, user);
    std::strcpy(o.InstrumentID, instrument);
    std::strcpy(o.OrderRef, ref);
    o.Direction = direction;
    o.OffsetFlags[0] = '0';
    o.HedgeFlags[0] = '1';
    o.PriceType = '2';
    o.LimitPrice = price;
    o.OrderVolume = 1;
    o.ValidityType = '3';
    o.VolumeRule = '1';
    return o;
}

// The functions that a login asks after it synchronised: with numbered
// flows the resume check and the combined positions; without, the
// re-synchronisation queries (trades and match orders unless the private
// resume type is 2) and the combined positions.
inline std::vector<int> PostLoginFunctions(bool numbered, int privateResume)
{
    if (numbered) {
        return {5457, 6036};
    }
    std::vector<int> functions{6026, 6145, 6257, 6036};
    if (privateResume != 2) {
        functions.push_back(6329);
        functions.push_back(6013);
    }
    return functions;
}

// Waits until the gateway has been asked each of `functions` at or after
// event `from`. The query thread may ask them in another order (a query met
// before the login ends goes round again), so each is waited for.
inline bool WaitForFunctions(const ovsim::CSimGateway& sim, const std::vector<int>& functions, size_t from)
{
    for (const int f : functions) {
        if (!sim.WaitForLine([f](const ovsim::SEvent& e) { return e.function == f; }, 30s, from)) {
            return false;
        }
    }
    return true;
}

// An instrument query as a barrier: the query thread takes it after every
// query queued before it, so once `answered` sees its answer, whatever those
// rebuilt is on the return queue, ahead of what the application does next.
template <typename Wait>
inline bool QueryBarrier(CQarelFtdcTraderApi* api, int requestId, Wait answered)
{
    CQarelFtdcQryInstrumentField all{};
    return api->ReqQryInstrument(&all, requestId) == 0 && answered();
}

}  // namespace ovroad
