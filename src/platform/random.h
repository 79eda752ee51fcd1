// The system's source of unpredictable bytes. Any thread may call it.
#pragma once

#include <cstddef>

namespace ovplat {

// Fills the buffer; false when the system could not deliver.
bool RandomBytes(void* buffer, size_t size);

}  // namespace ovplat
