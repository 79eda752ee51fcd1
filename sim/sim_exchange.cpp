#include "sim/sim_exchange.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "foundation/text_util.h"

namespace ovsim {
namespace {

using namespace std::chrono_literals;

// Reports leave this long after the answer they follow, as a back end's
// reports trail its answers; the client does not depend on it.
constexpr std::chrono::milliseconds kReportDelay = 5ms;

constexpr char kFrontName[] = "OVSIM-FRONT-01";
constexpr char kSystemName[] = "OVTrade simulated exchange";
constexpr char kTopic[] = "QhSrvAll";
constexpr char kBusinessCode[] = "0001";
// The bank-account answer counts one record more than it holds: the client
// fetches one record fewer than the count.
constexpr int kBankRowsCounted = 2;

// The exchange's texts are a few constants, converted once per thread:
// opening a converter for every report would slow each one down.
std::string Gbk(std::string_view utf8)
{
    thread_local std::map<std::string, std::string, std::less<>> converted;
    auto it = converted.find(utf8);
    if (it == converted.end()) {
        it = converted.emplace(std::string(utf8), Utf8ToGbk(utf8)).first;
    }
    return it->second;
}

int ToInt(std::string_view text)
{
    text = ov::TrimmedView(text);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double ToDouble(std::string_view text)
{
    text = ov::TrimmedView(text);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

char FirstChar(std::string_view text, char fallback)
{
    text = ov::TrimmedView(text);
    return text.empty() ? fallback : text.front();
}

std::string Number(long long value)
{
    return std::to_string(value);
}

std::string Price(double value, int decimals)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

std::string Padded(long long value, int width)
{
    std::string text = std::to_string(value);
    return text.size() < static_cast<size_t>(width) ? std::string(static_cast<size_t>(width) - text.size(), '0') + text
                                                    : text;
}

std::tm LocalNow()
{
    return LocalTimeNow();
}

std::string DateText(const std::tm& t)
{
    return Padded(t.tm_year + 1900, 4) + Padded(t.tm_mon + 1, 2) + Padded(t.tm_mday, 2);
}

std::string TimeText(const std::tm& t)
{
    return Padded(t.tm_hour, 2) + ":" + Padded(t.tm_min, 2) + ":" + Padded(t.tm_sec, 2);
}

std::string NowTime()
{
    return TimeText(LocalNow());
}

// A line under construction: fields by position, joined with '|' from a
// given field on, with the closing '|' that the gateway writes.
class CFields {
public:
    // Room for the longest report (54 fields), so that setting the fields
    // in turn does not move the ones already set again and again.
    CFields() { m_fields.reserve(kReportFields); }

    CFields& Set(size_t index, std::string value)
    {
        if (index >= m_fields.size()) {
            m_fields.resize(index + 1);
        }
        m_fields[index] = std::move(value);
        return *this;
    }
    [[nodiscard]] const std::string& At(size_t index) const
    {
        static const std::string empty;
        return index < m_fields.size() ? m_fields[index] : empty;
    }
    [[nodiscard]] std::string Join(size_t from = 0) const
    {
        size_t length = 0;
        for (size_t i = from; i < m_fields.size(); ++i) {
            length += m_fields[i].size() + 1;
        }
        std::string out;
        out.reserve(length);
        for (size_t i = from; i < m_fields.size(); ++i) {
            out += m_fields[i];
            out += '|';
        }
        return out;
    }

private:
    static constexpr size_t kReportFields = 54;
    std::vector<std::string> m_fields;
};

// The first value given for a name in a front parameter list
// ("SYS_MODE=0,PA5457=NO"), as the client reads it; nullopt without one.
std::optional<std::string> ParamValue(std::string_view params, std::string_view name)
{
    while (!params.empty()) {
        const size_t comma = params.find(',');
        const std::string_view item = params.substr(0, comma);
        const size_t equals = item.find('=');
        if (item.substr(0, equals) == name) {
            return std::string(equals == std::string_view::npos ? std::string_view{} : item.substr(equals + 1));
        }
        params = comma == std::string_view::npos ? std::string_view{} : params.substr(comma + 1);
    }
    return std::nullopt;
}

// The report with field 2 set to the flow sequence text of a numbered flow,
// "<flow>,<number>/<mark>,0", the flow being field 1 of the line.
std::string WithSequence(std::string_view line, size_t number, size_t mark)
{
    const size_t first = line.find('|');
    const size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
    const size_t third = second == std::string_view::npos ? second : line.find('|', second + 1);
    if (third == std::string_view::npos) {
        return std::string(line);
    }
    const std::string_view flow = line.substr(first + 1, second - first - 1);
    return std::string(line.substr(0, second + 1)) + std::string(flow) + "," + Number(static_cast<long long>(number)) +
           "/" + Number(static_cast<long long>(mark)) + ",0" + std::string(line.substr(third));
}

// The back end's hedge code of an interface code ('1' speculation, '2'
// arbitrage, '3' hedge), as a client outside system mode 3 translates it.
char HedgeOfInterface(char code)
{
    switch (code) {
    case '1':
        return '0';
    case '3':
        return '1';
    default:
        return code;
    }
}

struct SExchangeDef {
    const char* code;    // the back end's exchange code
    const char* abbr;    // what the client maps to its exchange identifier
    const char* number;  // the exchange number, which the clock rows name
    const char* name;    // UTF-8
    const char* clientPrefix;
};

constexpr SExchangeDef kExchanges[] = {
    {"SQ", "sfe", "0001", "上海期货交易所", "81"},
    {"ZJ", "cffex", "0005", "中国金融期货交易所", "82"},
};

struct SProductDef {
    const char* exchangeCode;
    const char* product;
    const char* name;  // UTF-8
    int multiplier;
    double tick;
    int decimals;
};

constexpr SProductDef kProducts[] = {
    {"SQ", "cu", "铜", 5, 10, 0},
    {"SQ", "au", "黄金", 1000, 0.02, 2},
    {"ZJ", "IF", "沪深300指数", 300, 0.2, 1},
};

struct SInstrumentDef {
    const char* instrument;
    const char* product;
    const char* name;      // UTF-8
    const char* delivery;  // YYMM
    long long prevSettleTicks;
    long long lastTicks;
};

constexpr SInstrumentDef kInstruments[] = {
    {"cu2601", "cu", "沪铜2601", "2601", 7200, 7205},
    {"au2606", "au", "黄金2606", "2606", 28000, 28020},
    {"IF2601", "IF", "沪深300 2601", "2601", 17500, 17512},
};

const SProductDef& ProductOf(const SInstrumentDef& instrument)
{
    for (const auto& product : kProducts) {
        if (std::string_view(product.product) == instrument.product) {
            return product;
        }
    }
    return kProducts[0];
}

const SExchangeDef* FindExchange(std::string_view code)
{
    for (const auto& exchange : kExchanges) {
        if (code == exchange.code) {
            return &exchange;
        }
    }
    return nullptr;
}

const SInstrumentDef* FindInstrument(std::string_view id)
{
    for (const auto& instrument : kInstruments) {
        if (id == instrument.instrument) {
            return &instrument;
        }
    }
    return nullptr;
}

// Prices in ticks, so that comparisons are exact.
struct SQuote {
    long long last;
    long long bid;
    long long ask;
    long long upper;
    long long lower;
};

SQuote QuoteOf(const SInstrumentDef& instrument)
{
    const long long settle = instrument.prevSettleTicks;
    return {instrument.lastTicks, instrument.lastTicks - 1, instrument.lastTicks + 1,
            static_cast<long long>(std::floor(static_cast<double>(settle) * 1.05)),
            static_cast<long long>(std::ceil(static_cast<double>(settle) * 0.95))};
}

std::string TickPrice(const SInstrumentDef& instrument, long long ticks)
{
    const SProductDef& product = ProductOf(instrument);
    return Price(static_cast<double>(ticks) * product.tick, product.decimals);
}

std::string StatusText(char status)
{
    switch (status) {
    case 'a':
        return Gbk("已经报入");
    case 'c':
        return Gbk("全部成交");
    case 'p':
        return Gbk("部分成交");
    case 'd':
        return Gbk("已经撤销");
    default:
        return {};
    }
}

SReply Refuse(int code, std::string_view utf8)
{
    return SReply{"N|" + Number(code) + "|" + Gbk(utf8) + "|", {}, {}};
}

SReply Single(const CFields& fields)
{
    return SReply{fields.Join(3), {}, {}};
}

SReply RowsOf(const std::vector<CFields>& rows)
{
    std::vector<std::string> texts;
    texts.reserve(rows.size());
    for (const auto& row : rows) {
        texts.push_back(row.Join(3));
    }
    return SReply::Rows(std::move(texts));
}

// ---- the lines and rows of an order and a trade -----------------------------
//
// One order has three forms: its report (push code 16002 or 16004), the
// insert's answer (from which the client builds a report in the same form:
// report fields 8..36 are answer fields 4..32, report fields 41..49 answer
// fields 33..41), and its row in the order query. A trade has its report
// (16005) and its row in the trade query.

CFields OrderReport(const SSimOrder& o, int code, int decimals)
{
    CFields f;
    f.Set(0, "B").Set(1, "2").Set(2, "").Set(3, Number(code)).Set(4, kTopic);
    f.Set(5, Number(o.sequenceNo)).Set(6, o.user).Set(7, o.user);
    f.Set(8, o.localNo).Set(9, o.exchangeCode).Set(11, o.instrument);
    f.Set(13, std::string(1, o.status)).Set(14, StatusText(o.status));
    f.Set(15, std::string(1, o.direction)).Set(17, std::string(1, o.offset)).Set(19, std::string(1, o.hedge));
    f.Set(21, Number(o.volume)).Set(22, Price(o.price, decimals));
    f.Set(23, Number(o.traded)).Set(25, Number(o.volume - o.traded));
    f.Set(26, o.exchangeOrderId).Set(27, o.clientCode);
    f.Set(29, o.insertTime).Set(30, o.insertTime).Set(33, o.cancelTime);
    f.Set(37, "0").Set(38, Number(o.noticeSequence)).Set(40, "0");
    f.Set(41, o.businessCode).Set(43, std::string(1, o.priceType)).Set(44, std::string(1, o.validity));
    f.Set(45, Price(o.stopPrice, decimals)).Set(46, o.insertTime).Set(47, o.productInfo);
    f.Set(48, Number(o.requestId)).Set(49, o.key);
    f.Set(52, Number(o.minimumVolume));
    return f;
}

CFields InsertAnswer(const CFields& report)
{
    CFields a;
    a.Set(3, "Y");
    for (size_t k = 8; k <= 36; ++k) {
        a.Set(k - 4, report.At(k));
    }
    for (size_t k = 41; k <= 49; ++k) {
        a.Set(k - 8, report.At(k));
    }
    return a;
}

// The client builds its cancel report from answer fields 5..18.
CFields CancelAnswer(const SSimOrder& o)
{
    CFields a;
    a.Set(3, "Y").Set(4, o.user).Set(5, o.localNo).Set(6, o.instrument);
    a.Set(7, std::string(1, o.status)).Set(8, StatusText(o.status));
    a.Set(9, Number(o.volume)).Set(10, Number(o.volume - o.traded)).Set(11, Number(o.traded));
    a.Set(12, o.exchangeOrderId).Set(13, o.cancelTime).Set(14, o.exchangeCode).Set(15, o.businessCode);
    a.Set(16, o.insertTime).Set(17, "").Set(18, "");
    return a;
}

CFields OrderRow(const SSimOrder& o, int decimals)
{
    CFields r;
    r.Set(3, o.user).Set(4, o.localNo).Set(5, o.exchangeCode);
    r.Set(8, std::string(1, o.status)).Set(9, std::string(1, o.offset)).Set(10, std::string(1, o.hedge));
    r.Set(11, std::string(1, o.direction)).Set(12, Price(o.price, decimals)).Set(13, Number(o.volume));
    r.Set(14, Number(o.volume - o.traded)).Set(15, Number(o.volume - o.traded)).Set(16, Number(o.traded));
    r.Set(17, o.exchangeOrderId).Set(18, o.insertTime).Set(19, o.insertTime).Set(20, o.clientCode);
    r.Set(23, o.cancelTime).Set(28, Number(o.noticeSequence)).Set(29, "0");
    r.Set(30, std::string(1, o.status)).Set(31, o.businessCode).Set(32, "1");
    r.Set(34, o.instrument).Set(35, "");
    r.Set(38, std::string(1, o.priceType)).Set(39, std::string(1, o.validity));
    r.Set(41, Price(o.stopPrice, decimals)).Set(42, o.insertTime);
    r.Set(44, o.productInfo).Set(45, Number(o.requestId)).Set(46, o.key);
    r.Set(55, Number(o.minimumVolume));
    return r;
}

// The trade report also carries the state of its order after the fill.
CFields TradeReport(const SSimTrade& t, const SSimOrder& o, int decimals)
{
    CFields f;
    f.Set(0, "B").Set(1, "2").Set(2, "").Set(3, "16005").Set(4, kTopic);
    f.Set(5, Number(o.sequenceNo)).Set(6, t.user).Set(7, t.user);
    f.Set(8, t.exchangeCode).Set(10, t.localNo);
    f.Set(11, std::string(1, o.status)).Set(12, StatusText(o.status)).Set(13, t.instrument);
    f.Set(15, std::string(1, t.direction)).Set(17, std::string(1, t.offset)).Set(19, std::string(1, t.hedge));
    f.Set(21, Number(t.volume)).Set(22, Number(o.volume - o.traded)).Set(23, Price(t.price, decimals));
    f.Set(26, t.clientCode).Set(27, t.exchangeOrderId).Set(28, t.tradeId).Set(30, t.time);
    f.Set(34, Number(o.noticeSequence)).Set(35, t.tradeId).Set(36, t.businessCode);
    f.Set(37, "1").Set(38, "0").Set(48, t.key).Set(51, Number(o.traded));
    return f;
}

CFields TradeRow(const SSimTrade& t, int decimals)
{
    CFields r;
    r.Set(3, t.exchangeCode).Set(4, "").Set(5, t.localNo).Set(6, t.instrument);
    r.Set(8, std::string(1, t.direction)).Set(10, std::string(1, t.offset)).Set(12, std::string(1, t.hedge));
    r.Set(14, Number(t.volume)).Set(15, Price(t.price, decimals));
    r.Set(17, t.clientCode).Set(18, t.exchangeOrderId).Set(19, t.tradeId).Set(21, t.time);
    r.Set(24, Number(t.sequenceNo)).Set(25, t.tradeId).Set(26, "0");
    return r;
}

int DecimalsOf(std::string_view instrument)
{
    const SInstrumentDef* def = FindInstrument(instrument);
    return def != nullptr ? ProductOf(*def).decimals : 2;
}

// Every account starts the day with this much and no positions.
constexpr double kOpeningBalance = 1'000'000;
// The margin of a position: this share of its value at the opening prices.
constexpr double kMarginRate = 0.1;

// What the trades of one instrument, direction and hedge code left open.
struct SOpenPosition {
    std::string exchangeCode;
    std::string instrument;
    char direction = '0';  // '0' long, '1' short
    char hedge = '0';
    int volume = 0;
    double openValue = 0;  // sum of price times lots, at the opening prices
};

// The positions the trades leave, and the profit their closes made. A close
// takes its lots from the opposite position at its average opening price.
struct SPositionBook {
    std::vector<SOpenPosition> open;
    double closeProfit = 0;

    explicit SPositionBook(const std::vector<SSimTrade>& trades)
    {
        for (const auto& t : trades) {
            const SInstrumentDef* def = FindInstrument(t.instrument);
            const int multiplier = def != nullptr ? ProductOf(*def).multiplier : 1;
            const bool opening = t.offset == '0';
            const char side = opening ? t.direction : (t.direction == '0' ? '1' : '0');
            SOpenPosition& p = Find(t, side);
            if (opening) {
                p.volume += t.volume;
                p.openValue += t.price * t.volume;
                continue;
            }
            const int lots = std::min(t.volume, p.volume);
            if (lots <= 0) {
                continue;
            }
            const double average = p.openValue / p.volume;
            const double sign = side == '0' ? 1 : -1;
            closeProfit += sign * (t.price - average) * lots * multiplier;
            p.openValue -= average * lots;
            p.volume -= lots;
        }
        std::erase_if(open, [](const SOpenPosition& p) { return p.volume == 0; });
    }

    SOpenPosition& Find(const SSimTrade& t, char side)
    {
        for (auto& p : open) {
            if (p.instrument == t.instrument && p.direction == side && p.hedge == t.hedge) {
                return p;
            }
        }
        return open.emplace_back(SOpenPosition{t.exchangeCode, t.instrument, side, t.hedge, 0, 0});
    }
};

// Margin and profit of a position at the market's last price.
struct SValuation {
    double margin = 0;
    double profit = 0;
};

SValuation Value(const SOpenPosition& p)
{
    const SInstrumentDef* def = FindInstrument(p.instrument);
    if (def == nullptr) {
        return {};
    }
    const SProductDef& product = ProductOf(*def);
    const double last = static_cast<double>(QuoteOf(*def).last) * product.tick;
    const double sign = p.direction == '0' ? 1 : -1;
    return {p.openValue * product.multiplier * kMarginRate,
            sign * (last * p.volume - p.openValue) * product.multiplier};
}

// A position row: every lot was opened today.
CFields PositionRow(const std::string& user, const SOpenPosition& p)
{
    const SInstrumentDef* def = FindInstrument(p.instrument);
    const int decimals = DecimalsOf(p.instrument);
    const SValuation v = Value(p);
    CFields r;
    r.Set(3, user).Set(4, p.exchangeCode).Set(5, p.instrument).Set(6, std::string(1, p.hedge));
    r.Set(7, "0").Set(9, Number(p.volume)).Set(15, Price(v.profit, 2));
    r.Set(20, Number(p.volume)).Set(21, "0");
    r.Set(22, def != nullptr ? TickPrice(*def, def->prevSettleTicks) : "");
    r.Set(23, Price(p.openValue / p.volume, decimals + 2)).Set(24, std::string(1, p.direction));
    r.Set(27, Price(v.margin, 2));
    return r;
}

// The account as its trades leave it: the balance moves with the profits,
// what the positions bind as margin is not available.
struct SAccountFigures {
    double margin = 0;
    double positionProfit = 0;
    double closeProfit = 0;
    [[nodiscard]] double Balance() const { return kOpeningBalance + closeProfit + positionProfit; }
    [[nodiscard]] double Available() const { return Balance() - margin; }
};

SAccountFigures FiguresOf(const std::vector<SSimTrade>& trades)
{
    const SPositionBook book(trades);
    SAccountFigures f;
    f.closeProfit = book.closeProfit;
    for (const auto& p : book.open) {
        const SValuation v = Value(p);
        f.margin += v.margin;
        f.positionProfit += v.profit;
    }
    return f;
}

CFields AccountRow(const std::string& user, const SAccountFigures& f)
{
    CFields r;
    r.Set(3, user).Set(7, Price(kOpeningBalance, 2)).Set(8, Price(f.Available(), 2));
    r.Set(9, "0").Set(10, "0").Set(11, "0").Set(12, "0").Set(13, Price(f.margin, 2)).Set(14, "0");
    r.Set(15, Price(f.closeProfit, 2)).Set(16, Price(f.positionProfit, 2));
    r.Set(19, "0").Set(20, "0").Set(21, Price(f.Balance(), 2)).Set(22, "0");
    // The delivery margin is field 23 less the margin: none here.
    r.Set(23, Price(f.margin, 2)).Set(24, Price(f.margin, 2)).Set(25, "0").Set(26, "0");
    return r;
}

}  // namespace

// ---- the back end's state -------------------------------------------------

struct CSimExchange::SBook {
    struct SAccountState {
        std::string password;
        std::vector<SSimOrder> orders;
        std::vector<SSimTrade> trades;
        std::vector<std::string> privateFlow;  // the numbered reports, item b at b - 1
    };
    struct SOutcome {
        SReply reply;
        std::string user;
        std::vector<std::string> reports;
    };

    mutable std::mutex mutex;
    std::string broker;
    std::string tradingDay;
    std::string startTag;  // makes session texts differ between runs
    bool stableSessionText = false;
    bool stableSessionNumber = false;
    std::string frontParameters;
    bool numberedFlows = false;  // PA5457=YES
    bool pushAccepted = true;
    size_t extraInstruments = 0;
    bool plainCodes = false;                                       // SYS_MODE=3: hedge codes come as the interface's
    std::map<std::string, std::string, std::less<>> sessionTexts;  // by user, when stable
    std::map<std::string, int, std::less<>> sessionNumbers;        // by user, when stable
    std::map<int, std::string> connectionSessionTexts;             // of each connection's login
    std::set<int> resumedConnections;                              // numbered flows: those that asked 5457
    std::map<std::string, SAccountState, std::less<>> accounts;
    int sessions = 0;
    int orderCount = 0;
    int tradeCount = 0;
    int noticeCount = 0;
    std::map<std::string, long long, std::less<>> exchangeOrderCount;

    SAccountState* Account(std::string_view user)
    {
        auto found = accounts.find(ov::TrimmedView(user));
        return found == accounts.end() ? nullptr : &found->second;
    }

    SReply Login(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (line.Field(4) != broker) {
            return Refuse(SimError::UnknownBroker, "经纪公司代码错误");
        }
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        if (line.Field(7) != account->password) {
            return Refuse(SimError::WrongPassword, "密码错误");
        }
        int session = ++sessions;
        if (stableSessionNumber) {
            session = sessionNumbers.try_emplace(std::string(ov::TrimmedView(line.Field(6))), session).first->second;
        }
        std::string text = tradingDay + "-" + startTag + "-" + Number(session);
        if (stableSessionText) {
            text = sessionTexts.try_emplace(std::string(ov::TrimmedView(line.Field(6))), text).first->second;
        }
        connectionSessionTexts[line.connection] = text;
        CFields a;
        a.Set(3, "Y").Set(4, std::string(line.Field(6))).Set(5, broker).Set(8, tradingDay).Set(9, NowTime());
        a.Set(17, "00000").Set(23, kSystemName);
        a.Set(41, Number(session)).Set(43, text);
        return Single(a);
    }

    SReply FrontParameters() const
    {
        CFields a;
        a.Set(3, "Y").Set(4, "1").Set(8, kFrontName).Set(9, frontParameters);
        return Single(a);
    }

    SReply TradingTimes() const
    {
        const std::tm now = LocalNow();
        CFields a;
        a.Set(3, "Y").Set(4, tradingDay).Set(5, DateText(now)).Set(9, TimeText(now));
        return Single(a);
    }

    static SReply Exchanges()
    {
        std::vector<CFields> rows;
        for (const auto& e : kExchanges) {
            rows.emplace_back().Set(3, e.code).Set(4, Gbk(e.name)).Set(5, e.abbr).Set(6, e.number);
        }
        return RowsOf(rows);
    }

    // The exchanges' clocks, as seconds from the login time.
    static SReply ExchangeClocks()
    {
        std::vector<CFields> rows;
        for (const auto& e : kExchanges) {
            rows.emplace_back().Set(3, e.number).Set(4, e.code).Set(5, "0");
        }
        return RowsOf(rows);
    }

    static SReply Products(const SEvent& line)
    {
        const std::string_view only = line.Field(12);
        std::vector<CFields> rows;
        for (const auto& p : kProducts) {
            if (!only.empty() && only != p.product) {
                continue;
            }
            CFields& r = rows.emplace_back();
            r.Set(3, p.exchangeCode).Set(4, p.product).Set(5, p.product).Set(6, Gbk(p.name));
            r.Set(7, Number(p.multiplier)).Set(8, "1").Set(9, "100").Set(10, "500");
            r.Set(14, "0").Set(17, "1").Set(20, Price(p.tick, p.decimals));
        }
        return RowsOf(rows);
    }

    static SReply Instruments(size_t extra)
    {
        std::vector<CFields> rows;
        rows.reserve(std::size(kInstruments) + extra);
        for (const auto& i : kInstruments) {
            InstrumentRow(i, rows.emplace_back());
        }
        for (size_t n = 1; n <= extra; ++n) {
            const std::string code = "cu" + Padded(static_cast<long long>(n), 6);
            SInstrumentDef generated = kInstruments[0];
            generated.instrument = code.c_str();
            generated.name = code.c_str();
            InstrumentRow(generated, rows.emplace_back());
        }
        return RowsOf(rows);
    }

    static void InstrumentRow(const SInstrumentDef& i, CFields& r)
    {
        const SProductDef& p = ProductOf(i);
        const std::string year = std::string("20") + std::string(i.delivery, 2);
        r.Set(3, p.exchangeCode).Set(5, i.instrument).Set(6, Gbk(i.name)).Set(7, Number(p.multiplier));
        r.Set(10, i.delivery).Set(11, "500").Set(13, p.product).Set(15, Price(p.tick, p.decimals));
        // Margin on the larger side; a future; no option type or strike.
        r.Set(21, "0").Set(22, "0").Set(24, "").Set(25, "0");
        r.Set(27, year + "0101").Set(28, year + std::string(i.delivery + 2, 2) + "15").Set(29, "");
        r.Set(32, "1").Set(33, "100").Set(34, "1");
        r.Set(35, year + std::string(i.delivery + 2, 2) + "16").Set(36, year + std::string(i.delivery + 2, 2) + "20");
        r.Set(46, "1");
    }

    static SReply TradingCodes(const SEvent& line)
    {
        const std::string user(line.Field(6));
        std::vector<CFields> rows;
        for (const auto& e : kExchanges) {
            rows.emplace_back().Set(3, user).Set(4, e.code).Set(5, e.clientPrefix + user).Set(6, "1").Set(8, "0");
        }
        return RowsOf(rows);
    }

    static SReply BankAccounts(const SEvent& line)
    {
        CFields row;
        row.Set(3, std::string(line.Field(6))).Set(4, "1").Set(5, Gbk("工商银行")).Set(6, "6222020000000001");
        row.Set(7, "").Set(8, "1");
        return SReply{"Y|" + Number(kBankRowsCounted) + "|", {row.Join(3)}, {}};
    }

    // The values of a market row, which begin at field 3; a single answer
    // carries the same values one field further right, after its "Y".
    CFields MarketRow(const SInstrumentDef& i) const
    {
        const SProductDef& p = ProductOf(i);
        const SQuote q = QuoteOf(i);
        CFields r;
        r.Set(3, p.exchangeCode).Set(5, i.instrument);
        r.Set(7, TickPrice(i, i.prevSettleTicks)).Set(8, TickPrice(i, i.prevSettleTicks));
        r.Set(9, TickPrice(i, q.ask)).Set(10, TickPrice(i, q.bid)).Set(11, TickPrice(i, q.last));
        r.Set(12, "0").Set(13, "0");
        r.Set(15, TickPrice(i, q.bid)).Set(16, TickPrice(i, q.ask)).Set(17, "10").Set(18, "10");
        r.Set(19, TickPrice(i, q.upper)).Set(20, TickPrice(i, q.lower));
        r.Set(21, TickPrice(i, i.prevSettleTicks)).Set(22, "");
        r.Set(25, "0").Set(44, "0").Set(45, tradingDay).Set(46, NowTime()).Set(47, "0");
        return r;
    }

    SReply Market(const SEvent& line) const
    {
        const SInstrumentDef* i = FindInstrument(line.Field(9));
        if (i == nullptr) {
            return Refuse(SimError::UnknownInstrument, "合约不存在");
        }
        return SReply{"Y|" + MarketRow(*i).Join(3), {}, {}};
    }

    SReply MarketAll() const
    {
        std::vector<CFields> rows;
        for (const auto& i : kInstruments) {
            rows.push_back(MarketRow(i));
        }
        return RowsOf(rows);
    }

    // A cancel names its order by the gateway's number, with the exchange and
    // the business unit when the client knows them.
    static SSimOrder* FindOrder(SAccountState& account, std::string_view exchangeCode, std::string_view localNo,
                                std::string_view businessCode)
    {
        for (auto& o : account.orders) {
            if (o.localNo == localNo && (exchangeCode.empty() || o.exchangeCode == exchangeCode) &&
                (businessCode.empty() || o.businessCode == businessCode)) {
                return &o;
            }
        }
        return nullptr;
    }

    SOutcome InsertOrder(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SOutcome out;
        out.user = std::string(line.Field(6));
        SAccountState* account = Account(out.user);
        if (account == nullptr) {
            out.reply = Refuse(SimError::UnknownUser, "客户号不存在");
            return out;
        }
        const SInstrumentDef* instrument = FindInstrument(line.Field(9));
        if (instrument == nullptr || (!line.Field(8).empty() && line.Field(8) != ProductOf(*instrument).exchangeCode)) {
            out.reply = Refuse(SimError::UnknownInstrument, "合约不存在");
            return out;
        }
        const SProductDef& product = ProductOf(*instrument);
        const SExchangeDef* exchange = FindExchange(product.exchangeCode);
        const SQuote quote = QuoteOf(*instrument);

        SSimOrder o;
        o.user = out.user;
        o.exchangeCode = product.exchangeCode;
        o.instrument = instrument->instrument;
        o.direction = FirstChar(line.Field(10), '0');
        o.offset = FirstChar(line.Field(11), '0');
        o.hedge = FirstChar(line.Field(12), '0');
        if (plainCodes) {
            o.hedge = HedgeOfInterface(o.hedge);
        }
        o.volume = ToInt(line.Field(13));
        o.price = ToDouble(line.Field(14));
        o.clientCode = exchange->clientPrefix + o.user;
        o.priceType = FirstChar(line.Field(17), '0');
        o.validity = FirstChar(line.Field(18), '0');
        o.stopPrice = ToDouble(line.Field(19));
        o.productInfo = std::string(line.Field(20));
        o.requestId = ToInt(line.Field(21));
        o.key = std::string(line.Field(22));
        o.minimumVolume = ToInt(line.Field(28));
        o.businessCode = kBusinessCode;

        if (o.volume <= 0) {
            out.reply = Refuse(SimError::BadVolume, "委托数量错误");
            return out;
        }
        // Gateway price types: '0' limit, '1' any price, '2' best price.
        const bool market = o.priceType == '1' || o.priceType == '2';
        long long ticks = 0;
        if (!market) {
            const double exact = o.price / product.tick;
            ticks = std::llround(exact);
            if (std::fabs(exact - static_cast<double>(ticks)) > 1e-6 || ticks < quote.lower || ticks > quote.upper) {
                out.reply = Refuse(SimError::BadPrice, "委托价格错误");
                return out;
            }
        }

        o.sequenceNo = ++orderCount;
        o.localNo = Padded(o.sequenceNo, 8);
        o.exchangeOrderId = Number(100000 + ++exchangeOrderCount[o.exchangeCode]);
        o.insertTime = NowTime();
        o.status = 'a';
        o.noticeSequence = ++noticeCount;
        const CFields accepted = OrderReport(o, 16002, product.decimals);
        out.reply = Single(InsertAnswer(accepted));
        if (pushAccepted) {
            out.reports.push_back(accepted.Join());
        }

        const bool buy = o.direction == '0';
        const bool marketable = market || (buy ? ticks >= quote.ask : ticks <= quote.bid);
        if (marketable) {
            SSimTrade t = NewTrade(o, o.volume, static_cast<double>(buy ? quote.ask : quote.bid) * product.tick);
            o.traded = o.volume;
            o.status = 'c';
            o.noticeSequence = ++noticeCount;
            // The order's new state, then the trade that carries it too.
            out.reports.push_back(OrderReport(o, 16002, product.decimals).Join());
            out.reports.push_back(TradeReport(t, o, product.decimals).Join());
            account->trades.push_back(std::move(t));
        } else if (o.validity == '2') {
            // Immediate or cancel: what did not trade at once is cancelled.
            o.status = 'd';
            o.cancelTime = NowTime();
            o.noticeSequence = ++noticeCount;
            out.reports.push_back(OrderReport(o, 16004, product.decimals).Join());
        }
        account->orders.push_back(std::move(o));
        NumberReports(*account, out.reports);
        return out;
    }

    // The next trade of `o`: `volume` lots at `price`, numbered, not yet booked.
    SSimTrade NewTrade(const SSimOrder& o, int volume, double price)
    {
        SSimTrade t;
        t.user = o.user;
        t.exchangeCode = o.exchangeCode;
        t.instrument = o.instrument;
        t.sequenceNo = ++tradeCount;
        t.tradeId = Number(500000 + t.sequenceNo);
        t.localNo = o.localNo;
        t.exchangeOrderId = o.exchangeOrderId;
        t.key = o.key;
        t.businessCode = o.businessCode;
        t.clientCode = o.clientCode;
        t.direction = o.direction;
        t.offset = o.offset;
        t.hedge = o.hedge;
        t.volume = volume;
        t.price = price;
        t.time = NowTime();
        return t;
    }

    // A fill of one lot of `o`, booked; its trade report.
    std::string BookFill(SAccountState& account, SSimOrder& o)
    {
        const int decimals = DecimalsOf(o.instrument);
        SSimTrade t = NewTrade(o, 1, o.price);
        ++o.traded;
        o.status = o.traded == o.volume ? 'c' : 'a';
        o.noticeSequence = ++noticeCount;
        std::string report = TradeReport(t, o, decimals).Join();
        account.trades.push_back(std::move(t));
        return report;
    }

    std::vector<std::string> BookFills(std::string_view user, size_t count, bool ownOrders)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> reports;
        SAccountState* account = Account(user);
        if (account == nullptr || (!ownOrders && account->orders.empty())) {
            return reports;
        }
        reports.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (ownOrders) {
                // A one-lot limit buy of the first instrument at its bid,
                // which the client never placed.
                const SInstrumentDef& def = kInstruments[0];
                const SProductDef& product = ProductOf(def);
                SSimOrder o;
                o.user = std::string(user);
                o.instrument = def.instrument;
                o.exchangeCode = product.exchangeCode;
                o.direction = '0';
                o.offset = '0';
                o.hedge = '1';
                o.volume = 1;
                o.price = static_cast<double>(QuoteOf(def).bid) * product.tick;
                o.clientCode = std::string(FindExchange(product.exchangeCode)->clientPrefix) + o.user;
                o.priceType = '0';
                o.validity = '0';
                o.businessCode = kBusinessCode;
                o.sequenceNo = ++orderCount;
                o.localNo = Padded(o.sequenceNo, 8);
                o.exchangeOrderId = Number(100000 + ++exchangeOrderCount[o.exchangeCode]);
                o.insertTime = NowTime();
                account->orders.push_back(std::move(o));
            } else if (account->orders.back().traded >= account->orders.back().volume) {
                break;
            }
            reports.push_back(BookFill(*account, account->orders.back()));
        }
        NumberReports(*account, reports);
        return reports;
    }

