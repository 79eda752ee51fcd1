// micro_ticks: the high-resolution counter in microseconds, low 32 bits.
// It wraps after about 71.6 minutes; take differences as uint32_t.
#pragma once

#include <cstdint>

namespace ov {

uint32_t micro_ticks();

}  // namespace ov
