// The callbacks of an instance under way, and Release's wait for them.
#include "protocol/instance_info.h"

#include <algorithm>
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
    // The callbacks this thread is inside, of any instance, do not count
    // while it waits: they cannot end before the wait does. A callback that
    // releases its own instance thus waits for no one but the others, and
    // two callbacks that each release the other's instance do not wait for
    // each other for ever.
    const int depth = std::min(t_depth, kMaxNested);
    for (int i = 0; i < depth; ++i) {
        t_inside[i]->running.fetch_sub(1);
    }
    while (running.load() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (int i = 0; i < depth; ++i) {
        t_inside[i]->running.fetch_add(1);
    }
}

}  // namespace ov