    SOutcome CancelOrder(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SOutcome out;
        out.user = std::string(line.Field(6));
        SAccountState* account = Account(out.user);
        if (account == nullptr) {
            out.reply = Refuse(SimError::UnknownUser, "客户号不存在");
            return out;
        }
        SSimOrder* o = FindOrder(*account, line.Field(8), line.Field(15), line.Field(19));
        if (o == nullptr) {
            out.reply = Refuse(SimError::UnknownOrder, "委托不存在");
            return out;
        }
        if (o->status != 'a') {
            out.reply = Refuse(SimError::NotCancellable, "委托已成交或已撤销，不能撤单");
            return out;
        }
        o->status = 'd';
        o->cancelTime = NowTime();
        o->noticeSequence = ++noticeCount;
        out.reply = Single(CancelAnswer(*o));
        out.reports.push_back(OrderReport(*o, 16004, DecimalsOf(o->instrument)).Join());
        NumberReports(*account, out.reports);
        return out;
    }

    // With numbered flows each report becomes the next item of the user's
    // private flow, its own number as its mark.
    void NumberReports(SAccountState& account, std::vector<std::string>& reports) const
    {
        if (!numberedFlows) {
            return;
        }
        for (auto& line : reports) {
            const size_t number = account.privateFlow.size() + 1;
            line = WithSequence(line, number, number);
            account.privateFlow.push_back(line);
        }
    }

