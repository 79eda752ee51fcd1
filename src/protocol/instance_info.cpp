// The callbacks of an instance under way, and Release's wait for them.
#include "protocol/instance_info.h"

#include <chrono>
#include <thread>

namespace ov {

namespace {

// The instances whose callbacks this thread is inside, innermost last. Plain
// data, so that the thread-local storage has no destructor (which would keep
// the library loaded).
constexpr int kMaxNested = 16;
thread_local const SInstanceCallbacks* t_inside[kMaxNested];
thread_local int t_depth = 0;

int CallsOnThisThread(const SInstanceCallbacks* owner)
{
    int calls = 0;
    for (int i = 0; i < t_depth && i < kMaxNested; ++i) {
        calls += t_inside[i] == owner ? 1 : 0;
    }
    return calls;
}

}  // namespace

bool SInstanceCallbacks::Enter() const
{
    // Counted before the flag is read, and Release sets the flag before it
    // reads the count: either Release waits for this callback, or this
    // callback sees the flag and is not made.
    running.fetch_add(1);
    if (released.load()) {
        running.fetch_sub(1);
        return false;
    }
    if (t_depth < kMaxNested) {
        t_inside[t_depth] = this;
    }
    ++t_depth;
    return true;
}

void SInstanceCallbacks::Leave() const
{
    --t_depth;
    running.fetch_sub(1);
}

void SInstanceCallbacks::WaitForCallbacks() const
{
    const int own = CallsOnThisThread(this);
    while (running.load() > own) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace ov
