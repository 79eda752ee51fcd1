// The requests of the Xtr interface: open and combined positions, the bulk
// cancel, strategy, notice and rate queries and the three combination-order
// functions. Each reads the login information and the data manager's
// look-ups, changes nothing in them, and queues one line by the road of
// every request (request_submit.h).
//
// Runs on the application's thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "datamgr/field_text.h"
#include "foundation/code_dict.h"
#include "foundation/slist.h"
#include "protocol/call_log.h"
#include "protocol/func_no.h"
#include "trading/request_submit.h"
#include "trading/trader_api_impl.h"
#include "trading/xtr_api_impl.h"

namespace ov {

using namespace OrvantisAPI;

namespace {

constexpr int kMaxBulkKeys = static_cast<int>(sizeof(COVBulkCancelOrderField::Keys) / sizeof(COVBulkCancelKeyField));
// A field of a bulk cancel carries the entries of up to five orders.
constexpr int kBulkKeysPerField = 5;

std::string Cut(std::string text, size_t width)
{
    if (text.size() > width) {
        text.resize(width);
    }
    return text;
}

// A combination instrument "<strategy> <leg 0>&<leg 1>", as the field list
// splits it: a missing part reads as one blank.
struct SCombinationParts {
    std::string strategy;
    std::string leg0;
    std::string leg1;
};

template <size_t N>
SCombinationParts CombinationParts(const char (&instrumentID)[N])
{
    CSList parts;
    parts.Parse(FieldText(instrumentID).c_str(), ' ');
    CSList legs;
    legs.Parse(parts.GetAt(1), '&');
    return {Cut(parts.GetAt(0), 32), Cut(legs.GetAt(0), 80), Cut(legs.GetAt(1), 80)};
}

// The login information, the instance's words and the look-ups that the
// Xtr lines need, read once per request.
class CXtrLookups {
public:
    explicit CXtrLookups(CTraderApiImpl& api) : m_dm(api.DataMgr()), m_info(api.Info()), m_login(m_dm.LoginInfo()) {}

    [[nodiscard]] const SLoginInfo& Login() const { return m_login; }
    [[nodiscard]] CTraderDataMgr& DataMgr() const { return m_dm; }

    // Fields 4 to 7 with the broker and customer given.
    template <typename Broker, typename Customer>
    void Head(CLineWriter& line, const Broker& broker, const Customer& customer) const
    {
        ov::Head(line, broker, m_login, customer);
    }
    // Fields 4 to 7 all from the login.
    void LoginHead(CLineWriter& line) const { Head(line, m_login.BrokerID, m_login.UserID); }

    template <size_t N>
    [[nodiscard]] std::string ExchangeCode(const char (&exchangeID)[N]) const
    {
        return Cut(m_dm.GetExchangeCodeByID(FieldText(exchangeID).c_str()), 8);
    }
    [[nodiscard]] std::string ExchangeNo(const std::string& exchangeCode) const
    {
        return Cut(m_dm.GetExchangeNoByCode(exchangeCode.c_str()), 20);
    }
    [[nodiscard]] std::string TradingCode(const std::string& exchangeCode, char hedgeFlag) const
    {
        return Cut(m_dm.GetClientID(exchangeCode.c_str(), hedgeFlag), 10);
    }
    // The gateway's hedge code, or the interface's own in system mode 3.
    [[nodiscard]] char HedgeCode(char code) const
    {
        return LoadWord(m_info.SysMode) == 3 ? code : ConvertCode(code, Dict::HedgeOut);
    }
    [[nodiscard]] int SessionNo() const { return LoadWord(m_info.SessionNo); }
    // Noted as a reference of the session, as the trader requests do.
    template <size_t N>
    [[nodiscard]] std::string OrderKey(const char (&ref)[N]) const
    {
        const int front = LoadWord(m_info.FrontNo);
        m_dm.NoteSentRef(front, SessionNo(), FieldView(ref));
        return std::to_string(front) + "#" + std::to_string(SessionNo()) + "#" + FieldText(ref);
    }
    // The login's product text without its leading "other#".
    [[nodiscard]] std::string_view ProductName() const
    {
        std::string_view product = FieldView(m_login.ProductInfo);
        constexpr std::string_view kPrefix = "other#";
        if (product.starts_with(kPrefix)) {
            product.remove_prefix(kPrefix.size());
        }
        return product;
    }

private:
    // A word of the instance block that the login rewrites on another thread.

