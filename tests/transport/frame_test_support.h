// What the frame tests share: a predictable source of the keys that rolling
// frames carry, a fixed initial key, and hex conversions.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transport/frame_codec.h"

namespace ov::transport::test {

// Keys "10000001", "10000002", ... from the last ResetCountingKeys on.
inline thread_local uint32_t t_keyCount = 0;

inline void ResetCountingKeys()
{
    t_keyCount = 0;
}

inline bool CountingKeys(std::span<uint8_t, kRandomKeySize> key)
{
    char text[kRandomKeySize];
    std::to_chars(text, text + sizeof(text), 10'000'000u + ++t_keyCount);
    std::memcpy(key.data(), text, sizeof(text));
    return true;
}

inline constexpr std::string_view kInitKeyText = "ovtrade-initial-key-0001";

inline std::span<const uint8_t, kInitKeySize> InitKey()
{
    return std::span<const uint8_t, kInitKeySize>(reinterpret_cast<const uint8_t*>(kInitKeyText.data()), kInitKeySize);
}

inline std::span<const uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::vector<uint8_t> FromHex(std::string_view hex)
{
    std::vector<uint8_t> out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, out[i], 16);
    }
    return out;
}

inline std::string ToHex(std::span<const uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// A codec of the protocol with the fixed initial key in force and keys
// counted from "10000001" on.
inline void Prepare(CFrameCodec& codec, int protocol)
{
    codec.SetProtocol(protocol);
    codec.SetInitKey(InitKey());
    codec.ResetKeys();
}

// Text of `size` bytes: mostly repeated words (LZO shrinks it) or, when
// `noisy`, bytes of a fixed pseudo-random sequence (LZO cannot).
inline std::string MakeText(size_t size, bool noisy)
{
    std::string text;
    uint32_t x = 12345;
    static constexpr std::string_view kWords = "A|0|6021|IF2406|buy|open|10|3500.2|";
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        text += noisy ? static_cast<char>(x >> 23) : kWords[i % kWords.size()];
    }
    return text;
}

}  // namespace ov::transport::test
