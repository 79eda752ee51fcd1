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
    size_t len = std::strlen(text);
    size_t start = 0;
    while (start < len && text[start] == ' ') {
        ++start;
    }
    size_t end = len;
    while (end > start && text[end - 1] == ' ') {
        --end;
    }
    if (start > 0) {
        std::memmove(text, text + start, end - start);
    }
    text[end - start] = '\0';
    return text;
}

}  // namespace ov
