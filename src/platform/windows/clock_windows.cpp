// Windows back end of the clocks.
#include <windows.h>

#include <ctime>

#include "platform/clock.h"

namespace ovplat {

uint32_t TickCountMs()
{
    return static_cast<uint32_t>(::GetTickCount64());
}

uint64_t PerfCounter()
{
    LARGE_INTEGER value{};
    ::QueryPerformanceCounter(&value);
    return static_cast<uint64_t>(value.QuadPart);
}

uint64_t PerfFrequency()
{
    LARGE_INTEGER value{};
    if (!::QueryPerformanceFrequency(&value)) {
        return 0;
    }
    return static_cast<uint64_t>(value.QuadPart);
}

SLocalTime LocalNow()
{
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    SLocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    return t;
}

}  // namespace ovplat
