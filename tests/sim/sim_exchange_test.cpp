// The simulated exchange through the library's transport: logins, the
// reference-data answers that a login loads, orders that fill or rest, and
// the order and trade queries that bring a day's work back after a
// reconnect. The checks read the answers, rows and reports at the positions
// where the client reads them, and rebuild the client's own lines from them,
// so that a report the client makes from an answer or a query row says the
// same as the gateway's live report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "transport/bridge.h"
#include "transport/transport_types.h"

namespace ovsim {
namespace {

namespace fs = std::filesystem;
namespace ot = ov::transport;
using namespace std::chrono_literals;
using Fields = std::vector<std::string>;

constexpr char kKeyHex[] = "5e1f0c3a9b2d4e6f708192a3b4c5d6e7f8091a2b3c4d5e6f";
constexpr char kUser[] = "10001";
constexpr char kOtherUser[] = "10002";
constexpr char kPassword[] = "123456";
constexpr int kTrade = 0;  // the first user's connection
constexpr int kOther = 1;  // the second user's
constexpr int kWaitMs = 10'000;

std::array<uint8_t, 24> Key()
{
    std::array<uint8_t, 24> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
    }
    return key;
}

Fields Split(const std::string& line)
{
    Fields fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return fields;
        }
        start = bar + 1;
    }
}

// Field i as the client reads it: blanks around it do not count, a field
// beyond the end is empty.
std::string At(const Fields& fields, size_t i)
{
    if (i >= fields.size()) {
        return {};
    }
    const std::string& f = fields[i];
    const size_t first = f.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : f.substr(first, f.find_last_not_of(' ') - first + 1);
}

double Num(const Fields& fields, size_t i)
{
    return std::atof(At(fields, i).c_str());
}

// Positions (to, from): where the client puts a value of an answer or a row
// when it builds a report line of its own.
using Layout = std::vector<std::pair<size_t, size_t>>;

// The order report that the client builds from the answer to an insert.
Layout InsertAnswerLayout()
{
    Layout layout;
    for (size_t k = 8; k <= 36; ++k) {
        layout.emplace_back(k, k - 4);
    }
    for (size_t k = 41; k <= 49; ++k) {
        layout.emplace_back(k, k - 8);
    }
    return layout;
}

// The order report that the client rebuilds from an order row after a login
// (the second of its two lines, which holds the order's current state).
const Layout kOrderRowLayout = {{7, 3},   {8, 4},   {9, 5},   {11, 34}, {13, 8},  {15, 11}, {17, 9},
                                {19, 10}, {21, 13}, {22, 12}, {23, 16}, {26, 17}, {27, 20}, {29, 18},
                                {30, 19}, {33, 23}, {38, 28}, {41, 31}, {43, 38}, {44, 39}, {45, 41},
                                {46, 42}, {47, 44}, {48, 45}, {49, 46}};

// The trade report that the client rebuilds from a trade row.
const Layout kTradeRowLayout = {{8, 3},   {10, 5},  {13, 6},  {15, 8},  {17, 10}, {19, 12}, {21, 14},
                                {23, 15}, {26, 17}, {27, 18}, {28, 19}, {30, 21}, {35, 25}};

Fields Rebuild(const Fields& source, const Layout& layout)
{
    Fields out(60);
    for (const auto& [to, from] : layout) {
        out[to] = At(source, from);
    }
    return out;
}

// What the order decoder takes from a report whatever the order's state, and
// what changes with the state.
constexpr size_t kOrderIdentity[] = {8, 9, 11, 15, 17, 19, 21, 22, 26, 27, 41, 43, 44, 49};
constexpr size_t kTradeFields[] = {8, 10, 13, 15, 17, 19, 21, 23, 26, 27, 28, 30, 35};

void ExpectSameAt(const Fields& expected, const Fields& actual, const size_t* begin, const size_t* end)
{
    for (const size_t* k = begin; k != end; ++k) {
        EXPECT_EQ(At(actual, *k), At(expected, *k)) << "field " << *k;
    }
}

void IgnoreState(int, int, int) {}

class SimExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini = (fs::path(::testing::TempDir()) / ("ov_exchange_" + std::to_string(::getpid()) + ".ini")).string();
        // Broker 8888 has a key too, so that its login reaches the gateway.
        const std::string text = std::string("[KEYS]\n9999=") + kKeyHex + "\n8888=" + kKeyHex + "\n";
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(m_ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
        f.Close();
        SSimSettings settings;
        settings.initKey = Key();
        ASSERT_TRUE(m_sim.SetSettings(settings));
        ASSERT_TRUE(m_sim.Start());
        ASSERT_EQ(ot::TransportInitSystem(1, &IgnoreState, m_ini.c_str()), 0);
    }

    void TearDown() override
    {
        ot::TransportCleanUp();
        m_sim.Stop();
        fs::remove(m_ini);
    }

    static std::string Head(int function, const std::string& user, const char* broker = "9999")
    {
        return "R||0|" + std::to_string(function) + "|" + broker + "|other#OVF|" + user + "|" + kPassword + "|";
    }

    // Logs in as the client's login request does; the answer's fields, or
    // the transport's code as the only field.
    Fields Login(int connection, const std::string& user, const char* password = kPassword, const char* broker = "9999")
    {
        const int started = ot::TransportStartConnect(connection);
        if (started != 0) {
            return {std::to_string(started)};
        }
        const std::string line = std::string("R||1|6011|") + broker + "|other#|" + user + "|" + password +
                                 "|127.0.0.1|1|1|||2.3.41219.0||||||||||0@1|";
        std::string answer(2049, '\0');
        const int r = ot::TransportOpen(connection, broker, "127.0.0.1", m_sim.Port(), 0, "", 0, "", "", line.c_str(),
                                        answer.data(), answer.size());
        if (r != 0) {
            return {std::to_string(r)};
        }
        m_users[connection] = user;
        return Split(answer.c_str());
    }

    Fields Ask(int connection, const std::string& line)
    {
        char answer[2049] = {};
        const int r = ot::TransportSendToServer(connection, line.c_str(), answer, sizeof(answer));
        EXPECT_EQ(r, 0) << line;
        return Split(answer);
    }

    // A multi-record answer: the header, then `fetches` records (the count
    // in the header unless given).
    std::vector<Fields> Rows(int connection, const std::string& line, int fetches = -1)
    {
        const Fields header = Ask(connection, line);
        EXPECT_EQ(At(header, 3), "Y") << line;
        const int count = fetches >= 0 ? fetches : std::atoi(At(header, 4).c_str());
        std::vector<Fields> rows;
        rows.reserve(static_cast<size_t>(std::max(count, 0)));
        const std::string fetch = "R||0|0|9999|other#OVF|" + m_users[connection] + "|" + kPassword + "|";
        for (int i = 0; i < count; ++i) {
            rows.push_back(Ask(connection, fetch));
        }
        return rows;
    }

    // The next report, and on which connection it came.
    std::pair<int, Fields> NextReport()
    {
        char push[8192] = {};
        int length = 0;
        int from = -1;
        const int r = ot::TransportReceivePushData(&from, push, sizeof(push), &length, nullptr, kWaitMs);
        EXPECT_EQ(r, 0) << "no report came";
        return {from, Split(push)};
    }

    Fields NextReportOn(int connection)
    {
        auto [from, fields] = NextReport();
        EXPECT_EQ(from, connection);
        return fields;
    }

    // An order insert as the client writes it.
    std::string InsertLine(const std::string& user, const SSimInstrument& i, char direction, double price, int volume,
                           int ref, char priceType = '0', char validity = '0')
    {
        char text[512];
        std::snprintf(text, sizeof(text), "%s%s|%s|%c|0|0|%d|%f|%s|%s|%c|%c|%f|OVF|%d|%s#%d|A|1||2||0|",
                      Head(6021, user).c_str(), i.exchangeCode.c_str(), i.instrument.c_str(), direction, volume, price,
                      "", "", priceType, validity, 0.0, 7, m_session.c_str(), ref);
        return text;
    }

    // A cancel as the client writes it, naming the order by the numbers of
    // its report.
    static std::string CancelLine(const std::string& user, const Fields& report)
    {
        return Head(6022, user) + At(report, 9) + "|" + At(report, 11) + "|||||0.000000|" + At(report, 8) +
               "|0||0001|" + At(report, 41) + "|";
    }

    SSimInstrument Instrument(const std::string& id) const
    {
        for (const auto& i : m_exchange.Instruments()) {
            if (i.instrument == id) {
                return i;
            }
        }
        ADD_FAILURE() << id;
        return {};
    }

    // Logs the first user in and keeps "front#session" for order keys.
    void LogInTrader()
    {
        const Fields login = Login(kTrade, kUser);
        ASSERT_EQ(At(login, 3), "Y");
        m_session = "77#" + At(login, 41);
    }

    CSimGateway m_sim;
    CSimExchange m_exchange{m_sim};
    std::string m_ini;
    std::string m_session;
    std::map<int, std::string> m_users;
};