    // 5457: "...|0|2,<public seen>|2,<private seen>|". The answer, and the
    // private items to send the connection again. The caller holds `mutex`.
    SOutcome ResumeFlows(const SEvent& line)
    {
        SOutcome out;
        SAccountState* account = Account(line.Field(6));
        const auto session = connectionSessionTexts.find(line.connection);
        if (!numberedFlows || account == nullptr || session == connectionSessionTexts.end()) {
            out.reply = Refuse(SimError::FlowsNotNumbered, "流水不可续传");
            return out;
        }
        const std::string_view seen = line.Field(10);
        const size_t comma = seen.find(',');
        const int from =
            std::max(ToInt(comma == std::string_view::npos ? std::string_view{} : seen.substr(comma + 1)), 1);
        const size_t last = account->privateFlow.size();
        for (size_t number = static_cast<size_t>(from); number <= last; ++number) {
            out.reports.push_back(WithSequence(account->privateFlow[number - 1], number, last));
        }
        resumedConnections.insert(line.connection);
        CFields a;
        a.Set(3, "Y").Set(4, "0").Set(5, session->second).Set(6, "1").Set(7, Number(static_cast<long long>(last) + 1));
        out.reply = Single(a);
        return out;
    }

    // Field 8 names an order by the gateway's or the exchange's number,
    // field 9 its exchange, field 10 its business unit; blank: any.
    SReply QueryOrders(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        const std::string_view number = line.Field(8);
        const std::string_view exchange = line.Field(9);
        const std::string_view unit = line.Field(10);
        std::vector<CFields> rows;
        for (const auto& o : account->orders) {
            if ((number.empty() || number == o.localNo || number == o.exchangeOrderId) &&
                (exchange.empty() || exchange == o.exchangeCode) && (unit.empty() || unit == o.businessCode)) {
                rows.push_back(OrderRow(o, DecimalsOf(o.instrument)));
            }
        }
        return RowsOf(rows);
    }

