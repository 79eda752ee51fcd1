// The login synchronisation chain: what the library loads on the trade
// connection after the gateway has accepted a login and before the login is
// reported, and the withdraw-quota query.
//
// Every step is one synchronous exchange, or a header followed by one record
// fetch per row, on a connection that nothing else uses meanwhile (the
// trade request thread owns the trade connection during the login).
#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "datamgr/data_mgr.h"
#include "datamgr/field_text.h"
#include "datamgr/sync_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"
#include "foundation/text_util.h"
#include "protocol/row_reader.h"
#include "transport/bridge.h"

namespace ov {

// ------------------------------------------------------------ text functions

int32_t HashString(std::string_view text)
{
    uint32_t h = 0;
    for (char c : text) {
        h = h * 131u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    }
    return static_cast<int32_t>(h & 0x7FFFFFFFu);
}

void ShiftTime(const char* time, int length, int offsetSeconds, char* out, int outSize)
{
    if (time == nullptr || out == nullptr || length != 8 || outSize < 9) {
        return;
    }
    const std::string_view t(time, strnlen(time, 8));
    auto part = [&](size_t at) { return at < t.size() ? ToInt(t.substr(at, 2)) : 0; };
    constexpr long long kDay = 24 * 3600;
    long long seconds = part(0) * 3600LL + part(3) * 60LL + part(6) + offsetSeconds;
    seconds %= kDay;
    if (seconds < 0) {
        seconds += kDay;
    }
    safe_snprintf(out, outSize, "%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
}

std::string RemoveFirstDigit(std::string_view text)
{
    std::string s(text);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            s.erase(i, 1);
            break;
        }
    }
    return s;
}

double TextToDouble(std::string_view text)
{
    return IsBlankText(text) ? 1.7976931348623157e308 : ToDouble(text);
}

namespace {

// The answers of the synchronisation: a record of the 6018 query carries some
// fifty fields, so room is left well beyond the longest line seen.
constexpr size_t kAnswerSize = 4096;
// The result of a step whose answer was not "Y" but gave no error number:
// a refusal all the same, so it must not read as 0.
constexpr int kRefusedWithoutNumber = -1;

// The text that ends a login for each failing step.
const char* const kSystemParamsFailed = OV_GBK("不在已同步状态：前置机查询失败");
const char* const kExchangesFailed = OV_GBK("不在已同步状态：交易所查询失败");
const char* const kTimesFailed = OV_GBK("不在已同步状态：时间查询失败");
const char* const kInstrumentsFailed = OV_GBK("不在已同步状态：合约查询失败");
const char* const kTradingCodesFailed = OV_GBK("不在已同步状态：交易编码查询失败");
const char* const kSubscribeFailed = OV_GBK("不在已同步状态：主题订阅失败");

// One exchange after another on one connection: a request, its answer, and
// the rows that the answer announces, fetched one at a time.
class CSyncExchange {
public:
    CSyncExchange(int connection, std::string loginKey) : m_connection(connection), m_key(std::move(loginKey)) {}

    // Sends "R||0|<function>|<login key>|<rest>". 0 with the answer in
    // Answer(), or the transport's code.
    int Send(int function, const char* rest)
    {
        const std::string line = "R||0|" + std::to_string(function) + "|" + m_key + "|" + rest;
        m_answer[0] = '\0';
        return transport::TransportSendToServer(m_connection, line.c_str(), m_answer, sizeof m_answer);
    }

    // A request whose answer must say "Y". true: it did (the answer in
    // Answer()). false: the step ends with *result, never 0: the transport's
    // code, the gateway's error number (field 4), or kRefusedWithoutNumber
    // when field 4 is not a number other than 0.
    bool Request(int function, const char* rest, int* result)
    {
        const int r = Send(function, rest);
        if (r != 0) {
            *result = r;
            return false;
        }
        CRow answer(m_answer);
        if (answer[3] != "Y") {
            const int number = answer.Int(4);
            *result = number != 0 ? number : kRefusedWithoutNumber;
            return false;
        }
        *result = 0;
        return true;
    }

    // Fetches `count` rows ("R||0|0|<login key>|") and hands each to onRow
    // in the order received; onRow returns false to stop reading. 0, or the
    // transport's code of the fetch that failed.
    int FetchRows(int count, const std::function<bool(const CRow&)>& onRow)
    {
        const std::string fetch = "R||0|0|" + m_key + "|";
        for (int i = 0; i < count; ++i) {
            m_answer[0] = '\0';
            const int r = transport::TransportSendToServer(m_connection, fetch.c_str(), m_answer, sizeof m_answer);
            if (r != 0) {
                return r;
            }
            if (!onRow(CRow(m_answer))) {
                break;
            }
        }
        return 0;
    }

