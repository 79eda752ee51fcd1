#include "foundation/code_dict.h"

#include <array>

#include "foundation/gbk.h"

namespace ov {
namespace {

struct SCodePair {
    char from;
    char to;
};

// Each dictionary is a list of (from, to) pairs; no value is NUL.
using CodeList = std::initializer_list<SCodePair>;

constexpr char NUL = '\0';
constexpr char BL = ' ';

class CCharDicts {
public:
    // clang-format off
    constexpr CCharDicts()
    {
        Fill(Dict::DirectionIn, {{'0', '0'}, {'1', '1'}});
        Fill(Dict::DirectionOut, {{'0', '0'}, {'1', '1'}});
        Fill(Dict::HedgeIn, {{BL, '1'}, {'0', '1'}, {'2', '2'}, {'1', '3'}});
        Fill(Dict::HedgeOut, {{NUL, BL}, {'1', '0'}, {'2', '2'}, {'3', '1'}});
        Fill(Dict::PosiDirectionIn, {{'0', '2'}, {'1', '3'}});
        Fill(Dict::PosiDirectionOut, {{'2', '0'}, {'3', '1'}});
        Fill(Dict::OffsetIn, {{'0', '0'}, {'1', '1'}, {'2', '3'}});
        Fill(Dict::OffsetOut, {{'0', '0'}, {'1', '1'}, {'2', '1'}, {'3', '2'}, {'4', '1'}, {'5', '1'}, {'6', '1'}});
        Fill(Dict::OrderStatusIn, {{'c', '0'}, {'p', '1'}, {'n', '3'}, {'s', '3'}, {'a', '3'}, {'f', '3'}, {'b', '5'},
                                   {'d', '5'}, {'e', '5'}, {'q', '5'}, {'g', 'a'}, {NUL, 'a'}, {BL, 'a'}});
        Fill(Dict::OrderStatusOut,
             {{'0', 'c'}, {'1', 'p'}, {'2', 'b'}, {'3', 'a'}, {'4', 's'}, {'5', 'd'}, {'b', 'n'}, {'c', 'g'}});
        Fill(Dict::PriceTypeIn, {{'0', '2'}, {'1', '1'}, {'2', '3'}});
        Fill(Dict::PriceTypeOut, {{'2', '0'}, {'1', '0'}, {'3', '2'}});
        Fill(Dict::TimeConditionIn, {{'2', '1'}, {'0', '3'}, {'1', '3'}, {NUL, '3'}, {BL, '3'}});
        Fill(Dict::TimeConditionOut,
             {{'1', '2'}, {'2', '0'}, {'3', '0'}, {'4', '0'}, {'5', '0'}, {'6', '0'}, {NUL, '0'}, {BL, '0'}});
        Fill(Dict::OptionsTypeIn, {{'C', '1'}, {'P', '2'}});
        Fill(Dict::OptionsTypeOut, {{'1', 'C'}, {'2', 'P'}});
        Fill(Dict::Unused16, {{'1', '1'}, {'2', '1'}, {'3', '1'}, {'4', '1'}, {'5', '6'}, {'6', '6'}, {'8', '6'}, {'7', '2'}});
        Fill(Dict::ExecResultIn, {{'1', '1'}, {'6', '5'}, {'2', '7'}});
        Fill(Dict::ProductClassIn, {{'1', '0'}, {'0', '1'}});
        Fill(Dict::ProductClassOut, {{'0', '1'}, {'1', '0'}});
        Fill(Dict::ExecDirectionIn, {{'0', '1'}, {'7', '1'}, {'8', '1'}, {'1', '0'}, {'2', '2'}, {'3', '3'}, {'4', '3'},
                                     {'5', '3'}, {'6', '5'}, {'9', '1'}});
        Fill(Dict::ExecCloseOut, {{'n', 'a'}, {'s', 'a'}, {'a', '0'}, {'f', 'a'}, {'d', 'c'}, {'0', 'a'}, {'1', 'a'}, {'2', '0'},
                                  {'3', 'n'}, {'6', 'n'}, {'7', 'a'}, {'8', 'n'}, {'9', '0'}, {'A', 'a'}, {'B', '0'}, {'C', 'a'}});
        Fill(Dict::OptionsTypeCpzdIn, {{'C', '1'}, {'P', '2'}, {'Z', '1'}, {'D', '2'}});
        Fill(Dict::OptionsTypeZdOut, {{'1', 'Z'}, {'2', 'D'}});
        Fill(Dict::Unused24, {{'0', '0'}, {'2', '1'}, {'5', '2'}});
        Fill(Dict::SubmitStatusIn, {{'n', '0'}, {'s', '0'}, {'a', '3'}, {'p', '3'}, {'c', '3'}, {'f', '1'}, {'e', '4'},
                                    {'q', '4'}, {'d', '3'}, {'b', '3'}, {'1', '0'}, {'2', '3'}, {'3', '4'}, {'6', '4'},
                                    {'7', '0'}, {'8', '4'}, {'9', '3'}, {'A', '3'}, {'B', '3'}, {'C', '3'}});
    }

    // clang-format on

    [[nodiscard]] constexpr char Get(int dictionary, char code) const
    {
        return m_tables[static_cast<size_t>(dictionary)][static_cast<unsigned char>(code)];
    }

private:
    constexpr void Fill(int dictionary, CodeList pairs)
    {
        for (const auto& p : pairs) {
            m_tables[static_cast<size_t>(dictionary)][static_cast<unsigned char>(p.from)] = p.to;
        }
    }