    // Fields 13 and 14 narrow the trades to an exchange and an instrument.
    SReply QueryTrades(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        const std::string_view exchange = line.Field(13);
        const std::string_view instrument = line.Field(14);
        std::vector<CFields> rows;
        for (const auto& t : account->trades) {
            if ((exchange.empty() || exchange == t.exchangeCode) &&
                (instrument.empty() || instrument == t.instrument)) {
                rows.push_back(TradeRow(t, DecimalsOf(t.instrument)));
            }
        }
        return RowsOf(rows);
    }

    // The account's funds, as one row; 6052 before it, what may be drawn.
    SReply QueryAccount(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        return RowsOf({AccountRow(std::string(ov::TrimmedView(line.Field(6))), FiguresOf(account->trades))});
    }

    SReply WithdrawQuota(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        return SReply{"Y|" + Price(std::max(0.0, FiguresOf(account->trades).Available()), 2) + "|", {}, {}};
    }

    // Field 13 narrows the positions to an instrument.
    SReply QueryPositions(const SEvent& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        SAccountState* account = Account(line.Field(6));
        if (account == nullptr) {
            return Refuse(SimError::UnknownUser, "客户号不存在");
        }
        const std::string user(ov::TrimmedView(line.Field(6)));
        const std::string_view instrument = line.Field(13);
        std::vector<CFields> rows;
        for (const auto& p : SPositionBook(account->trades).open) {
            if (instrument.empty() || instrument == p.instrument) {
                rows.push_back(PositionRow(user, p));
            }
        }
        return RowsOf(rows);
    }
};

namespace {

// Sends the reports to every open, logged-in connection of the user.
void Report(CSimGateway& gateway, const std::string& user, const std::vector<std::string>& reports)
{
    if (reports.empty()) {
        return;
    }
    SFault later;
    later.delay = kReportDelay;
    for (const auto& info : gateway.Connections()) {
        if (info.open && info.loggedIn && info.user == user) {
            for (const auto& line : reports) {
                gateway.Push(line, info.index, later);
            }
        }
    }
}

}  // namespace

CSimExchange::CSimExchange(CSimGateway& gateway, const SSimExchangeSettings& settings)
    : m_gateway(&gateway), m_book(std::make_shared<SBook>())
{
    const std::tm now = LocalNow();
    m_book->broker = settings.broker;
    m_book->tradingDay = settings.tradingDay.empty() ? DateText(now) : settings.tradingDay;
    m_book->startTag = Padded(now.tm_hour, 2) + Padded(now.tm_min, 2) + Padded(now.tm_sec, 2);
    m_book->stableSessionText = settings.stableSessionText;
    m_book->stableSessionNumber = settings.stableSessionNumber;
    m_book->frontParameters = settings.frontParameters;
    m_book->numberedFlows = ParamValue(settings.frontParameters, "PA5457") == "YES";
    m_book->pushAccepted = settings.pushAccepted;
    m_book->extraInstruments = settings.extraInstruments;
    m_book->plainCodes = ToInt(ParamValue(settings.frontParameters, "SYS_MODE").value_or("")) == 3;
    for (const auto& account : settings.accounts) {
        m_book->accounts[account.user].password = account.password;
    }

    std::shared_ptr<SBook> book = m_book;
    CSimGateway* gw = &gateway;
    gateway.Handle(6011, [book](const SEvent& line) { return std::optional<SReply>(book->Login(line)); });
    gateway.Handle(9901, [book](const SEvent&) { return std::optional<SReply>(book->FrontParameters()); });
    gateway.Handle(6030, [book](const SEvent&) { return std::optional<SReply>(book->TradingTimes()); });
    gateway.Handle(6038, [](const SEvent&) { return std::optional<SReply>(SBook::Exchanges()); });
    gateway.Handle(6037, [](const SEvent&) { return std::optional<SReply>(SBook::ExchangeClocks()); });
    gateway.Handle(6168, [](const SEvent& line) { return std::optional<SReply>(SBook::Products(line)); });
    gateway.Handle(6018,
                   [book](const SEvent&) { return std::optional<SReply>(SBook::Instruments(book->extraInstruments)); });
    gateway.Handle(6040, [](const SEvent& line) { return std::optional<SReply>(SBook::TradingCodes(line)); });
    gateway.Handle(6042, [](const SEvent& line) { return std::optional<SReply>(SBook::BankAccounts(line)); });
    gateway.Handle(6017, [book](const SEvent& line) { return std::optional<SReply>(book->Market(line)); });
    gateway.Handle(6150, [book](const SEvent&) { return std::optional<SReply>(book->MarketAll()); });
    gateway.Handle(6145, [book](const SEvent& line) { return std::optional<SReply>(book->QueryOrders(line)); });
    gateway.Handle(6013, [book](const SEvent& line) { return std::optional<SReply>(book->QueryTrades(line)); });
    gateway.Handle(6052, [book](const SEvent& line) { return std::optional<SReply>(book->WithdrawQuota(line)); });
    gateway.Handle(6114, [book](const SEvent& line) { return std::optional<SReply>(book->QueryAccount(line)); });
    gateway.Handle(6014, [book](const SEvent& line) { return std::optional<SReply>(book->QueryPositions(line)); });
    gateway.Handle(6021, [book, gw](const SEvent& line) {
        SBook::SOutcome outcome = book->InsertOrder(line);
        Report(*gw, outcome.user, outcome.reports);
        return std::optional<SReply>(std::move(outcome.reply));
    });
    gateway.Handle(6022, [book, gw](const SEvent& line) {
        SBook::SOutcome outcome = book->CancelOrder(line);
        Report(*gw, outcome.user, outcome.reports);
        return std::optional<SReply>(std::move(outcome.reply));
    });
    gateway.Handle(5457, [book, gw](const SEvent& line) {
        // Under the book's lock, so that no item numbered after the resent
        // ones reaches the connection ahead of them (see FillWorkingOrder).
        std::lock_guard<std::mutex> lock(book->mutex);
        SBook::SOutcome outcome = book->ResumeFlows(line);
        SFault later;
        later.delay = kReportDelay;
        for (const auto& report : outcome.reports) {
            gw->Push(report, line.connection, later);
        }
        return std::optional<SReply>(std::move(outcome.reply));
    });
    // This market has no combination instruments, options or combined
    // positions; the queries of those answer with no rows.
    gateway.Script(6101, Refuse(SimError::UnknownInstrument, "合约不存在"));
    for (const int function : {6105, 6026, 6257, 6329, 6036}) {
        gateway.Answer(function, "Y|0|");
    }
}

std::string CSimExchange::Broker() const
{
    std::lock_guard<std::mutex> lock(m_book->mutex);
    return m_book->broker;
}

std::string CSimExchange::TradingDay() const
{
    std::lock_guard<std::mutex> lock(m_book->mutex);
    return m_book->tradingDay;
}

std::vector<SSimInstrument> CSimExchange::Instruments() const
{
    std::vector<SSimInstrument> out;
    for (const auto& i : kInstruments) {
        const SProductDef& p = ProductOf(i);
        const SQuote q = QuoteOf(i);
        const auto price = [&](long long ticks) { return static_cast<double>(ticks) * p.tick; };
        out.push_back({p.exchangeCode, i.instrument, p.product, p.tick, price(q.last), price(q.bid), price(q.ask),
                       price(q.upper), price(q.lower)});
    }
    return out;
}

std::vector<SSimOrder> CSimExchange::Orders(std::string_view user) const
{
    std::lock_guard<std::mutex> lock(m_book->mutex);
    SBook::SAccountState* account = m_book->Account(user);
    return account != nullptr ? account->orders : std::vector<SSimOrder>{};
}

std::vector<SSimTrade> CSimExchange::Trades(std::string_view user) const
{
    std::lock_guard<std::mutex> lock(m_book->mutex);
    SBook::SAccountState* account = m_book->Account(user);
    return account != nullptr ? account->trades : std::vector<SSimTrade>{};
}

size_t CSimExchange::PushOrderBurst(std::string_view user, size_t count)
{
    std::vector<std::string> reports;
    {
        std::lock_guard<std::mutex> lock(m_book->mutex);
        SBook::SAccountState* account = m_book->Account(user);
        if (account == nullptr || account->orders.empty()) {
            return 0;
        }
        SSimOrder& order = account->orders.back();
        const int decimals = ProductOf(*FindInstrument(order.instrument)).decimals;
        reports.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            order.noticeSequence = ++m_book->noticeCount;
            reports.push_back(OrderReport(order, 16002, decimals).Join());
        }
        m_book->NumberReports(*account, reports);
    }
    for (const auto& info : m_gateway->Connections()) {
        if (info.open && info.loggedIn && info.user == user) {
            for (const auto& line : reports) {
                m_gateway->Push(line, info.index);
            }
        }
    }
    return reports.size();
}

