// Key functions and the searches of the data manager's tables.
#include "datamgr/tables.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "datamgr/field_text.h"
#include "protocol/row_reader.h"

namespace ov {

namespace {

// A trade or match number as the gateway means it: without the blanks and
// the zeros in front that it writes around the same number.
std::string TradeNumberText(std::string_view text)
{
    // Blanks are dropped wherever they stand, zeros only while nothing has been kept: " 00120"
    // gives "120". A number of zeros alone gives "", the same as an empty field.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && !(c == '0' && out.empty())) {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Orders by exchange, then trade number, then push code. Both numbers are normalised before they
// are compared, so "0010" and "10" are one key, and "9" comes before "10" because it is shorter.
// Two records of one trade with different push codes stay apart.
bool operator<(const STradeFlowKey& a, const STradeFlowKey& b)
{
    int c = std::strncmp(a.ExchangeCode, b.ExchangeCode, sizeof a.ExchangeCode);
    if (c != 0) {
        return c < 0;
    }
    const std::string x = TradeNumberText(FieldView(a.TradeID));
    const std::string y = TradeNumberText(FieldView(b.TradeID));
    // Shorter first, so that numbers of digits sort by value at any length.
    if (x.size() != y.size()) {
        return x.size() < y.size();
    }
    if (x != y) {
        return x < y;
    }
    return a.PushCode < b.PushCode;
}

CKeyText& CKeyText::I(int n)
{
    // Sign and ten digits: INT_MIN, the widest int, is exactly this wide.
    constexpr size_t kWidth = 11;
    // The extra character keeps room for the final NUL: the last position at which a number still
    // fits is 109, since 109 + 12 is 121.
    if (m_pos + kWidth + 1 > kSize) {
        return *this;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%011d", n);
    std::memcpy(m_buffer + m_pos, digits, kWidth);
    m_pos += kWidth;
    return *this;
}

CKeyText& CKeyText::T(const char* text, size_t width)
{
    if (m_pos + width >= kSize) {
        return *this;
    }
    std::string_view s = text != nullptr ? std::string_view(text) : std::string_view();
    char* out = m_buffer + m_pos;
    size_t room = kSize - 1 - m_pos;
    // T("7", 13) and T("007", 13) both give "0000000000007", which is what makes the two
    // references one order.
    if (s.size() < width) {
        size_t pad = width - s.size();
        std::memset(out, '0', pad);
        std::memcpy(out + pad, s.data(), s.size());
        out[width] = '\0';
    } else {
        // Written whole (as far as the buffer goes); the next part starts at
        // the width and overwrites the excess.
        size_t n = s.size() < room ? s.size() : room;
        // T("ABCDE", 3) followed by C('1') leaves "ABC1". When the long text is the last part, its
        // excess stays in the key, so texts that differ only past the width remain different keys.
        std::memcpy(out, s.data(), n);
        out[n] = '\0';
    }
    m_pos += width;
    return *this;
}

CKeyText& CKeyText::C(char c)
{
    // The NUL written after the character also cuts off what a longer text before it left behind.
    if (m_pos + 1 >= kSize) {
        return *this;
    }
    m_buffer[m_pos] = c;
    m_buffer[m_pos + 1] = '\0';
    m_pos += 1;
    return *this;
}

std::string CKeyText::Text() const
{
    return std::string(m_buffer, strnlen(m_buffer, kSize));
}

std::string CFrontAddressTable::MakeKey(const SOVFFrontAddressField& r) const
{
    return FieldText(r.Address);
}

std::string CNsAddressTable::MakeKey(const SOVFNsAddressField& r) const
{
    return FieldText(r.Address);
}

std::string CExchangeInfoTable::MakeKey(const SOVFExchangeInfoField& r) const
{
    return FieldText(r.ExchangeCode);
}

std::optional<SOVFExchangeInfoField> CExchangeInfoTable::FindByExchangeID(const char* id) const
{
    return FindFirstInKeyOrder([id](const SOVFExchangeInfoField& r) { return FieldEquals(r.Exchange.ExchangeID, id); });
}

std::optional<SOVFExchangeInfoField> CExchangeInfoTable::FindByExchangeNo(const char* exchangeNo) const
{
    return FindFirstInKeyOrder(
        [exchangeNo](const SOVFExchangeInfoField& r) { return FieldEquals(r.ExchangeNo, exchangeNo); });
}

std::string CInstrumentInfoTable::MakeKey(const SOVFInstrInfoField& r) const
{
    return FieldText(r.Instrument.InstrumentID);
}

std::string CTradingCodeTable::MakeKey(const OrvantisAPI::CQarelFtdcTradingCodeField& r) const
{
    // The exchange must come first and be padded to its fixed width, so that the kind always
    // stands in the tenth place: "ABC" with kind '1' gives "000000ABC1".
    return CKeyText().T(FieldText(r.ExchangeID).c_str(), 9).C(r.ClientCodeType).Text();
}

std::string CAccountInfoTable::MakeKey(const OrvantisAPI::CQarelFtdcAccountregisterField& r) const
{
    return FieldText(r.BankID);
}

std::string COrderTable::MakeKey(const OrvantisAPI::CQarelFtdcOrderField& r) const
{
    // Front 5, session 12 and reference "7" give "00000000005", "00000000012" and "0000000000007"
    // run together, 35 characters. The fixed widths keep the parts from running into each other
    // without a separator.
    return CKeyText().I(r.FrontID).I(r.SessionID).T(FieldText(r.OrderRef).c_str(), 13).Text();
}

void CSessionRefs::Add(int front, int session, int ref)
{
    // Both maps create a missing entry, and a new count starts at zero, so the first record with a
    // reference makes it 1.
    ++m_refs[{front, session}][ref];
}

void CSessionRefs::Remove(int front, int session, int ref)
{
    const auto s = m_refs.find({front, session});
    if (s == m_refs.end()) {
        return;
    }
    const auto r = s->second.find(ref);
    // The test itself lowers the count. A reference added twice survives the first removal and
    // goes with the second; entries with a count of zero must not stay, because Max takes the last
    // key without looking at its count.
    if (r != s->second.end() && --r->second == 0) {
        s->second.erase(r);
    }
    // Drops the session with its last reference, so that sessions without records do not pile up
    // and Max reports none for them.
    if (s->second.empty()) {
        m_refs.erase(s);
    }
}

std::optional<int> CSessionRefs::Max(int front, int session) const
{
    const auto s = m_refs.find({front, session});
    if (s == m_refs.end() || s->second.empty()) {
        return std::nullopt;
    }
    // The inner map is sorted, so its last key is the largest: of 3, 7 and 12 it gives 12, and 7
    // once 12 is removed.
    return s->second.rbegin()->first;
}

namespace {

// The texts of a second key, each up to its NUL, joined by a NUL, which no
// text holds.
std::string SecondKey(std::initializer_list<std::string_view> parts)
{
    // The NUL after each part keeps the borders: "AB" with "C" and "A" with "BC" would otherwise
    // give the same key.
    std::string key;
    for (std::string_view part : parts) {
        key.append(part.substr(0, part.find('\0')));
        key.push_back('\0');
    }
    return key;
}

// A string_view must not be built from a null pointer, so a null argument of a search counts as
// the empty text.
std::string_view Text(const char* text)
{
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// The parts and their order must match those in FindBySysID, which builds its key from the
// caller's texts; a change on one side alone would make the search miss.
std::string SysIDKey(const OrvantisAPI::CQarelFtdcOrderField& r)
{
    return SecondKey({FieldView(r.ExchangeID), FieldView(r.ExchangeOrderID)});
}

std::string LocalNoKey(const OrvantisAPI::CQarelFtdcOrderField& r)
{
    // FindByLocalNo repeats these three parts in this order.
    return SecondKey({FieldView(r.ExchangeID), FieldView(r.LocalOrderNo), FieldView(r.BusinessCode)});
}

std::string SysIDKey(const OrvantisAPI::CQarelFtdcExecOrderField& r)
{
    return SecondKey({FieldView(r.ExchangeID), FieldView(r.ExchangeExecOrderID)});
}

}  // namespace

std::optional<OrvantisAPI::CQarelFtdcOrderField> COrderTable::FindBySysID(const char* exchange, const char* sysID) const
{
    // The key depends on the arguments alone and is built before Read; only the look-up in the
    // index needs the table's lock.
    const std::string key = SecondKey({Text(exchange), Text(sysID)});
    return Read([&] { return m_bySysID.First(key); });
}

std::optional<OrvantisAPI::CQarelFtdcOrderField> COrderTable::FindByLocalNo(const char* exchange, const char* localNo,
                                                                            const char* business) const
{
    const std::string key = SecondKey({Text(exchange), Text(localNo), Text(business)});
    return Read([&] { return m_byLocalNo.First(key); });
}

int COrderTable::RefOf(const OrvantisAPI::CQarelFtdcOrderField& r) const
{
    return ToInt(FieldView(r.OrderRef));
}

// What is added here must be taken out in Unindex and emptied in ClearIndexes, so a new index
// needs a line in all three. The base call keeps the session's references, on which MaxRef
// depends.
void COrderTable::Index(const std::string& key, const OrvantisAPI::CQarelFtdcOrderField& r)
{
    CSessionRefTable::Index(key, r);
    m_bySysID.Add(SysIDKey(r), key, r);
    m_byLocalNo.Add(LocalNoKey(r), key, r);
}

// The record must hold the values it was indexed with, since the second keys are worked out from
// it again. If it already carried a newly assigned ExchangeOrderID, the entry under the old number
// would stay behind.
void COrderTable::Unindex(const std::string& key, const OrvantisAPI::CQarelFtdcOrderField& r)
{
    CSessionRefTable::Unindex(key, r);
    m_bySysID.Remove(SysIDKey(r), key);
    m_byLocalNo.Remove(LocalNoKey(r), key);
}

void COrderTable::ClearIndexes()
{
    CSessionRefTable::ClearIndexes();
    m_bySysID.Clear();
    m_byLocalNo.Clear();
}

std::string CExecOrderTable::MakeKey(const OrvantisAPI::CQarelFtdcExecOrderField& r) const
{
    // The same layout as an order's key, but built from ExecOrderRef; the two kinds live in
    // separate tables, so equal keys do not clash.
    return CKeyText().I(r.FrontID).I(r.SessionID).T(FieldText(r.ExecOrderRef).c_str(), 13).Text();
}

std::optional<OrvantisAPI::CQarelFtdcExecOrderField> CExecOrderTable::FindBySysID(const char* exchange,
                                                                                  const char* sysID) const
{
    const std::string key = SecondKey({Text(exchange), Text(sysID)});
    return Read([&] { return m_bySysID.First(key); });
}

int CExecOrderTable::RefOf(const OrvantisAPI::CQarelFtdcExecOrderField& r) const
{
    return ToInt(FieldView(r.ExecOrderRef));
}

void CExecOrderTable::Index(const std::string& key, const OrvantisAPI::CQarelFtdcExecOrderField& r)
{
    CSessionRefTable::Index(key, r);
    m_bySysID.Add(SysIDKey(r), key, r);
}

// As with orders, the old contents are needed here to find the entry again.
void CExecOrderTable::Unindex(const std::string& key, const OrvantisAPI::CQarelFtdcExecOrderField& r)
{
    CSessionRefTable::Unindex(key, r);
    m_bySysID.Remove(SysIDKey(r), key);
}

void CExecOrderTable::ClearIndexes()
{
    CSessionRefTable::ClearIndexes();
    m_bySysID.Clear();
}

std::string CQuoteTable::MakeKey(const OrvantisAPI::CQarelFtdcQuoteField& r) const
{
    return CKeyText().I(r.FrontID).I(r.SessionID).T(FieldText(r.QuoteRef).c_str(), 13).Text();
}

// Quotes have no second index, so this number is all that the base class needs to keep MaxRef
// right.
int CQuoteTable::RefOf(const OrvantisAPI::CQarelFtdcQuoteField& r) const
{
    return ToInt(FieldView(r.QuoteRef));
}

std::string CTradeTable::MakeKey(const OrvantisAPI::CQarelFtdcTradeField& r) const
{
    // Front and session take no part: a trade is identified by its exchange and number, the number
    // padded to 21 characters, so "12" and "0012" are the same trade.
    return CKeyText().T(FieldText(r.ExchangeID).c_str(), 9).T(FieldText(r.TradeID).c_str(), 21).Text();
}

std::string CMatchOrderTable::MakeKey(const OrvantisAPI::COVMatchOrderField& r) const
{
    // Built like an order's key, so a match order is found by the front, session and reference it
    // was placed with.
    return CKeyText().I(r.FrontID).I(r.SessionID).T(FieldText(r.OrderRef).c_str(), 13).Text();
}

}  // namespace ov
