// CSimExchange: one broker's back end behind a CSimGateway, for the example
// program, the end-to-end tests and manual runs. It gives the gateway
// handlers for the functions that a trading application's day needs:
//
//   login             6011: checks broker, user and password, hands out a
//                     new session number (field 41) and session text
//                     (field 43) per login (or the user's first ones again,
//                     see stableSessionNumber and stableSessionText), the
//                     trading day in field 8
//   reference data    9901 front name and parameters, 6038 exchanges, 6030
//                     trading day and login time, 6037 exchange clocks, 6168
//                     products, 6105 (none), 6018 instruments, 6040 trading
//                     codes, 6042 bank accounts
//   market            6017 one instrument's snapshot, 6150 all of them
//   orders            6021 insert, 6022 cancel, with the order and trade
//                     reports pushed to the user's connections
//   what was done     6145 orders and 6013 trades of the account, as rows;
//                     6026, 6257, 6329 and 6036 answer with no rows
//   account           6114 the account's funds (one row), 6052 what may be
//                     drawn, 6014 the positions that the trades left open
//
// The market is small and fixed: two exchanges (SHFE and CFFEX, back-end
// codes "SQ" and "ZJ"), three futures (cu2601, au2606, IF2601), one bank
// account per user. Every instrument has a bid one tick below and an ask one
// tick above its last price, and limits 5% around its previous settlement.
// Every account opens the day with 1,000,000 and no positions; a position
// binds 10% of its opening value as margin and is valued at the last price,
// which never moves.
//
// Orders. An insert is answered "Y" with the order as accepted, in the
// positions from which the client builds its own order report when the
// gateway does not number its flows (front parameter PA5457 other than
// "YES"; this back end says "NO" unless its settings say otherwise, and the
// client then does that). A limit buy at
// or above the ask, or a sell at or below the bid, and every market order,
// fills at once and in full at the ask or the bid: the reports are the order
// as accepted (16002), the order as filled (16002) and the trade (16005),
// which carries the order's filled state with the same notice sequence as
// the filled report. Any other order rests (16002), unless it is immediate-or-cancel,
// which is cancelled at once (16004). A cancel of a resting order is
// answered and reported (16004). The reports go to every open connection of
// the user a few milliseconds after the answer, with the codes 1,000 lower as
// the gateway sends them. Orders and trades stay with the account for the
// life of the exchange, so a later login (after a cut, on a new connection)
// finds them through 6145 and 6013.
//
// Numbered flows (front parameter PA5457=YES). Every report the exchange
// sends a user is an item of that user's private flow: field 2 of the line
// says "2,<b>/<c>,0", where b is the item's number (1, 2, ... for the life
// of the exchange) and c the mark from which on a client that asks only for
// what is new should be told. A live report carries its own number as its
// mark. After a login the client asks with 5457 to resume from the numbers
// it has seen; the exchange answers "Y" with the session text of the
// connection (field 5) and the next numbers of the public and the private
// flow (fields 6 and 7, never 0), and then sends that connection again every
// private item from the number the client named (the one it saw last
// included, from 1 when it named 0), all with the last item's number as
// their mark, so that the last old item is where the new ones begin. There
// is no public flow: its next number stays 1.
//
// Gateway texts (exchange names, status texts, error texts) are GBK, as the
// client expects.
//
// Threads. The constructor installs the handlers (replacing the scripts of
// those functions) and should run before the gateway starts. The handlers run on the gateway's thread; the accessors may
// be called from any thread. The handlers share the exchange's state, so the
// gateway may outlive this object and go on answering as the exchange.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_gateway.h"