size_t CSimExchange::PushFillBurst(std::string_view user, size_t count, bool ownOrders)
{
    const std::vector<std::string> reports = m_book->BookFills(user, count, ownOrders);
    for (const auto& info : m_gateway->Connections()) {
        if (info.open && info.loggedIn && info.user == user) {
            for (const auto& line : reports) {
                m_gateway->Push(line, info.index);
            }
        }
    }
    return reports.size();
}

std::string CSimExchange::FillWorkingOrder(std::string_view user, int lots)
{
    std::vector<std::string> reports;
    std::string tradeId;
    {
        std::lock_guard<std::mutex> lock(m_book->mutex);
        SBook::SAccountState* account = m_book->Account(user);
        if (account == nullptr) {
            return {};
        }
        const auto working = std::find_if(account->orders.begin(), account->orders.end(),
                                          [](const SSimOrder& o) { return o.status == 'a' || o.status == 'p'; });
        if (working == account->orders.end()) {
            return {};
        }
        SSimOrder& o = *working;
        const int decimals = ProductOf(*FindInstrument(o.instrument)).decimals;
        SSimTrade t;
        t.user = o.user;
        t.exchangeCode = o.exchangeCode;
        t.instrument = o.instrument;
        t.sequenceNo = ++m_book->tradeCount;
        t.tradeId = Number(500000 + t.sequenceNo);
        t.localNo = o.localNo;
        t.exchangeOrderId = o.exchangeOrderId;
        t.key = o.key;
        t.businessCode = o.businessCode;
        t.clientCode = o.clientCode;
        t.direction = o.direction;
        t.offset = o.offset;
        t.hedge = o.hedge;
        t.volume = std::clamp(lots, 1, o.volume - o.traded);
        t.price = o.price;
        t.time = NowTime();
        o.traded += t.volume;
        o.status = o.traded == o.volume ? 'c' : 'p';
        o.noticeSequence = ++m_book->noticeCount;
        reports.push_back(OrderReport(o, 16002, decimals).Join());
        reports.push_back(TradeReport(t, o, decimals).Join());
        tradeId = t.tradeId;
        account->trades.push_back(std::move(t));
        m_book->NumberReports(*account, reports);
        if (PushNumbered(user, reports)) {
            return tradeId;
        }
    }
    PushPlain(user, reports);
    return tradeId;
}

