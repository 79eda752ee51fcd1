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
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "OVTradeAPI.h"
#include "foundation/manual_event.h"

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

template <typename T>
class CSpiCall;

// The instance's way to the network. Release shuts it before anything
// else, and a worker that still holds the instance afterwards reaches the
// network no more: its opens and front tests carry `shut` as their exit
// event (the transport looks at it right before each connect and frame),
// and it starts a connection only through StartUnlessShut, so that Release,
// once Shut has returned, finds every connection that was started and
// stops it.
struct SInstanceNetwork {
    CManualEvent shut;

    void Shut()
    {
        shut.Set();
        std::lock_guard<std::mutex> wait(m_startLock);  // a start under way ends first
    }
    // start() unless the network is shut; false when it is.
    template <typename F>
    bool StartUnlessShut(F start)
    {
        std::lock_guard<std::mutex> lock(m_startLock);
        if (shut.IsSet()) {
            return false;
        }
        start();
        return true;
    }

private:
    std::mutex m_startLock;
};

// The callback objects registered by the application, and the callbacks of
// the instance under way. Worker threads take a CSpiCall for each callback;
// Release sets `released` and waits in WaitForCallbacks until the callbacks
// under way on other threads have returned, so that none is running or
// begins once Release has returned and the application may free its
// callback objects.
struct SInstanceCallbacks {
    std::atomic<OrvantisAPI::CQarelFtdcTraderSpi*> trader{nullptr};
    std::atomic<OrvantisAPI::COVCndSpi*> cnd{nullptr};
    std::atomic<OrvantisAPI::COVOptionSpi*> option{nullptr};
    std::atomic<OrvantisAPI::COVXtrSpi*> xtr{nullptr};
    // Set by Release: from then on no callback of the instance is made.
    std::atomic<bool> released{false};
    SInstanceNetwork network;
    // Callbacks under way, on every thread.
    mutable std::atomic<int> running{0};

    // Each is empty once the instance is released or while no object of its
    // kind is registered. Take one right before each callback and drop it
    // right after: a callback may release the instance.
    CSpiCall<OrvantisAPI::CQarelFtdcTraderSpi> Trader() const;
    CSpiCall<OrvantisAPI::COVCndSpi> Cnd() const;
    CSpiCall<OrvantisAPI::COVOptionSpi> Option() const;
    CSpiCall<OrvantisAPI::COVXtrSpi> Xtr() const;

    // Called by Release after it set `released`: returns once no callback of
    // the instance is under way on a thread other than the caller's (a
    // callback that releases its own instance does not wait for itself), nor
    // waits for a callback whose thread is itself waiting in a Release (two
    // callbacks releasing each other's instance both return).
    void WaitForCallbacks() const;

    // What CSpiCall does; `Enter` is false when the instance is released.
    bool Enter() const;
    void Leave() const;
};

// One callback of an instance under way; see SInstanceCallbacks.
template <typename T>
class CSpiCall {
public:
    CSpiCall(const SInstanceCallbacks& owner, const std::atomic<T*>& spi)
    {
        T* p = spi.load();
        if (p != nullptr && owner.Enter()) {
            m_owner = &owner;
            m_spi = p;
        }
    }
    ~CSpiCall()
    {
        if (m_owner != nullptr) {
            m_owner->Leave();
        }
    }
    CSpiCall(const CSpiCall&) = delete;
    CSpiCall& operator=(const CSpiCall&) = delete;

    explicit operator bool() const { return m_spi != nullptr; }
    bool operator==(std::nullptr_t) const { return m_spi == nullptr; }
    T* operator->() const { return m_spi; }
    T* get() const { return m_spi; }

private:
    const SInstanceCallbacks* m_owner = nullptr;
    T* m_spi = nullptr;
};

inline CSpiCall<OrvantisAPI::CQarelFtdcTraderSpi> SInstanceCallbacks::Trader() const
{
    return {*this, trader};
}
inline CSpiCall<OrvantisAPI::COVCndSpi> SInstanceCallbacks::Cnd() const
{
    return {*this, cnd};
}
inline CSpiCall<OrvantisAPI::COVOptionSpi> SInstanceCallbacks::Option() const
{
    return {*this, option};
}
inline CSpiCall<OrvantisAPI::COVXtrSpi> SInstanceCallbacks::Xtr() const
{
    return {*this, xtr};
}

// Reads a word of the instance block (Pa5457, SysMode, SessionNo, FrontNo)
// that the login on the trade request thread may be rewriting meanwhile.
inline int32_t LoadWord(const int32_t& word)
{
    // The block itself is never const: only the view of it that the caller holds.
    return std::atomic_ref<int32_t>(const_cast<int32_t&>(word))
        .load();  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

}  // namespace ov