    // A request with rows: the "Y" test, then every announced row.
    int Rows(int function, const char* rest, const std::function<bool(const CRow&)>& onRow)
    {
        int result = 0;
        if (!Request(function, rest, &result)) {
            return result;
        }
        return FetchRows(CRow(m_answer).Int(4), onRow);
    }

    [[nodiscard]] const char* Answer() const { return m_answer; }

private:
    const int m_connection;
    const std::string m_key;
    char m_answer[kAnswerSize] = {};
};

// The interface's exchange code of the gateway's abbreviation; "" for an
// exchange the library does not trade on.
const char* ExchangeIdOf(std::string_view abbreviation)
{
    // A constant table with nothing to destroy: a login that still runs
    // while the process exits finds it intact.
    struct SExchange {
        std::string_view abbreviation;
        const char* id;
    };
    static constexpr SExchange kExchanges[] = {
        {"sfe", "SHFE"}, {"dce", "DCE"}, {"czce", "CZCE"}, {"cffex", "CFFEX"},
        {"ine", "INE"},  {"sse", "SSE"}, {"szse", "SZSE"},
    };
    for (const SExchange& e : kExchanges) {
        if (e.abbreviation == abbreviation) {
            return e.id;
        }
    }
    return "";
}

// YYMM of a delivery: year 20YY and month MM, each 0 when out of range.
void SetDelivery(std::string_view yymm, OrvantisAPI::CQarelFtdcInstrumentField& out)
{
    const std::string s(yymm);
    if (!(s > "0000" && s < "9913")) {
        return;
    }
    out.DeliveryYear = ToInt("20" + s.substr(0, 2));
    const std::string month = s.size() > 2 ? s.substr(2) : std::string();
    if (month < "13") {
        out.DeliveryMonth = ToInt(month);
    }
}

template <class T>
void StoreWord(T& word, T value)
{
    std::atomic_ref<T>(word).store(value);
}

}  // namespace

// ------------------------------------------------------------------ steps

int CTraderDataMgr::QuerySystemParams()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    int result = 0;
    if (!link.Request(Func::SystemParams, "", &result)) {
        return result;
    }
    CRow answer(link.Answer());
    StoreWord(Info().FrontNo, HashString(answer[8]));
    if (answer.IsBlank(9)) {
        return 0;  // no parameters: the modes stay as they were
    }
    // name=value items; the first value given for a name counts.
    std::map<std::string, std::string> params;
    CRow items(std::string(answer[9]).c_str(), ',');
    for (int i = 0; i < items.Count(); ++i) {
        CRow item(std::string(items[i]).c_str(), '=');
        params.emplace(std::string(item[0]), std::string(item[1]));
    }
    const auto sysMode = params.find("SYS_MODE");
    StoreWord(Info().SysMode, sysMode != params.end() && ToInt(sysMode->second) == 3 ? 3 : 0);
    const auto pa5457 = params.find("PA5457");
    StoreWord(Info().Pa5457, pa5457 != params.end() && pa5457->second == "YES" ? 1 : 0);
    return 0;
}

int CTraderDataMgr::QueryExchanges()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    CExchangeInfoTable& table = ExchangeTable();
    return link.Rows(Func::QryExchange, "", [&](const CRow& row) {
        SOVFExchangeInfoField exchange{};
        SetText(exchange.ExchangeCode, row[3]);
        SetText(exchange.Exchange.ExchangeName, row[4]);
        SetText(exchange.ExchangeAbbr, row[5]);
        SetText(exchange.ExchangeNo, row[6]);
        SetText(exchange.Exchange.ExchangeID, ExchangeIdOf(FieldView(exchange.ExchangeAbbr)));
        if (exchange.Exchange.ExchangeID[0] != '\0') {
            table.Add(exchange);
        }
        return true;
    });
}

int CTraderDataMgr::QueryTradingTimes()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    int result = 0;
    if (!link.Request(Func::TradingDay, "", &result)) {
        return result;
    }
    STradingTimes times = TradingTimes();
    {
        CRow answer(link.Answer());
        SetText(times.TradingDay, answer[4]);
        SetText(times.LoginTime, answer[9]);
    }
    CExchangeInfoTable& exchanges = ExchangeTable();
    result = link.Rows(Func::ExchangeTimes, "", [&](const CRow& row) {
        char shifted[9] = {};
        ShiftTime(times.LoginTime, 8, row.Int(5), shifted, sizeof shifted);
        char exchangeNo[21] = {};
        SetText(exchangeNo, row[3]);
        const std::optional<SOVFExchangeInfoField> exchange = exchanges.FindByExchangeNo(exchangeNo);
        if (!exchange) {
            return true;  // an exchange the library does not trade on; the later rows still count
        }
        const std::string_view id = FieldView(exchange->Exchange.ExchangeID);
        char* slot = id == "SHFE"    ? times.ShfeTime
                     : id == "DCE"   ? times.DceTime
                     : id == "CZCE"  ? times.CzceTime
                     : id == "CFFEX" ? times.CffexTime
                     : id == "INE"   ? times.IneTime
                                     : nullptr;
        if (slot != nullptr) {
            std::memcpy(slot, shifted, sizeof shifted);
        }
        return true;
    });
    SetTradingTimes(times);
    return result;
}

