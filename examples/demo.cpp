// ovtrade_demo: a small trading application on OVTradeAPI.
//
//     ovtrade_demo [tcp://host:port] [broker] [user] [password] [instrument]
//
// The defaults (tcp://127.0.0.1:17001 9999 10001 123456 cu2601) are those
// of the simulated gateway that `./run demo` starts with
// `ovtrade_sim --exchange`. Step by step, one line each:
//
//   1. connect to the gateway;
//   2. log in;
//   3. buy one lot at the market price: it fills at once, and the order and
//      its trade are reported;
//   4. offer one lot at the price just paid: it rests, waiting for a buyer;
//   5. cancel that offer;
//   6. ask for the account's funds;
//   7. ask for the positions: the lot bought in step 3 is held;
//   8. wait until the gateway cuts the connection;
//   9. the library reconnects by itself;
//  10. log in again;
//  11. the two orders and the trade come back from the gateway.
//
// The cut-off: the interface has no call that drops the application's own
// connection, so step 8 waits (at most 60 s) for the gateway to drop it.
// `./run demo` watches this program's output for the line "waiting for the
// gateway to cut the connection" and then sends SIGUSR1 to the simulated
// gateway, which closes every connection. Against a real gateway, break the
// connection by other means at that point, or the step fails.
//
// Against a real gateway use a test account, since step 3 trades, and an
// instrument of an exchange that takes market orders.
//
// The exit code is 0 only when every step succeeded. Each wait has a
// generous limit. Texts from the gateway are GBK; they are shown in UTF-8.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_include)
#if __has_include(<iconv.h>)
#include <iconv.h>
#define OVTRADE_DEMO_ICONV 1
#endif
#endif

#include "OVTradeAPI.h"

using namespace OrvantisAPI;
using Seconds = std::chrono::seconds;

namespace {

constexpr Seconds kAnswerLimit{30};
constexpr Seconds kConnectLimit{60};
constexpr Seconds kCutLimit{60};

// GBK text from the gateway, for a UTF-8 terminal.
std::string Utf8(const char* gbk)
{
    std::string in(gbk);
#ifdef OVTRADE_DEMO_ICONV
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        std::string out(in.size() * 2 + 1, '\0');
        char* inPtr = &in[0];
        size_t inLeft = in.size();
        char* outPtr = &out[0];
        size_t outLeft = out.size();
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        iconv_close(cd);
        if (r != static_cast<size_t>(-1)) {
            out.resize(out.size() - outLeft);
            return out;
        }
    }
#endif
    return in;
}

