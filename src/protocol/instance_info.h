// The per-instance block (SApiInstanceInfo) and what the worker threads and
// the data manager need of an interface instance without knowing its class:
// its callback objects and its data manager.
//
// The block is owned by the instance object; the data manager writes most
// of its words (under its own lock), the request methods and the workers
// read them without one. Callback pointers are atomics: the application may
// register them while workers run.
#pragma once

#include <atomic>
#include <cstdint>

#include "OVTradeAPI.h"

namespace ov {

struct SApiInstanceInfo {
    int32_t InstanceNo;      // from the registry's counter
    int32_t ConnIndex;       // trade connection 0..255; the query connection is 511 - ConnIndex
    int32_t State;           // State::..., read by its low byte
    int32_t Pa5457;          // 1 when the gateway numbers its flows
    int32_t SysMode;         // 3: codes are sent as the application gives them
    int32_t SessionNo;       // from the login answer
    int32_t FrontNo;         // hash of the front machine's name
    char LoginText[401];     // login answer field 43
    uint32_t LastQueryTime;  // micro_ticks of the last query, 0 before the first
};

// The query connection of an instance.
inline constexpr int QueryConnection(int connIndex)
{
    return 511 - connIndex;
}

// The callback objects registered by the application.
struct SInstanceCallbacks {
    std::atomic<OrvantisAPI::CQarelFtdcTraderSpi*> trader{nullptr};
    std::atomic<OrvantisAPI::COVCndSpi*> cnd{nullptr};
    std::atomic<OrvantisAPI::COVOptionSpi*> option{nullptr};
    std::atomic<OrvantisAPI::COVXtrSpi*> xtr{nullptr};
    // Set by Release: from then on no callback of the instance is made.
    std::atomic<bool> released{false};

    OrvantisAPI::CQarelFtdcTraderSpi* Trader() const { return released.load() ? nullptr : trader.load(); }
    OrvantisAPI::COVCndSpi* Cnd() const { return released.load() ? nullptr : cnd.load(); }
    OrvantisAPI::COVOptionSpi* Option() const { return released.load() ? nullptr : option.load(); }
    OrvantisAPI::COVXtrSpi* Xtr() const { return released.load() ? nullptr : xtr.load(); }
};

}  // namespace ov
