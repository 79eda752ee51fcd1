// CRow: one answer, record or push line split at '|', read by field number.
//
//     CRow row(msg.Text);
//     SetText(out.TradingDay, row[3]);
//     out.Direction = row.Code(7, Dict::DirectionIn);
//     out.Volume = row.Int(9);
//
// As the protocol reads lines: a field beyond the end, and an empty field,
// read as one blank; numbers are the leading decimal digits of a field (with
// an optional sign and, for Double, a fraction), 0 when there are none, and
// never overflow: an integer beyond the range of int saturates. Texts are
// copied into fixed fields cut to their width.
//
// A local object of the calling thread; it keeps its own copy of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/code_dict.h"
#include "foundation/slist.h"
#include "foundation/text_util.h"

namespace ov {

class CRow {
public:
    explicit CRow(const char* line, char separator = '|');
    CRow(const CRow&) = delete;
    CRow& operator=(const CRow&) = delete;

    [[nodiscard]] int Count() const { return m_fields.GetCount(); }
    // The field's text (" " for an empty or missing field).
    std::string_view operator[](int index) const;
    [[nodiscard]] int Int(int index) const;
    [[nodiscard]] long long Int64(int index) const;
    [[nodiscard]] double Double(int index) const;
    // The field's first character, translated by a code dictionary.
    [[nodiscard]] char Code(int index, int dictionary) const;
    // The field's first character as it stands.
    [[nodiscard]] char Char(int index) const;
    // true for a field that is "" or " ".
    [[nodiscard]] bool IsBlank(int index) const;

private:
    mutable CSList m_fields;
};

// A gateway's refusal of a request: "N" in field 3 of its answer, and
// nothing else (" " included) is one. ErrorID is field 4 read as a number
// and ErrorMsg field 5. Field 4 may read as 0 (empty, "0", no digits), and
// 0 is success to every callback: such a refusal takes
// kRefusalWithoutCode, so that no refusal is ever told as a success.
inline constexpr int kRefusalWithoutCode = -2000;

struct SRefusal {
    int errorId;
    std::string_view errorMsg;  // a view into the row
};

// The refusal of an answer line, or nothing when it is not one.
std::optional<SRefusal> RefusalOf(const CRow& answer);

// Field `index` of a line as CRow reads it (" " for an empty or missing
// field), found without splitting the rest of the line: for a look at one
// or two fields of a long line.
std::string_view FieldOf(std::string_view line, int index, char separator = '|');

// Leading-number readers, as the decoders read numbers: optional blanks, an
// optional sign, digits (and a fraction for ToDouble); 0 without digits.
int ToInt(std::string_view text);
long long ToInt64(std::string_view text);
double ToDouble(std::string_view text);

}  // namespace ov
