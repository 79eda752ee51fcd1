/*
 * Waiting here means sleeping on a condition variable whose predicate rechecks state guarded by an
 * internal std::mutex, so spurious wakeups do no harm. The event consumes its flag on waking. The
 * readers/writer lock counts readers but records the writer's thread and depth.
 */
#include "foundation/locks.h"

#include <chrono>

namespace ov {

void CMutexEvent::Wait()
{
    Release();
    {
        std::unique_lock<std::mutex> lock(m_eventMutex);
        m_cond.wait(lock, [this] { return m_signalled; });
        m_signalled = false;
    }
    // The event mutex is already free here; holding it while blocking in Lock could deadlock with
    // an owner calling Signal.
    Lock();
}

bool CMutexEvent::TimedWait(unsigned ms)
{
    Release();
    bool got = false;
    {
        std::unique_lock<std::mutex> lock(m_eventMutex);
        got = m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_signalled; });
        if (got) {
            m_signalled = false;
        }
    }
    Lock();
    return got;
}

void CMutexEvent::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // A flag, not a count: two signals before a wait release one waiter.
        m_signalled = true;
    }
    m_cond.notify_one();
}

void CRWLock::ReadLock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    m_cond.wait(lock, [&] { return m_writeDepth == 0 || m_writer == self; });
    ++m_readers;
}

void CRWLock::ReadUnlock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_readers > 0 && --m_readers == 0) {
        m_cond.notify_all();
    }
}

void CRWLock::WriteLock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto self = std::this_thread::get_id();
    if (m_writeDepth > 0 && m_writer == self) {
        ++m_writeDepth;
        return;
    }
    m_cond.wait(lock, [&] { return m_writeDepth == 0 && m_readers == 0; });
    m_writer = self;
    m_writeDepth = 1;
}

void CRWLock::WriteUnlock()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Depth 2 drops to 1 and stays locked; at 0, readers and writers may both be waiting, hence
    // notify_all.
    if (m_writeDepth > 0 && --m_writeDepth == 0) {
        m_writer = std::thread::id();
        m_cond.notify_all();
    }
}

}  // namespace ov
