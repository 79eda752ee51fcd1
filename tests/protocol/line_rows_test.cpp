// Building request lines by field number and reading answer lines back.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "protocol/line_writer.h"
#include "protocol/row_reader.h"

namespace ov {
namespace {

// Fields count from 0: the constructor's 7 and 6021 land in fields 2 and 3, after "R" and an empty
// field, so 4 is the first that At fills here.
TEST(LineWriter, PlacesFieldsByNumberAndWritesEachTypeAsTheProtocolDoes)
{
    char broker[11] = "0001";
    // No terminator on purpose: the writer has to stop at the array's size, while broker above
    // ends at its '\0' well before its 11 bytes.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    CLineWriter line(7, 6021);
    line.At(4, broker, "other#OVF", std::string("8001"), "pw");
    // Field 8 was never set and comes out empty, and '\0' in field 11 does too. The last value
    // lands in field 13, so Fields(16) below adds empty fields 14 and 15.
    line.At(9, 12.5, '0', '\0', -42, unterminated);
    EXPECT_EQ(line.Build(), "R||7|6021|0001|other#OVF|8001|pw||12.500000|0||-42|abcd|");
    line.Fields(16);
    EXPECT_EQ(line.Build(), "R||7|6021|0001|other#OVF|8001|pw||12.500000|0||-42|abcd|||");
    EXPECT_EQ(CLineWriter("0", 9901).Build(), "R||0|9901|");
    EXPECT_EQ(CLineWriter("", 0).Build(), "R|||0|");
}

TEST(LineWriter, PricesIgnoreTheLocaleAndWriteToCutsLongLines)
{
    EXPECT_EQ(FormatPrice(0.000005), "0.000005");
    EXPECT_EQ(FormatPrice(-1234567.125), "-1234567.125000");
    EXPECT_EQ(FormatPrice(1e20), "100000000000000000000.000000");
    CLineWriter line(1, 6021);
    line.At(4, std::string(3000, 'x'));
    EXPECT_TRUE(line.Fault().has_value()) << "such a line is never a request";
    // Room for the 2,048 characters a message holds plus the terminator. WriteTo takes its limit
    // from the array it is given, so small below keeps seven characters.
    char text[2049];
    line.WriteTo(text);
    EXPECT_EQ(std::strlen(text), 2048u);
    char small[8];
    line.WriteTo(small);
    EXPECT_STREQ(small, "R||1|60");
}

// A value that would change what the line says is a fault of the first
// field that holds it; the line's length is judged last, by the field in
// which it passes 2,048 characters.
TEST(LineWriter, NamesTheFirstFieldThatWouldChangeTheLine)
{
    using EKind = SLineFault::EKind;
    char pipeInArray[8] = "ab|cd";
    const struct {
        const char* what;
        std::function<void(CLineWriter&)> fill;
        // Empty when the line may be sent. Fields are judged by number, not by the order of the At
        // calls. In "too long" the ten characters of "R||7|6021|" and field 4 with its separator
        // make 1,011, and the 1,100 of field 5 pass the limit.
        std::optional<SLineFault> fault;
    } cases[] = {
        {"clean", [](CLineWriter& l) { l.At(4, "BRK", 1.5, 'x', std::string(2000, 'y')); }, std::nullopt},
        {"'|' in a literal", [](CLineWriter& l) { l.At(9, "a|b"); }, SLineFault{EKind::Separator, 9}},
        {"'|' in an array", [&](CLineWriter& l) { l.At(7, pipeInArray); }, SLineFault{EKind::Separator, 7}},
        {"'|' in a string", [](CLineWriter& l) { l.At(5, std::string("|")); }, SLineFault{EKind::Separator, 5}},
        {"'|' as a code", [](CLineWriter& l) { l.At(12, '|'); }, SLineFault{EKind::Separator, 12}},
        {"NaN", [](CLineWriter& l) { l.At(14, std::nan("")); }, SLineFault{EKind::NotFinite, 14}},
        {"-inf", [](CLineWriter& l) { l.At(15, -HUGE_VAL); }, SLineFault{EKind::NotFinite, 15}},
        {"first of two", [](CLineWriter& l) { l.At(20, "|").At(8, HUGE_VAL); }, SLineFault{EKind::NotFinite, 8}},
        {"overwritten", [](CLineWriter& l) { l.At(8, HUGE_VAL, "|").At(8, 2.0, "ok"); }, std::nullopt},
        {"too long", [](CLineWriter& l) { l.At(4, std::string(1000, 'a'), std::string(1100, 'b'), "c"); },
         SLineFault{EKind::TooLong, 5}},
        {"'|' before length", [](CLineWriter& l) { l.At(4, std::string(3000, 'a'), "|"); },
         SLineFault{EKind::Separator, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CLineWriter line(7, 6021);
        c.fill(line);
        const std::optional<SLineFault> fault = line.Fault();
        // Stops here on a mismatch, since the comparisons below dereference both optionals.
        ASSERT_EQ(fault.has_value(), c.fault.has_value());
        if (fault) {
            EXPECT_EQ(fault->kind, c.fault->kind);
            EXPECT_EQ(fault->field, c.fault->field);
        }
    }
    // 2,048 characters is the most a message holds, and still whole.
    CLineWriter full(7, 6021);
    // The prefix takes 10 characters and the closing separator 1, which leaves 2,037 for field 4.
    full.At(4, std::string(2048 - full.Build().size() - 1, 'f'));
    EXPECT_EQ(full.Build().size(), 2048u);
    EXPECT_FALSE(full.Fault().has_value());
    EXPECT_EQ(CLineWriter::LengthFault(full.Build() + "g|")->field, 5u);
}

TEST(RowReader, FieldsNumbersAndCodes)
{
    // Fields 6 and 7 are empty, and the two long numbers have 20 digits, too many even for 64
    // bits.
    CRow row("A|mac|7|Y|12ab| -3.25e1 |||1|99999999999999999999|-99999999999999999999");
    EXPECT_EQ(row[3], "Y");
    EXPECT_EQ(row[6], " ") << "an empty field reads as one blank";
    EXPECT_EQ(row[40], " ") << "so does one beyond the end";
    EXPECT_TRUE(row.IsBlank(7));
    EXPECT_EQ(row.Int(4), 12) << "the leading digits";
    EXPECT_EQ(row.Int(3), 0) << "no digits";
    EXPECT_DOUBLE_EQ(row.Double(5), -32.5);
    // The '1' of field 8 is translated through the dictionary to '3'; the "Y" of field 3 has no
    // entry there.
    EXPECT_EQ(row.Code(8, Dict::HedgeIn), '3');
    EXPECT_EQ(row.Code(3, Dict::HedgeIn), kUnknownCode);
    EXPECT_EQ(row.Int(9), INT_MAX) << "saturates rather than overflowing";
    EXPECT_EQ(row.Int64(10), LLONG_MIN);
    char out[4];
    SetText(out, row[1]);
    EXPECT_STREQ(out, "mac");
    SetText(out, "longer");
    EXPECT_STREQ(out, "lon");
}

// FieldOf reads one field without splitting the line; it reads what CRow
// reads, field by field, including past the end and around long fields.
TEST(RowReader, OneFieldReadAloneIsTheFieldOfTheRow)
{
    // The last line needs its explicit length of 7 to keep the '\0' inside it. CRow gets c_str()
    // and ends there, so FieldOf, given the whole string, must stop at the same place.
    const std::string lines[] = {
        "",
        "|",
        "A|mac|7|Y|12ab||x|",
        "16002|1|||" + std::string(5000, 'w') + "|tail",
        "a|" + std::string(20000, 'z'),
        std::string("a|b\0c|d", 7),
    };
    for (const std::string& line : lines) {
        const CRow row(line.c_str());
        // Two indexes past the last field, where both readers must still agree.
        for (int i = 0; i < row.Count() + 2; ++i) {
            EXPECT_EQ(FieldOf(line, i), row[i]) << "field " << i << " of a line of " << line.size();
        }
    }
}

}  // namespace
}  // namespace ov