bool CSimExchange::CancelWorkingOrder(std::string_view user)
{
    std::vector<std::string> reports;
    {
        std::lock_guard<std::mutex> lock(m_book->mutex);
        SBook::SAccountState* account = m_book->Account(user);
        if (account == nullptr) {
            return false;
        }
        const auto working = std::find_if(account->orders.begin(), account->orders.end(),
                                          [](const SSimOrder& o) { return o.status == 'a' || o.status == 'p'; });
        if (working == account->orders.end()) {
            return false;
        }
        SSimOrder& o = *working;
        o.status = 'd';
        o.cancelTime = NowTime();
        o.noticeSequence = ++m_book->noticeCount;
        reports.push_back(OrderReport(o, 16004, DecimalsOf(o.instrument)).Join());
        m_book->NumberReports(*account, reports);
        if (PushNumbered(user, reports)) {
            return true;
        }
    }
    PushPlain(user, reports);
    return true;
}

bool CSimExchange::PushNumbered(std::string_view user, const std::vector<std::string>& reports)
{
    if (!m_book->numberedFlows) {
        return false;
    }
    // A numbered flow reaches a connection in the order of its numbers: only
    // once it resumed, and behind the items resent to it, which leave after
    // the same delay. The caller holds the book's lock.
    SFault later;
    later.delay = kReportDelay;
    for (const auto& info : m_gateway->Connections()) {
        if (info.open && info.loggedIn && info.user == user && m_book->resumedConnections.count(info.index)) {
            for (const auto& line : reports) {
                m_gateway->Push(line, info.index, later);
            }
        }
    }
    return true;
}

