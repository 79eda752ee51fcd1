/*
 * Copies, formats and trims NUL-ended text in buffers that the caller owns. trim_spaces takes its
 * range from TrimmedView and shifts those bytes to the front, so both cut by the same rule.
 */
#include "foundation/text_util.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ov {

char* safe_strncpy(char* dst, const char* src, int n)
{
    if (dst == nullptr) {
        return nullptr;
    }
    int i = 0;
    if (src != nullptr) {
        for (; i < n && src[i] != '\0'; ++i) {
            dst[i] = src[i];
        }
    }
    // At most n here: with n = 3 and "abcd" the NUL goes to dst[3], the fourth byte.
    dst[i] = '\0';
    return dst;
}

int safe_snprintf(char* buf, int size, const char* format, ...)
{
    if (buf == nullptr || size <= 0 || format == nullptr) {
        return -1;
    }
    va_list args;
    va_start(args, format);
    int r = std::vsnprintf(buf, static_cast<size_t>(size), format, args);
    va_end(args);
    buf[size - 1] = '\0';
    // vsnprintf returns the length the whole text needs, without the NUL, so "abcd" with size 4
    // leaves "abc" and gives -1.
    return (r < 0 || r >= size) ? -1 : r;
}

char* strncpy_term(char* dst, const char* src, int size)
{
    if (dst == nullptr || size <= 0) {
        return dst;
    }
    int i = 0;
    if (src != nullptr) {
        for (; i < size && src[i] != '\0'; ++i) {
            dst[i] = src[i];
        }
    }
    for (; i < size; ++i) {
        dst[i] = '\0';
    }
    dst[size - 1] = '\0';
    return dst;
}

char* trim_spaces(char* text)
{
    if (text == nullptr) {
        return text;
    }
    const std::string_view kept = TrimmedView(text);
    // The kept part overlaps its destination, hence memmove; a text of blanks skips it and is
    // ended at text[0].
    if (!kept.empty() && kept.data() != text) {
        std::memmove(text, kept.data(), kept.size());
    }
    text[kept.size()] = '\0';
    return text;
}

std::string_view TrimmedView(std::string_view text, std::string_view blanks)
{
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return text.substr(text.size());
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace ov
