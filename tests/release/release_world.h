// What the tests of Release and of many instances share: a callback object
// that notes every callback it hears (and any that begins after its
// instance was released), the simulated exchange on loopback, the flow
// files read back, and holders that keep all connection indexes but one in
// use, so that the instance created after a Release gets the released one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "foundation/index_file_queue.h"
#include "protocol/func_no.h"
#include "protocol/msg_field.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"

namespace ovrelease {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

enum EKind : int { Connected, Disconnected, Login, Order, Trade, Query, Instruments, Answer, kKinds };

inline const char* KindName(int kind)
{
    static const char* const names[kKinds] = {
        "OnFrontConnected", "OnFrontDisconnected", "OnRspUserLogin",     "OnRtnOrder",
        "OnRtnTrade",       "OnRspQryOrder",       "OnRspQryInstrument", "OnRsp"};
    return names[kind];
}

// Notes what an instance's callbacks heard, over the shared trader
// recorder: as each call is kept (under the log's lock, `mutex`) it is
// counted by kind, noted as running and, once Release has returned, as
// late. `hook`, set before Init, then runs on the library's thread after
// the waiters were woken, outside the lock, for every callback of a kind;
// it may release the instance or stall. The callback is over once it
// returns.
class CReleaseSpi final : public ovtest::COwnTraderRecorder {
public:
    CReleaseSpi() : mutex(m_mutex)
    {
        log.onDone = [this](const ovtest::SCall& /*call*/) { Done(); };
    }

    void SetHook(std::function<void(int kind)> f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        hook = std::move(f);
    }

    // Called by whoever released the instance, right after Release
    // returned; `inside` when that was from one of its own callbacks.
    void MarkReleased(bool inside)
    {
        Change([&] {
            released = true;
            runningAtRelease = running - (inside ? 1 : 0);
            releasedAt = Clock::now();
        });
    }

    int Count(int kind)
    {
        return Read([&] { return counts[kind]; });
    }
    int Returns()
    {
        return Read([&] { return counts[Order] + counts[Trade]; });
    }

    std::mutex& mutex;
    int counts[kKinds] = {};
    int running = 0;           // callbacks under way now
    bool released = false;     // Release has returned
    int runningAtRelease = 0;  // other callbacks still under way when it did
    int late = 0;              // callbacks begun after it did
    std::string lateKinds;     // their names
    Clock::time_point releasedAt{};
    Clock::time_point lastEnd{};  // when the last callback ended
    int loginError = -1;
    std::set<int> requestIds;
    std::set<std::string> investors;  // of every order, trade and order row heard
    std::set<std::string> orderRefs;
    std::set<std::string> tradeRefs;

private:
    // The kind of a callback, or kKinds for one that is only recorded.
    static int KindOf(const std::string& name)
    {
        if (name == "OnRspOrderInsert" || name == "OnRspOrderAction" || name == "OnRspError") {
            return Answer;
        }
        if (name == "OnRspQryTradingAccount") {
            return Query;
        }
        for (int kind = 0; kind < Answer; ++kind) {
            if (name == KindName(kind)) {
                return kind;
            }
        }
        return kKinds;
    }

    void View(const ovtest::SCall& c) override
    {
        if (released) {
            ++late;
            lateKinds += c.name + " ";
        }
        ++running;
        const int kind = KindOf(c.name);
        t_kind = kind;
        delete t_hook;
        t_hook = nullptr;
        if (kind == kKinds) {
            return;
        }
        ++counts[kind];
        if (hook) {
            t_hook = new std::function<void(int)>(hook);
        }
        if (kind == Login) {
            loginError = c.errorId;
        }
        if (kind == Login || kind == Answer || kind == Query || kind == Instruments) {
            requestIds.insert(c.requestId);
        }
        if (kind == Order) {
            const auto o = c.As<CQarelFtdcOrderField>();
            investors.insert(o.InvestorID);
            orderRefs.insert(o.OrderRef);
        } else if (kind == Trade) {
            const auto t = c.As<CQarelFtdcTradeField>();
            investors.insert(t.InvestorID);
            tradeRefs.insert(t.OrderRef);
        } else if (c.name == "OnRspQryOrder" && c.hasRecord) {
            const auto o = c.As<CQarelFtdcOrderField>();
            if (o.InvestorID[0] != '\0') {
                investors.insert(o.InvestorID);
            }
        }
    }

    // On the callback's thread once its call was kept: the hook taken with
    // it, then the end of the callback.
    void Done()
    {
        const std::unique_ptr<std::function<void(int)>> f(t_hook);
        t_hook = nullptr;
        if (f) {
            (*f)(t_kind);
        }
        Change([&] {
            --running;
            lastEnd = Clock::now();
        });
    }