template <size_t N>
void Copy(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

std::string Trim(const char* text)
{
    std::string s(text);
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string OrderKey(int front, int session, const char* ref)
{
    return std::to_string(front) + "/" + std::to_string(session) + "/" + Trim(ref);
}

// What the callbacks have told so far.
struct SSeen {
    int connects = 0;
    int disconnects = 0;
    int disconnectReason = 0;
    bool loginAnswered = false;
    int loginError = 0;
    std::string loginErrorText;
    CQarelFtdcRspUserLoginField login{};
    std::string requestError;                            // of a refused order or cancel
    std::map<std::string, CQarelFtdcOrderField> orders;  // by front/session/reference
    std::vector<CQarelFtdcTradeField> trades;
    // The answers of the account and position queries: their records, and
    // whether the last one (or an error) has come.
    std::vector<CQarelFtdcTradingAccountField> accounts;
    bool accountsDone = false;
    std::vector<CQarelFtdcInvestorPositionField> positions;
    bool positionsDone = false;
    std::string queryError;
};

// The callbacks come on the library's threads; they only record what they
// are told and wake the main thread.
class CDemoSpi : public CQarelFtdcTraderSpi {
public:
    virtual ~CDemoSpi() = default;

    void OnFrontConnected() override
    {
        Update([](SSeen& s) { ++s.connects; });
    }

    void OnFrontDisconnected(int nReason) override
    {
        Update([nReason](SSeen& s) {
            ++s.disconnects;
            s.disconnectReason = nReason;
        });
    }

    void OnRspUserLogin(CQarelFtdcRspUserLoginField* pRspUserLogin, CQarelFtdcRspInfoField* pRspInfo, int,
                        bool) override
    {
        Update([&](SSeen& s) {
            s.loginAnswered = true;
            s.loginError = pRspInfo != nullptr ? pRspInfo->ErrorID : -1;
            s.loginErrorText = pRspInfo != nullptr ? Utf8(pRspInfo->ErrorMsg) : "no error record";
            if (pRspUserLogin != nullptr) {
                s.login = *pRspUserLogin;
            }
        });
    }

    void OnRspOrderInsert(CQarelFtdcInputOrderField* pInputOrder, CQarelFtdcRspInfoField* pRspInfo, int, bool) override
    {
        Refused("order " + Trim(pInputOrder != nullptr ? pInputOrder->OrderRef : "?"), pRspInfo);
    }

    void OnRspOrderAction(CQarelFtdcInputOrderActionField* pInputOrderAction, CQarelFtdcRspInfoField* pRspInfo, int,
                          bool) override
    {
        Refused("cancel of order " + Trim(pInputOrderAction != nullptr ? pInputOrderAction->OrderRef : "?"), pRspInfo);
    }

    void OnRspError(CQarelFtdcRspInfoField* pRspInfo, int, bool) override { Refused("request", pRspInfo); }

    void OnRtnOrder(CQarelFtdcOrderField* pOrder) override
    {
        Update([&](SSeen& s) { s.orders[OrderKey(pOrder->FrontID, pOrder->SessionID, pOrder->OrderRef)] = *pOrder; });
    }

    void OnRtnTrade(CQarelFtdcTradeField* pTrade) override
    {
        Update([&](SSeen& s) { s.trades.push_back(*pTrade); });
    }

    // A query answers with one call per record, the last one marked; an
    // answer without records or a refusal is one call without a record.
    void OnRspQryTradingAccount(CQarelFtdcTradingAccountField* pTradingAccount, CQarelFtdcRspInfoField* pRspInfo, int,
                                bool bIsLast) override
    {
        Update([&](SSeen& s) { Answered(s, pTradingAccount, pRspInfo, bIsLast, s.accounts, s.accountsDone); });
    }

    void OnRspQryInvestorPosition(CQarelFtdcInvestorPositionField* pInvestorPosition, CQarelFtdcRspInfoField* pRspInfo,
                                  int, bool bIsLast) override
    {
        Update([&](SSeen& s) { Answered(s, pInvestorPosition, pRspInfo, bIsLast, s.positions, s.positionsDone); });
    }

    // Waits until the condition holds for what was seen, at most `limit`.
    bool WaitFor(Seconds limit, const std::function<bool(const SSeen&)>& condition)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return condition(m_seen); });
    }

    SSeen Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

    void Change(const std::function<void(SSeen&)>& change) { Update(change); }

