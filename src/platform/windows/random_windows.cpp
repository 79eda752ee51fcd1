// Windows back end of the random source: the system's preferred generator.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>

#include "platform/random.h"

namespace ovplat {

bool RandomBytes(void* buffer, size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ULONG piece = static_cast<ULONG>(std::min<size_t>(size, 1u << 20));
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
            return false;
        }
        out += piece;
        size -= piece;
    }
    return true;
}

}  // namespace ovplat