void CSimExchange::PushPlain(std::string_view user, const std::vector<std::string>& reports)
{
    for (const auto& info : m_gateway->Connections()) {
        if (info.open && info.loggedIn && info.user == user) {
            for (const auto& line : reports) {
                m_gateway->Push(line, info.index);
            }
        }
    }
}

size_t CSimExchange::ForceLogout(std::string_view user, std::string_view otherSession)
{
    CFields f;
    f.Set(0, "B").Set(1, "2").Set(2, "").Set(3, "16006").Set(4, kTopic);
    f.Set(5, "0").Set(6, std::string(user)).Set(7, std::string(user)).Set(8, "1");
    f.Set(17, std::string(otherSession));
    std::vector<std::string> reports{f.Join()};
    size_t told = 0;
    std::lock_guard<std::mutex> lock(m_book->mutex);
    SBook::SAccountState* account = m_book->Account(user);
    if (account == nullptr) {
        return 0;
    }
    m_book->NumberReports(*account, reports);
    SFault later;
    later.delay = kReportDelay;
    for (const auto& info : m_gateway->Connections()) {
        // With numbered flows, in the order of the flow's numbers, as
        // FillWorkingOrder sends them.
        if (info.open && info.loggedIn && info.user == user &&
            (!m_book->numberedFlows || m_book->resumedConnections.count(info.index) != 0)) {
            told += m_gateway->Push(reports.front(), info.index, later) > 0 ? 1 : 0;
        }
    }
    return told;
}

void CSimExchange::NewTradingDay(std::string day)
{
    std::lock_guard<std::mutex> lock(m_book->mutex);
    m_book->tradingDay = std::move(day);
    for (auto& entry : m_book->accounts) {
        entry.second.orders.clear();
        entry.second.trades.clear();
        entry.second.privateFlow.clear();
    }
    m_book->sessionTexts.clear();
}

}  // namespace ovsim
