// CLineWriter: builds one request line of the text protocol from fields
// placed by their number, so that each request reads as its field table:
//
//     CLineWriter line(nRequestID, Func::Logout);
//     line.At(4, p->BrokerID, login.ProductInfo, p->UserID, login.Password);
//     line.WriteTo(msg.Text);   // "R||7|6061|0001|other#OVF|8001|pw|"
//
// Field 0 is "R", field 1 stays empty (the bridge puts the host's MAC text
// there), field 2 is the request ID, field 3 the function. A value is written
// by its type: a text up to its NUL (a char array never past its end), an int
// in decimal, a double with six decimals (whatever the host's locale), a char
// as one character, and a NUL char as an empty field. Fields not given are
// empty; the line ends with '|' after its last field.
//
// A line that would not say what its fields say is faulty, and Fault()
// names the first field at fault: a text or code holding '|' (it would
// shift every later field), a price that is not a finite number, or the
// field in which the line runs past kMaxLine characters (a message record
// holds no more, and a cut line is another request). The request road sends
// no faulty line; WriteTo, for lines the library makes itself, cuts to fit.
//
// A local object of the calling thread; nothing is shared.
#pragma once

#include <array>
#include <bitset>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The fields of a query line that hold the login's values or the trading
// day. A query may wait in the library until a login completes, and it goes
// out with the values of that login, not with those at its call (empty
// before the first login, another user's or password after a new login).
// Bit k of the mask stands for field k: 4 to 7 take the login's broker,
// product text, user and password, a field from 8 on the trading day.
namespace LateField {
inline constexpr size_t kFirstLogin = 4;
inline constexpr size_t kLastLogin = 7;
inline constexpr size_t kLimit = 32;  // fields from here on are never marked
}  // namespace LateField

// Why a line cannot go out as built, and the number of the field at fault.
struct SLineFault {
    enum class EKind { Separator, NotFinite, TooLong };
    EKind kind;
    size_t field;
};

// The reason as the API log gives it; never the value itself, which may be
// a password.
const char* Describe(SLineFault::EKind kind);

class CLineWriter {
public:
    static constexpr size_t kMaxFields = 64;
    static constexpr size_t kMaxLine = 2048;

    // A request line: "R", empty, the request ID, the function.
    CLineWriter(int requestId, int function);
    // Field 2 as given (for example "0" or empty) rather than a number.
    CLineWriter(std::string_view field2, int function);

    // Places values into consecutive fields from `index` on.
    template <typename... Values>
    CLineWriter& At(size_t index, const Values&... values)
    {
        (Put(index++, values), ...);
        return *this;
    }

    // Makes the line at least `count` fields long (trailing empty fields).
    CLineWriter& Fields(size_t count);

    // Marks field `index` (below LateField::kLimit) as a late field: it is
    // written now with the value at hand and again when the query is sent.
    CLineWriter& Late(size_t index);
    [[nodiscard]] uint32_t LateFields() const { return m_late; }

    [[nodiscard]] std::string Build() const;
    // The first field at fault, in field order; a length fault comes last.
    [[nodiscard]] std::optional<SLineFault> Fault() const;
    // The field of a finished line in which it passes kMaxLine characters.
    [[nodiscard]] static std::optional<SLineFault> LengthFault(std::string_view line);
    // Writes the line and a NUL into a record's text, cut to fit.
    template <size_t N>
    void WriteTo(char (&text)[N]) const
    {
        WriteTo(text, N);
    }
    void WriteTo(char* text, size_t size) const;

private:
    // The field's text, to be rewritten; a field past kMaxFields writes
    // nowhere.
    std::string& Slot(size_t index);
    // Runtime texts (std::string, const char*) arrive here; char arrays take
    // the overload below, which never reads past the array.
    void Put(size_t index, std::string_view text) { Slot(index).assign(text); }
    template <size_t N>
    void Put(size_t index, const char (&text)[N])
    {
        size_t n = 0;
        while (n < N && text[n] != '\0') {
            ++n;
        }
        Slot(index).assign(text, n);
    }
    template <size_t N>
    void Put(size_t index, char (&text)[N])
    {
        Put(index, static_cast<const char(&)[N]>(text));
    }
    void Put(size_t index, char code);
    void Put(size_t index, int value);
    void Put(size_t index, long value);
    void Put(size_t index, long long value);
    void Put(size_t index, unsigned value);
    void Put(size_t index, double value);

    std::vector<std::string> m_fields;
    std::bitset<kMaxFields> m_notFinite;  // fields whose price is NaN or infinite
    uint32_t m_late = 0;                  // LateField bits
};

// The text of a double as "%f" writes it: six decimals, '.' always.
std::string FormatPrice(double value);

}  // namespace ov
