// CReferenceData: what the login synchronisation loads and the request
// builders and decoders look up. It holds the exchange, instrument,
// trading-code and account tables with the sections of their getters, the
// trading day and exchange times with their section, the login answer's
// flag character and the last withdraw quota; and it answers the look-ups
// of an instrument's or exchange's codes and of a trading code.
//
// Threads: the trade request thread fills it during a login; the
// application's threads (request builders), the query and answer threads
// and the return thread read it.
//
// Lock order: each section is a leaf, and a getter's section is let go
// before the table's own lock is taken; nothing else is locked while one of
// them is held. The look-ups take only the tables' own locks.
#pragma once

#include <atomic>
#include <string>

#include "datamgr/internal_records.h"
#include "datamgr/tables.h"
#include "foundation/locks.h"
#include "protocol/instance_info.h"

namespace ov {

class CReferenceData {
public:
    // The system mode is read from the instance block, which outlives this
    // object.
    explicit CReferenceData(SApiInstanceInfo& info) : m_info(info) {}
    CReferenceData(const CReferenceData&) = delete;
    CReferenceData& operator=(const CReferenceData&) = delete;

    // The table objects live as long as this object; they lock themselves.
    // The getters' sections fence a table being handed out while another
    // thread takes the same one.
    CExchangeInfoTable& ExchangeTable();
    CInstrumentInfoTable& InstrumentTable();
    CTradingCodeTable& TradingCodeTable();
    CAccountInfoTable& AccountTable();
    // The tables as the data manager's own readers see them, without the
    // getters' fences (the tables lock every access).
    [[nodiscard]] const CExchangeInfoTable& Exchanges() const { return m_ExchangeTable; }
    [[nodiscard]] const CInstrumentInfoTable& Instruments() const { return m_InstrumentTable; }

    // The trading day and exchange times (copies).
    [[nodiscard]] STradingTimes TradingTimes() const;
    void SetTradingTimes(const STradingTimes& times);
    [[nodiscard]] std::string TradingDay() const;

    // The fifth character of field 17 of the login answer.
    [[nodiscard]] char LoginAnswerFlag() const { return m_cLoginAnswerFlag.load(); }
    void SetLoginAnswerFlag(char flag) { m_cLoginAnswerFlag.store(flag); }
    // The withdraw quota of the last quota answer (0 before one).
    [[nodiscard]] double WithdrawQuota() const { return m_WithdrawQuota.load(); }
    void SetWithdrawQuota(double quota) { m_WithdrawQuota.store(quota); }

    // Look-ups for the request builders and decoders; "" when unknown.
    [[nodiscard]] std::string InstrumentExchangeCode(const char* instrumentID) const;
    [[nodiscard]] std::string InstrumentProductID(const char* instrumentID) const;
    [[nodiscard]] std::string InstrumentExchangeInstID(const char* instrumentID) const;
    [[nodiscard]] std::string ExchangeCodeByID(const char* exchangeID) const;
    [[nodiscard]] std::string ExchangeNoByCode(const char* exchangeCode) const;
    // The trading code at the exchange of this gateway code: of kind
    // hedgeFlag, or of kind '1' in system mode 3.
    [[nodiscard]] std::string ClientID(const char* exchangeCode, char hedgeFlag) const;

private:
    SApiInstanceInfo& m_info;

    CExchangeInfoTable m_ExchangeTable{10};
    CInstrumentInfoTable m_InstrumentTable{1000};
    CTradingCodeTable m_TradingCodeTable{10};
    CAccountInfoTable m_AccountTable{20};
    CSectionLock m_csExchange;
    CSectionLock m_csInstrument;
    CSectionLock m_csTradingCode;
    CSectionLock m_csAccount;

    mutable CSectionLock m_csTradingTimes;
    STradingTimes m_TradingTimes{};  // m_csTradingTimes

    std::atomic<char> m_cLoginAnswerFlag{0};
    std::atomic<double> m_WithdrawQuota{0.0};
};

}  // namespace ov