TEST_F(SimExchangeTest, LoginsGetTheirOwnSessionsAndWrongCredentialsAreRefused)
{
    const Fields first = Login(kTrade, kUser);
    ASSERT_EQ(At(first, 3), "Y");
    EXPECT_EQ(At(first, 8), m_exchange.TradingDay()) << "the resume check compares the trading day";
    EXPECT_GT(std::atoi(At(first, 41).c_str()), 0);
    EXPECT_FALSE(At(first, 43).empty());
    EXPECT_EQ(At(first, 17).size(), 5u) << "the client keeps the fifth character";

    const Fields second = Login(kOther, kUser);
    ASSERT_EQ(At(second, 3), "Y");
    EXPECT_NE(At(second, 41), At(first, 41));
    EXPECT_NE(At(second, 43), At(first, 43));

    struct SCase {
        const char* user;
        const char* password;
        const char* broker;
        int error;
    };
    const SCase cases[] = {
        {kUser, "wrong", "9999", SimError::WrongPassword},
        {"55555", kPassword, "9999", SimError::UnknownUser},
        {kUser, kPassword, "8888", SimError::UnknownBroker},
    };
    int connection = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const Fields refused = Login(connection++, c.user, c.password, c.broker);
        ASSERT_GT(refused.size(), 1u) << "the transport hands the refusal on";
        EXPECT_EQ(At(refused, 3), "N");
        EXPECT_EQ(std::atoi(At(refused, 4).c_str()), c.error);
        EXPECT_FALSE(At(refused, 5).empty());
    }
}

TEST_F(SimExchangeTest, TheLoginsReferenceDataHangsTogether)
{
    LogInTrader();

    const Fields front = Ask(kTrade, Head(9901, kUser));
    EXPECT_EQ(At(front, 3), "Y");
    EXPECT_FALSE(At(front, 8).empty()) << "the front number is a hash of this name";
    EXPECT_NE(At(front, 9).find("PA5457="), std::string::npos);
    EXPECT_EQ(At(front, 9).find("PA5457=YES"), std::string::npos) << "the client builds its order reports itself";

    std::map<std::string, std::string> numberOfCode;
    for (const auto& row : Rows(kTrade, Head(6038, kUser))) {
        EXPECT_TRUE(At(row, 5) == "sfe" || At(row, 5) == "cffex") << At(row, 5);
        EXPECT_FALSE(At(row, 4).empty());
        numberOfCode[At(row, 3)] = At(row, 6);
    }
    ASSERT_EQ(numberOfCode.size(), 2u);

    const Fields times = Ask(kTrade, Head(6030, kUser));
    EXPECT_EQ(At(times, 3), "Y");
    EXPECT_EQ(At(times, 4), m_exchange.TradingDay());
    ASSERT_EQ(At(times, 9).size(), 8u);
    EXPECT_EQ(At(times, 9)[2], ':');

    // The clock rows stop at the first exchange number that is unknown.
    const auto clocks = Rows(kTrade, Head(6037, kUser));
    EXPECT_EQ(clocks.size(), numberOfCode.size());
    for (const auto& row : clocks) {
        bool known = false;
        for (const auto& [code, number] : numberOfCode) {
            known = known || number == At(row, 3);
        }
        EXPECT_TRUE(known) << At(row, 3);
    }

    std::set<std::string> products;
    for (const auto& row : Rows(kTrade, Head(6168, kUser) + "|a|4|")) {
        EXPECT_EQ(numberOfCode.count(At(row, 3)), 1u);
        EXPECT_GT(Num(row, 20), 0) << "price tick";
        products.insert(At(row, 5));
    }
    EXPECT_EQ(products.size(), 3u);

    EXPECT_EQ(Rows(kTrade, Head(6105, kUser) + "|||a|").size(), 0u);

    const auto instruments = Rows(kTrade, Head(6018, kUser) + "|||a|");
    EXPECT_EQ(instruments.size(), m_exchange.Instruments().size());
    for (const auto& row : instruments) {
        SCOPED_TRACE(At(row, 5));
        EXPECT_EQ(numberOfCode.count(At(row, 3)), 1u);
        EXPECT_EQ(products.count(At(row, 13)), 1u);
        EXPECT_EQ(At(row, 22), "0") << "a future";
        EXPECT_GT(Num(row, 7), 0) << "multiplier";
        EXPECT_DOUBLE_EQ(Num(row, 15), Instrument(At(row, 5)).tick);
        EXPECT_EQ(At(row, 10).size(), 4u) << "delivery YYMM";
    }

    const auto codes = Rows(kTrade, Head(6040, kUser));
    EXPECT_EQ(codes.size(), numberOfCode.size());
    for (const auto& row : codes) {
        EXPECT_EQ(At(row, 3), kUser);
        EXPECT_EQ(numberOfCode.count(At(row, 4)), 1u);
        EXPECT_FALSE(At(row, 5).empty());
    }

    // The bank accounts count one more than they hold.
    const Fields banks = Ask(kTrade, Head(6042, kUser));
    ASSERT_EQ(At(banks, 3), "Y");
    ASSERT_EQ(At(banks, 4), "2");
    const std::string fetch = std::string("R||0|0|9999|other#OVF|") + kUser + "|" + kPassword + "|";
    const Fields bank = Ask(kTrade, fetch);
    EXPECT_EQ(At(bank, 3), kUser);
    EXPECT_FALSE(At(bank, 4).empty());
    EXPECT_FALSE(At(bank, 6).empty());
    EXPECT_EQ(At(Ask(kTrade, fetch), 3), "N") << "no second record";
}

