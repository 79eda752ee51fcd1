// POSIX back end of the clocks.
#include "platform/clock.h"

#include <ctime>

namespace ovplat {

uint32_t TickCountMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t PerfCounter()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t PerfFrequency()
{
    return 1000000000u;
}

SLocalTime LocalNow()
{
    // localtime_r takes the C library's time-zone lock and reads the zone
    // again on every call; log lines ask many times a second, so each thread
    // keeps the fields of the last second it asked for.
    thread_local time_t cachedSecond = -1;
    thread_local SLocalTime cached;
    const time_t now = ::time(nullptr);
    if (now == cachedSecond) {
        return cached;
    }
    tm parts{};
    ::localtime_r(&now, &parts);
    SLocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    cachedSecond = now;
    cached = t;
    return t;
}

}  // namespace ovplat