    CTraderDataMgr& m_dm;
    SApiInstanceInfo& m_info;
    const SLoginInfo m_login;
};

// One order of a bulk cancel: the stored order's exchange, business unit
// and local number when the order table knows it, else the key's own
// reference, front and session. Each entry ends with ';' and its parts are
// split by ',', so a text that holds either would name other orders:
// nullopt then.
std::optional<std::string> BulkCancelEntry(const CXtrLookups& ctx, const COVBulkCancelKeyField& key)
{
    CQarelFtdcOrderField probe{};
    probe.FrontID = key.FrontID;
    probe.SessionID = key.SessionID;
    SetText(probe.OrderRef, FieldView(key.OrderRef).substr(0, 12));
    const std::optional<CQarelFtdcOrderField> order = ctx.DataMgr().OrderTable().Find(probe);
    std::string parts[3];
    if (order && !FieldView(order->LocalOrderNo).empty()) {
        parts[0] = ctx.ExchangeCode(key.ExchangeID);
        parts[1] = FieldText(order->BusinessCode);
        parts[2] = FieldText(order->LocalOrderNo);
    } else {
        parts[0] = FieldText(key.OrderRef);
        parts[1] = std::to_string(key.FrontID);
        parts[2] = std::to_string(key.SessionID);
    }
    std::string entry;
    for (const std::string& part : parts) {
        if (part.find_first_of(",;") != std::string::npos) {
            return std::nullopt;
        }
        entry.append(entry.empty() ? "" : ",").append(part);
    }
    return entry + ";";
}

}  // namespace

int CXtrApiImpl::ReqQueryInvestorOpenPosition(COVQryInvestorOpenPositionField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQueryInvestorOpenPosition", CTraderLog::ReqQueryInvestorOpenPosition_Log, p, nRequestID,
                  kNotLast, [&] {
                      const CXtrLookups ctx(m_owner);
                      CLineWriter line(nRequestID, Func::QryInvestorOpenPosition);
                      ctx.Head(line, p->BrokerID, p->InvestorID);
                      line.At(8, "1");
                      return Command(TQ_QRY_REQ, Func::QryInvestorOpenPosition, line);
                  });
}

// Answered by the query-answer thread from the combined positions that the
// data manager loaded after the login; the text only carries the request ID.
int CXtrApiImpl::ReqQueryInvestorOpenCombinePosition(COVQryInvestorOpenCombinePositionField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQueryInvestorOpenCombinePosition", CTraderLog::ReqQueryInvestorOpenCombinePosition_Log,
                  p, nRequestID, kNotLast, [&] {
                      SOutgoing out;
                      out.kind = SOutgoing::EKind::Command;
                      out.queue = TQ_QRY_REQ;
                      out.funcNo = Func::QryInvestorOpenCombinePosition;
                      out.text = std::to_string(nRequestID) + "|";
                      return out;
                  });
}

// The orders to cancel follow field 9, five to a field. A count outside
// 0..20 is refused, not sent with no orders as if it had gone through.
int CXtrApiImpl::ReqBulkCancelOrder(COVBulkCancelOrderField* p, int nRequestID)
{
    return Submit(m_owner, "ReqBulkCancelOrder", CTraderLog::ReqBulkCancelOrder_Log, p, nRequestID, kNotLast, [&] {
        if (p->nCount < 0 || p->nCount > kMaxBulkKeys) {
            CTraderLog::Message_Log("ReqBulkCancelOrder(%d) not sent: %d orders", nRequestID, p->nCount);
            return NotSent();
        }
        const CXtrLookups ctx(m_owner);
        const int funcNo = p->ActionFlag == '0' ? Func::BulkCancel : Func::BulkCancel2;
        CLineWriter line(nRequestID, funcNo);
        ctx.Head(line, p->BrokerID, p->InvestorID);
        line.At(8, ctx.SessionNo());
        line.Fields(10);
        size_t field = 10;
        std::string entries;
        for (int i = 0; i < p->nCount; ++i) {
            const std::optional<std::string> entry = BulkCancelEntry(ctx, p->Keys[i]);
            if (!entry) {
                CTraderLog::Message_Log("ReqBulkCancelOrder(%d) not sent: order %d holds ',' or ';'", nRequestID, i);
                return NotSent();
            }
            entries += *entry;
            if ((i + 1) % kBulkKeysPerField == 0) {
                line.At(field++, entries);
                entries.clear();
            }
        }
        if (!entries.empty()) {
            line.At(field, entries);
        }
        return Command(TQ_TRADE_REQ, funcNo, line);
    });
}

int CXtrApiImpl::ReqQryCloseStrategy(COVQryCloseStrategyField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQryCloseStrategy", CTraderLog::ReqQryCloseStrategy_Log, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::QryCloseStrategy);
        ctx.LoginHead(line);
        return Command(TQ_QRY_REQ, Func::QryCloseStrategy, line);
    });
}

int CXtrApiImpl::ReqQryCombStrategy(COVQryCombStrategyField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQryCombStrategy", CTraderLog::ReqQryCombStrategy_Log, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::QryCombStrategy);
        ctx.LoginHead(line);
        line.At(8, ConvertCode(p->ProductKind, Dict::ProductClassOut), ctx.ExchangeCode(p->ExchangeID), p->Text1,
                p->Code1);
        return Command(TQ_QRY_REQ, Func::QryCombStrategy, line);
    });
}

