// CPushLine: a push line that the library builds itself, in the gateway's
// form, from the fields of an answer or record line. Each line is written
// down as a table of cells in field order, so that the position of every
// value can be checked by eye against the line's layout:
//
//     constexpr SCell kOrderLine[] = {
//         "B", "", "", "16002", "", "", "", kUser,   // fields 0..7
//         A(4, 32),                                  // fields 8..36 = A4..A32
//         "0", "", "", "0", A(33, 41),               // fields 37..49
//     };
//     static_assert(FieldCount(kOrderLine) == 50);
//     CPushLine line(kOrderLine, answer, login.UserID);
//     line.Set(14, statusText);                      // a field changed after
//     line.WriteTo(msg.Text);
//
// A fixed cell is put as it stands ("" is an empty field); A(k) is field k
// of the source line as the row reader gives it (one blank when empty or
// missing); A(first, last) is fields first..last of the source in turn; kUser
// and kKey are the two texts given to the constructor (the login's user
// number and an order key). The fields are joined with '|' without a
// trailing separator and without trimming, and the text is cut to what a
// message record carries.
//
// A local object of the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/row_reader.h"

namespace ov {

struct SCell {
    enum EKind : uint8_t { Fixed, Source, User, Key };

    // A fixed text (a literal of the line's table).
    constexpr SCell(const char* fixed) : kind(Fixed), text(fixed) {}  // NOLINT(google-explicit-constructor)
    constexpr SCell(EKind k, int firstField, int lastField) : kind(k), first(firstField), last(lastField) {}

    EKind kind;
    const char* text = "";
    int first = 0;
    int last = -1;
};

// Field k of the source line.
constexpr SCell A(int k)
{
    return {SCell::Source, k, k};
}
// Fields first..last of the source line, in turn.
constexpr SCell A(int first, int last)
{
    return {SCell::Source, first, last};
}
inline constexpr SCell kUser{SCell::User, 0, 0};
inline constexpr SCell kKey{SCell::Key, 0, 0};

// The number of fields that a table of cells makes.
constexpr size_t FieldCount(std::span<const SCell> cells)
{
    size_t n = 0;
    for (const SCell& cell : cells) {
        n += cell.kind == SCell::Source ? static_cast<size_t>(cell.last - cell.first + 1) : 1;
    }
    return n;
}

class CPushLine {
public:
    static constexpr size_t kMaxLine = 2048;

    CPushLine(std::span<const SCell> cells, const CRow& source, std::string_view user = {}, std::string_view key = {});

    [[nodiscard]] size_t Count() const { return m_fields.size(); }
    [[nodiscard]] std::string_view operator[](size_t index) const
    {
        return index < m_fields.size() ? std::string_view(m_fields[index]) : std::string_view();
    }
    // Replaces field `index`; a field beyond the end extends the line.
    CPushLine& Set(size_t index, std::string_view text);

    [[nodiscard]] std::string Join() const;
    // The joined line and a NUL into a record's text (cleared first), cut to
    // 2,048 characters.
    template <size_t N>
    void WriteTo(char (&text)[N]) const
    {
        WriteTo(text, N);
    }
    void WriteTo(char* text, size_t size) const;

private:
    std::vector<std::string> m_fields;
};

}  // namespace ov
