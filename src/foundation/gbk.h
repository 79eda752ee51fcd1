// Chinese texts of the library: written in UTF-8 in the source, so they stay
// readable and searchable, and turned into GBK bytes at compile time, whatever
// the compiler's execution character set.
//
//   const char* ok = OV_GBK("正确");   // the GBK bytes, NUL-terminated
//
// The conversion covers ASCII and the characters of gbk_table.h; any other
// character is a compile-time error.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "foundation/gbk_table.h"

namespace ov {
namespace gbk_detail {

template <size_t N>
struct CUtf8Literal {
    char bytes[N] = {};
    consteval CUtf8Literal(const char (&text)[N])  // NOLINT(google-explicit-constructor)
    {
        for (size_t i = 0; i < N; ++i) {
            bytes[i] = text[i];
        }
    }
};

constexpr uint16_t Lookup(char32_t codePoint)
{
    size_t lo = 0;
    size_t hi = sizeof(kGbkTable) / sizeof(kGbkTable[0]);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kGbkTable[mid].codePoint == codePoint) {
            return kGbkTable[mid].gbk;
        }
        if (kGbkTable[mid].codePoint < codePoint) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    throw "character missing from the GBK table";  // not a constant expression: compile error
}

template <CUtf8Literal Text>
constexpr auto Convert()
{
    constexpr size_t N = sizeof(Text.bytes);
    std::array<char, N> out{};
    size_t o = 0;
    for (size_t i = 0; i + 1 < N && Text.bytes[i] != '\0';) {
        const auto b0 = static_cast<unsigned char>(Text.bytes[i]);
        if (b0 < 0x80) {
            out[o++] = static_cast<char>(b0);
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t len = 0;
        if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            len = 4;
        } else {
            throw "malformed UTF-8";
        }
        for (size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(Text.bytes[i + k]) & 0x3F);
        }
        const uint16_t code = Lookup(cp);
        out[o++] = static_cast<char>(code >> 8);
        out[o++] = static_cast<char>(code & 0xFF);
        i += len;
    }
    out[o] = '\0';
    return out;
}

template <CUtf8Literal Text>
inline constexpr auto kConverted = Convert<Text>();

}  // namespace gbk_detail

template <gbk_detail::CUtf8Literal Text>
constexpr const char* Gbk()
{
    return gbk_detail::kConverted<Text>.data();
}

}  // namespace ov

#define OV_GBK(text) (::ov::Gbk<text>())
