#include "foundation/sync_semaphore.h"

#include <chrono>

namespace ov {

namespace {
constexpr int kMaximumCount = 32767;
}

CSyncSemaphore::CSyncSemaphore(const char* name, int initialCount, int maximumCount)
    : m_name(name != nullptr ? name : ""),
      m_maximum(maximumCount < 1 || maximumCount > kMaximumCount ? kMaximumCount : maximumCount),
      m_count(initialCount < 0 ? 0 : (initialCount > m_maximum ? m_maximum : initialCount))
{}

CSyncSemaphore::~CSyncSemaphore()
{
    Close();
}

bool CSyncSemaphore::IsValid() const
{
    return m_valid.load();
}

void CSyncSemaphore::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_valid.store(false);
    }
    m_cond.notify_all();
}

bool CSyncSemaphore::TryTake()
{
    int count = m_count.load();
    while (count > 0) {
        if (m_count.compare_exchange_weak(count, count - 1)) {
            return true;
        }
    }
    return false;
}

// A waiter counts itself in before it looks at the count under the mutex,
// and Post adds the count before it looks for waiters (both sequentially
// consistent): either the waiter sees the count or Post sees the waiter, and
// then wakes it through the mutex, so no post is missed.
template <typename Wake>
int CSyncSemaphore::WaitSlowly(Wake wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiters.fetch_add(1);
    const bool taken = wait(lock, [this] { return !m_valid.load() || TryTake(); });
    m_waiters.fetch_sub(1);
    if (!m_valid.load()) {
        return 3;
    }
    return taken ? 0 : 1;
}

int CSyncSemaphore::Wait()
{
    if (!m_valid.load()) {
        return 3;
    }
    if (TryTake()) {
        return 0;
    }
    return WaitSlowly([this](std::unique_lock<std::mutex>& lock, auto ready) {
        m_cond.wait(lock, ready);
        return true;
    });
}

int CSyncSemaphore::TimedWait(int ms)
{
    if (ms < 0 || !m_valid.load()) {
        return 3;
    }
    if (TryTake()) {
        return 0;
    }
    return WaitSlowly([this, ms](std::unique_lock<std::mutex>& lock, auto ready) {
        return m_cond.wait_for(lock, std::chrono::milliseconds(ms), ready);
    });
}

int CSyncSemaphore::Post()
{
    if (!m_valid.load()) {
        return 2;
    }
    int count = m_count.load();
    do {
        if (count >= m_maximum) {
            return 1;
        }
    } while (!m_count.compare_exchange_weak(count, count + 1));
    if (m_waiters.load() > 0) {
        // Taking the mutex waits out a waiter between its look at the count
        // and its parking.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_cond.notify_one();
    }
    return 0;
}

}  // namespace ov
