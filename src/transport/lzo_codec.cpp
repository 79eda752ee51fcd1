#include "transport/lzo_codec.h"

#include <lzo/lzo1x.h>

#include <mutex>

namespace ov::transport {
namespace {

// lzo_init checks that the library was built for this ABI; it needs to run
// once per process, before the first (de)compression.
bool LzoReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

}  // namespace

CLzoCodec::CLzoCodec()
    // new[] returns memory aligned for any fundamental type, which covers the
    // alignment LZO asks of its work memory (lzo_align_t).
    : m_work(new unsigned char[LZO1X_1_MEM_COMPRESS])
{
    LzoReady();
}

CLzoCodec::~CLzoCodec() = default;

std::optional<size_t> CLzoCodec::Compress(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    // LZO1X-1 writes without bounds checks, so the worst case must fit.
    if (!LzoReady() || out.size() < MaxCompressedSize(in.size())) {
        return std::nullopt;
    }
    lzo_uint outLen = out.size();
    int rc = lzo1x_1_compress(in.data(), in.size(), out.data(), &outLen, m_work.get());
    if (rc != LZO_E_OK) {
        return std::nullopt;
    }
    return static_cast<size_t>(outLen);
}

std::optional<size_t> CLzoCodec::Decompress(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    if (!LzoReady()) {
        return std::nullopt;
    }
    lzo_uint outLen = out.size();
    int rc = lzo1x_decompress_safe(in.data(), in.size(), out.data(), &outLen, nullptr);
    if (rc != LZO_E_OK) {
        return std::nullopt;
    }
    return static_cast<size_t>(outLen);
}

}  // namespace ov::transport