int CTraderDataMgr::QueryInstruments()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    CExchangeInfoTable& exchanges = ExchangeTable();
    CInstrumentInfoTable& instruments = InstrumentTable();
    const int sysMode = std::atomic_ref<int32_t>(Info().SysMode).load();

    // The part that every instrument row shares: the exchange, which must be
    // one the exchange step kept.
    auto rows = [&](const std::function<void(const CRow&, SOVFInstrInfoField&)>& fill) {
        return [&, fill](const CRow& row) {
            SOVFInstrInfoField record{};
            SetText(record.ExchangeCode, row[3]);
            SOVFExchangeInfoField probe{};
            SetText(probe.ExchangeCode, FieldView(record.ExchangeCode));
            const std::optional<SOVFExchangeInfoField> exchange = exchanges.Find(probe);
            if (!exchange) {
                return true;  // an exchange the library does not trade on
            }
            SetText(record.Instrument.ExchangeID, FieldView(exchange->Exchange.ExchangeID));
            fill(row, record);
            instruments.Add(record);
            return true;
        };
    };

    // Products and instruments: an answer other than "Y" is passed over.
    int r = link.Send(Func::QryProduct, sysMode != 0 ? "|a|" : "|a|4|");
    if (r != 0) {
        return r;
    }
    if (CRow(link.Answer())[3] == "Y") {
        const int count = CRow(link.Answer()).Int(4);
        r = link.FetchRows(count, rows([](const CRow& row, SOVFInstrInfoField& rec) {
                               auto& in = rec.Instrument;
                               SetText(in.InstrumentID, row[5]);
                               SetText(in.InstrumentName, row[6]);
                               in.ContractMultiplier = row.Int(7);
                               in.PriceTick = row.Double(20);
                               SetText(in.ExchangeInstrumentID, FieldView(in.InstrumentID));
                               in.TradingAllowed = 1;
                           }));
        if (r != 0) {
            return r;
        }
    }

    r = link.Rows(Func::Instruments2, "|||a|", rows([](const CRow& row, SOVFInstrInfoField& rec) {
                      auto& in = rec.Instrument;
                      SetText(in.InstrumentID, row[6]);
                      SetText(in.InstrumentName, row[7]);
                      in.PriceTick = row.Double(14);
                      in.ProductKind = '3';
                      in.ContractMultiplier = 1;
                      in.TradingAllowed = 1;
                  }));
    if (r != 0) {
        return r;
    }

    return link.Rows(Func::QryInstrument, "|||a|", rows([sysMode](const CRow& row, SOVFInstrInfoField& rec) {
                         auto& in = rec.Instrument;
                         SetText(in.InstrumentID, row[5]);
                         SetText(in.InstrumentName, row[6]);
                         SetText(in.ProductID, row[13]);
                         in.PriceTick = row.Double(15);
                         in.UnderlyingMultiple = row.Double(46);
                         const std::string_view exchangeId = FieldView(in.ExchangeID);
                         switch (row.Char(22)) {
                         case '2':
                             in.ProductKind = '6';
                             break;
                         case '1':
                             in.ProductKind = exchangeId == "CFFEX" ? '6' : '2';
                             break;
                         default:
                             in.ProductKind = '1';
                             break;
                         }
                         in.OptionType = row.Code(24, Dict::OptionsTypeIn);
                         if (sysMode == 3) {
                             SetText(in.UnderlyingInstrumentID, row[29]);
                         } else if (in.ProductKind != '1') {
                             const std::string_view id = FieldView(in.InstrumentID);
                             SetText(in.UnderlyingInstrumentID, id.substr(0, id.find('-')));
                         }
                         in.LifePhase = '1';
                         in.PositionType = '2';
                         in.PositionDateKind = '1';
                         SetDelivery(row[10], in);
                         if (exchangeId == "CZCE" && in.ProductKind == '1') {
                             SetText(in.ExchangeInstrumentID, RemoveFirstDigit(row[5]));
                         } else {
                             SetText(in.ExchangeInstrumentID, row[5]);
                         }
                         in.MaxMarketOrderVolume = row.Int(33);
                         in.MinMarketOrderVolume = row.Int(34);
                         in.MaxLimitOrderVolume = row.Int(11);
                         in.MinLimitOrderVolume = row.Int(32);
                         // The multiple scales the multiplier; saturated, since both
                         // come from the gateway.
                         const long long multiple = row.Int(46) != 0 ? row.Int(46) : 1;
                         const long long multiplier = static_cast<long long>(row.Int(7)) * multiple;
                         in.ContractMultiplier = multiplier > INT_MAX   ? INT_MAX
                                                 : multiplier < INT_MIN ? INT_MIN
                                                                        : static_cast<int>(multiplier);
                         SetText(in.OpenDate, row[27]);
                         SetText(in.ExpireDate, row[28]);
                         SetText(in.DeliveryStartDate, row[35]);
                         SetText(in.DeliveryEndDate, row[36]);
                         in.StrikePrice = row.Double(25);
                         in.LargerSideMargin = row.Char(21);
                         in.TradingAllowed = 1;
                     }));
}

