// The data manager's twelve tables: each names its record, its initial
// reservation and how its key is made, and a few add a search that does not
// use the key. Locking and ownership are those of CMemTableByIndex.
//
// Composed keys are fixed-format texts (CKeyText), so that the index orders
// orders by front, then session, then reference, that every front and
// session number keeps all its digits, and that a reference of "7" and one
// of "007" are the same order.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "OVTradeAPI.h"
#include "datamgr/internal_records.h"
#include "datamgr/mem_table.h"

namespace ov {

// Builds a composed key text in a 121-byte buffer, part after part:
//   I(n)        n as "%011d", exactly 11 characters: every int fits whole
//               with its sign ("00000000005", "-0000000005"), so two front
//               or session numbers share a key only when they are equal;
//               non-negative numbers sort by value, negative ones before
//               them;
//   T(text, w)  the text right-aligned in w characters, padded with '0'; a
//               longer text is written whole and the next part starts w
//               characters on, over its excess;
//   C(c)        the one character.
// A part that does not fit the room left is dropped.
class CKeyText {
public:
    static constexpr size_t kSize = 121;

    CKeyText& I(int n);
    CKeyText& T(const char* text, size_t width);
    CKeyText& C(char c);
    // The buffer up to its first NUL.
    [[nodiscard]] std::string Text() const;

private:
    char m_buffer[kSize] = {};
    size_t m_pos = 0;
};

class CFrontAddressTable final : public CMemTableByIndex<SOVFFrontAddressField> {
public:
    explicit CFrontAddressTable(int reservation = 5) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const SOVFFrontAddressField& r) const override;
};

class CNsAddressTable final : public CMemTableByIndex<SOVFNsAddressField> {
public:
    explicit CNsAddressTable(int reservation = 5) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const SOVFNsAddressField& r) const override;
};

class CExchangeInfoTable final : public CMemTableByIndex<SOVFExchangeInfoField> {
public:
    explicit CExchangeInfoTable(int reservation = 10) : CMemTableByIndex(reservation) {}
    // Keyed by the gateway's exchange code.
    [[nodiscard]] std::string MakeKey(const SOVFExchangeInfoField& r) const override;
    // The first exchange in key order whose interface ExchangeID is `id`.
    [[nodiscard]] std::optional<SOVFExchangeInfoField> FindByExchangeID(const char* id) const;
    // The first exchange in key order whose exchange number is `exchangeNo`.
    [[nodiscard]] std::optional<SOVFExchangeInfoField> FindByExchangeNo(const char* exchangeNo) const;
};

class CInstrumentInfoTable final : public CMemTableByIndex<SOVFInstrInfoField> {
public:
    explicit CInstrumentInfoTable(int reservation = 1000) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const SOVFInstrInfoField& r) const override;
};

class CTradingCodeTable final : public CMemTableByIndex<OrvantisAPI::CQarelFtdcTradingCodeField> {
public:
    explicit CTradingCodeTable(int reservation = 10) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcTradingCodeField& r) const override;
};

class CAccountInfoTable final : public CMemTableByIndex<OrvantisAPI::CQarelFtdcAccountregisterField> {
public:
    explicit CAccountInfoTable(int reservation = 20) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcAccountregisterField& r) const override;
};

// The references that the records of each front and session use, counted,
// so that the largest is a look-up. Guarded by its table's lock.
class CSessionRefs {
public:
    void Add(int front, int session, int ref);
    void Remove(int front, int session, int ref);
    void Clear() { m_refs.clear(); }
    [[nodiscard]] std::optional<int> Max(int front, int session) const;

private:
    std::map<std::pair<int, int>, std::map<int, size_t>> m_refs;
};

