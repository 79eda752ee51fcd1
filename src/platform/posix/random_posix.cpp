// POSIX back end of the random source.
#include "platform/random.h"

#include <sys/random.h>
#include <cerrno>

namespace ovplat {

bool RandomBytes(void* buffer, size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace ovplat
