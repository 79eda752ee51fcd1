// The reference data: its getters, the trading times and the look-ups of
// the request builders and decoders.
#include "datamgr/reference_data.h"

#include <memory>

#include "datamgr/field_text.h"
#include "foundation/text_util.h"

namespace ov {

using OrvantisAPI::CQarelFtdcTradingCodeField;

// The guard ends with the return, so two calls that a caller makes on the table are not one step:
// another thread may change the table between them.
CExchangeInfoTable& CReferenceData::ExchangeTable()
{
    CSectionLockGuard guard(&m_csExchange);
    return m_ExchangeTable;
}

CInstrumentInfoTable& CReferenceData::InstrumentTable()
{
    CSectionLockGuard guard(&m_csInstrument);
    return m_InstrumentTable;
}

CTradingCodeTable& CReferenceData::TradingCodeTable()
{
    CSectionLockGuard guard(&m_csTradingCode);
    return m_TradingCodeTable;
}

CAccountInfoTable& CReferenceData::AccountTable()
{
    CSectionLockGuard guard(&m_csAccount);
    return m_AccountTable;
}

// The returned copy is made before the guard lets go, so a caller gets the day and the times of
// one SetTradingTimes, not a mix of two.
STradingTimes CReferenceData::TradingTimes() const
{
    CSectionLockGuard guard(&m_csTradingTimes);
    return m_TradingTimes;
}

void CReferenceData::SetTradingTimes(const STradingTimes& times)
{
    CSectionLockGuard guard(&m_csTradingTimes);
    m_TradingTimes = times;
}

std::string CReferenceData::TradingDay() const
{
    CSectionLockGuard guard(&m_csTradingTimes);
    return FieldText(m_TradingTimes.TradingDay);
}

std::string CReferenceData::InstrumentExchangeCode(const char* instrumentID) const
{
    // make_unique zeroes the record, and the table's MakeKey reads the InstrumentID alone, so
    // filling that one field makes a complete probe. A null id is looked up as the empty text.
    auto probe = std::make_unique<SOVFInstrInfoField>();
    SetText(probe->Instrument.InstrumentID, instrumentID != nullptr ? instrumentID : "");
    auto found = m_InstrumentTable.Find(*probe);
    return found ? FieldText(found->ExchangeCode) : std::string();
}

std::string CReferenceData::InstrumentProductID(const char* instrumentID) const
{
    auto probe = std::make_unique<SOVFInstrInfoField>();
    SetText(probe->Instrument.InstrumentID, instrumentID != nullptr ? instrumentID : "");
    auto found = m_InstrumentTable.Find(*probe);
    return found ? FieldText(found->Instrument.ProductID) : std::string();
}

std::string CReferenceData::InstrumentExchangeInstID(const char* instrumentID) const
{
    auto probe = std::make_unique<SOVFInstrInfoField>();
    SetText(probe->Instrument.InstrumentID, instrumentID != nullptr ? instrumentID : "");
    auto found = m_InstrumentTable.Find(*probe);
    return found ? FieldText(found->Instrument.ExchangeInstrumentID) : std::string();
}

std::string CReferenceData::ExchangeCodeByID(const char* exchangeID) const
{
    // The table is keyed by the gateway's code, not by this id, so the search walks the records
    // instead of using the key.
    char id[9] = {};
    SetText(id, exchangeID != nullptr ? exchangeID : "");
    auto found = m_ExchangeTable.FindByExchangeID(id);
    return found ? FieldText(found->ExchangeCode) : std::string();
}

std::string CReferenceData::ExchangeNoByCode(const char* exchangeCode) const
{
    SOVFExchangeInfoField probe{};
    SetText(probe.ExchangeCode, exchangeCode != nullptr ? exchangeCode : "");
    auto found = m_ExchangeTable.Find(probe);
    return found ? FieldText(found->ExchangeNo) : std::string();
}

// Takes two look-ups, because the trading codes are keyed by the interface ExchangeID and the
// code's kind, while the caller has only the gateway's exchange code.
std::string CReferenceData::ClientID(const char* exchangeCode, char hedgeFlag) const
{
    SOVFExchangeInfoField exchangeProbe{};
    SetText(exchangeProbe.ExchangeCode, exchangeCode != nullptr ? exchangeCode : "");
    auto exchange = m_ExchangeTable.Find(exchangeProbe);

    // With an unknown exchange the ExchangeID stays empty and the search still runs: for kind '1'
    // its key is "0000000001", nine padding zeros and the kind, which a record of a named exchange
    // does not have, so the answer is normally "".
    CQarelFtdcTradingCodeField probe{};
    if (exchange) {
        SetText(probe.ExchangeID, FieldView(exchange->Exchange.ExchangeID));
    }
    // In system mode 3 the gateway keeps one trading code per exchange.
    bool plainCodes = std::atomic_ref<int32_t>(m_info.SysMode).load() == 3;
    // In mode 3 a hedgeFlag of '3' is looked up as '1'; in another mode it is looked up as '3'.
    probe.ClientCodeType = plainCodes ? '1' : hedgeFlag;
    auto found = m_TradingCodeTable.Find(probe);
    return found ? FieldText(found->ClientCode) : std::string();
}

}  // namespace ov