namespace ovsim {

struct SSimAccount {
    std::string user;
    std::string password;
};

struct SSimExchangeSettings {
    std::string broker = "9999";
    std::vector<SSimAccount> accounts{{"10001", "123456"}, {"10002", "123456"}};
    // YYYYMMDD; empty: the local date when the exchange is made.
    std::string tradingDay;
    // true: every login of a user gets the session text of that user's first
    // login, so that a client may resume the flow it kept; false: a new text
    // per login, which makes every client flow start afresh.
    bool stableSessionText = false;
    // true: every login of a user gets the session number (field 41) of that
    // user's first login, as a gateway may do after a cut or a restart of
    // the application on the same day; false: a new number per login.
    bool stableSessionNumber = false;
    // The front's system parameters (answer to 9901, field 9), name=value
    // items separated by commas. "PA5457=YES" makes the exchange number its
    // flows, see below; "SYS_MODE=3" makes it read the hedge code of an
    // order insert as the interface's code (the client then sends it
    // unchanged), while its answers, reports and rows keep its own codes.
    std::string frontParameters = "SYS_MODE=0,PA5457=NO";
    // false: an insert's first report (the order as accepted) is not pushed,
    // since a client that builds it from the answer has it already; what
    // happens to the order afterwards still is. The benchmark uses it to
    // get one report per resting order, as a back end without flow numbers
    // may do.
    bool pushAccepted = true;
    // Instruments beyond the fixed three, for a large market: cu000001,
    // cu000002, ... of the copper product, each a copy of cu2601 under its
    // own code, so that the instrument query (6018) answers this many rows
    // more. They are reference data only: the exchange takes no order in
    // them.
    size_t extraInstruments = 0;
};

// The gateway's error numbers (answer field 4 after "N").
namespace SimError {
enum : int {
    UnknownBroker = 1,
    UnknownUser = 2,
    WrongPassword = 3,
    UnknownInstrument = 11,
    BadVolume = 12,
    BadPrice = 13,
    UnknownOrder = 21,
    NotCancellable = 22,
    FlowsNotNumbered = 31,
};
}

// An order as the back end keeps it. Codes are the gateway's: direction '0'
// buy, '1' sell; status 'a' working, 'c' all traded, 'd' cancelled.
struct SSimOrder {
    std::string user;
    std::string exchangeCode;
    std::string instrument;
    std::string localNo;          // the gateway's order number
    std::string exchangeOrderId;  // the exchange's order number
    std::string key;              // front#session#reference, as the insert sent it
    std::string businessCode;
    std::string clientCode;
    std::string productInfo;
    char direction = '0';
    char offset = '0';
    char hedge = '0';
    char priceType = '0';
    char validity = '0';
    char status = 'a';
    int volume = 0;
    int traded = 0;
    int minimumVolume = 0;
    int requestId = 0;
    int sequenceNo = 0;
    int noticeSequence = 0;  // grows with every change of the order
    double price = 0;
    double stopPrice = 0;
    std::string insertTime;
    std::string cancelTime;
};

struct SSimTrade {
    std::string user;
    std::string exchangeCode;
    std::string instrument;
    std::string tradeId;
    std::string localNo;  // of the order
    std::string exchangeOrderId;
    std::string key;
    std::string businessCode;
    std::string clientCode;
    char direction = '0';
    char offset = '0';
    char hedge = '0';
    int volume = 0;
    int sequenceNo = 0;
    double price = 0;
    std::string time;
};

// An instrument of the market, for tests that need its prices.
struct SSimInstrument {
    std::string exchangeCode;
    std::string instrument;
    std::string product;
    double tick = 0;
    double last = 0;
    double bid = 0;
    double ask = 0;
    double upperLimit = 0;
    double lowerLimit = 0;
};

class CSimExchange {
public:
    explicit CSimExchange(CSimGateway& gateway, const SSimExchangeSettings& settings = {});
    CSimExchange(const CSimExchange&) = delete;
    CSimExchange& operator=(const CSimExchange&) = delete;

    [[nodiscard]] std::string Broker() const;
    [[nodiscard]] std::string TradingDay() const;
    [[nodiscard]] std::vector<SSimInstrument> Instruments() const;
    // Copies, in the order the orders came in.
    [[nodiscard]] std::vector<SSimOrder> Orders(std::string_view user) const;
    [[nodiscard]] std::vector<SSimTrade> Trades(std::string_view user) const;

    // Pushes the report of the user's last order `count` times at once to
    // each of the user's logged-in connections, each time with the next
    // notice sequence, as if the order changed that often: a burst of
    // reports for the benchmark. The number of reports made (0 without an
    // order).
    size_t PushOrderBurst(std::string_view user, size_t count);

    // Books `count` fills of one lot each for the user and pushes their
    // trade reports (16005) at once to each of the user's logged-in
    // connections. With `ownOrders` every fill belongs to an order of its
    // own, booked as filled without any report, so that a client learns of
    // the order only by asking for it; otherwise they all fill the user's
    // last order, as far as it has lots left. The fills stay in the book
    // (6013 answers them). The number of fills made.
    size_t PushFillBurst(std::string_view user, size_t count, bool ownOrders);

    // Trades `lots` more of the user's earliest working order at its own
    // price, as if the market came to it: the order's new state (16002,
    // partly traded until it is all traded) and the trade (16005) are pushed
    // at once to the user's logged-in connections (with numbered flows: to
    // those that resumed their flow, in the order of the items' numbers); a
    // user without one hears of it from the order and trade queries. The
    // trade's number, or an empty text when the user has no working order.
    std::string FillWorkingOrder(std::string_view user, int lots = 1);

    // Another login of the user, of session text `otherSession`, has taken
    // the place of the user's logins: the logout notice (16006, kind 1 in
    // field 8, that text in field 17) goes to the user's logged-in
    // connections. With numbered flows it is the next item of the user's
    // private flow, sent as FillWorkingOrder sends its reports, and so sent
    // again to a client that resumes from it. The number of connections told.
    size_t ForceLogout(std::string_view user, std::string_view otherSession);

    // The next trading day, `day` (YYYYMMDD), from the next login on: the
    // orders, trades and numbered flows of the day before are gone (the
    // flows number from 1 again) and every login gets a session text of the
    // new day. Connections stay as they are.
    void NewTradingDay(std::string day);

    // Cancels the user's earliest working order, as if from another
    // terminal or by the exchange: its report (16004) goes out as the fills
    // of FillWorkingOrder do. false when the user has no working order.
    bool CancelWorkingOrder(std::string_view user);

private:
    struct SBook;
    // With numbered flows: pushes the reports to the user's connections that
    // resumed their flow and returns true (the book's lock held); else false.
    bool PushNumbered(std::string_view user, const std::vector<std::string>& reports);
    // Pushes the reports at once to every logged-in connection of the user.
    void PushPlain(std::string_view user, const std::vector<std::string>& reports);
    CSimGateway* m_gateway;
    std::shared_ptr<SBook> m_book;
};

}  // namespace ovsim
