// The parts of the clocks that are the same on every system: the C
// library's wall clock.
#include <ctime>

#include "platform/clock.h"

namespace ovplat {

int64_t UnixSeconds()
{
    return static_cast<int64_t>(::time(nullptr));
}

}  // namespace ovplat