    std::function<void(int)> hook;
    // What View found for the call under way on this thread, for Done. A
    // plain pointer, so that the thread-local needs no initialiser of its
    // own (which MinGW would define once in every test file).
    static inline thread_local std::function<void(int)>* t_hook = nullptr;
    static inline thread_local int t_kind = kKinds;
};

// A one-shot gate that a stalled callback waits at.
class CLatch {
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    [[nodiscard]] bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }
    // false when it stayed shut for the whole limit.
    bool Wait(std::chrono::milliseconds limit = 60s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

inline std::string Front(uint16_t port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

// Creates an instance, registers `spi` and the front, starts it without
// waiting for the front; nullptr when the factory gives nothing.
inline CQarelFtdcTraderApi* Start(const fs::path& dir, CReleaseSpi& spi, const std::string& front)
{
    ovroad::SInstanceSettings settings;
    settings.waitForFront = false;
    return ovroad::StartInstance(dir.string() + "/", spi, front, settings);
}

inline int SendLogin(CQarelFtdcTraderApi* api, const std::string& user, int requestId)
{
    CQarelFtdcReqUserLoginField req{};
    std::strcpy(req.BrokerID, "9999");
    std::snprintf(req.UserID, sizeof req.UserID, "%s", user.c_str());
    std::strcpy(req.Password, "123456");
    return api->ReqUserLogin(&req, requestId);
}

// Connected and logged in: the login's error number (-1 when no answer came).
inline int ConnectAndLogIn(CQarelFtdcTraderApi* api, CReleaseSpi& spi, const std::string& user, int requestId)
{
    if (!spi.WaitFor([&] { return spi.counts[Connected] > 0; })) {
        return -1;
    }
    const int before = spi.Count(Login);
    if (SendLogin(api, user, requestId) != 0) {
        return -1;
    }
    if (!spi.WaitFor([&] { return spi.counts[Login] > before; })) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(spi.mutex);
    return spi.loginError;
}

// A limit order of one lot of cu2601; 71000 rests, 72500 (above the ask, within the limits) fills at once.
inline CQarelFtdcInputOrderField LimitOrder(const std::string& user, const std::string& ref, double price)
{
    CQarelFtdcInputOrderField o{};
    std::strcpy(o.BrokerID, "9999");
    std::snprintf(o.InvestorID, sizeof o.InvestorID, "%s", user.c_str());
    std::strcpy(o.InstrumentID, "cu2601");
    std::snprintf(o.OrderRef, sizeof o.OrderRef, "%s", ref.c_str());
    o.Direction = '0';
    o.OffsetFlags[0] = '0';
    o.HedgeFlags[0] = '1';
    o.PriceType = '2';
    o.LimitPrice = price;
    o.OrderVolume = 1;
    o.ValidityType = '3';
    o.VolumeRule = '1';
    return o;
}
inline constexpr double kRestingPrice = 71000;
inline constexpr double kFillingPrice = 72500;

// The order and trade reports (16002, 16004, 16005) in the flows of a user
// under `dir`, over every instance that wrote one there.
inline int ReturnsInFlow(const fs::path& dir, const std::string& user)
{
    int returns = 0;
    std::error_code error;
    const std::string prefix = user + "_ov00_";
    for (const auto& entry : fs::directory_iterator(dir / "OVFlow", error)) {
        // <user>_ov<mode><flag>_<instance>_<pair>.idx; pair 0 opens the flow.
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < 6 || name.substr(name.size() - 6) != "_0.idx") {
            continue;
        }
        const int instance = std::stoi(name.substr(prefix.size()));
        ov::CIndexFileQueue flow;
        flow.SetPath(dir.string().c_str());
        if (!flow.Open(ov::CIndexFileQueue::kModeRead, instance, prefix.c_str(), 10, false)) {
            ADD_FAILURE() << "cannot read " << name;
            continue;
        }
        ov::SOVFMsgField record{};
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        for (uint64_t p = 0; flow.Get(p, &seq, &key, &record, sizeof record, &length) > 0; ++p) {
            returns += record.FuncNo == ov::Push::Order || record.FuncNo == ov::Push::OrderAction ||
                               record.FuncNo == ov::Push::Trade
                           ? 1
                           : 0;
        }
    }
    return returns;
}

// Every return the application heard reaches the flow file; a record whose
// own callback released the instance is written just after, so this waits
// for it a while.
inline void ExpectReturnsInFlow(const fs::path& dir, const std::string& user, int told)
{
    const auto deadline = Clock::now() + 10s;
    while (ReturnsInFlow(dir, user) < told && Clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_GE(ReturnsInFlow(dir, user), told) << "returns told to the application but missing from the flow file";
}

// After Release: no callback was still running on another thread when it
// returned, and none begins within a while, as long as `keepBusy` makes the
// gateway send the released user more.
inline void ExpectSilenceAfterRelease(CReleaseSpi& spi, const std::function<void()>& keepBusy = {})
{
    {
        std::lock_guard<std::mutex> lock(spi.mutex);
        ASSERT_TRUE(spi.released);
        EXPECT_EQ(spi.runningAtRelease, 0) << "a callback was still running when Release returned";
    }
    const auto until = Clock::now() + 1s;
    while (Clock::now() < until) {
        if (keepBusy) {
            keepBusy();
        }
        if (spi.WaitFor([&] { return spi.late > 0; }, 100ms)) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(spi.mutex);
    EXPECT_EQ(spi.late, 0) << "callbacks after Release: " << spi.lateKinds;
}

// Instances that hold every connection index but one, so that the instance
// created after a Release takes the index just released (indexes are handed
// out in order, a released one after all that were free before).
class CIndexHolders {
public:
    void Hold(const fs::path& dir, int count)
    {
        for (int i = 0; i < count; ++i) {
            CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi((dir.string() + "/").c_str());
            ASSERT_NE(api, nullptr) << "holder " << i;
            m_apis.push_back(api);
        }
    }
    void ReleaseAll()
    {
        for (CQarelFtdcTraderApi* api : m_apis) {
            api->Release();
        }
        m_apis.clear();
    }

private:
    std::vector<CQarelFtdcTraderApi*> m_apis;
};

inline fs::path FreshDir(const std::string& name)
{
    const fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace ovrelease