private:
    void Update(const std::function<void(SSeen&)>& change)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change(m_seen);
        }
        m_changed.notify_all();
    }

    template <typename Record>
    static void Answered(SSeen& s, const Record* record, const CQarelFtdcRspInfoField* pRspInfo, bool last,
                         std::vector<Record>& records, bool& done)
    {
        if (pRspInfo != nullptr && pRspInfo->ErrorID != 0) {
            s.queryError = std::to_string(pRspInfo->ErrorID) + " " + Utf8(pRspInfo->ErrorMsg);
        }
        if (record != nullptr) {
            records.push_back(*record);
        }
        done = done || last;
    }

    void Refused(const std::string& what, CQarelFtdcRspInfoField* pRspInfo)
    {
        const std::string text = pRspInfo != nullptr
                                     ? std::to_string(pRspInfo->ErrorID) + " " + Utf8(pRspInfo->ErrorMsg)
                                     : std::string("no error record");
        Update([&](SSeen& s) { s.requestError = what + " refused: " + text; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    SSeen m_seen;
};

struct SArgs {
    std::string front = "tcp://127.0.0.1:17001";
    std::string broker = "9999";
    std::string user = "10001";
    std::string password = "123456";
    std::string instrument = "cu2601";
};

class CDemo {
public:
    CDemo(CQarelFtdcTraderApi& api, CDemoSpi& spi, SArgs args) : m_api(api), m_spi(spi), m_args(std::move(args)) {}

    int Run()
    {
        if (!Connect(1) || !LogIn("logged in") || !BuyAtTheMarket() || !OfferAtThePricePaid() || !Cancel() ||
            !AskForTheAccount() || !AskForThePositions() || !BeCutOff() || !Connect(2) || !LogIn("logged in again") ||
            !SeeTheDayComeBack()) {
            return 1;
        }
        std::printf("demo: all %d steps succeeded\n", m_step);
        return 0;
    }

private:
    bool Say(const std::string& text)
    {
        std::printf("[%d] %s\n", ++m_step, text.c_str());
        std::fflush(stdout);
        return true;
    }

    bool Fail(const std::string& why)
    {
        const std::string error = m_spi.Seen().requestError;
        std::printf("[%d] FAILED: %s%s\n", m_step + 1, why.c_str(), error.empty() ? "" : ("; " + error).c_str());
        std::fflush(stdout);
        return false;
    }

    bool Connect(int count)
    {
        if (!m_spi.WaitFor(kConnectLimit, [count](const SSeen& s) { return s.connects >= count; })) {
            return Fail("no connection to " + m_args.front + " within 60 s");
        }
        return Say(count == 1 ? "connected to " + m_args.front : "connected again");
    }

    bool LogIn(const char* what)
    {
        m_spi.Change([](SSeen& s) { s.loginAnswered = false; });
        CQarelFtdcReqUserLoginField login{};
        Copy(login.BrokerID, m_args.broker);
        Copy(login.UserID, m_args.user);
        Copy(login.Password, m_args.password);
        if (m_api.ReqUserLogin(&login, ++m_requestId) != 0) {
            return Fail("the login was not sent");
        }
        if (!m_spi.WaitFor(kAnswerLimit, [](const SSeen& s) { return s.loginAnswered; })) {
            return Fail("no login answer within 30 s");
        }
        const SSeen seen = m_spi.Seen();
        if (seen.loginError != 0) {
            return Fail("login refused: " + std::to_string(seen.loginError) + " " + seen.loginErrorText);
        }
        if (m_front == 0 && m_session == 0) {
            m_front = seen.login.FrontID;
            m_session = seen.login.SessionID;
        }
        return Say(std::string(what) + ": trading day " + seen.login.TradingDay + ", front " +
                   std::to_string(seen.login.FrontID) + ", session " + std::to_string(seen.login.SessionID) + ", " +
                   Utf8(seen.login.SystemName));
    }

    // A limit order at `price`, or a market order when `price` is 0.
    bool Insert(const char* ref, char direction, double price)
    {
        CQarelFtdcInputOrderField order{};
        Copy(order.BrokerID, m_args.broker);
        Copy(order.InvestorID, m_args.user);
        Copy(order.UserID, m_args.user);
        Copy(order.InstrumentID, m_args.instrument);
        Copy(order.OrderRef, ref);
        order.PriceType = price == 0 ? '1' : '2';     // any price, or a limit
        order.ValidityType = price == 0 ? '1' : '3';  // immediate or cancel, or for the day
        order.Direction = direction;                  // '0' buy, '1' sell
        order.OffsetFlags[0] = '0';                   // open
        order.HedgeFlags[0] = '1';                    // speculation
        order.LimitPrice = price;
        order.OrderVolume = 1;
        order.VolumeRule = '1';  // any volume
        order.MinimumVolume = 1;
        order.ConditionKind = '1';  // at once
        order.ForcedCloseReason = '0';
        order.RequestID = ++m_requestId;
        return m_api.ReqOrderInsert(&order, order.RequestID) == 0;
    }

    std::string Key(const char* ref) const { return OrderKey(m_front, m_session, ref); }

    bool BuyAtTheMarket()
    {
        if (!Insert("1", '0', 0)) {
            return Fail("order 1 was not sent");
        }
        const std::string key = Key("1");
        const bool done = m_spi.WaitFor(kAnswerLimit, [&](const SSeen& s) {
            const auto o = s.orders.find(key);
            return !s.requestError.empty() || (o != s.orders.end() && o->second.OrderStatus == '5') ||
                   (o != s.orders.end() && o->second.OrderStatus == '0' && FindTrade(s, o->second) != nullptr);
        });
        const SSeen seen = m_spi.Seen();
        const auto o = seen.orders.find(key);
        const CQarelFtdcTradeField* trade = o != seen.orders.end() ? FindTrade(seen, o->second) : nullptr;
        if (!done || trade == nullptr || o->second.OrderStatus != '0') {
            return Fail("order 1 did not fill within 30 s");
        }
        m_tradeId = Trim(trade->TradeID);
        m_pricePaid = trade->Price;
        char text[256];
        std::snprintf(text, sizeof(text), "order 1, buy 1 at the market: filled, trade %s, %d at %.2f",
                      m_tradeId.c_str(), trade->Volume, trade->Price);
        return Say(text);
    }

    static const CQarelFtdcTradeField* FindTrade(const SSeen& s, const CQarelFtdcOrderField& order)
    {
        for (const auto& t : s.trades) {
            if (Trim(t.ExchangeID) == Trim(order.ExchangeID) &&
                Trim(t.ExchangeOrderID) == Trim(order.ExchangeOrderID)) {
                return &t;
            }
        }
        return nullptr;
    }

    static bool Working(char status) { return status == '1' || status == '3'; }

    bool OfferAtThePricePaid()
    {
        if (!Insert("2", '1', m_pricePaid)) {
            return Fail("order 2 was not sent");
        }
        const std::string key = Key("2");
        m_spi.WaitFor(kAnswerLimit, [&](const SSeen& s) {
            const auto o = s.orders.find(key);
            return !s.requestError.empty() || (o != s.orders.end() && Working(o->second.OrderStatus));
        });
        const SSeen seen = m_spi.Seen();
        const auto o = seen.orders.find(key);
        if (o == seen.orders.end() || !Working(o->second.OrderStatus)) {
            return Fail("order 2 is not working within 30 s");
        }
        m_resting = o->second;
        char text[256];
        std::snprintf(text, sizeof(text), "order 2, sell 1 at %.2f: working (%s)", o->second.LimitPrice,
                      Utf8(o->second.StatusText).c_str());
        return Say(text);
    }

    bool Cancel()
    {
        CQarelFtdcInputOrderActionField cancel{};
        Copy(cancel.BrokerID, m_args.broker);
        Copy(cancel.InvestorID, m_args.user);
        Copy(cancel.UserID, m_args.user);
        Copy(cancel.OrderRef, "2");
        cancel.FrontID = m_front;
        cancel.SessionID = m_session;
        Copy(cancel.ExchangeID, m_resting.ExchangeID);
        Copy(cancel.InstrumentID, m_args.instrument);
        cancel.ActionFlag = '0';  // delete
        if (m_api.ReqOrderAction(&cancel, ++m_requestId) != 0) {
            return Fail("the cancel was not sent");
        }
        const std::string key = Key("2");
        m_spi.WaitFor(kAnswerLimit, [&](const SSeen& s) {
            const auto o = s.orders.find(key);
            return !s.requestError.empty() || (o != s.orders.end() && o->second.OrderStatus == '5');
        });
        const SSeen seen = m_spi.Seen();
        const auto o = seen.orders.find(key);
        if (o == seen.orders.end() || o->second.OrderStatus != '5') {
            return Fail("order 2 was not cancelled within 30 s");
        }
        return Say("order 2 cancelled (" + Utf8(o->second.StatusText) + ")");
    }

    bool AskForTheAccount()
    {
        CQarelFtdcQryTradingAccountField query{};
        Copy(query.BrokerID, m_args.broker);
        Copy(query.InvestorID, m_args.user);
        if (m_api.ReqQryTradingAccount(&query, ++m_requestId) != 0) {
            return Fail("the account query was not sent");
        }
        if (!m_spi.WaitFor(kAnswerLimit, [](const SSeen& s) { return s.accountsDone; })) {
            return Fail("no account answer within 30 s");
        }
        const SSeen seen = m_spi.Seen();
        if (seen.accounts.empty()) {
            return Fail("no account in the answer" + (seen.queryError.empty() ? "" : ": " + seen.queryError));
        }
        const CQarelFtdcTradingAccountField& a = seen.accounts.front();
        char text[256];
        std::snprintf(text, sizeof(text),
                      "account %s: balance %.2f, available %.2f, margin %.2f, position profit %.2f, may draw %.2f",
                      a.AccountID, a.Balance, a.Available, a.CurrentMargin, a.PositionProfit, a.WithdrawQuota);
        return Say(text);
    }

    bool AskForThePositions()
    {
        CQarelFtdcQryInvestorPositionField query{};
        Copy(query.BrokerID, m_args.broker);
        Copy(query.InvestorID, m_args.user);
        if (m_api.ReqQryInvestorPosition(&query, ++m_requestId) != 0) {
            return Fail("the position query was not sent");
        }
        if (!m_spi.WaitFor(kAnswerLimit, [](const SSeen& s) { return s.positionsDone; })) {
            return Fail("no position answer within 30 s");
        }
        const SSeen seen = m_spi.Seen();
        if (!seen.queryError.empty()) {
            return Fail("the position query was refused: " + seen.queryError);
        }
        std::string text = "positions:";
        bool held = false;
        for (const auto& p : seen.positions) {
            // '2' long, '3' short.
            char line[192];
            std::snprintf(line, sizeof(line), " %s %s %d (today %d), cost %.2f, profit %.2f;", p.InstrumentID,
                          p.PositionDirection == '2' ? "long" : "short", p.Position, p.TodayPosition, p.PositionCost,
                          p.PositionProfit);
            text += line;
            held = held || (Trim(p.InstrumentID) == m_args.instrument && p.PositionDirection == '2' && p.Position > 0);
        }
        if (!held) {
            return Fail("the lot bought is not among the positions");
        }
        return Say(text);
    }

    bool BeCutOff()
    {
        Say("waiting for the gateway to cut the connection");
        if (!m_spi.WaitFor(kCutLimit, [](const SSeen& s) { return s.disconnects >= 1; })) {
            return Fail("the connection was not cut within 60 s");
        }
        char text[64];
        std::snprintf(text, sizeof(text), "cut off (reason 0x%X)",
                      static_cast<unsigned>(m_spi.Seen().disconnectReason));
        // What comes back after the next login is what the gateway kept.
        m_spi.Change([](SSeen& s) {
            s.orders.clear();
            s.trades.clear();
        });
        return Say(text);
    }

    bool SeeTheDayComeBack()
    {
        const std::string filled = Key("1");
        const std::string cancelled = Key("2");
        const auto back = [&](const SSeen& s) {
            const auto o1 = s.orders.find(filled);
            const auto o2 = s.orders.find(cancelled);
            bool trade = false;
            for (const auto& t : s.trades) {
                trade = trade || Trim(t.TradeID) == m_tradeId;
            }
            return o1 != s.orders.end() && o1->second.OrderStatus == '0' && o2 != s.orders.end() &&
                   o2->second.OrderStatus == '5' && trade;
        };
        if (!m_spi.WaitFor(kAnswerLimit, back)) {
            const SSeen seen = m_spi.Seen();
            return Fail("the orders did not come back within 30 s (" + std::to_string(seen.orders.size()) +
                        " orders, " + std::to_string(seen.trades.size()) + " trades seen)");
        }
        return Say("back from the gateway: order 1 filled, order 2 cancelled, trade " + m_tradeId);
    }

    CQarelFtdcTraderApi& m_api;
    CDemoSpi& m_spi;
    SArgs m_args;
    int m_step = 0;
    int m_requestId = 0;
    int m_front = 0;
    int m_session = 0;
    double m_pricePaid = 0;
    CQarelFtdcOrderField m_resting{};
    std::string m_tradeId;
};

}  // namespace

int main(int argc, char** argv)
{
    SArgs args;
    std::string* const slots[] = {&args.front, &args.broker, &args.user, &args.password, &args.instrument};
    if (argc > 6) {
        std::fprintf(stderr, "usage: ovtrade_demo [tcp://host:port] [broker] [user] [password] [instrument]\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        *slots[i - 1] = argv[i];
    }
    std::printf("OVTradeAPI demo: %s, broker %s, user %s, instrument %s\n", args.front.c_str(), args.broker.c_str(),
                args.user.c_str(), args.instrument.c_str());

    // The library keeps its logs and the day's flow files here.
    const char* const flowPath = "demo_flow/";
    std::error_code error;
    std::filesystem::create_directories(flowPath, error);
    CQarelFtdcTraderApi* api = CQarelFtdcTraderApi::CreateFtdcTraderApi(flowPath);
    if (api == nullptr) {
        std::printf("[1] FAILED: the library could not make a trader instance\n");
        return 1;
    }
    CDemoSpi spi;
    api->RegisterSpi(&spi);
    std::vector<char> front(args.front.begin(), args.front.end());
    front.push_back('\0');
    api->RegisterFront(front.data());
    // Report the whole day's orders and trades again after each login.
    api->SubscribePrivateTopic(0);
    api->SubscribePublicTopic(0);
    api->Init();

    const int result = CDemo(*api, spi, args).Run();
    api->Release();
    return result;
}
