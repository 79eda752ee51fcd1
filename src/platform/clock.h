// Clocks of the system: a millisecond tick, a high-resolution counter, the
// wall clock and the local calendar time. Any thread may call them.
#pragma once

#include <cstdint>

namespace ovplat {

// Milliseconds since an arbitrary start (system boot); wraps at 2^32.
uint32_t TickCountMs();

// A monotonic counter and its ticks per second; frequency 0 means no counter.
uint64_t PerfCounter();
uint64_t PerfFrequency();

// Seconds since 1970 (UTC).
int64_t UnixSeconds();

struct SLocalTime {
    int year = 0;   // e.g. 2026
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
SLocalTime LocalNow();

}  // namespace ovplat
