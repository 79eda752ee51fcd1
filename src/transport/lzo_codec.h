// LZO1X compression of frame bodies, over liblzo2.
//
// A CLzoCodec owns the work memory that LZO1X-1 compression needs (128 KiB on
// a 64-bit host), allocated once by the constructor; a connection's frame
// codec keeps one, so connections never wait for each other. Compress uses
// that memory and may be called by one thread at a time per object;
// Decompress needs no work memory and any thread may call it.
//
// The library's one-time initialisation runs on first construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace ov::transport {

class CLzoCodec {
public:
    CLzoCodec();
    ~CLzoCodec();
    CLzoCodec(const CLzoCodec&) = delete;
    CLzoCodec& operator=(const CLzoCodec&) = delete;

    // The longest output LZO1X may produce for n input bytes (incompressible
    // input grows a little).
    static constexpr size_t MaxCompressedSize(size_t n) { return n + n / 16 + 64 + 3; }

    // LZO1X-1 of `in` into `out`; the compressed length, or nullopt when `out`
    // is shorter than MaxCompressedSize(in.size()) or the library failed.
    std::optional<size_t> Compress(std::span<const uint8_t> in, std::span<uint8_t> out);

    // Bounds-checked decompression of one complete LZO1X stream into `out`;
    // the decompressed length, or nullopt when the input is damaged, does not
    // end exactly with the stream, or would not fit into `out`.
    static std::optional<size_t> Decompress(std::span<const uint8_t> in, std::span<uint8_t> out);

private:
    std::unique_ptr<unsigned char[]> m_work;
};

}  // namespace ov::transport
