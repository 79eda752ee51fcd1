#include "foundation/sync_semaphore.h"

#include <algorithm>
#include <chrono>

#include "foundation/idle_policy.h"
#include "platform/wait_word.h"

namespace ov {

namespace {
constexpr int kMaximumCount = 32767;
using Clock = std::chrono::steady_clock;
}  // namespace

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
    m_valid.store(false);
    m_wakes.fetch_add(1);
    ovplat::WakeAllOnWord(m_wakes);
}

bool CSyncSemaphore::TryTake()
{
    // Read before the take: a window opened after it is left open.
    Clock::rep expected = m_expectedUntil.load();
    int count = m_count.load();
    while (count > 0) {
        if (m_count.compare_exchange_weak(count, count - 1)) {
            if (expected != 0) {
                m_expectedUntil.compare_exchange_strong(expected, 0);
            }
            return true;
        }
    }
    return false;
}

// A waiter counts itself in and reads the wake word before it looks at the
// count; Post adds the count before it looks for waiters, and moves the word
// before it wakes one (all sequentially consistent). So either the waiter
// sees the count, or Post sees the waiter and moves the word after the
// waiter read it, and the waiter's park returns at once or is woken. Close
// moves the word after it clears the valid flag, to the same effect.
int CSyncSemaphore::WaitSlowly(int ms)
{
    const bool forever = ms < 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    for (;;) {
        // Whatever the watch saw, a count or a close, is taken or reported
        // below without parking.
        WatchWhileExpected(deadline, forever);
        m_waiters.fetch_add(1);
        const uint32_t seen = m_wakes.load();
        int result = -1;
        int left = -1;
        if (!m_valid.load()) {
            result = 3;
        } else if (TryTake()) {
            result = 0;
        } else if (!forever) {
            const auto now = Clock::now();
            if (now >= deadline) {
                result = 1;
            } else {
                // Rounded up, so that the last look comes after the deadline.
                left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
            }
        }
        if (result < 0) {
            const auto now = Clock::now();
            const auto back = ParkUntil(forever ? Clock::time_point::max() : deadline);
            if (back < (forever ? Clock::time_point::max() : deadline) && back > now) {
                // A count is due before the deadline: back to watch for it then.
                ovplat::WaitOnWordFor(m_wakes, seen, std::chrono::ceil<std::chrono::microseconds>(back - now));
            } else {
                ovplat::WaitOnWord(m_wakes, seen, left);
            }
        }
        m_waiters.fetch_sub(1);
        if (result >= 0) {
            return result;
        }
    }
}

void CSyncSemaphore::WatchWhileExpected(Clock::time_point deadline, bool forever)
{
    Clock::rep expected = m_expectedUntil.load();
    if (expected == 0 || !kIdlePolicy.Watches()) {
        return;
    }
    const Clock::time_point end{Clock::duration(expected)};
    const Clock::time_point until = forever ? end : std::min(deadline, end);
    const auto now = Clock::now();
    if (now >= end) {
        m_expectedUntil.compare_exchange_strong(expected, 0);  // a window that has passed
        return;
    }
    if (now < Clock::time_point(Clock::duration(m_expectedFrom.load()))) {
        return;  // not yet due: the waiter parks until it is
    }
    (void)kIdlePolicy.WatchUntil(until, [this] { return m_count.load() > 0 || !m_valid.load(); });
}

Clock::time_point CSyncSemaphore::ParkUntil(Clock::time_point deadline) const
{
    if (m_expectedUntil.load() == 0 || !kIdlePolicy.Watches()) {
        return deadline;
    }
    return std::min(deadline, Clock::time_point(Clock::duration(m_expectedFrom.load())));
}

void CSyncSemaphore::ExpectSoon(std::chrono::microseconds window)
{
    Expect(Clock::now(), window);
}

void CSyncSemaphore::Expect(Clock::time_point from, std::chrono::microseconds window)
{
    if (!kIdlePolicy.Watches()) {
        return;  // nobody would watch: a parked waiter is left asleep
    }
    // The start before the end: a waiter that reads the new end with the
    // old start only watches a little early.
    m_expectedFrom.store(from.time_since_epoch().count());
    m_expectedUntil.store((from + window).time_since_epoch().count());
    if (m_waiters.load() > 0) {
        // Woken to watch now, or to park again until the count is due.
        m_wakes.fetch_add(1);
        ovplat::WakeOneOnWord(m_wakes);
    }
}

int CSyncSemaphore::Wait()
{
    if (!m_valid.load()) {
        return 3;
    }
    if (TryTake()) {
        return 0;
    }
    return WaitSlowly(-1);
}

int CSyncSemaphore::TimedWait(int ms)
{
    if (ms < 0 || !m_valid.load()) {
        return 3;
    }
    if (TryTake()) {
        return 0;
    }
    return WaitSlowly(ms);
}

int CSyncSemaphore::Post(int wakeAt)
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
    if (count + 1 >= wakeAt) {
        WakeWaiter();
    }
    return 0;
}

void CSyncSemaphore::WakeWaiter()
{
    if (m_waiters.load() > 0 && m_count.load() > 0) {
        m_wakes.fetch_add(1);
        ovplat::WakeOneOnWord(m_wakes);
    }
}

}  // namespace ov
