// CContext: the look-ups and per-instance values that the request lines of
// every interface share, read once per request on the application's thread.
// The look-up results are cut to the widths the gateway accepts; an unknown
// key gives an empty field. It copies the login information when it is made
// and reads the tables under their own locks; it changes nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "protocol/instance_info.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"

namespace ov {

inline std::string Cut(std::string text, size_t width)
{
    if (text.size() > width) {
        text.resize(width);
    }
    return text;
}

// The gateway's number of a currency ("RMB" is "1"); empty stays empty.
template <size_t N>
std::string CurrencyCode(const char (&currencyID)[N])
{
    return ConvertCodeString(FieldView(currencyID), StrDict::CurrencyOut);
}

class CContext {
public:
    explicit CContext(CTraderApiImpl& api) : m_dm(api.DataMgr()), m_info(api.Info()), m_login(m_dm.LoginInfo()) {}

    [[nodiscard]] const SLoginInfo& Login() const { return m_login; }

    template <typename Broker, typename Customer>
    void Head(CLineWriter& line, const Broker& broker, const Customer& customer) const
    {
        ov::Head(line, broker, m_login, customer);
    }

    template <size_t N>
    std::string ExchCode(const char (&instrumentID)[N]) const
    {
        return Cut(m_dm.GetInstrumentExchangeCode(FieldText(instrumentID).c_str()), 8);
    }
    template <size_t N>
    std::string ExchCodeOf(const char (&exchangeID)[N]) const
    {
        return Cut(m_dm.GetExchangeCodeByID(FieldText(exchangeID).c_str()), 8);
    }
    std::string ExchNo(const std::string& exchangeCode) const
    {
        return Cut(m_dm.GetExchangeNoByCode(exchangeCode.c_str()), 20);
    }
    // The hedge flag is looked up as the application gave it.
    std::string ClientCode(const std::string& exchangeCode, char hedgeFlag) const
    {
        return Cut(m_dm.GetClientID(exchangeCode.c_str(), hedgeFlag), 10);
    }
    template <size_t N>
    std::string ProductOf(const char (&instrumentID)[N]) const
    {
        return Cut(m_dm.GetInstrumentProductID(FieldText(instrumentID).c_str()), 80);
    }

    // In system mode 3 the gateway takes the interface's hedge codes as they are.
    [[nodiscard]] char Hedge(char code) const
    {
        return LoadWord(m_info.SysMode) == 3 ? code : ConvertCode(code, Dict::HedgeOut);
    }
    [[nodiscard]] int SysMode() const { return LoadWord(m_info.SysMode); }

    // "front#session#reference": the order's key as the gateway hands it
    // back. The reference is noted as one the session used, so that a later
    // login given the same session number knows the order for an earlier
    // login's.
    template <size_t N>
    std::string OrderKey(const char (&ref)[N]) const
    {
        const int front = LoadWord(m_info.FrontNo);
        const int session = LoadWord(m_info.SessionNo);
        m_dm.NoteSentRef(front, session, FieldView(ref));
        return std::to_string(front) + "#" + std::to_string(session) + "#" + FieldText(ref);
    }

    // The login's product text without its "other#".
    [[nodiscard]] std::string ProductName() const
    {
        std::string_view product = FieldView(m_login.ProductInfo);
        constexpr std::string_view prefix = "other#";
        if (product.substr(0, prefix.size()) == prefix) {
            product.remove_prefix(prefix.size());
        }
        return std::string(product);
    }

    // References of a session only grow: an order, exercise or quote whose
    // reference is not above every one the session already used would be
    // confused with it when its returns come back.
    [[nodiscard]] bool IsNewOrderRef(int ref) const
    {
        return ref > m_dm.GetMaxOrderRef(LoadWord(m_info.FrontNo), LoadWord(m_info.SessionNo));
    }

    [[nodiscard]] int SessionNo() const { return LoadWord(m_info.SessionNo); }
    [[nodiscard]] std::string TradingDay() const { return m_dm.TradingDay(); }
    [[nodiscard]] CTraderDataMgr& DataMgr() const { return m_dm; }

private:
    CTraderDataMgr& m_dm;
    SApiInstanceInfo& m_info;
    const SLoginInfo m_login;
};

}  // namespace ov