    std::array<std::array<char, 256>, Dict::Count> m_tables{};
};

constexpr CCharDicts kCharDicts;

struct STextPair {
    std::string_view from;
    const char* to;
};

const char* const kYuan = OV_GBK("￥");

const STextPair kCurrencyIn[] = {{"1", "RMB"}, {"2", "USD"}, {"3", "HKD"}};
const STextPair kCurrencyOut[] = {{"RMB", "1"}, {"USD", "2"}, {"HKD", "3"}};
const STextPair kBankKindIn[] = {{"01", "202001"}, {"02", "202002"}, {"05", "204002"}};
const STextPair kBankKindOut[] = {{"202001", "01"}, {"202002", "02"}, {"204002", "05"}};

struct SCodeText {
    char code;
    const char* text;
};

const SCodeText kOrderStatusTexts[] = {
    {'n', OV_GBK("等待发出")}, {'a', OV_GBK("已经报入")}, {'p', OV_GBK("部分成交")}, {'c', OV_GBK("全部成交")},
    {'f', OV_GBK("等待撤除")}, {'m', OV_GBK("系统撤消")}, {'q', OV_GBK("场内拒绝")}, {'d', OV_GBK("已经撤销")},
    {'e', OV_GBK("错误委托")}, {'s', OV_GBK("正在申报")}, {'b', OV_GBK("部成部撤")},
};
const SCodeText kCertAuthorityTexts[] = {
    {'1', "SHECA"}, {'2', "DCDT"}, {'3', "OVCA"}, {'4', "HXDCDT"}, {'5', "DDDT"},
};

struct SExchangeStatus {
    std::string_view exchange;
    std::string_view status;
    char value;
};

// clang-format off
const SExchangeStatus kExchangeStatus[] = {
    {"INIT", "0", '0'},   {"INIT", "1", '2'},   {"INIT", "2", '6'},   {"INIT", "3", '1'},   {"INIT", "4", '1'},
    {"INIT", "6", '1'},   {"CZCE", "1", '0'},   {"CZCE", "5", '1'},   {"CZCE", "11", '1'},  {"CZCE", "6", '1'},
    {"CZCE", "4", '2'},   {"CZCE", "9", '2'},   {"CZCE", "3", '3'},   {"CZCE", "13", '4'},  {"CZCE", "14", '5'},
    {"CZCE", "7", '6'},   {"CZCE", "10", '6'},  {"DCE", "11", '0'},   {"DCE", "40", '1'},   {"DCE", "16", '1'},
    {"DCE", "15", '2'},   {"DCE", "12", '3'},   {"DCE", "13", '4'},   {"DCE", "14", '5'},   {"DCE", "17", '6'},
    {"DCE", "50", '6'},   {"SHFE", "0", '0'},   {"SHFE", "1", '1'},   {"SHFE", "2", '2'},   {"SHFE", "3", '3'},
    {"SHFE", "4", '4'},   {"SHFE", "5", '5'},   {"SHFE", "6", '6'},   {"CFFEX", "0", '0'},  {"CFFEX", "1", '1'},
    {"CFFEX", "2", '2'},  {"CFFEX", "3", '3'},  {"CFFEX", "4", '4'},  {"CFFEX", "5", '5'},  {"CFFEX", "6", '6'},
};
// clang-format on

template <size_t N>
const char* FindText(const STextPair (&table)[N], std::string_view text)
{
    for (const auto& row : table) {
        if (row.from == text) {
            return row.to;
        }
    }
    return nullptr;
}

}  // namespace

char ConvertCode(char code, int dictionary)
{
    char value = (dictionary >= 0 && dictionary < Dict::Count) ? kCharDicts.Get(dictionary, code) : '\0';
    if (value != '\0') {
        return value;
    }
    return (code == '\0' || code == ' ') ? '\0' : kUnknownCode;
}

const char* ConvertCodeString(std::string_view text, int dictionary)
{
    const char* value = nullptr;
    switch (dictionary) {
    case StrDict::CurrencyIn:
        value = FindText(kCurrencyIn, text);
        break;
    case StrDict::CurrencyOut:
        value = FindText(kCurrencyOut, text);
        break;
    case StrDict::BankKindIn:
        value = FindText(kBankKindIn, text);
        break;
    case StrDict::BankKindOut:
        value = FindText(kBankKindOut, text);
        break;
    default:
        break;
    }
    if (value != nullptr) {
        return value;
    }
    return text.empty() ? "" : kYuan;
}

const char* CodeToText(char code, int table)
{
    if (code == '\0' || code == ' ') {
        return "";
    }
    auto find = [code](const auto& rows) -> const char* {
        for (const auto& row : rows) {
            if (row.code == code) {
                return row.text;
            }
        }
        return nullptr;
    };
    const char* text = nullptr;
    if (table == TextTable::OrderStatusText) {
        text = find(kOrderStatusTexts);
    } else if (table == TextTable::CertAuthority) {
        text = find(kCertAuthorityTexts);
    }
    return text != nullptr ? text : kYuan;
}

char ExchangeStatusToChar(std::string_view status, std::string_view exchange)
{
    exchange = exchange.substr(0, 5);
    status = status.substr(0, 2);
    for (const auto& row : kExchangeStatus) {
        if (row.exchange == exchange && row.status == status) {
            return row.value;
        }
    }
    return kUnknownCode;
}

}  // namespace ov
