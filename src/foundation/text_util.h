// Bounded text copies and formatting. Every fixed-width text field of the
// library's records and command lines is written through these, so a text
// that is too long is cut, never refused, and always ends with a NUL.
// Pure functions of their arguments; any thread may call them.
#pragma once

#include <cstddef>
#include <string_view>

namespace ov {

// Copies at most n characters of src and a NUL: dst needs n + 1 bytes.
// NULL or empty src gives the empty text; NULL dst writes nothing and
// returns NULL.
char* safe_strncpy(char* dst, const char* src, int n);

// vsnprintf into size bytes with a NUL always at buf[size - 1]. Returns the
// number of characters written, or -1 when the text was cut.
int safe_snprintf(char* buf, int size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// strncpy of exactly size bytes (NUL-filled), then NUL at dst[size - 1].
char* strncpy_term(char* dst, const char* src, int size);

// Removes blanks (' ' only) at both ends, in place.
char* trim_spaces(char* text);

// The part of text without any of the characters of `blanks` at either end;
// a text of blanks only gives an empty view. Every trimming of the library
// is this one, each caller naming its own blanks.
std::string_view TrimmedView(std::string_view text, std::string_view blanks = " ");

// Copies a text into a fixed array, cut to the array's size less one.
template <size_t N>
void SetText(char (&field)[N], std::string_view text)
{
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < n; ++i) {
        field[i] = text[i];
    }
    field[n] = '\0';
}

}  // namespace ov
