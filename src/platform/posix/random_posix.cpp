// POSIX back end of the random source. The bytes come from getrandom; each
// thread draws them a block at a time, so that a frame's key costs no
// system call. A forked child throws the blocks it inherited away (they
// are its parent's), and nothing drawn is handed out twice.
#include "platform/random.h"

#include <pthread.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace ovplat {
namespace {

std::atomic<unsigned> g_forks{0};

void OnFork()
{
    g_forks.fetch_add(1);
}

bool SystemRandom(unsigned char* out, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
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

struct SBlock {
    static constexpr size_t kSize = 256;
    std::array<unsigned char, kSize> bytes{};
    size_t used = kSize;
    unsigned forks = 0;
    // No destructor: a thread-local object with one would keep the library
    // from being unloaded.
};

}  // namespace

bool RandomBytes(void* buffer, size_t size)
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &OnFork); });
    auto* out = static_cast<unsigned char*>(buffer);
    if (size > SBlock::kSize / 4) {
        return SystemRandom(out, size);
    }
    thread_local SBlock block;
    if (block.forks != g_forks.load()) {
        block.used = SBlock::kSize;
        block.forks = g_forks.load();
    }
    while (size > 0) {
        if (block.used == SBlock::kSize) {
            if (!SystemRandom(block.bytes.data(), block.bytes.size())) {
                return false;
            }
            block.used = 0;
        }
        const size_t n = std::min(size, SBlock::kSize - block.used);
        std::memcpy(out, block.bytes.data() + block.used, n);
        // What was handed out does not stay behind in the block.
        std::memset(block.bytes.data() + block.used, 0, n);
        block.used += n;
        out += n;
        size -= n;
    }
    return true;
}

}  // namespace ovplat
