// Linux back end of parking on a word: the futex system call.
#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/wait_word.h"

namespace ovplat {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the futex word is the atomic's own storage");

long Futex(std::atomic<uint32_t>& word, int op, uint32_t value, const timespec* timeout)
{
    return ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), op | FUTEX_PRIVATE_FLAG, value, timeout, nullptr,
                     0);
}

}  // namespace

bool WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected, int timeoutMs)
{
    if (timeoutMs < 0) {
        Futex(word, FUTEX_WAIT, expected, nullptr);
        return true;
    }
    // The time-out is relative. A wait cut short by a signal returns early;
    // the caller keeps its own deadline and comes back.
    const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
    return Futex(word, FUTEX_WAIT, expected, &timeout) == 0 || errno != ETIMEDOUT;
}

bool WaitOnWordFor(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::microseconds timeout)
{
    if (timeout.count() < 0) {
        return WaitOnWord(word, expected, -1);
    }
    const timespec relative{static_cast<time_t>(timeout.count() / 1000000),
                            static_cast<long>(timeout.count() % 1000000) * 1000L};
    return Futex(word, FUTEX_WAIT, expected, &relative) == 0 || errno != ETIMEDOUT;
}

void UsePreciseTimers()
{
    // One microsecond, in nanoseconds; a failure only leaves the default.
    (void)::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
}

void WakeOneOnWord(std::atomic<uint32_t>& word)
{
    Futex(word, FUTEX_WAKE, 1, nullptr);
}

void WakeAllOnWord(std::atomic<uint32_t>& word)
{
    Futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

}  // namespace ovplat