TEST_F(SimExchangeTest, MarketSnapshotsAgreeOneByOneAndAll)
{
    LogInTrader();
    const auto all = Rows(kTrade, Head(6150, kUser));
    ASSERT_EQ(all.size(), m_exchange.Instruments().size());
    for (const auto& row : all) {
        const SSimInstrument i = Instrument(At(row, 5));
        SCOPED_TRACE(i.instrument);
        const Fields one = Ask(kTrade, Head(6017, kUser) + i.exchangeCode + "|" + i.instrument + "|1|");
        ASSERT_EQ(At(one, 3), "Y");
        for (size_t k = 3; k < 46; ++k) {
            EXPECT_EQ(At(one, k + 1), At(row, k)) << "the single answer is the row one field to the right, at " << k;
        }
        EXPECT_DOUBLE_EQ(Num(one, 12), i.last);
        EXPECT_DOUBLE_EQ(Num(one, 16), i.bid);
        EXPECT_DOUBLE_EQ(Num(one, 17), i.ask);
        EXPECT_DOUBLE_EQ(Num(one, 20), i.upperLimit);
        EXPECT_DOUBLE_EQ(Num(one, 21), i.lowerLimit);
        EXPECT_LT(i.lowerLimit, i.bid);
        EXPECT_LT(i.bid, i.ask);
        EXPECT_LT(i.ask, i.upperLimit);
        EXPECT_EQ(At(one, 46), m_exchange.TradingDay());
    }
    const Fields unknown = Ask(kTrade, Head(6017, kUser) + "SQ|zz9999|1|");
    EXPECT_EQ(At(unknown, 3), "N");
    EXPECT_EQ(std::atoi(At(unknown, 4).c_str()), SimError::UnknownInstrument);
}

