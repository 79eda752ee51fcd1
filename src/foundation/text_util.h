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

// The one copy of a text into a fixed array: at most N - 1 characters, cut
// rather than refused, then a NUL. The bytes behind the NUL are left as they
// were: a record that echoes the caller's request keeps the caller's bytes
// there. A string_view, a std::string or a NUL-ended const char* (never
// NULL) may be given.
template <size_t N>
void SetText(char (&field)[N], std::string_view text)
{
    static_assert(N > 0);
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < n; ++i) {
        field[i] = text[i];
    }
    field[n] = '\0';
}

// The same from another fixed array, read no further than its width: a
// caller's record need not end its texts with a NUL.
template <size_t N, size_t M>
void SetText(char (&field)[N], const char (&text)[M])
{
    size_t length = 0;
    while (length < M && text[length] != '\0') {
        ++length;
    }
    SetText(field, std::string_view(text, length));
}

}  // namespace ov
