#include "transport/cmd_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "foundation/idle_policy.h"
#include "foundation/text_util.h"
#include "platform/wait_word.h"
#include "transport/transport_log.h"

namespace ov::transport {
namespace {

// Exit events cannot wake our waits, so a wait looks at them at least this
// often. Data arrival wakes a waiter at once.
constexpr auto kExitPoll = std::chrono::milliseconds(20);

int ExitCode(const CManualEvent* exit1, const CManualEvent* exit2)
{
    if (exit1 != nullptr && exit1->IsSet()) {
        return -1000;
    }
    if (exit2 != nullptr && exit2->IsSet()) {
        return -1001;
    }
    return 0;
}

}  // namespace

CCmdQueue::CCmdQueue(const char* name, int capacity)
{
    if (capacity > 1024) {
        capacity = 1024;
    } else if (capacity < -1024) {
        capacity = -1024;
    }
    m_dropOldest = capacity < 0;
    m_capacity = capacity == 0 ? 1024 : (capacity < 0 ? -capacity : capacity);
    safe_strncpy(m_name, name, sizeof(m_name) - 1);
}

bool CCmdQueue::Announce(SWaiters& waiters)
{
    if (waiters.count == 0) {
        return false;
    }
    waiters.word.fetch_add(1);
    return true;
}

// The word is read under the lock, before the lock is let go; whoever changes
// the queue next moves it under the lock. So a change made after our look
// either ends the park at once or wakes it.
template <typename Pred>
int CCmdQueue::WaitFor(std::unique_lock<std::mutex>& lock, SWaiters& waiters, Pred pred, const CManualEvent* exit1,
                       const CManualEvent* exit2, int timeoutMs)
{
    const bool forever = timeoutMs < 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    while (!pred()) {
        if (int code = ExitCode(exit1, exit2); code != 0) {
            return code;
        }
        auto slice = kExitPoll;
        if (!forever) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                return -2;
            }
            slice = std::min(slice, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                        std::chrono::milliseconds(1));
        }
        const uint32_t seen = waiters.word.load();
        ++waiters.count;
        lock.unlock();
        ovplat::WaitOnWord(waiters.word, seen, static_cast<int>(slice.count()));
        lock.lock();
        --waiters.count;
    }
    return 0;
}

template <typename Pred>
int CCmdQueue::WaitUntil(std::unique_lock<std::mutex>& lock, SWaiters& waiters, Pred pred, const CManualEvent* exit1,
                         const CManualEvent* exit2, std::chrono::steady_clock::time_point deadline)
{
    while (!pred()) {
        if (int code = ExitCode(exit1, exit2); code != 0) {
            return code;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return -2;
        }
        const auto slice = std::min<std::chrono::microseconds>(
            kExitPoll, std::chrono::ceil<std::chrono::microseconds>(deadline - now));
        const uint32_t seen = waiters.word.load();
        ++waiters.count;
        lock.unlock();
        ovplat::WaitOnWordFor(waiters.word, seen, slice);
        lock.lock();
        --waiters.count;
    }
    return 0;
}

int CCmdQueue::Push(uint32_t tag, const void* data, int length, const CManualEvent* exit1, const CManualEvent* exit2,
                    int timeoutMs)
{
    SItem item;
    item.tag = tag;
    if (data != nullptr && length > 0) {
        if (length > kMaxItem) {
            LogPrintf(0, "Queue[%s] push a package size = %d > %d, truncated length to %d. ", m_name, length, kMaxItem,
                      kMaxItem);
            length = kMaxItem;
        }
        item.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
    }
    bool dropped = false;
    bool wake = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_dropOldest) {
            if (static_cast<int>(m_queue.size()) >= m_capacity) {
                m_queue.pop_front();
                dropped = true;
            }
        } else if (static_cast<int>(m_queue.size()) >= m_capacity) {
            const int r = WaitFor(
                lock, m_room, [this] { return static_cast<int>(m_queue.size()) < m_capacity; }, exit1, exit2,
                timeoutMs);
            if (r != 0) {
                return r;
            }
        }
        m_queue.push_back(std::move(item));
        m_held.store(m_queue.size(), std::memory_order_release);
        wake = Announce(m_items);
    }
    if (dropped) {
        LogPrintf(0, "Queue[%s] deleted a element.", m_name);
    }
    if (wake) {
        ovplat::WakeOneOnWord(m_items.word);
    }
    return 0;
}

int CCmdQueue::Take(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
                    const CManualEvent* exit2, int timeoutMs, bool firstMessageOnly)
{
    std::string bytes;
    uint32_t itemTag = 0;
    bool freed = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int r = WaitFor(
            lock, m_items, [this] { return !m_queue.empty(); }, exit1, exit2, timeoutMs);
        if (r != 0) {
            return r;
        }
        SItem& head = m_queue.front();
        itemTag = head.tag;
        const size_t nul = firstMessageOnly ? head.bytes.find('\0') : std::string::npos;
        if (nul == std::string::npos || nul + 1 >= head.bytes.size()) {
            bytes = std::move(head.bytes);
            if (nul != std::string::npos) {
                bytes.resize(nul);
            }
            m_queue.pop_front();
            m_held.store(m_queue.size(), std::memory_order_release);
            // A producer that waits for room is woken once half the queue
            // is free, not for every slot: it then pushes a run of items
            // instead of sleeping again after each one.
            freed = static_cast<int>(m_queue.size()) <= m_capacity / 2 && Announce(m_room);
        } else {
            bytes = head.bytes.substr(0, nul);
            head.bytes.erase(0, nul + 1);
        }
    }
    if (freed) {
        ovplat::WakeAllOnWord(m_room.word);
    }
    if (tag != nullptr) {
        *tag = itemTag;
    }
    size_t n = bytes.size();
    if (buffer != nullptr && bufferSize > 0) {
        if (n > bufferSize - 1) {
            n = bufferSize - 1;
        }
        std::memcpy(buffer, bytes.data(), n);
        buffer[n] = '\0';
    } else {
        n = 0;
    }
    if (length != nullptr) {
        *length = static_cast<int>(n);
    }
    return 0;
}

int CCmdQueue::Pop(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
                   const CManualEvent* exit2, int timeoutMs)
{
    return Take(tag, buffer, bufferSize, length, exit1, exit2, timeoutMs, false);
}

int CCmdQueue::PopOne(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
                      const CManualEvent* exit2, int timeoutMs)
{
    return Take(tag, buffer, bufferSize, length, exit1, exit2, timeoutMs, true);
}

void CCmdQueue::Clear()
{
    bool freed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_held.store(0, std::memory_order_release);
        freed = Announce(m_room);
    }
    if (freed) {
        ovplat::WakeAllOnWord(m_room.word);
    }
}

int CCmdQueue::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

bool CCmdQueue::WatchUntil(std::chrono::steady_clock::time_point until) const
{
    const auto held = [this] { return m_held.load(std::memory_order_acquire) > 0; };
    if (held()) {
        return true;
    }
    return kIdlePolicy.Watches() && kIdlePolicy.WatchUntil(until, held);
}

bool CCmdQueue::ParkUntil(std::chrono::steady_clock::time_point until, const CManualEvent* exit1,
                          const CManualEvent* exit2)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitUntil(
               lock, m_items, [this] { return !m_queue.empty(); }, exit1, exit2, until) == 0;
}

}  // namespace ov::transport