TEST_F(SimExchangeTest, AMarketableOrderIsReportedAcceptedThenFilledThenByItsTrade)
{
    LogInTrader();
    const SSimInstrument cu = Instrument("cu2601");
    const Fields answer = Ask(kTrade, InsertLine(kUser, cu, '0', cu.upperLimit, 2, 1));
    ASSERT_EQ(At(answer, 3), "Y");
    const std::string key = m_session + "#1";
    EXPECT_EQ(At(answer, 41), key) << "the client keys the order it builds from the answer by this";

    const Fields accepted = NextReportOn(kTrade);
    EXPECT_EQ(At(accepted, 3), "16002") << "sent as 15002";
    EXPECT_EQ(At(accepted, 13), "a");
    EXPECT_EQ(At(accepted, 49), key);
    EXPECT_EQ(At(accepted, 21), "2");
    EXPECT_DOUBLE_EQ(Num(accepted, 22), cu.upperLimit);
    EXPECT_GT(std::atoi(At(accepted, 38).c_str()), 0) << "a notice sequence above the built report's blank";
    // The client's own report from the answer says the same.
    ExpectSameAt(accepted, Rebuild(answer, InsertAnswerLayout()), std::begin(kOrderIdentity), std::end(kOrderIdentity));

    // The order's new state comes before the trade.
    const Fields filled = NextReportOn(kTrade);
    EXPECT_EQ(At(filled, 3), "16002");
    EXPECT_EQ(At(filled, 13), "c");
    EXPECT_EQ(At(filled, 49), key);
    EXPECT_EQ(At(filled, 23), "2");
    EXPECT_EQ(At(filled, 25), "0");
    EXPECT_GT(std::atoi(At(filled, 38).c_str()), std::atoi(At(accepted, 38).c_str()));
    ExpectSameAt(filled, accepted, std::begin(kOrderIdentity), std::end(kOrderIdentity));

    const Fields trade = NextReportOn(kTrade);
    EXPECT_EQ(At(trade, 3), "16005");
    EXPECT_EQ(At(trade, 48), key);
    EXPECT_EQ(At(trade, 8), At(accepted, 9));
    EXPECT_EQ(At(trade, 10), At(accepted, 8));
    EXPECT_EQ(At(trade, 27), At(accepted, 26));
    EXPECT_EQ(At(trade, 36), At(accepted, 41));
    EXPECT_EQ(At(trade, 13), "cu2601");
    EXPECT_EQ(At(trade, 21), "2");
    EXPECT_DOUBLE_EQ(Num(trade, 23), cu.ask) << "a buy fills at the ask";
    EXPECT_FALSE(At(trade, 35).empty());
    EXPECT_EQ(At(trade, 28), At(trade, 35)) << "the flow file keys trades by field 28";
    // The order's state after the fill, which the trade brings up to date.
    EXPECT_EQ(At(trade, 11), "c");
    EXPECT_EQ(At(trade, 51), "2");
    EXPECT_EQ(At(trade, 22), "0");
    EXPECT_EQ(At(trade, 34), At(filled, 38)) << "one change of the order, told twice: the client tells it once";

    ASSERT_EQ(m_exchange.Trades(kUser).size(), 1u);
    ASSERT_EQ(m_exchange.Orders(kUser).size(), 1u);
    EXPECT_EQ(m_exchange.Orders(kUser)[0].status, 'c');
}