int CXtrApiImpl::ReqQryOptionCombStrategy(COVQryOptionCombStrategyField* p, int nRequestID)
{
    return Submit(
        m_owner, "ReqQryOptionCombStrategy", CTraderLog::ReqQryOptionCombStrategy_Log, p, nRequestID, kIsLast, [&] {
            const CXtrLookups ctx(m_owner);
            CLineWriter line(nRequestID, Func::QryOptionCombStrategy);
            ctx.LoginHead(line);
            line.At(8, ctx.ExchangeCode(p->ExchangeID), p->Text1, ConvertCode(p->Direction, Dict::DirectionOut),
                    ConvertCode(p->OffsetFlags[0], Dict::OffsetOut));
            return Command(TQ_QRY_REQ, Func::QryOptionCombStrategy, line);
        });
}

// Fields 10 and 11 have no value in the request and go out empty.
int CXtrApiImpl::ReqXtr6093(COVReqXtr6093Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqXtr6093", NoCallLog<COVReqXtr6093Field>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::Xtr6093);
        ctx.LoginHead(line);
        line.At(8, p->Text1, ConvertCodeString(FieldView(p->CurrencyID), StrDict::CurrencyOut));
        line.Fields(12);
        return Command(TQ_QRY_REQ, Func::Xtr6093, line);
    });
}

int CXtrApiImpl::ReqXtr6090(COVReqXtr6090Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqXtr6090", NoCallLog<COVReqXtr6090Field>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::QryTradingNotice);
        ctx.Head(line, ctx.Login().BrokerID, p->InvestorID);
        const char code1 = p->Code1 != '\0' ? p->Code1 : ' ';
        const char code2 = p->Code2 == '0' || p->Code2 == '1' ? p->Code2 : ' ';
        line.At(8, code1, code2, p->Text1, p->Text2);
        return Command(TQ_QRY_REQ, Func::Xtr6090, line);
    });
}

int CXtrApiImpl::ReqQryUserProductUrl(COVQryUserProductUrlField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQryUserProductUrl", NoCallLog<COVQryUserProductUrlField>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::QryUserProductUrl);
        ctx.Head(line, ctx.Login().BrokerID, p->InvestorID);
        line.At(8, p->ClientProductInfo);
        line.Fields(11);
        return Command(TQ_QRY_REQ, Func::QryUserProductUrl, line);
    });
}

int CXtrApiImpl::ReqQryCrossRate(COVQryCrossRateField* p, int nRequestID)
{
    return Submit(m_owner, "ReqQryCrossRate", NoCallLog<COVQryCrossRateField>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        CLineWriter line(nRequestID, Func::QryCrossRate);
        ctx.LoginHead(line);
        line.At(8, ctx.ExchangeCode(p->ExchangeID));
        line.Fields(11);
        return Command(TQ_QRY_REQ, Func::QryCrossRate, line);
    });
}

// A combination order; its success comes back as a match-order report.
int CXtrApiImpl::ReqXtr6330(COVReqXtr6330Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqXtr6330", NoCallLog<COVReqXtr6330Field>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        const std::string e = ctx.ExchangeCode(p->ExchangeID);
        const std::string x = ctx.ExchangeNo(e);
        const std::string c = ctx.TradingCode(e, p->HedgeFlag);
        const SCombinationParts comb = CombinationParts(p->InstrumentID);
        CLineWriter line(nRequestID, Func::Xtr6330);
        ctx.Head(line, p->BrokerID, ctx.Login().UserID);
        line.At(8, e, c, comb.strategy, comb.leg0, comb.leg1);
        line.At(15, p->Code3, ctx.HedgeCode(p->HedgeFlag), x, p->Volume);
        line.At(23, p->Number1, ctx.ProductName(), p->Number2, ctx.OrderKey(p->OrderRef));
        line.At(32, p->Code1, p->Code2);
        line.Fields(37);
        return Command(TQ_TRADE_REQ, Func::Xtr6330, line);
    });
}

int CXtrApiImpl::ReqXtr6329(COVReqXtr6329Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqXtr6329", NoCallLog<COVReqXtr6329Field>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        const std::string e = ctx.ExchangeCode(p->ExchangeID);
        CLineWriter line(nRequestID, Func::Xtr6329);
        ctx.Head(line, p->BrokerID, ctx.Login().UserID);
        line.At(8, ctx.ExchangeNo(e));
        line.At(13, "1", "0", e);
        return Command(TQ_QRY_REQ, Func::Xtr6329, line);
    });
}

int CXtrApiImpl::ReqXtr6331(COVReqXtr6331Field* p, int nRequestID)
{
    return Submit(m_owner, "ReqXtr6331", NoCallLog<COVReqXtr6331Field>, p, nRequestID, kIsLast, [&] {
        const CXtrLookups ctx(m_owner);
        const std::string e = ctx.ExchangeCode(p->ExchangeID);
        const SCombinationParts comb = CombinationParts(p->InstrumentID);
        CLineWriter line(nRequestID, Func::Xtr6331);
        ctx.LoginHead(line);
        line.At(8, e, ctx.ExchangeNo(e), ctx.TradingCode(e, p->HedgeFlag), comb.strategy, comb.leg0, comb.leg1);
        line.At(16, p->Code3, ctx.HedgeCode(p->HedgeFlag), p->Number1, p->Code1, p->Code2);
        line.Fields(23);
        return Command(TQ_QRY_REQ, Func::Xtr6331, line);
    });
}

}  // namespace ov
