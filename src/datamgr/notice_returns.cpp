// The returns that are neither orders nor trades: the notices (instrument
// status, forced logout, bank transfers, trading notices), the
// conditional-order notices, and the loss of the trade connection.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "datamgr/return_fields.h"
#include "foundation/api_log.h"
#include "protocol/call_log.h"
#include "protocol/row_reader.h"
#include "transport/bridge.h"

namespace ov {

using namespace OrvantisAPI;
using returns::CItems;

namespace {

// What a conditional-order or notice record takes from the login.
std::string Broker(const CTraderDataMgr& dm)
{
    return FieldText(dm.LoginInfo().BrokerID);
}

// The text from its ninth character on: the gateway puts an eight-character
// prefix before the serial numbers of a transfer.
std::string_view AfterPrefix(std::string_view text)
{
    return text.size() > 8 ? text.substr(8) : std::string_view();
}

// Reads the values of a ZSZY notice text, "ZSZY#zs:<n> zy:<n>#<text>#<d>#<n>#<d>#<d>",
// item by item as a scanf format would, stopping at the first item that does
// not match; what was not reached stays as it was. Decimals are read with
// '.' whatever the host's locale.
class CZszyScanner {
public:
    explicit CZszyScanner(std::string_view text) : m_text(text) {}

    bool Literal(std::string_view literal)
    {
        for (char c : literal) {
            if (c == ' ') {
                SkipSpace();  // a blank of the format matches any run of white space
                continue;
            }
            if (m_pos >= m_text.size() || m_text[m_pos] != c) {
                return false;
            }
            ++m_pos;
        }
        return true;
    }

    bool Int(int* out)
    {
        SkipSpace();
        size_t pos = m_pos;
        if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-')) {
            ++pos;
        }
        const size_t digits = pos;
        while (pos < m_text.size() && m_text[pos] >= '0' && m_text[pos] <= '9') {
            ++pos;
        }
        if (pos == digits) {
            return false;
        }
        if (out != nullptr) {
            *out = ToInt(m_text.substr(m_pos, pos - m_pos));
        }
        m_pos = pos;
        return true;
    }

    bool Double(double& out)
    {
        SkipSpace();
        size_t pos = m_pos;
        if (pos < m_text.size() && m_text[pos] == '+') {
            ++pos;
        }
        const char* begin = m_text.data() + pos;
        double value = 0.0;
        const auto r = std::from_chars(begin, m_text.data() + m_text.size(), value, std::chars_format::general);
        if (r.ec != std::errc() || r.ptr == begin) {
            return false;
        }
        out = value;
        m_pos = static_cast<size_t>(r.ptr - m_text.data());
        return true;
    }

    // One or more characters up to the next '#'.
    bool TextUntilHash(std::string& out)
    {
        const size_t end = m_text.find('#', m_pos);
        const size_t stop = end == std::string_view::npos ? m_text.size() : end;
        if (stop == m_pos) {
            return false;
        }
        out.assign(m_text.substr(m_pos, stop - m_pos));
        m_pos = stop;
        return true;
    }

private:
    void SkipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || (m_text[m_pos] >= '\t' && m_text[m_pos] <= '\r'))) {
            ++m_pos;
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

void ScanZszy(std::string_view text, COVCndZSZYNoticeField& z)
{
    CZszyScanner s(text);
    std::string free;
    if (!s.Literal("ZSZY#zs:") || !s.Int(&z.ZsValue) || !s.Literal(" zy:") || !s.Int(&z.ZyValue) || !s.Literal("#")) {
        return;
    }
    if (!s.TextUntilHash(free)) {
        return;
    }
    SetText(z.ZszyText, free);
    if (!s.Literal("#") || !s.Double(z.Price1) || !s.Literal("#") || !s.Int(nullptr) || !s.Literal("#")) {
        return;
    }
    if (!s.Double(z.Price2) || !s.Literal("#")) {
        return;
    }
    s.Double(z.Price3);
}

}  // namespace