// Each insert's reports, in order; a report that should not come would show
// up before the next case's first one.
TEST_F(SimExchangeTest, OrdersFillRestOrAreRefusedByPriceAndKind)
{
    LogInTrader();
    const SSimInstrument cu = Instrument("cu2601");
    const SSimInstrument au = Instrument("au2606");
    struct SCase {
        const char* what;
        SSimInstrument instrument;
        char direction;
        double price;
        int volume;
        char priceType;
        char validity;
        std::vector<std::string> reports;  // codes of the reports that follow
        int error;                         // of the answer; 0 when accepted
    };
    SSimInstrument unknown = cu;
    unknown.instrument = "cu9999";
    const std::vector<SCase> cases = {
        {"buy at the ask fills", cu, '0', cu.ask, 1, '0', '0', {"16002", "16002", "16005"}, 0},
        {"sell at the bid fills", au, '1', au.bid, 3, '0', '0', {"16002", "16002", "16005"}, 0},
        {"market buy fills", cu, '0', 0, 1, '1', '2', {"16002", "16002", "16005"}, 0},
        {"buy below the ask rests", cu, '0', cu.last, 1, '0', '0', {"16002"}, 0},
        {"sell above the bid rests", au, '1', au.ask, 1, '0', '0', {"16002"}, 0},
        {"immediate or cancel that cannot trade is cancelled", cu, '0', cu.last, 1, '0', '2', {"16002", "16004"}, 0},
        {"no volume", cu, '0', cu.ask, 0, '0', '0', {}, SimError::BadVolume},
        {"off the tick", au, '0', au.ask + 0.01, 1, '0', '0', {}, SimError::BadPrice},
        {"above the upper limit", cu, '0', cu.upperLimit + cu.tick, 1, '0', '0', {}, SimError::BadPrice},
        {"unknown instrument", unknown, '0', cu.ask, 1, '0', '0', {}, SimError::UnknownInstrument},
        // The barrier: nothing may come between the cases' reports and its own.
        {"last", cu, '0', cu.lowerLimit, 1, '0', '0', {"16002"}, 0},
    };
    int ref = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++ref;
        const Fields answer =
            Ask(kTrade, InsertLine(kUser, c.instrument, c.direction, c.price, c.volume, ref, c.priceType, c.validity));
        if (c.error != 0) {
            EXPECT_EQ(At(answer, 3), "N");
            EXPECT_EQ(std::atoi(At(answer, 4).c_str()), c.error);
            continue;
        }
        ASSERT_EQ(At(answer, 3), "Y");
        for (const auto& code : c.reports) {
            const Fields report = NextReportOn(kTrade);
            EXPECT_EQ(At(report, 3), code);
            EXPECT_EQ(At(report, code == "16005" ? 48 : 49), m_session + "#" + std::to_string(ref));
            if (code == "16005") {
                EXPECT_DOUBLE_EQ(Num(report, 23), c.direction == '0' ? c.instrument.ask : c.instrument.bid);
            }
        }
    }
    EXPECT_EQ(m_exchange.Orders(kUser).size(), 7u) << "refused orders are not kept";
    EXPECT_EQ(m_exchange.Trades(kUser).size(), 3u);
}

TEST_F(SimExchangeTest, ARestingOrderIsCancelledOnceAndOnlyItsOwner)
{
    LogInTrader();
    ASSERT_EQ(At(Login(kOther, kOtherUser), 3), "Y");
    const SSimInstrument cu = Instrument("cu2601");
    ASSERT_EQ(At(Ask(kTrade, InsertLine(kUser, cu, '0', cu.lowerLimit, 1, 1)), 3), "Y");
    const Fields resting = NextReportOn(kTrade);
    ASSERT_EQ(At(resting, 13), "a");

    EXPECT_EQ(std::atoi(At(Ask(kOther, CancelLine(kOtherUser, resting)), 4).c_str()), SimError::UnknownOrder)
        << "another account's order";

    const Fields answer = Ask(kTrade, CancelLine(kUser, resting));
    ASSERT_EQ(At(answer, 3), "Y");
    EXPECT_EQ(At(answer, 5), At(resting, 8));
    EXPECT_EQ(At(answer, 7), "d");
    EXPECT_EQ(At(answer, 14), At(resting, 9));
    EXPECT_EQ(At(answer, 15), At(resting, 41));

    const Fields cancelled = NextReportOn(kTrade);
    EXPECT_EQ(At(cancelled, 3), "16004");
    EXPECT_EQ(At(cancelled, 13), "d");
    EXPECT_EQ(At(cancelled, 49), At(resting, 49));
    EXPECT_FALSE(At(cancelled, 33).empty()) << "cancel time";
    EXPECT_GT(std::atoi(At(cancelled, 38).c_str()), std::atoi(At(resting, 38).c_str()))
        << "the client replaces its stored order only with a later notice";
    ExpectSameAt(resting, cancelled, std::begin(kOrderIdentity), std::end(kOrderIdentity));

    const Fields again = Ask(kTrade, CancelLine(kUser, resting));
    EXPECT_EQ(At(again, 3), "N");
    EXPECT_EQ(std::atoi(At(again, 4).c_str()), SimError::NotCancellable);
    Fields nobody = resting;
    nobody[8] = "99999999";
    EXPECT_EQ(std::atoi(At(Ask(kTrade, CancelLine(kUser, nobody)), 4).c_str()), SimError::UnknownOrder);

    // The other account's first report is its own: none of the first one's
    // went to its connection.
    ASSERT_EQ(At(Ask(kOther, InsertLine(kOtherUser, cu, '0', cu.lowerLimit, 1, 5)), 3), "Y");
    const Fields own = NextReportOn(kOther);
    EXPECT_EQ(At(own, 49), m_session + "#5");
    EXPECT_EQ(At(own, 6), kOtherUser);
}

