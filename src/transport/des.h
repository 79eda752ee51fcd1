// DES (FIPS 46) in ECB mode: the block cipher of enciphered frame bodies.
//
// A CDes holds the sixteen round keys of one 8-byte key and nothing else. It
// is small (128 bytes) and meant to live on the caller's stack for the span of
// one frame, or inside the object that uses it; there is no shared state, so
// any number of threads may cipher at once with their own objects. One object
// may be read by several threads at once (the cipher operations are const).
//
// The eight parity bits of the key (the low bit of each byte) are ignored, as
// DES prescribes; keys are not checked for parity or weakness.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ov::transport {

class CDes {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kKeySize = 8;

    explicit CDes(std::span<const uint8_t, kKeySize> key) { SetKey(key); }

    void SetKey(std::span<const uint8_t, kKeySize> key);

    void EncryptBlock(std::span<const uint8_t, kBlockSize> in, std::span<uint8_t, kBlockSize> out) const;
    void DecryptBlock(std::span<const uint8_t, kBlockSize> in, std::span<uint8_t, kBlockSize> out) const;

    // ECB over whole blocks, in place. A trailing part shorter than a block is
    // left as it is; frame bodies are always padded to whole blocks first.
    void Encrypt(std::span<uint8_t> data) const;
    void Decrypt(std::span<uint8_t> data) const;

private:
    // Round key r as two words laid out for the round function: see des.cpp.
    std::array<std::array<uint32_t, 2>, 16> m_round{};

    uint64_t Cipher(uint64_t block, bool decrypt) const;
    void CipherPair(uint64_t& a, uint64_t& b, bool decrypt) const;
    void Ecb(std::span<uint8_t> data, bool decrypt) const;
};

}  // namespace ov::transport
