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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_valid;
}

void CSyncSemaphore::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_valid = false;
    }
    m_cond.notify_all();
}

int CSyncSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return !m_valid || m_count > 0; });
    if (!m_valid) {
        return 3;
    }
    --m_count;
    return 0;
}

int CSyncSemaphore::TimedWait(int ms)
{
    if (ms < 0) {
        return 3;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    bool ready = m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_valid || m_count > 0; });
    if (!m_valid) {
        return 3;
    }
    if (!ready) {
        return 1;
    }
    --m_count;
    return 0;
}

int CSyncSemaphore::Post()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_valid) {
            return 2;
        }
        if (m_count >= m_maximum) {
            return 1;
        }
        ++m_count;
    }
    m_cond.notify_one();
    return 0;
}

}  // namespace ov
