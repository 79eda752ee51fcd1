// Building request lines by field number and reading answer lines back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "protocol/line_writer.h"
#include "protocol/row_reader.h"

namespace ov {
namespace {

TEST(LineWriter, PlacesFieldsByNumberAndWritesEachTypeAsTheProtocolDoes)
{
    char broker[11] = "0001";
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    CLineWriter line(7, 6021);
    line.At(4, broker, "other#OVF", std::string("8001"), "pw");
    line.At(9, 12.5, '0', '\0', -42, unterminated);
    EXPECT_EQ(line.Build(), "R||7|6021|0001|other#OVF|8001|pw||12.500000|0||-42|abcd|");
    line.Fields(16);
    EXPECT_EQ(line.Build(), "R||7|6021|0001|other#OVF|8001|pw||12.500000|0||-42|abcd|||");
    EXPECT_EQ(CLineWriter("0", 9901).Build(), "R||0|9901|");
    EXPECT_EQ(CLineWriter("", 0).Build(), "R|||0|");
}

TEST(LineWriter, PricesIgnoreTheLocaleAndLongLinesAreCut)
{
    EXPECT_EQ(FormatPrice(0.000005), "0.000005");
    EXPECT_EQ(FormatPrice(-1234567.125), "-1234567.125000");
    EXPECT_EQ(FormatPrice(1e20), "100000000000000000000.000000");
    CLineWriter line(1, 6021);
    line.At(4, std::string(3000, 'x'));
    char text[2049];
    line.WriteTo(text);
    EXPECT_EQ(std::strlen(text), 2048u);
    char small[8];
    line.WriteTo(small);
    EXPECT_STREQ(small, "R||1|60");
}

TEST(RowReader, FieldsNumbersAndCodes)
{
    CRow row("A|mac|7|Y|12ab| -3.25e1 |||1|99999999999999999999|-99999999999999999999");
    EXPECT_EQ(row[3], "Y");
    EXPECT_EQ(row[6], " ") << "an empty field reads as one blank";
    EXPECT_EQ(row[40], " ") << "so does one beyond the end";
    EXPECT_TRUE(row.IsBlank(7));
    EXPECT_EQ(row.Int(4), 12) << "the leading digits";
    EXPECT_EQ(row.Int(3), 0) << "no digits";
    EXPECT_DOUBLE_EQ(row.Double(5), -32.5);
    EXPECT_EQ(row.Code(8, Dict::HedgeIn), '3');
    EXPECT_EQ(row.Code(3, Dict::HedgeIn), kUnknownCode);
    EXPECT_EQ(row.Int(9), INT_MAX) << "saturates rather than overflowing";
    EXPECT_EQ(row.Int64(10), LLONG_MIN);
    char out[4];
    Set(out, row[1]);
    EXPECT_STREQ(out, "mac");
    Set(out, "longer");
    EXPECT_STREQ(out, "lon");
}

}  // namespace
}  // namespace ov
