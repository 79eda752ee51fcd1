// The code dictionaries and text tables.
#include <gtest/gtest.h>

#include <string>

#include "foundation/code_dict.h"
#include "foundation/gbk.h"

namespace ov {
namespace {

// The rows are independent, and a failing one does not stop the rest. Blank input is pinned per
// dictionary: '\0' becomes ' ' through HedgeOut, '0' through TimeConditionOut and stays '\0'
// through DirectionOut. The last two rows pass 26 and -1 as the dictionary and expect
// kUnknownCode, not a read outside the tables.
TEST(CodeDict, ConvertCode)
{
    struct SCase {
        char code;
        int dict;
        char expected;
    } cases[] = {
        {'1', Dict::HedgeOut, '0'},
        {'\0', Dict::HedgeOut, ' '},
        {'0', Dict::HedgeOut, kUnknownCode},
        {' ', Dict::DirectionOut, '\0'},
        {'\0', Dict::DirectionOut, '\0'},
        {'1', Dict::OptionsTypeZdOut, 'Z'},
        {'D', Dict::OptionsTypeCpzdIn, '2'},
        {'m', Dict::OrderStatusIn, kUnknownCode},
        {' ', Dict::OrderStatusIn, 'a'},
        {'\0', Dict::OrderStatusIn, 'a'},
        {' ', Dict::HedgeIn, '1'},
        {'2', Dict::OffsetIn, '3'},
        {'3', Dict::OffsetOut, '2'},
        {'3', Dict::PriceTypeOut, '2'},
        {'2', Dict::TimeConditionIn, '1'},
        {'\0', Dict::TimeConditionOut, '0'},
        {'C', Dict::SubmitStatusIn, '3'},
        {'9', Dict::ExecDirectionIn, '1'},
        {'d', Dict::ExecCloseOut, 'c'},
        {'2', Dict::ExecResultIn, '7'},
        {'1', Dict::ProductClassIn, '0'},
        {'7', Dict::Unused16, '2'},
        {'5', Dict::Unused24, '2'},
        {'c', Dict::OrderStatusOut, 'g'},
        {'1', 26, kUnknownCode},
        {'1', -1, kUnknownCode},
    };
    for (const auto& c : cases) {
        // The code is printed as a number because '\0' and ' ' would not show in the message.
        EXPECT_EQ(ConvertCode(c.code, c.dict), c.expected) << "code " << int(c.code) << " dict " << c.dict;
    }
}

TEST(CodeDict, StringsTextsAndExchangeStatus)
{
    EXPECT_STREQ(ConvertCodeString("USD", StrDict::CurrencyOut), "2");
    EXPECT_STREQ(ConvertCodeString("1", StrDict::CurrencyIn), "RMB");
    EXPECT_STREQ(ConvertCodeString("05", StrDict::BankKindIn), "204002");
    EXPECT_STREQ(ConvertCodeString("", StrDict::CurrencyOut), "");
    // A text without an entry gives these two bytes, the same that CodeToText gives for 'x' below;
    // an empty text stays empty.
    EXPECT_STREQ(ConvertCodeString("EUR", StrDict::CurrencyOut), "\xA3\xA4");

    EXPECT_STREQ(CodeToText('m', TextTable::OrderStatusText), "\xCF\xB5\xCD\xB3\xB3\xB7\xCF\xFB");  // 系统撤消
    // The line above fixes the bytes themselves; this one shows that OV_GBK yields the same bytes
    // from the readable text.
    EXPECT_STREQ(CodeToText('m', TextTable::OrderStatusText), OV_GBK("系统撤消"));
    EXPECT_STREQ(CodeToText('3', TextTable::CertAuthority), "OVCA");
    EXPECT_STREQ(CodeToText(' ', TextTable::OrderStatusText), "");
    EXPECT_STREQ(CodeToText('x', TextTable::CertAuthority), "\xA3\xA4");

    EXPECT_EQ(ExchangeStatusToChar("13", "CZCE"), '4');
    EXPECT_EQ(ExchangeStatusToChar("2", "INIT"), '6');
    EXPECT_EQ(ExchangeStatusToChar("7", "SHFE"), kUnknownCode);
    // DCEXX differs within the first five characters and is unknown, while CFFEXZ below differs
    // only in its sixth and still matches.
    EXPECT_EQ(ExchangeStatusToChar("50", "DCEXX"), kUnknownCode);
    EXPECT_EQ(ExchangeStatusToChar("6", "CFFEXZ"), '6') << "the exchange is compared by its first 5 characters";
    EXPECT_EQ(ExchangeStatusToChar("133", "CZCE"), '4') << "the status by its first 2";
}

}  // namespace
}  // namespace ov