int CTraderDataMgr::QueryTradingCodes()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    const std::string broker = FieldText(LoginInfo().BrokerID);
    CExchangeInfoTable& exchanges = ExchangeTable();
    CTradingCodeTable& codes = TradingCodeTable();
    return link.Rows(Func::QryTradingCode, "", [&](const CRow& row) {
        OrvantisAPI::CQarelFtdcTradingCodeField code{};
        SetText(code.InvestorID, row[3]);
        SetText(code.BrokerID, broker);
        SOVFExchangeInfoField probe{};
        SetText(probe.ExchangeCode, row[4]);
        if (const std::optional<SOVFExchangeInfoField> exchange = exchanges.Find(probe)) {
            SetText(code.ExchangeID, FieldView(exchange->Exchange.ExchangeID));
        }
        SetText(code.ClientCode, row[5]);
        code.IsActive = '1';  // the character, as the interface record has always held it
        code.ClientCodeType = row.Code(8, Dict::HedgeIn);
        codes.Add(code);
        return true;
    });
}

int CTraderDataMgr::QueryAccountRegisters()
{
    CSyncExchange link(Info().ConnIndex, LoginKey());
    int result = 0;
    if (!link.Request(Func::QryContractBank, "", &result)) {
        return result;
    }
    // This answer counts itself among its records: N announces N - 1 rows.
    const int count = CRow(link.Answer()).Int(4);
    if (count <= 1) {
        return 0;
    }
    const std::string broker = FieldText(LoginInfo().BrokerID);
    const std::string tradingDay = TradingDay();
    CAccountInfoTable& accounts = AccountTable();
    return link.FetchRows(count - 1, [&](const CRow& row) {
        OrvantisAPI::CQarelFtdcAccountregisterField account{};
        SetText(account.TradeDay, tradingDay);
        SetText(account.BankID, row[4]);
        SetText(account.BankAccount, row[6]);
        SetText(account.BrokerID, broker);
        SetText(account.AccountID, row[3]);
        SetText(account.CurrencyID, "RMB");
        account.BankAccountType = row.Char(8);
        accounts.Add(account);
        return true;
    });
}

const char* CTraderDataMgr::SynchroniseAfterLogin(const SOVFMsgField& loginAnswer)
{
    struct SStep {
        int (CTraderDataMgr::*run)();
        const char* failure;
    };
    static const SStep kSteps[] = {
        {&CTraderDataMgr::QuerySystemParams, kSystemParamsFailed},
        {&CTraderDataMgr::QueryExchanges, kExchangesFailed},
        {&CTraderDataMgr::QueryTradingTimes, kTimesFailed},
        {&CTraderDataMgr::QueryInstruments, kInstrumentsFailed},
        {&CTraderDataMgr::QueryTradingCodes, kTradingCodesFailed},
    };
    for (const SStep& step : kSteps) {
        if ((this->*step.run)() != 0) {
            return step.failure;
        }
    }
    QueryAccountRegisters();  // the bank accounts never stop a login
    return ResumeFlowAfterLogin(loginAnswer) ? nullptr : kSubscribeFailed;
}

bool CTraderDataMgr::QueryWithdrawQuota(int connection)
{
    CSyncExchange link(connection, LoginKey());
    if (link.Send(Func::WithdrawQuota, "") != 0) {
        return false;
    }
    CRow answer(link.Answer());
    if (answer[3] == "Y") {
        SetWithdrawQuota(answer.Double(4));
    }
    return true;
}

}  // namespace ov