// ------------------------------------------------------------------ notices (16006)
bool CTraderDataMgr::OnRtnNoticePush(SOVFMsgField& msg)
{
    const bool told = ShouldDeliver(msg);
    const CRow row(msg.Text);
    const int kind = row.Int(8);
    if (kind == 1) {
        // Whether a forced logout cuts depends on whether it is new to this
        // login, not on what the resume type lets the application hear: the
        // quick type holds back the first live notice after a login, and
        // the restart type lets through every replayed one.
        return OnForcedLogout(msg) && told;
    }
    if (!told) {
        return false;  // not acted upon at all
    }
    if (kind == 6) {
        return OnRtnInstrumentStatusPush(msg);
    }
    if (kind != 0) {
        return true;  // a kind of notice this library does not act on
    }
    if (row.Int(13) == 6) {
        return OnRtnTransferPush(msg);
    }
    if (row[7] == FieldView(LoginInfo().UserID)) {
        return OnRtnTradingNoticePush(msg);
    }
    return true;  // a trading notice for another user
}

bool CTraderDataMgr::OnRtnInstrumentStatusPush(SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    CQarelFtdcInstrumentStatusField s{};
    // Taken again for each record: a callback may release the instance.
    auto tell = [&] {
        if (const auto spi = m_pCallbacks->Trader()) {
            spi->OnRtnInstrumentStatus(&s);
        }
    };

    if (msg.RequestID == Source::Library) {
        // Rebuilt from the status query: the exchange by its number, the
        // status from the query's own codes, no instrument.
        char exchangeNo[21] = {};
        SetText(exchangeNo, row[18]);
        if (const auto exchange = m_Refs.Exchanges().FindByExchangeNo(exchangeNo)) {
            SetText(s.ExchangeID, FieldView(exchange->Exchange.ExchangeID));
        }
        s.InstrumentStatus = ExchangeStatusToChar(row[19], "INIT");
        s.EntryReason = '1';
        if (s.InstrumentStatus != kUnknownCode) {
            tell();
        }
        return true;
    }

    SetText(s.ExchangeID, returns::ExchangeIdOfCode(*this, row[11]));
    SetText(s.SettlementGroupID, row[12]);
    s.InstrumentStatus = ExchangeStatusToChar(row[19], FieldView(s.ExchangeID));
    s.TradingSegmentNo = row.Int(13);
    // Field 17 is "<time>[<reason>]".
    const CItems entry(row[17], '[');
    SetText(s.EntryTime, (*entry)[0]);
    const CItems reason((*entry)[1], ']');
    s.EntryReason = reason->Char(0);
    if (s.InstrumentStatus == kUnknownCode) {
        return true;
    }
    const CItems instruments(row[16], ',');
    for (int i = 0; i < instruments->Count(); ++i) {
        SetText(s.InstrumentID, (*instruments)[i]);
        tell();
    }
    return true;
}

bool CTraderDataMgr::OnForcedLogout(SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    const bool numbered = std::atomic_ref<int32_t>(m_pInstanceInfo->Pa5457).load() == 1;
    // A replayed notice is history: it cut the login it was sent to. With
    // numbered flows the gateway also sends it again to the next login that
    // resumes from it, and a notice naming this very session is the echo of
    // its own login; neither cuts. Else every login of the day would be cut
    // by the notice that cut the first.
    const bool act =
        msg.RequestID != Source::Replay && (!numbered || (row[17] != LoginText() && !IsFromBeforeLogin(msg)));
    if (act) {
        Disconnect(msg, false);
    }
    return true;
}