// Orders, exec orders and quotes share the references of their session.
template <class T>
class CSessionRefTable : public CMemTableByIndex<T> {
public:
    using CMemTableByIndex<T>::CMemTableByIndex;
    // The largest reference, read as a number, of the records of this front
    // and session; none when it has no record.
    [[nodiscard]] std::optional<int> MaxRef(int front, int session) const
    {
        return this->Read([&] { return m_refs.Max(front, session); });
    }

protected:
    // The record's reference, read as a number.
    [[nodiscard]] virtual int RefOf(const T& record) const = 0;
    void Index(const std::string& /*key*/, const T& r) override { m_refs.Add(r.FrontID, r.SessionID, RefOf(r)); }
    void Unindex(const std::string& /*key*/, const T& r) override { m_refs.Remove(r.FrontID, r.SessionID, RefOf(r)); }
    void ClearIndexes() override { m_refs.Clear(); }

private:
    CSessionRefs m_refs;
};

class COrderTable final : public CSessionRefTable<OrvantisAPI::CQarelFtdcOrderField> {
public:
    explicit COrderTable(int reservation = 500) : CSessionRefTable(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcOrderField& r) const override;
    // The first order in key order with this exchange and exchange order number.
    [[nodiscard]] std::optional<OrvantisAPI::CQarelFtdcOrderField> FindBySysID(const char* exchange,
                                                                               const char* sysID) const;
    // The first order in key order with this exchange, local order number
    // and business unit.
    [[nodiscard]] std::optional<OrvantisAPI::CQarelFtdcOrderField> FindByLocalNo(const char* exchange,
                                                                                 const char* localNo,
                                                                                 const char* business) const;

private:
    int RefOf(const OrvantisAPI::CQarelFtdcOrderField& r) const override;
    void Index(const std::string& key, const OrvantisAPI::CQarelFtdcOrderField& r) override;
    void Unindex(const std::string& key, const OrvantisAPI::CQarelFtdcOrderField& r) override;
    void ClearIndexes() override;

    CSecondIndex<OrvantisAPI::CQarelFtdcOrderField> m_bySysID;
    CSecondIndex<OrvantisAPI::CQarelFtdcOrderField> m_byLocalNo;
};

class CExecOrderTable final : public CSessionRefTable<OrvantisAPI::CQarelFtdcExecOrderField> {
public:
    explicit CExecOrderTable(int reservation = 500) : CSessionRefTable(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcExecOrderField& r) const override;
    // The first exec order in key order with this exchange and the
    // exchange's number of the exec order.
    [[nodiscard]] std::optional<OrvantisAPI::CQarelFtdcExecOrderField> FindBySysID(const char* exchange,
                                                                                   const char* sysID) const;

private:
    int RefOf(const OrvantisAPI::CQarelFtdcExecOrderField& r) const override;
    void Index(const std::string& key, const OrvantisAPI::CQarelFtdcExecOrderField& r) override;
    void Unindex(const std::string& key, const OrvantisAPI::CQarelFtdcExecOrderField& r) override;
    void ClearIndexes() override;

    CSecondIndex<OrvantisAPI::CQarelFtdcExecOrderField> m_bySysID;
};

class CQuoteTable final : public CSessionRefTable<OrvantisAPI::CQarelFtdcQuoteField> {
public:
    explicit CQuoteTable(int reservation = 500) : CSessionRefTable(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcQuoteField& r) const override;

private:
    int RefOf(const OrvantisAPI::CQarelFtdcQuoteField& r) const override;
};

class CTradeTable final : public CMemTableByIndex<OrvantisAPI::CQarelFtdcTradeField> {
public:
    explicit CTradeTable(int reservation = 300) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::CQarelFtdcTradeField& r) const override;
};

class CMatchOrderTable final : public CMemTableByIndex<OrvantisAPI::COVMatchOrderField> {
public:
    explicit CMatchOrderTable(int reservation = 300) : CMemTableByIndex(reservation) {}
    [[nodiscard]] std::string MakeKey(const OrvantisAPI::COVMatchOrderField& r) const override;
};

class CTradeFlowTable final : public CMemTableByIndex<SOVFTradeFlowField, STradeFlowKey> {
public:
    explicit CTradeFlowTable(int reservation = 600) : CMemTableByIndex(reservation) {}
    [[nodiscard]] STradeFlowKey MakeKey(const SOVFTradeFlowField& r) const override { return r.Key; }
};

}  // namespace ov
