// Windows back end of parking on a word: WaitOnAddress (Windows 8 and later).
#include <windows.h>

#include "platform/wait_word.h"

namespace ovplat {
namespace {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the address waited on is the atomic's own storage");

void* Address(std::atomic<uint32_t>& word)
{
    return static_cast<void*>(&word);
}

}  // namespace

bool WaitOnWord(std::atomic<uint32_t>& word, uint32_t expected, int timeoutMs)
{
    const DWORD wait = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // A wake-up may come without a change of the word, so true only tells the caller to look at it
    // again.
    if (::WaitOnAddress(Address(word), &expected, sizeof expected, wait)) {
        return true;
    }
    // Only a timeout gives false; any other failure sends the caller back to check the word.
    return ::GetLastError() != ERROR_TIMEOUT;
}

bool WaitOnWordFor(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::microseconds timeout)
{
    if (timeout.count() < 0) {
        return WaitOnWord(word, expected, -1);
    }
    // Rounded up, so 300 us waits 1 ms and not 0, which would turn a waiting loop into a busy one.
    return WaitOnWord(word, expected, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count()));
}

void UsePreciseTimers() {}

void WakeOneOnWord(std::atomic<uint32_t>& word)
{
    ::WakeByAddressSingle(Address(word));
}

void WakeAllOnWord(std::atomic<uint32_t>& word)
{
    ::WakeByAddressAll(Address(word));
}

}  // namespace ovplat
