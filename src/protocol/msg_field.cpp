#include "protocol/msg_field.h"

#include <type_traits>

namespace ov {
// The record is copied as raw bytes into queues and flow files.
static_assert(std::is_trivially_copyable_v<SOVFMsgField>);
static_assert(std::is_standard_layout_v<SOVFMsgField>);
}  // namespace ov
