/*
 * Scales the performance counter to microseconds, reading its frequency once.
 */
#include "foundation/time_util.h"

#include "platform/clock.h"

namespace ov {

uint32_t micro_ticks()
{
    static const uint64_t frequency = ovplat::PerfFrequency();
    if (frequency == 0) {
        return 0;
    }
    const uint64_t counter = ovplat::PerfCounter();
    // counter * 1e6 / frequency, rounded, without overflowing 64 bits.
    const uint64_t whole = counter / frequency;
    const uint64_t rest = counter % frequency;
    // At 10,000,000 ticks per second, counter 25,000,007 gives whole 2 and rest 5,000,007, hence
    // 2,500,001.
    const uint64_t micros = whole * 1000000u + (rest * 1000000u + frequency / 2) / frequency;
    return static_cast<uint32_t>(micros);
}

}  // namespace ov