bool CTraderDataMgr::OnRtnTransferPush(SOVFMsgField& msg)
{
    const CRow row(msg.Text);
    const CItems items(row[16], '#');
    const std::string_view kindItem = (*items)[8];
    const char kind = kindItem.size() > 1 ? kindItem[1] : '\0';
    const auto spi = m_pCallbacks->Trader();
    const std::string broker = Broker(*this);

    if (kind == '1' || kind == '2') {
        const std::string_view serial = AfterPrefix((*items)[1]);
        CQarelFtdcRtnTransferField t{};
        SetText(t.TransferKindCode, kind == '1' ? "202001" : "202002");
        SetText(t.BankID, (*items)[12]);
        SetText(t.BrokerID, broker);
        SetText(t.TradeDate, (*items)[6]);
        SetText(t.TradeTime, (*items)[7]);
        SetText(t.BankSerial, serial);
        SetText(t.TradingDay, (*items)[6]);
        t.PlatformSerial = ToInt(serial);
        SetText(t.BankAccount, (*items)[4]);
        SetText(t.AccountID, (*items)[2]);
        t.FuturesSerial = ToInt(serial);
        SetText(t.CurrencyID, "RMB");
        t.TradeAmount = ToDouble((*items)[9]);
        SetText(t.Digest, row[16]);
        SetText(t.OperatorNo, row[7]);
        t.TransferStatus = items->Char(10);
        if (spi != nullptr) {
            if (kind == '1') {
                spi->OnRtnFromBankToFutureByFuture(&t);
            } else {
                spi->OnRtnFromFutureToBankByFuture(&t);
            }
        }
    } else if (kind == '5') {
        const std::string_view serial = AfterPrefix((*items)[0]);
        CQarelFtdcRtnQueryAccountField q{};
        SetText(q.TransferKindCode, "204002");
        SetText(q.BankID, (*items)[12]);
        SetText(q.BrokerID, broker);
        SetText(q.TradeDate, (*items)[6]);
        SetText(q.TradeTime, (*items)[7]);
        SetText(q.BankSerial, serial);
        SetText(q.TradingDay, (*items)[6]);
        q.PlatformSerial = ToInt(serial);
        SetText(q.BankAccount, (*items)[4]);
        SetText(q.AccountID, (*items)[2]);
        q.FuturesSerial = ToInt(serial);
        SetText(q.CurrencyID, "RMB");
        SetText(q.Digest, row[16]);
        q.BankAccountType = items->Char(13);
        SetText(q.OperatorNo, row[7]);
        q.BankUsableAmount = ToDouble((*items)[9]);
        if (spi != nullptr) {
            spi->OnRtnQueryBankAccountMoneyByFuture(&q);
        }
    }
    return true;
}

bool CTraderDataMgr::OnRtnTradingNoticePush(SOVFMsgField& msg)
{
    constexpr size_t kPiece = sizeof(CQarelFtdcRtnTradingNoticeField::ContentText) - 1;
    static_assert(kPiece == sizeof(COVTradingNoticeField::ContentText) - 1);

    const CRow row(msg.Text);
    const std::string broker = Broker(*this);
    const CItems clock(row[17], ':');
    const std::string sendTime =
        std::string((*clock)[1]) + ":" + std::string((*clock)[2]) + ":" + std::string((*clock)[3]);
    // The notice goes out in pieces of what one record holds, and an empty
    // record closes it.
    const std::string_view text = row.IsBlank(16) ? std::string_view() : row[16];

    // The callback objects are taken again for each piece: a callback may
    // release the instance, and nothing follows then.
    if (m_pCallbacks->trader.load() != nullptr) {
        CQarelFtdcRtnTradingNoticeField n{};
        SetText(n.BrokerID, broker);
        SetText(n.InvestorID, row[7]);
        SetText(n.SendTime, sendTime);
        n.SequenceNo = row.Int(5);
        auto tell = [&] {
            if (const auto spi = m_pCallbacks->Trader()) {
                spi->OnRtnTradingNotice(&n);
            }
        };
        for (size_t at = 0; at < text.size(); at += kPiece) {
            SetText(n.ContentText, text.substr(at, kPiece));
            tell();
        }
        SetText(n.ContentText, "");
        tell();
    }

    if (m_pCallbacks->xtr.load() != nullptr) {
        COVTradingNoticeField x{};
        SetText(x.BrokerID, broker);
        SetText(x.InvestorID, row[7]);
        x.NoticeType = row.Char(8);
        SetText(x.NoticeTitle, row[15]);
        SetText(x.NoticeDate, row[14]);
        SetText(x.SendTime, sendTime);
        x.SequenceNo = row.Int(5);
        auto tell = [&] {
            if (const auto xtr = m_pCallbacks->Xtr()) {
                xtr->OnRtnOVTradingNotice(&x);
            }
        };
        for (size_t at = 0; at < text.size(); at += kPiece) {
            SetText(x.ContentText, text.substr(at, kPiece));
            tell();
        }
        SetText(x.ContentText, "");
        tell();
    }
    return true;
}

