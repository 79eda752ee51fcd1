// CManualEvent: a manual-reset event. Set() releases every waiter and stays
// set until Reset(). Any thread may call any operation.
//
// The transport passes these as "exit events": a long wait (for room in a
// queue, for an answer) also ends when one of its exit events is set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ov {

class CManualEvent {
public:
    explicit CManualEvent(bool initiallySet = false) : m_set(initiallySet) {}
    CManualEvent(const CManualEvent&) = delete;
    CManualEvent& operator=(const CManualEvent&) = delete;

    void Set()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_set.store(true);
        }
        m_cond.notify_all();
    }
    void Reset() { m_set.store(false); }
    [[nodiscard]] bool IsSet() const { return m_set.load(); }

    // true when the event is set, false after ms milliseconds (-1: no limit).
    bool Wait(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (ms < 0) {
            m_cond.wait(lock, [this] { return m_set.load(); });
            return true;
        }
        return m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set.load(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<bool> m_set;
};

}  // namespace ov
