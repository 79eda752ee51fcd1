// What the return decoders share when they turn a push line into a record:
// the split of a "front#session#reference" key field, the look-up of an
// exchange by its gateway code, the name of a combination instrument, the
// reading of a field as a list of items, and the test that sets aside a
// rebuilt line about an order of this login.
//
// Pure functions of their arguments and of the tables they read; any
// thread may call them. Used by the decoders on the return thread.
#pragma once

#include <string>
#include <string_view>

#include "protocol/row_reader.h"

namespace ov {

class CTraderDataMgr;

namespace returns {

// A field of a line read as a list of items split at `separator`, with the
// row reader's rules (a missing or empty item reads as one blank).
class CItems {
public:
    CItems(std::string_view field, char separator) : m_text(field), m_row(m_text.c_str(), separator) {}
    const CRow& operator*() const { return m_row; }
    const CRow* operator->() const { return &m_row; }

private:
    std::string m_text;
    CRow m_row;
};

// A key field "front#session#ref[#ref2#ref3]". true when it has exactly
// `items` items; front and session are then the integer values of items 0
// and 1, and Ref(i) is item 2 + i.
class CKeyField {
public:
    CKeyField(std::string_view field, int items) : m_items(field, '#'), m_ok(m_items->Count() == items) {}
    [[nodiscard]] bool Ok() const { return m_ok; }
    [[nodiscard]] int Front() const { return m_items->Int(0); }
    [[nodiscard]] int Session() const { return m_items->Int(1); }
    [[nodiscard]] std::string_view Ref(int i) const { return (*m_items)[2 + i]; }

private:
    CItems m_items;
    bool m_ok;
};

// The interface ExchangeID of the exchange whose gateway code is `code`
// (cut to the code's 8 characters); "" when the exchange table has none.
std::string ExchangeIdOfCode(CTraderDataMgr& dm, std::string_view code);

// "<a> <b>&<c>": how a combination instrument is named.
std::string CombinationName(std::string_view a, std::string_view b, std::string_view c);

// true for a line rebuilt from a post-login query (field 1 "Z") about an
// order, exec order, quote, match order or fill of an order placed by the
// current login: its key names the login's front and session, and its
// reference is above every reference of that session known when the login
// began (see CTraderDataMgr::EarlierRefOfThisLogin). The post-login queries
// tell the day up to the login; whether their answer also catches what was
// placed since depends only on when it arrives. What this login placed is
// told by its own answers and reports, so such a line is set aside: applied
// unheard, it would move the record past the reports that the application
// is yet to hear, and they would then be dropped as stale. A gateway may
// give a login the session number of the one before it; the orders of that
// earlier login are brought up to date like those of any other session.
bool IsRebuiltOfThisLogin(const CTraderDataMgr& dm, const CRow& row, int front, int session, std::string_view ref);

}  // namespace returns
}  // namespace ov
