// Reading the fixed text fields of records: a field's text ends at its
// first NUL or at the end of the array, whichever comes first, so a record
// whose field was filled to the brim is never read past it.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace ov {

template <size_t N>
std::string_view FieldView(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(FieldView(field));
}

// The field's text equals `text` (NULL counts as the empty text).
template <size_t N>
bool FieldEquals(const char (&field)[N], const char* text)
{
    return FieldView(field) == std::string_view(text != nullptr ? text : "");
}

// "" or " ": how the gateway and the application leave a field unset.
inline bool IsBlankText(std::string_view text)
{
    return text.empty() || text == " ";
}

}  // namespace ov
