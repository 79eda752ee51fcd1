// The code dictionaries: the interface's one-character codes on one side, the
// gateway's characters or texts on the other. Requests translate with the
// odd-numbered "Out" dictionaries, decoders with the even-numbered "In" ones.
//
// The tables are constant data; any thread may call these functions at any
// time. The texts returned are static and never freed.
#pragma once

#include <string_view>

namespace ov {

namespace Dict {
enum : int {
    DirectionIn = 0,  // '0' buy, '1' sell
    DirectionOut = 1,
    HedgeIn = 2,  // gateway hedge code -> interface hedge flag
    HedgeOut = 3,
    PosiDirectionIn = 4,  // '0' -> '2' long, '1' -> '3' short
    PosiDirectionOut = 5,
    OffsetIn = 6,  // open / close / close today
    OffsetOut = 7,
    OrderStatusIn = 8,   // gateway status letter -> order status
    OrderStatusOut = 9,  // not used by any translation
    PriceTypeIn = 10,
    PriceTypeOut = 11,
    TimeConditionIn = 12,
    TimeConditionOut = 13,
    OptionsTypeIn = 14,  // 'C' call, 'P' put -> '1', '2'
    OptionsTypeOut = 15,
    Unused16 = 16,
    ExecResultIn = 17,
    ProductClassIn = 18,
    ProductClassOut = 19,
    ExecDirectionIn = 20,
    ExecCloseOut = 21,
    OptionsTypeCpzdIn = 22,  // 'C'/'Z' call, 'P'/'D' put
    OptionsTypeZdOut = 23,   // '1' -> 'Z', '2' -> 'D'
    Unused24 = 24,
    SubmitStatusIn = 25,
    Count = 26
};
}  // namespace Dict

namespace StrDict {
enum : int { CurrencyIn = 0, CurrencyOut = 1, BankKindIn = 2, BankKindOut = 3, Count = 4 };
}

namespace TextTable {
enum : int { OrderStatusText = 0, CertAuthority = 1, Count = 2 };
}

// The byte that marks a code that no dictionary knew.
inline constexpr char kUnknownCode = static_cast<char>(0xA3);

// The dictionary's value for code; when it has none: NUL for NUL or a blank,
// else kUnknownCode. An unknown dictionary number behaves as an empty one.
char ConvertCode(char code, int dictionary);

// The dictionary's value for the whole text; when it has none: "" for an
// empty text, else the GBK text "￥".
const char* ConvertCodeString(std::string_view text, int dictionary);

// "" for NUL or a blank; else the table's text, or "￥" when it has none.
const char* CodeToText(char code, int table);

// The instrument-status character of an exchange's own trading-status code,
// comparing the exchange's first 5 characters and the status's first 2;
// kUnknownCode when the pair is not in the table.
char ExchangeStatusToChar(std::string_view status, std::string_view exchange);

}  // namespace ov