TEST_F(SimExchangeTest, AfterACutAndANewLoginTheQueriesGiveTheDayBack)
{
    LogInTrader();
    ASSERT_EQ(At(Login(kOther, kOtherUser), 3), "Y");
    const SSimInstrument cu = Instrument("cu2601");
    ASSERT_EQ(At(Ask(kTrade, InsertLine(kUser, cu, '0', cu.ask, 1, 1)), 3), "Y");
    const Fields filledAccepted = NextReportOn(kTrade);
    const Fields filledReport = NextReportOn(kTrade);
    const Fields trade = NextReportOn(kTrade);
    ASSERT_EQ(At(Ask(kTrade, InsertLine(kUser, cu, '1', cu.upperLimit, 1, 2)), 3), "Y");
    const Fields resting = NextReportOn(kTrade);
    ASSERT_EQ(At(Ask(kTrade, CancelLine(kUser, resting)), 3), "Y");
    const Fields cancelled = NextReportOn(kTrade);

    // The transport logs in again by itself after the cut: a new session.
    const auto connection = m_sim.FindConnection(kUser);
    ASSERT_TRUE(connection.has_value());
    const size_t before = m_sim.EventCount();
    ASSERT_TRUE(m_sim.Cut(*connection));
    ASSERT_TRUE(m_sim.WaitForLine([](const SEvent& e) { return e.function == 6011; }, 20s, before).has_value());
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (ot::TransportGetStatus(kTrade) != ot::ConnState::LoggedIn && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(ot::TransportGetStatus(kTrade), ot::ConnState::LoggedIn);

    const auto orders = Rows(kTrade, Head(6145, kUser));
    ASSERT_EQ(orders.size(), 2u);
    // The client rebuilds an order report from each row; it must say what
    // the live reports said.
    const Fields filled = Rebuild(orders[0], kOrderRowLayout);
    ExpectSameAt(filledAccepted, filled, std::begin(kOrderIdentity), std::end(kOrderIdentity));
    EXPECT_EQ(At(filled, 13), At(trade, 11));
    EXPECT_EQ(At(filled, 23), At(trade, 51));
    EXPECT_EQ(At(filled, 38), At(trade, 34));
    ExpectSameAt(filledReport, filled, std::begin(kOrderIdentity), std::end(kOrderIdentity));
    EXPECT_EQ(At(filled, 13), At(filledReport, 13));
    EXPECT_EQ(At(filled, 38), At(filledReport, 38));
    EXPECT_TRUE(At(orders[0], 35).empty()) << "a plain order, not a combination";
    const Fields gone = Rebuild(orders[1], kOrderRowLayout);
    ExpectSameAt(cancelled, gone, std::begin(kOrderIdentity), std::end(kOrderIdentity));
    EXPECT_EQ(At(gone, 13), "d");
    EXPECT_EQ(At(gone, 33), At(cancelled, 33));
    EXPECT_EQ(At(gone, 38), At(cancelled, 38));

    const auto trades = Rows(kTrade, Head(6013, kUser) + "|||||||||||a|");
    ASSERT_EQ(trades.size(), 1u);
    ExpectSameAt(trade, Rebuild(trades[0], kTradeRowLayout), std::begin(kTradeFields), std::end(kTradeFields));

    // The order of a trade, asked for by the trade's numbers.
    const auto one = Rows(kTrade, Head(6145, kUser) + At(trade, 10) + "|" + At(trade, 8) + "|" + At(trade, 36) + "|");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(At(one[0], 46), At(trade, 48));

    for (const char* tail : {"2||STATUS|", "", "||||||1|0|"}) {
        for (const int function : {6026, 6257, 6329, 6036}) {
            EXPECT_EQ(At(Ask(kTrade, Head(function, kUser) + tail), 4), "0") << function;
        }
    }
    EXPECT_EQ(Rows(kOther, Head(6145, kOtherUser)).size(), 0u) << "accounts are apart";
    EXPECT_EQ(Rows(kOther, Head(6013, kOtherUser)).size(), 0u);
}

}  // namespace
}  // namespace ovsim