// ------------------------------------------------------ conditional-order notices (16003)
bool CTraderDataMgr::OnRtnCondOrderPush(SOVFMsgField& msg)
{
    const auto spi = m_pCallbacks->Cnd();
    if (spi == nullptr) {
        return true;
    }
    const CRow row(msg.Text);
    const char c = row.Char(8);
    const std::string broker = Broker(*this);

    if (c == '2') {
        COVCndNoticeField n{};
        SetText(n.BrokerID, broker);
        SetText(n.UserID, row[6]);
        SetText(n.InvestorID, row[7]);
        n.Number1 = row.Int(5);
        n.Number2 = row.Int(9);
        SetText(n.NoticeText, row[13]);
        n.NoticeType = row.Char(12);
        spi->OnRtnCndNotice(&n);
        return true;
    }
    if (c != '3') {
        return true;
    }

    const std::string_view text = row[13];
    if (text.find('#') != std::string_view::npos) {
        COVCndZSZYNoticeField z{};
        SetText(z.BrokerID, broker);
        SetText(z.UserID, row[6]);
        SetText(z.InvestorID, row[7]);
        z.Number1 = row.Int(5);
        z.Number2 = row.Int(10);
        z.NoticeType = row.Char(5);
        ScanZszy(text, z);
        spi->OnRtnCndZSZYNotice(&z);
        return true;
    }

    COVCndOrderNoticeField o{};
    SetText(o.BrokerID, broker);
    SetText(o.UserID, row[6]);
    SetText(o.InvestorID, row[7]);
    o.Number1 = row.Int(5);
    o.Number2 = row.Int(9);
    o.NoticeType = row.Char(11);
    SetText(o.NoticeText, text);
    const CItems items(row[14], ',');
    const CRow& f = *items;
    if (text.find("WTHB") != std::string_view::npos) {
        SetText(o.OrderRef, f[0]);
        SetText(o.ExchangeID, returns::ExchangeIdOfCode(*this, row[1]));
        SetText(o.InstrumentID, f[3]);
        o.OrderStatus = f.Code(5, Dict::OrderStatusIn);
        o.OffsetFlag = f.Code(9, Dict::OffsetIn);
        o.HedgeFlag = f.Code(11, Dict::HedgeIn);
        o.Direction = f.Code(7, Dict::DirectionIn);
        o.LimitPrice = f.Double(14);
        o.Volume = f.Int(13);
        SetText(o.TradingDay, TradingDay());
        SetText(o.UserText, f[24]);
        SetText(o.Text1, f[25]);
        SetText(o.ClientCode, f[19]);
        SetText(o.ExchangeOrderID, f[27]);
        SetText(o.Text2, f[18]);
        o.FrontID = f.Int(15);
        o.SessionID = f.Int(17);
        SetText(o.InsertTime, f[21]);
        SetText(o.Text3, f[22]);
        o.Price2 = f.Double(16);
        SetText(o.CurrencyID, f[28]);
    } else if (text.find("SCTJD") != std::string_view::npos) {
        SetText(o.OrderRef, f[7]);
        SetText(o.ExchangeID, returns::ExchangeIdOfCode(*this, row[9]));
        SetText(o.InstrumentID, f[10]);
        o.OrderStatus = f.Code(8, Dict::OrderStatusIn);
        o.OffsetFlag = f.Code(12, Dict::OffsetIn);
        o.HedgeFlag = f.Code(13, Dict::HedgeIn);
        o.Direction = f.Code(11, Dict::DirectionIn);
        o.LimitPrice = f.Double(14);
        o.Volume = f.Int(15);
        SetText(o.TradingDay, TradingDay());
        SetText(o.ClientCode, f[17]);
    }
    spi->OnRtnCndOrderNotice(&o);
    return true;
}

// ------------------------------------------------------------ disconnection (16007)
bool CTraderDataMgr::OnFrontDisconnectedPush(SOVFMsgField& msg)
{
    Disconnect(msg, true);
    return true;
}

void CTraderDataMgr::Disconnect(SOVFMsgField& msg, bool connectionLost)
{
    if (GetState() == State::Disconnected) {
        return;  // one loss, one sequence
    }
    HoldLiveReturns();
    const int connection = std::atomic_ref<int32_t>(m_pInstanceInfo->ConnIndex).load();
    transport::TransportClose(connection);
    transport::TransportClose(QueryConnection(connection));
    SetState(State::Disconnected);
    if (connectionLost) {
        g_ApiLog.Log(CAPILog::kLevelCall, "[%d]OnFrontDisconnected:%s", connection, LoginInfo().UserID);
    }
    constexpr int kReason = 0x2002;
    if (const auto spi = m_pCallbacks->Trader()) {
        spi->OnFrontDisconnected(kReason);
        CTraderLog::OnFrontDisconnected_Log(kReason);
    }
    // Any record on the connect queue asks the connect thread to connect
    // this instance again.
    if (m_pQueues != nullptr) {
        m_pQueues->Deliver(TQ_CONN_REQ, msg, ReleasedFlag());
    }
}

}  // namespace ov
