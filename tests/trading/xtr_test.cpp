// The Xtr interface through the public interface against the simulated
// exchange on loopback: each request as the gateway receives it, field by
// field, and each answer as its callback receives it, with a value of its
// own in every field so that a field read from or written to the wrong
// place shows. Then the roads of their own: the bulk cancel with its
// fetched results, the combination order and its match-order report, the
// combined positions loaded after the login and answered locally, and the
// pushes of an extension that nobody registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "OVTradeAPI.h"
#include "foundation/gbk.h"
#include "platform/module.h"
#include "protocol/call_log.h"
#include "sim/sim_exchange.h"
#include "sim/sim_gateway.h"
#include "trading/flow_dir.h"
#include "trading/recorders.h"
#include "trading/road_support.h"
#include "trading/settings_file.h"

namespace {

using namespace OrvantisAPI;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using ovtest::CCallLog;
using ovtest::CTraderRecorder;
using ovtest::CXtrRecorder;
using ovtest::SCall;

// The call-log lines and API log messages, while a test catches them.
std::mutex g_logMutex;
// Nothing empties this list, so lines from every stretch in which the sink was set stay in it. A
// check finds its own line by the request ID in the text, which is why the IDs of the requests
// that are to fail must differ.
std::vector<std::string> g_log;
// Copies the line into a string, so the pointer need not stay valid after the call. The lock lets
// the sink be called on one thread while Logged reads on another. The level is not kept, so no
// check can depend on it.
void CatchLog(int /*level*/, const char* line)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.emplace_back(line);
}
// Matches a prefix: a caught line counts when it begins with the text, whatever follows, and not
// when the text stands further in. A check may therefore leave out the tail of a log line, but not
// its start.
bool Logged(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return std::any_of(g_log.begin(), g_log.end(), [&](const std::string& l) { return l.find(text) == 0; });
}

// A record or answer line whose data begin at field 3: every field that
// `set` does not name holds "v<k>", so a field read from the wrong place
// shows.
std::string Row(const std::map<int, std::string>& set, int lastField)
{
    std::string row;
    // Row({{4, "A"}}, 5) gives "v3|A|v5|". Keys below 3 or above lastField are passed over without
    // a word, so lastField must reach the highest field that a case names. A pushed line puts
    // "B|Z||" in front, which fills fields 0 to 2 and leaves field 3 as the first of the row.
    for (int k = 3; k <= lastField; ++k) {
        const auto it = set.find(k);
        row += (it != set.end() ? it->second : "v" + std::to_string(k)) + "|";
    }
    return row;
}

// The fields of a request line as the gateway got it, without the blank
// that stands for an empty field.
std::vector<std::string> Fields(const ovsim::SEvent& line)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < line.fields.size(); ++i) {
        out.emplace_back(line.Field(i));
    }
    // All empty fields at the end go, not just the last, so a line cannot show whether its closing
    // fields were sent empty or left out. ExpectLine treats the two alike for that reason.
    while (!out.empty() && out.back().empty()) {
        out.pop_back();  // the '|' that ends the line opens no field
    }
    return out;
}

// Fields 4 to 7 of a line whose head the login gives (the transport puts
// its own product text into field 5).
const std::map<size_t, std::string> kLoginHead = {{4, "9999"}, {5, "other#demo"}, {6, "10001"}, {7, "123456"}};

// Checks the fields of a line from 4 up to `count` - 1: those named hold
// their value, the others are empty, and the line has no field beyond.
void ExpectLine(const ovsim::SEvent& line, std::map<size_t, std::string> expected, size_t count)
{
    // The map is taken by value because the lookup below uses operator[], which a const map does
    // not offer. Fields 0 to 3 are not compared here; LineOf has already matched the function and
    // the request ID.
    const std::vector<std::string> fields = Fields(line);
    for (size_t i = 4; i < std::max(count, fields.size()); ++i) {
        const std::string want = i >= count ? "<none>" : expected.count(i) != 0 ? expected[i] : "";
        const std::string got = i < fields.size() ? fields[i] : (i < count ? "" : "<none>");
        EXPECT_EQ(got, want) << "field " << i << " of " << line.text;
    }
}

// Gives each test a gateway, an exchange and a connected trader instance of its own, but leaves
// the login to the test. That matters because some tests must act before it: one scripts the
// answer that the login sets off, another logs in without the Xtr interface and loads it later.
class XtrRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library reads its settings beside the program that loads it;
        // other test programs write the same file, so it is replaced whole.
        ovtest::WriteSettingsFile();
    }

    void SetUp() override
    {
        // The process ID keeps test programs that run at the same time out of each other's flow
        // files. Within one process the tests share the name, so the directory is cleared before
        // use, in case an earlier run left files under the same ID.
        m_dir = fs::path(::testing::TempDir()) / ("ov_xtr_road_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_exchange = std::make_unique<ovsim::CSimExchange>(m_sim);
        ASSERT_TRUE(m_sim.Start());
        // The front address is put together after Start, once the gateway is up and can say which
        // port it listens on. The instance below connects as it is started, so this order cannot
        // be turned round.
        std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
        m_api = ovroad::StartInstance(m_dir.string() + "/", m_trader, m_calls, m_front, {});
        ASSERT_NE(m_api, nullptr);
        ASSERT_EQ(m_calls.Of("OnFrontConnected", 1).size(), 1u) << "front connected once";
    }

    void TearDown() override
    {
        // googletest runs TearDown even when an assertion in SetUp failed, so the instance may not
        // exist. When it does, it is released first, while the recorders and the gateway still
        // stand; the flow directory goes last, after its user is gone.
        if (m_api != nullptr) {
            m_api->Release();
        }
        m_sim.Stop();
        EXPECT_TRUE(ovtest::RemoveFlowDirectory(m_dir));
    }

    // Logs in as 10001; with `loadXtr`, the Xtr interface is loaded first.
    void LogIn(bool loadXtr = true)
    {
        if (loadXtr) {
            // Loading before the login means the Xtr callback is registered before the login's own
            // traffic starts. The pointer is checked at once, since the tests call through it
            // without looking again.
            m_xtrApi = static_cast<COVXtrApi*>(m_api->LoadExtApi(&m_xtr, 2));
            ASSERT_NE(m_xtrApi, nullptr);
        }
        // The braces zero the whole record, so the members not set here go in as empty text. The
        // requests in the tests below are built the same way, and their expected lines count on
        // unset members being empty.
        CQarelFtdcReqUserLoginField req{};
        std::strcpy(req.BrokerID, "9999");
        std::strcpy(req.UserID, "10001");
        std::strcpy(req.Password, "123456");
        // The login takes request ID 1. The tests use higher numbers for their own requests, so
        // Answers(1) holds nothing but the login's answer.
        ASSERT_EQ(m_api->ReqUserLogin(&req, 1), 0);
        const std::vector<SCall> login = m_calls.Answers(1);
        ASSERT_EQ(login.size(), 1u);
        ASSERT_EQ(login[0].errorId, 0) << login[0].errorMsg;
        // The front and session numbers and the trading day are known only now. OrderKey, the bulk
        // cancel keys and several expected records are built from them, so they are of use only
        // after LogIn.
        m_login = login[0].As<CQarelFtdcRspUserLoginField>();
    }

    // The request line of a function with this request ID, once it came.
    ovsim::SEvent LineOf(int function, int requestId)
    {
        // Function and request ID are matched together, so two requests of one function, such as
        // the two 6330 orders with IDs 50 and 51, are told apart. When the line does not come, the
        // failure is recorded and an empty event returned, and the caller's field checks then fail
        // as well instead of reading a missing value.
        const auto line = m_sim.WaitForLine(
            [&](const ovsim::SEvent& e) { return e.function == function && e.Field(2) == std::to_string(requestId); });
        EXPECT_TRUE(line.has_value()) << "no line " << function << " with ID " << requestId;
        return line.value_or(ovsim::SEvent{});
    }

    // Builds the key under which an order of this login travels: with front 1 and session 2,
    // OrderKey("77") is "1#2#77". Reports carry the same form back, and "7#8#REF9" is read as
    // front 7, session 8 and reference REF9.
    std::string OrderKey(const char* ref) const
    {
        return std::to_string(m_login.FrontID) + "#" + std::to_string(m_login.SessionID) + "#" + ref;
    }

    // Declared ahead of the exchange, which is built on it. Members are destroyed in reverse
    // order, so the exchange goes while its gateway still exists.
    ovsim::CSimGateway m_sim;
    std::unique_ptr<ovsim::CSimExchange> m_exchange;
    // Outlives the instance, which TearDown releases. A call without an
    // error record reads as error -999, so that an answer that should have
    // carried one shows; a push reads as request 0, not the last.
    CCallLog m_calls{CCallLog::SReading{-999, 0, false}};
    // Both recorders are built from m_calls and write into it, so it must be declared above them.
    // One shared log also keeps the trader and Xtr callbacks in the single order in which they
    // came.
    CTraderRecorder m_trader{m_calls};
    CXtrRecorder m_xtr{m_calls};
    CQarelFtdcTraderApi* m_api = nullptr;
    COVXtrApi* m_xtrApi = nullptr;
    CQarelFtdcRspUserLoginField m_login{};
    fs::path m_dir;
    char m_front[64] = {};
};

// One query: what it sends, how the gateway answers, and what each callback
// of its answer must hold.
struct SQueryCase {
    // Put into the failure trace, so that a failed check inside the shared loop says which case it
    // belongs to. Two functions, 6090 and 6093, have two cases, so the name must say more than the
    // number.
    const char* name;
    int function;
    ovsim::SReply reply;
    std::function<int(COVXtrApi&, int requestId)> send;
    // The fields that must hold a value, by index from 4. A field below fieldCount that is not
    // named here must be empty, so a request member that should not travel is caught without being
    // listed.
    std::map<size_t, std::string> line;
    // One past the last index the line may have, not the number of fields checked: 9 allows fields
    // 4 to 8.
    size_t fieldCount;
    const char* callback;
    // An empty list does not mean silence. The loop then expects one callback, without a record
    // and with the last flag set.
    std::vector<std::function<void(const SCall&)>> records;  // one per callback, in order
};

// Each case scripts one reply, sends one request and then checks the line sent and the callbacks
// made, in that order. Records are compared as whole values after the callbacks have returned, so
// the cases work on copies from the call log and not on the library's own memory.
TEST_F(XtrRoad, EveryQueryReachesTheGatewayAndItsAnswerItsCallback)
{
    LogIn();
    const std::string day = m_login.TradingDay;
    // insert leaves keys that are already there untouched, so a case that named a head field
    // itself would keep its value. The 6035 and 6329 cases write the head out in full because
    // their field 4 carries the broker of the request, not that of the login.
    auto withLogin = [](std::map<size_t, std::string> fields) {
        fields.insert(kLoginHead.begin(), kLoginHead.end());
        return fields;
    };
    // One head with two rows: each callback must repeat the head's texts and add the URL of its
    // own row. The run of 23 eights is longer than the 20 characters expected in Text4, so it
    // shows the cut.
    const ovsim::SReply productUrl{"Y|2|h5|h6|h7|" + std::string(23, '8') + "|9.25|h10|h11|h12|h13|",
                                   {Row({{7, "http://one"}}, 8), Row({{7, "http://two"}}, 8)},
                                   {}};
    const std::map<int, std::string> matchRow = {{3, "20251203"},  {4, "STATUS-TEXT-LONG"},
                                                 {6, "U6"},        {7, "ZJ"},
                                                 {8, "CC8"},       {9, "INV9"},
                                                 {11, "SP"},       {12, "IF2601"},
                                                 {13, "IF2603"},   {16, "m"},
                                                 {17, "1"},        {18, "EX18"},
                                                 {20, "20"},       {21, "09:21:00"},
                                                 {22, "09:22:00"}, {23, "09:23:00"},
                                                 {24, "ACT24"},    {27, "c"},
                                                 {34, "34"},       {35, "35"},
                                                 {36, "36"},       {37, "PI37"},
                                                 {38, "38"},       {39, "7#8#REF9"},
                                                 {46, "o"},        {47, "h"}};
    // The second row is the same but for an empty order key in field 39. The identity must then be
    // worked out from other fields of the row, which the second check of this case follows step by
    // step.
    std::map<int, std::string> matchRowHashed = matchRow;
    matchRowHashed[39] = "";

    const SQueryCase cases[] = {
        {"open positions 6035", 6035,
         ovsim::SReply::Rows({Row({{4, "20251204"},
                                   {5, "TID05"},
                                   {7, "INV07"},
                                   {9, "SQ"},
                                   {14, "1"},
                                   {15, "1"},
                                   {16, "16"},
                                   {17, "17.25"},
                                   {18, "18.5"},
                                   {19, "19.75"},
                                   {20, "20.125"},
                                   {22, "Ordinary"},
                                   {25, "cu2601"}},
                                  25),
                              Row({{15, "2"}, {22, " ORDINARY"}}, 25)}),
         [](COVXtrApi& api, int id) {
             COVQryInvestorOpenPositionField r{};
             std::strcpy(r.BrokerID, "B0035");
             std::strcpy(r.InvestorID, "10001");
             // This text must not show up on the line: ExpectLine allows nothing beyond field 8
             // and would report it. Values such as "unused" in later cases serve the same end.
             std::strcpy(r.InstrumentID, "logged only");
             return api.ReqQueryInvestorOpenPosition(&r, id);
         },
         {{4, "B0035"}, {5, "other#demo"}, {6, "10001"}, {7, "123456"}, {8, "1"}},
         9,
         "OnRspQryInvestorOpenPosition",
         {[&](const SCall& c) {
              const auto r = c.As<CQarelFtdcInvestorPositionDetailField>();
              EXPECT_STREQ(r.InstrumentID, "cu2601");
              // The broker comes from the login, not from the request, which named "B0035". The
              // trading day below is likewise the login's, while the investor is read from the
              // row.
              EXPECT_STREQ(r.BrokerID, "9999");
              EXPECT_STREQ(r.InvestorID, "INV07");
              // Codes are translated and not copied: field 15 holds "1" here and gives '3', while
              // the "2" of the second row gives '2'. In the other direction the requests 6331 and
              // 6330 send hedge flag '1' as "0".
              EXPECT_EQ(r.HedgeFlag, '3');
              EXPECT_EQ(r.Direction, '1');
              EXPECT_STREQ(r.OpenDate, "20251204");
              EXPECT_STREQ(r.TradeID, "TID05");
              EXPECT_EQ(r.Volume, 16);
              EXPECT_EQ(r.OpenPrice, 18.5);
              EXPECT_EQ(r.TradingDay, day);
              EXPECT_EQ(r.TradeType, '0');
              EXPECT_STREQ(r.ExchangeID, "SHFE");
              EXPECT_EQ(r.Margin, 19.75);
              EXPECT_EQ(r.ExchangeMarginAmount, 20.125);
              EXPECT_EQ(r.LastSettlementPrice, 17.25);
              EXPECT_EQ(r.CloseVolume, 0);
          },
          [](const SCall& c) {
              const auto r = c.As<CQarelFtdcInvestorPositionDetailField>();
              EXPECT_EQ(r.HedgeFlag, '2');
              // The second row's text starts with a blank and is in capitals, and it must not be
              // taken for the "Ordinary" of the first row, which gives '0'.
              EXPECT_EQ(r.TradeType, '4') << "the word after a blank";
              EXPECT_STREQ(r.ExchangeID, "") << "v9 is no exchange";
          }}},
        {"close strategies 6034", 6034, ovsim::SReply::Rows({"ZJ|Close A|ABCDE|", "SQ|Close B|AB|"}),
         [](COVXtrApi& api, int id) {
             COVQryCloseStrategyField r{};
             std::strcpy(r.BrokerID, "B0034");
             std::strcpy(r.InvestorID, "I0034");
             return api.ReqQryCloseStrategy(&r, id);
         },
         kLoginHead, 8, "OnRspQryCloseStrategy",
         {[](const SCall& c) {
              const auto r = c.As<COVCloseStrategyField>();
              EXPECT_STREQ(r.ExchangeID, "CFFEX");
              EXPECT_STREQ(r.StrategyName, "Close A");
              // The code is the fifth letter of the last text, so "ABCDE" gives 'E'. The second
              // row has just two letters, and the code must then be a zero character and not
              // something read past the end.
              EXPECT_EQ(r.StrategyCode, 'E');
          },
          [](const SCall& c) {
              const auto r = c.As<COVCloseStrategyField>();
              EXPECT_STREQ(r.ExchangeID, "SHFE");
              EXPECT_EQ(r.StrategyCode, '\0') << "two letters have no fifth";
          }}},
        {"combination strategies 6104", 6104,
         ovsim::SReply::Rows({"SQ|abc|Qz|1|2|4|0|1|11.5|-1|13.5|1|0|16.5|0|18.5|0|2|21.5|-10|23.5|1|1|26.5||28.5|"
                              "Spread name|"}),
         [](COVXtrApi& api, int id) {
             // Broker and investor carry marks of their own that must not reach the line, whose
             // head is the login's. The members that do travel are partly translated: product kind
             // '0' goes out as "1" and CFFEX as "ZJ", while Text1 and Code1 go as they are.
             COVQryCombStrategyField r{};
             std::strcpy(r.BrokerID, "B0104");
             std::strcpy(r.InvestorID, "I0104");
             r.ProductKind = '0';
             std::strcpy(r.ExchangeID, "CFFEX");
             std::strcpy(r.Text1, "T1x");
             r.Code1 = 'k';
             return api.ReqQryCombStrategy(&r, id);
         },
         withLogin({{8, "1"}, {9, "ZJ"}, {10, "T1x"}, {11, "k"}}), 12, "OnRspQryCombStrategy",
         {[](const SCall& c) {
             const auto r = c.As<COVCombStrategyField>();
             EXPECT_STREQ(r.ExchangeID, "SHFE");
             EXPECT_STREQ(r.Text1, "abc");
             // The field holds "Qz" and the member is a single character, so the first letter is
             // kept.
             EXPECT_EQ(r.Code1, 'Q');
             EXPECT_EQ(r.Code2, '1');
             // The gateway's "2" becomes "3", here and in Leg3Code2, while "0" and "1" stay as
             // they are. The 6167 request below shows the way back, where offset flag "3" goes out
             // as "2".
             EXPECT_STREQ(r.Text2, "3");
             EXPECT_EQ(r.LegCount, 4);
             EXPECT_EQ(r.Leg1Code1, '0');
             EXPECT_EQ(r.Leg1Code2, '1');
             // Each leg takes five fields, starting at 9, 14, 19 and 24, and each price is its own
             // field index plus a half: 11.5 stands in field 11 and 28.5 in field 28. A wrong
             // price in a failure thus tells which field was read.
             EXPECT_EQ(r.Leg1Price1, 11.5);
             // The text "-1" as a whole gives '2'. The other three legs hold "0", "-10" and an
             // empty text, and each gives '1', so a test of the first characters alone would fail
             // on leg 3.
             EXPECT_EQ(r.Leg1Code3, '2');
             EXPECT_EQ(r.Leg1Price2, 13.5);
             EXPECT_EQ(r.Leg2Code1, '1');
             EXPECT_EQ(r.Leg2Code2, '0');
             EXPECT_EQ(r.Leg2Price1, 16.5);
             EXPECT_EQ(r.Leg2Code3, '1');
             EXPECT_EQ(r.Leg2Price2, 18.5);
             EXPECT_EQ(r.Leg3Code1, '0');
             EXPECT_EQ(r.Leg3Code2, '3');
             EXPECT_EQ(r.Leg3Price1, 21.5);
             EXPECT_EQ(r.Leg3Code3, '1') << "-10 is not -1";
             EXPECT_EQ(r.Leg3Price2, 23.5);
             EXPECT_EQ(r.Leg4Code1, '1');
             EXPECT_EQ(r.Leg4Code2, '1');
             EXPECT_EQ(r.Leg4Price1, 26.5);
             EXPECT_EQ(r.Leg4Code3, '1') << "an empty flag";
             EXPECT_EQ(r.Leg4Price2, 28.5);
             EXPECT_STREQ(r.StrategyName, "Spread name");
         }}},
        {"option combination strategies 6167", 6167,
         ovsim::SReply::Rows({"ZJ|o4|1|t6|4|a|0|C|b|2|13.5|14.5|c|1|P|d|1|20.5|21.5|e|0|Z|f|0|27.5|28.5|g|1|D|h|2|"
                              "34.5|35.5|z|"}),
         [](COVXtrApi& api, int id) {
             COVQryOptionCombStrategyField r{};
             std::strcpy(r.BrokerID, "B0167");
             std::strcpy(r.InvestorID, "I0167");
             std::strcpy(r.ExchangeID, "SHFE");
             std::strcpy(r.Text1, "OT1");
             r.Direction = '1';
             std::strcpy(r.OffsetFlags, "3");
             return api.ReqQryOptionCombStrategy(&r, id);
         },
         withLogin({{8, "SQ"}, {9, "OT1"}, {10, "1"}, {11, "2"}}), 12, "OnRspQryOptionCombStrategy",
         {[](const SCall& c) {
             const auto r = c.As<COVOptionCombStrategyField>();
             EXPECT_STREQ(r.ExchangeID, "CFFEX");
             EXPECT_STREQ(r.Text1, "o4");
             EXPECT_EQ(r.Code1, '1');
             EXPECT_STREQ(r.Text2, "t6");
             EXPECT_EQ(r.LegCount, 4);
             // Each leg has seven fields from index 8 on, five codes with two prices after them.
             // The third code maps C and Z to '1' and P and D to '2'; the fifth maps "2" to '3'
             // and leaves "0" and "1", so the four legs together cover every value the table uses.
             const char legs[4][5] = {{'a', '0', '1', 'b', '3'},
                                      {'c', '1', '2', 'd', '1'},
                                      {'e', '0', '1', 'f', '0'},
                                      {'g', '1', '2', 'h', '3'}};
             const char got[4][5] = {{r.Leg1Code1, r.Leg1Code2, r.Leg1Code3, r.Leg1Code4, r.Leg1Code5},
                                     {r.Leg2Code1, r.Leg2Code2, r.Leg2Code3, r.Leg2Code4, r.Leg2Code5},
                                     {r.Leg3Code1, r.Leg3Code2, r.Leg3Code3, r.Leg3Code4, r.Leg3Code5},
                                     {r.Leg4Code1, r.Leg4Code2, r.Leg4Code3, r.Leg4Code4, r.Leg4Code5}};
             for (int leg = 0; leg < 4; ++leg) {
                 // The five characters have no terminator, so the length is given to the string.
                 // Comparing a leg as one text also prints all its codes in a single failure.
                 EXPECT_EQ(std::string(got[leg], 5), std::string(legs[leg], 5)) << "leg " << leg + 1;
             }
             EXPECT_EQ(r.Leg1Price1, 13.5);
             EXPECT_EQ(r.Leg1Price2, 14.5);
             EXPECT_EQ(r.Leg2Price1, 20.5);
             EXPECT_EQ(r.Leg2Price2, 21.5);
             EXPECT_EQ(r.Leg3Price1, 27.5);
             EXPECT_EQ(r.Leg3Price2, 28.5);
             EXPECT_EQ(r.Leg4Price1, 34.5);
             EXPECT_EQ(r.Leg4Price2, 35.5);
             EXPECT_EQ(r.Code2, 'z');
         }}},
        {"6093", 6093, ovsim::SReply{"Y|t4|t5|t6|t7|8.5|9.5|10.5|11.5|12.5|13.5|3|", {}, {}},
         [](COVXtrApi& api, int id) {
             // The currency is a code on the line and a name in the record: USD goes out as "2",
             // and the answer's "3" in field 14 comes back as HKD. The "Y" that opens the answer
             // stands in field 3, so the first text is field 4.
             COVReqXtr6093Field r{};
             std::strcpy(r.Text1, "X93");
             std::strcpy(r.CurrencyID, "USD");
             return api.ReqXtr6093(&r, id);
         },
         withLogin({{8, "X93"}, {9, "2"}}), 12, "OnRspXtr6093",
         {[](const SCall& c) {
             const auto r = c.As<COVRspXtr6093Field>();
             EXPECT_STREQ(r.Text1, "t4");
             EXPECT_STREQ(r.Text2, "t5");
             EXPECT_STREQ(r.Text3, "t6");
             EXPECT_STREQ(r.Text4, "t7");
             EXPECT_EQ(r.Amount1, 8.5);
             EXPECT_EQ(r.Amount2, 9.5);
             EXPECT_EQ(r.Amount3, 10.5);
             EXPECT_EQ(r.Amount4, 11.5);
             EXPECT_EQ(r.Amount5, 12.5);
             EXPECT_EQ(r.Amount6, 13.5);
             EXPECT_STREQ(r.CurrencyID, "HKD");
         }}},
        {"6093 with an empty currency", 6093, ovsim::SReply{Row({{3, "Y"}, {14, ""}}, 14), {}, {}},
         [](COVXtrApi& api, int id) {
             // Nothing is set, so the line is the login's head alone. The answer leaves field 14
             // empty, and the record must then hold the yuan sign in GBK, not an empty currency.
             COVReqXtr6093Field r{};
             return api.ReqXtr6093(&r, id);
         },
         kLoginHead, 12, "OnRspXtr6093",
         {[](const SCall& c) { EXPECT_STREQ(c.As<COVRspXtr6093Field>().CurrencyID, OV_GBK("￥")); }}},
        {"trading notices 6090", 6090, ovsim::SReply::Rows({"INV3|T|Title5|Content6|20251207|10:11:12|9|Fx|"}),
         [](COVXtrApi& api, int id) {
             COVReqXtr6090Field r{};
             std::strcpy(r.BrokerID, "unused");
             std::strcpy(r.InvestorID, "10001");
             // With Code1 left at zero, this 'x' must not appear: fields 8 and 9 are both expected
             // empty. The next case sets both codes, and there both go out.
             r.Code2 = 'x';
             std::strcpy(r.Text1, "N1");
             std::strcpy(r.Text2, "N2");
             return api.ReqXtr6090(&r, id);
         },
         withLogin({{10, "N1"}, {11, "N2"}}), 12, "OnRspXtr6090",
         {[](const SCall& c) {
             const auto r = c.As<COVTradingNoticeField>();
             EXPECT_STREQ(r.BrokerID, "9999");
             EXPECT_STREQ(r.InvestorID, "INV3");
             EXPECT_EQ(r.NoticeType, 'T');
             EXPECT_STREQ(r.NoticeTitle, "Title5");
             EXPECT_STREQ(r.ContentText, "Content6");
             EXPECT_STREQ(r.NoticeDate, "20251207");
             EXPECT_STREQ(r.SendTime, "10:11:12");
             EXPECT_EQ(r.SequenceNo, 9);
             EXPECT_EQ(r.NoticeFlag, 'F');
         }}},
        {"trading notices 6090 with both codes", 6090, ovsim::SReply::Rows({}),
         [](COVXtrApi& api, int id) {
             // The reply has no rows. This covers the path on which a query with nothing to tell
             // must still end with one callback, so that the application is not left waiting.
             COVReqXtr6090Field r{};
             std::strcpy(r.InvestorID, "10001");
             r.Code1 = 'q';
             r.Code2 = '1';
             return api.ReqXtr6090(&r, id);
         },
         withLogin({{8, "q"}, {9, "1"}}), 12, "OnRspXtr6090", {}},
        {"product URLs 3001", 3001, productUrl,
         [](COVXtrApi& api, int id) {
             COVQryUserProductUrlField r{};
             std::strcpy(r.BrokerID, "unused");
             std::strcpy(r.InvestorID, "10001");
             std::strcpy(r.ClientProductInfo, "CPI8");
             return api.ReqQryUserProductUrl(&r, id);
         },
         withLogin({{8, "CPI8"}}), 11, "OnRspQryUserProductUrl",
         {[](const SCall& c) {
              const auto r = c.As<COVUserProductUrlField>();
              EXPECT_STREQ(r.BrokerID, "9999");
              EXPECT_STREQ(r.Text1, "h5");
              EXPECT_STREQ(r.Text2, "h6");
              EXPECT_STREQ(r.Text3, "h7");
              EXPECT_EQ(std::string(r.Text4), std::string(20, '8')) << "at most 20 characters";
              EXPECT_EQ(r.Number1, 9.25);
              EXPECT_STREQ(r.Text5, "h12");
              EXPECT_STREQ(r.Text6, "h13");
              EXPECT_STREQ(r.UrlText, "http://one");
          },
          [](const SCall& c) {
              const auto r = c.As<COVUserProductUrlField>();
              EXPECT_STREQ(r.Text1, "h5");
              EXPECT_STREQ(r.UrlText, "http://two");
          }}},
        {"cross rates 6169", 6169, ovsim::SReply::Rows({"SQ|R4|IF2601|6.5|7.25|"}),
         [](COVXtrApi& api, int id) {
             COVQryCrossRateField r{};
             std::strcpy(r.BrokerID, "unused");
             std::strcpy(r.ExchangeID, "CFFEX");
             std::strcpy(r.Text1, "unused");
             return api.ReqQryCrossRate(&r, id);
         },
         withLogin({{8, "ZJ"}}), 11, "OnRspQryCrossRate",
         {[](const SCall& c) {
             const auto r = c.As<COVCrossRateField>();
             EXPECT_STREQ(r.BrokerID, "9999");
             EXPECT_STREQ(r.Text1, "R4");
             EXPECT_STREQ(r.ExchangeID, "SHFE");
             EXPECT_STREQ(r.InstrumentID, "IF2601");
             EXPECT_EQ(r.Rate1, 6.5);
             EXPECT_EQ(r.Rate2, 7.25);
         }}},
        {"match orders 6329", 6329, ovsim::SReply::Rows({Row(matchRow, 47), Row(matchRowHashed, 47)}),
         [](COVXtrApi& api, int id) {
             // Here the broker of the request goes into field 4, yet the records that come back
             // carry the login's "9999". The investor is not sent, as field 6 holds the login's
             // user.
             COVReqXtr6329Field r{};
             std::strcpy(r.BrokerID, "B0329");
             std::strcpy(r.InvestorID, "unused");
             std::strcpy(r.ExchangeID, "SHFE");
             return api.ReqXtr6329(&r, id);
         },
         {{4, "B0329"}, {5, "other#demo"}, {6, "10001"}, {7, "123456"}, {8, "0001"}, {13, "1"}, {14, "0"},
          {15, "SQ"}},
         16, "OnRspXtr6329",
         {[](const SCall& c) {
              const auto r = c.As<COVMatchOrderField>();
              EXPECT_STREQ(r.BrokerID, "9999");
              EXPECT_STREQ(r.InvestorID, "INV9");
              // The row has the strategy and the two legs apart, in fields 11 to 13. They are
              // joined as strategy, blank, first leg, '&' and second leg, the form in which the
              // 6330 and 6331 requests name an instrument and from which they are split again.
              EXPECT_STREQ(r.InstrumentID, "SP IF2601&IF2603");
              EXPECT_EQ(r.FrontID, 7);
              EXPECT_EQ(r.SessionID, 8);
              EXPECT_STREQ(r.OrderRef, "REF9");
              EXPECT_STREQ(r.UserID, "U6");
              EXPECT_EQ(r.Direction, '1');
              EXPECT_EQ(r.Volume, 20);
              EXPECT_STREQ(r.ExchangeOrderID, "EX18");
              EXPECT_STREQ(r.InsertDate, "20251203");
              EXPECT_STREQ(r.InsertTime, "09:21:00");
              EXPECT_STREQ(r.UpdateTime, "09:22:00");
              EXPECT_STREQ(r.CancelTime, "09:23:00");
              EXPECT_STREQ(r.ActingUserID, "ACT24");
              EXPECT_EQ(r.SequenceNo, 34);
              EXPECT_STREQ(r.ClientProductInfo, "PI37");
              EXPECT_STREQ(r.TradingDay, "20251203");
              EXPECT_EQ(r.OrderSource, '0');
              EXPECT_EQ(r.OrderStatus, '0');
              EXPECT_EQ(r.SubmitStatus, '3');
              EXPECT_EQ(r.OrderType, '2');
              EXPECT_EQ(r.TradedVolume, 36);
              EXPECT_STREQ(r.ClientCode, "CC8");
              EXPECT_STREQ(r.ExchangeID, "CFFEX");
              EXPECT_STREQ(r.StatusText, "STATUS-TEX") << "at most 10 characters";
              EXPECT_EQ(r.RemainingVolume, 38);
              EXPECT_EQ(r.OffsetFlag, 'o');
              EXPECT_EQ(r.HedgeFlag, 'h');
              EXPECT_EQ(r.MatchType, 'm');
              EXPECT_EQ(r.BrokerOrderSeqNo, 35);
              EXPECT_EQ(r.NoticeSequence, 0);
              EXPECT_STREQ(r.LocalOrderNo, "");
          },
          [](const SCall& c) {
              const auto r = c.As<COVMatchOrderField>();
              // Without a key, the front is a hash of the exchange code and the session one of the
              // insert time. For "ZJ" that is 90 * 131 + 74 = 11864. The arithmetic is done
              // unsigned because the longer text overflows, which would be undefined for a signed
              // type.
              int32_t front = 0;
              int32_t session = 0;
              for (char ch : std::string("ZJ")) {
                  front = static_cast<int32_t>(static_cast<uint32_t>(front) * 131u + static_cast<uint32_t>(ch));
              }
              for (char ch : std::string("09:21:00")) {
                  session = static_cast<int32_t>(static_cast<uint32_t>(session) * 131u + static_cast<uint32_t>(ch));
              }
              // The mask clears the sign bit, so a hash that wrapped to a negative number still
              // gives a front or session of zero or more.
              EXPECT_EQ(r.FrontID, front & 0x7FFFFFFF);
              EXPECT_EQ(r.SessionID, session & 0x7FFFFFFF);
              // The reference is taken from the status text in field 4, cut after 12 characters:
              // "STATUS-TEXT-LONG" gives "STATUS-TEXT-". The StatusText member keeps 10 characters
              // of the same field.
              EXPECT_STREQ(r.OrderRef, "STATUS-TEXT-");
          }}},
        {"6331", 6331, ovsim::SReply{"Y|41|42|", {}, {}},
         [](COVXtrApi& api, int id) {
             COVReqXtr6331Field r{};
             std::strcpy(r.BrokerID, "unused");
             std::strcpy(r.ExchangeID, "SHFE");
             // Split into three fields for the line: SP in 11, cu2601 in 12 and cu2602 in 13. The
             // three codes do not go in the order of their names either: Code3 stands in field 16,
             // Code1 and Code2 in 19 and 20.
             std::strcpy(r.InstrumentID, "SP cu2601&cu2602");
             r.HedgeFlag = '1';
             r.Code1 = 'a';
             r.Code2 = 'b';
             r.Code3 = 'c';
             r.Number1 = 31;
             return api.ReqXtr6331(&r, id);
         },
         withLogin({{8, "SQ"},
                    {9, "0001"},
                    {10, "8110001"},
                    {11, "SP"},
                    {12, "cu2601"},
                    {13, "cu2602"},
                    {16, "c"},
                    {17, "0"},
                    {18, "31"},
                    {19, "a"},
                    {20, "b"}}),
         23, "OnRspXtr6331",
         {[](const SCall& c) {
             const auto r = c.As<COVRspXtr6331Field>();
             EXPECT_STREQ(r.BrokerID, "9999");
             EXPECT_STREQ(r.InvestorID, "10001");
             EXPECT_EQ(r.Number1, 41);
             EXPECT_EQ(r.Number2, 42);
         }}},
    };

    // Counted up before each use, so the first query is 101. Each case has an ID of its own, and
    // LineOf and Answers cannot pick up what belongs to a neighbour.
    int requestId = 100;
    for (const SQueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply must be in place before the request leaves, since the gateway may answer at
        // once. It serves a single request, so the second case of a function gets its own reply
        // and not the one before.
        m_sim.ScriptOnce(c.function, c.reply);
        ASSERT_EQ(c.send(*m_xtrApi, ++requestId), 0);
        ExpectLine(LineOf(c.function, requestId), c.line, c.fieldCount);
        const std::vector<SCall> answers = m_calls.Answers(requestId);
        // A case without records still counts as one expected callback. Without the floor of 1, an
        // answer that rightly carries no record would fail here.
        const size_t expected = std::max<size_t>(c.records.size(), 1);
        ASSERT_EQ(answers.size(), expected);
        for (size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].name, c.callback);
            EXPECT_EQ(answers[i].errorId, 0) << answers[i].errorMsg;
            EXPECT_EQ(answers[i].last, i + 1 == answers.size());
            EXPECT_EQ(answers[i].hasRecord, !c.records.empty());
            if (i < c.records.size()) {
                c.records[i](answers[i]);
            }
        }
    }
}

// A bulk cancel names each order that the order table knows by its
// exchange, business unit and local number, any other by its own key, five
// to a field; each of its results is fetched, and only the orders that it
// names hear of it.
TEST_F(XtrRoad, ABulkCancelNamesItsOrdersAndFetchesItsResults)
{
    LogIn();
    const double bid = m_exchange->Instruments().front().bid;
    for (const char* ref : {"2", "3"}) {
        CQarelFtdcInputOrderField o{};
        std::strcpy(o.BrokerID, "9999");
        std::strcpy(o.InvestorID, "10001");
        std::strcpy(o.InstrumentID, m_exchange->Instruments().front().instrument.c_str());
        std::strcpy(o.OrderRef, ref);
        o.Direction = '0';
        o.OffsetFlags[0] = '0';
        o.HedgeFlags[0] = '1';
        o.PriceType = '2';
        // Far below the bid, so the order cannot trade and is still open when the cancel names it.
        // Both orders go out under the same request ID, which does no harm because they are told
        // apart by reference.
        o.LimitPrice = bid - 1000;  // rests
        o.OrderVolume = 2;
        o.ValidityType = '3';
        o.VolumeRule = '1';
        ASSERT_EQ(m_api->ReqOrderInsert(&o, 10), 0);
    }
    auto reported = [](const char* ref) {
        return [ref](const SCall& c) { return std::string(c.As<CQarelFtdcOrderField>().OrderRef) == ref; };
    };
    // The cancel can name an order by its business unit and local number only once the order's
    // report has reached the client. The orders are sent in the sequence 2, 3, so waiting for the
    // second covers both, and the exchange's own list is complete by then too.
    m_calls.Until("OnRtnOrder", reported("3"));
    const std::vector<ovsim::SSimOrder> orders = m_exchange->Orders("10001");
    ASSERT_EQ(orders.size(), 2u);
    // The form for an order the client knows. One it does not know goes out as reference, front
    // and session, for example "901,11,21;" for key 1.
    auto named = [](const ovsim::SSimOrder& o) { return "SQ," + o.businessCode + "," + o.localNo + ";"; };

    COVBulkCancelOrderField bulk{};
    std::strcpy(bulk.BrokerID, "B2131");
    std::strcpy(bulk.InvestorID, "10001");
    bulk.ActionFlag = '0';
    // Seven keys at five to a field fill field 10 and put two into field 11, so the step from one
    // field to the next is covered as well.
    bulk.nCount = 7;
    for (int i = 0; i < bulk.nCount; ++i) {
        COVBulkCancelKeyField& key = bulk.Keys[i];
        std::snprintf(key.OrderRef, sizeof key.OrderRef, "%d", 900 + i);
        key.FrontID = 10 + i;
        key.SessionID = 20 + i;
        std::strcpy(key.ExchangeID, "SHFE");
    }
    // The first and the last key are turned into the two resting orders. One known order then
    // stands in each of the two fields, with unknown ones beside it, so the lookup has to be made
    // key by key.
    for (int i : {0, 6}) {
        std::strcpy(bulk.Keys[i].OrderRef, i == 0 ? "2" : "3");
        bulk.Keys[i].FrontID = m_login.FrontID;
        bulk.Keys[i].SessionID = m_login.SessionID;
    }
    auto result = [](const char* code, const ovsim::SSimOrder& o) {
        return Row({{3, code}, {5, "0001"}, {6, o.businessCode}, {7, o.localNo}}, 7);
    };
    // Success, failure, success: the failed result stands in the middle and names an order that
    // the client does not know. The client must go on fetching after it, and its two neighbours
    // must not be told as errors.
    m_sim.ScriptOnce(6131,
                     ovsim::SReply::Rows({result("0", orders[0]), Row({{3, "5"}, {5, "0001"}, {6, "B9"}, {7, "L9"}}, 7),
                                          result("0", orders[1])}));
    // Action flag '0' makes this function 6131; flag '1' in the next test goes out as 6132.
    ASSERT_EQ(m_xtrApi->ReqBulkCancelOrder(&bulk, 21), 0);
    const ovsim::SEvent line = LineOf(6131, 21);
    ExpectLine(line,
               {{4, "B2131"},
                {5, "other#demo"},
                {6, "10001"},
                {7, "123456"},
                {8, std::to_string(m_login.SessionID)},
                {10, named(orders[0]) + "901,11,21;902,12,22;903,13,23;904,14,24;"},
                {11, "905,15,25;" + named(orders[1])}},
               12);
    // The orders named are reported on, no other: an answer that comes
    // after the results on the same roads finds no report of another order.
    CQarelFtdcInputOrderField probe{};
    std::strcpy(probe.BrokerID, "9999");
    std::strcpy(probe.InvestorID, "10001");
    std::strcpy(probe.InstrumentID, "cu2601");
    std::strcpy(probe.OrderRef, "4");
    probe.Direction = '0';
    probe.OffsetFlags[0] = '0';
    probe.HedgeFlags[0] = '1';
    probe.PriceType = '2';
    probe.LimitPrice = bid - 1000;
    probe.OrderVolume = 1;
    ASSERT_EQ(m_api->ReqOrderInsert(&probe, 11), 0);
    const std::vector<SCall> reports = m_calls.Until("OnRtnOrder", reported("4"));
    // Every key of an unknown order had a front from 11 to 15 and a session from 21 to 25. A
    // report made up for one of them would carry those numbers and not the login's.
    for (const SCall& report : reports) {
        const auto o = report.As<CQarelFtdcOrderField>();
        EXPECT_EQ(o.FrontID, m_login.FrontID) << o.OrderRef;
        EXPECT_EQ(o.SessionID, m_login.SessionID) << o.OrderRef;
    }
    // The one failed result is told as an error, last; the two that
    // succeeded only as the cancel lines of their orders.
    const std::vector<SCall> answers = m_calls.Of("OnRspBulkCancelOrder", 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].errorId, 5);
    EXPECT_TRUE(answers[0].last);
    EXPECT_EQ(answers[0].requestId, 21);
    // One fetch per result on the trade connection, each naming the line
    // before it, and nothing else until the next order.
    std::vector<std::string> after;
    for (const ovsim::SEvent& e : m_sim.Lines()) {
        if (e.connection == line.connection && e.index > line.index) {
            after.push_back(std::to_string(e.function) + "/" + std::string(e.Field(2)));
        }
    }
    EXPECT_EQ(after, (std::vector<std::string>{"0/21", "0/21", "0/21", "6021/11"}));
}

// A bulk cancel that cannot say which orders it means is not sent: a count
// outside 0..20, or a text that holds ',' or ';' (which would name other
// orders). One that the gateway refuses is answered with the request.
TEST_F(XtrRoad, ABulkCancelThatCannotNameItsOrdersIsNotSent)
{
    LogIn();
    COVBulkCancelOrderField bulk{};
    std::strcpy(bulk.BrokerID, "9999");
    std::strcpy(bulk.InvestorID, "10001");
    bulk.ActionFlag = '1';
    // Set just for the calls that must fail and taken away again before the log is checked. The
    // checks in between do not leave the test on failure, so the sink cannot stay set for the
    // tests that follow.
    ov::CTraderLog::SetSink(CatchLog);
    // The IDs count up before each call: 31 to 33 for the three counts, 34 to 36 for the three
    // references, 37 for the null request. The log lines checked below contain these numbers, so a
    // new value in either loop shifts them.
    int requestId = 30;
    for (int count : {21, -1, 1000}) {
        bulk.nCount = count;
        EXPECT_EQ(m_xtrApi->ReqBulkCancelOrder(&bulk, ++requestId), -1) << count;
    }
    // A count that is allowed, so that the text alone is at fault. The bad reference is in the
    // second key, and the log calls it order 1 because keys are counted from 0.
    bulk.nCount = 2;
    for (const char* ref : {"7,1", "7;", "7|"}) {
        std::strcpy(bulk.Keys[1].OrderRef, ref);
        EXPECT_EQ(m_xtrApi->ReqBulkCancelOrder(&bulk, ++requestId), -1) << ref;
    }
    EXPECT_EQ(m_xtrApi->ReqBulkCancelOrder(nullptr, ++requestId), -1);
    ov::CTraderLog::SetSink(nullptr);
    // Each wrote its call-log line, and the API log says why it was not sent.
    EXPECT_TRUE(Logged("pBulkCancelOrder->nCount is large:$31|21|"));
    EXPECT_TRUE(Logged("CTraderLog::ReqBulkCancelOrder_Log:$32|9999|10001||1|-1|"));
    EXPECT_TRUE(Logged("ReqBulkCancelOrder(32) not sent: -1 orders"));
    EXPECT_TRUE(Logged("ReqBulkCancelOrder_Key$34|7,1|"));
    EXPECT_TRUE(Logged("ReqBulkCancelOrder(34) not sent: order 1 holds ',' or ';'"));
    // '|' is not among the characters refused for a single key. It is caught when the finished
    // field 10 is checked, and the message therefore names the field and not the order.
    EXPECT_TRUE(Logged("ReqBulkCancelOrder(36) not sent: field 10 holds the field separator '|'"));
    EXPECT_TRUE(Logged("The input parameters of function ReqBulkCancelOrder is NULL!"));

    // Nothing of the above went out: the next bulk cancel is the first the
    // gateway sees. With no orders it is the head alone, as 6132.
    bulk.nCount = 0;
    // The second key still holds "7|" from the loop above. The count alone decides which keys are
    // read, so with 0 this leftover neither stops the request nor reaches the line.
    ASSERT_EQ(m_xtrApi->ReqBulkCancelOrder(&bulk, 40), 0);
    ExpectLine(LineOf(6132, 40),
               {{4, "9999"}, {5, "other#demo"}, {6, "10001"}, {7, "123456"}, {8, std::to_string(m_login.SessionID)}},
               10);
    m_sim.ScriptOnce(6131, ovsim::SReply{"N|44|refused|", {}, {}});
    bulk.ActionFlag = '0';
    bulk.nCount = 1;
    std::strcpy(bulk.Keys[0].OrderRef, "8");
    ASSERT_EQ(m_xtrApi->ReqBulkCancelOrder(&bulk, 41), 0);
    const std::vector<SCall> answer = m_calls.Answers(41);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].name, "OnRspBulkCancelOrder");
    EXPECT_EQ(answer[0].errorId, 44);
    EXPECT_EQ(answer[0].errorMsg, "refused");
    EXPECT_TRUE(answer[0].last);
    ASSERT_TRUE(answer[0].hasRecord);
    // A refusal gives back the request itself, so the application can see which orders were meant
    // without keeping a copy of its own.
    const auto echoed = answer[0].As<COVBulkCancelOrderField>();
    EXPECT_EQ(echoed.nCount, 1);
    EXPECT_STREQ(echoed.Keys[0].OrderRef, "8");
    std::vector<int> bulkLines;
    // The lines are counted at the very end, after the answer to request 41. A request from the
    // first part that had gone out late would show here by its ID.
    for (const ovsim::SEvent& e : m_sim.Lines()) {
        if (e.function == 6131 || e.function == 6132) {
            bulkLines.push_back(std::stoi(std::string(e.Field(2))));
        }
    }
    EXPECT_EQ(bulkLines, (std::vector<int>{40, 41}));
}

// A combination order goes out with its strategy and legs; its answer comes
// back as a match-order report, and a refusal with the request.
TEST_F(XtrRoad, ACombinationOrderIsReportedAsAMatchOrder)
{
    LogIn();
    COVReqXtr6330Field req{};
    std::strcpy(req.BrokerID, "B6330");
    // Neither this nor the user ID below may appear on the line: field 6 holds the login's user,
    // and ExpectLine reports text in a field that is not named.
    std::strcpy(req.InvestorID, "unused");
    std::strcpy(req.OrderRef, "77");
    std::strcpy(req.UserID, "unused");
    std::strcpy(req.ExchangeID, "SHFE");
    std::strcpy(req.InstrumentID, "SP cu2601&cu2602");
    req.HedgeFlag = '1';
    req.Volume = 3;
    req.Code1 = 'p';
    req.Code2 = 'q';
    req.Code3 = 'r';
    req.Number1 = 23;
    req.Number2 = 25;
    // The answer has its order key in field 40, the 6329 row has it in field 39 and the pushed
    // report in field 42. The layouts are close but not the same, so the rows cannot be shared
    // between the tests.
    m_sim.ScriptOnce(6330, ovsim::SReply{Row({{3, "Y"},
                                              {4, "20251230"},
                                              {6, "U6"},
                                              {7, "UU7"},
                                              {8, "SQ"},
                                              {10, "INV10"},
                                              {11, "SP"},
                                              {12, "cu2601"},
                                              {13, "cu2602"},
                                              {21, "3"},
                                              {40, "5#6#R77"}},
                                             51),
                                         {},
                                         {}});
    ASSERT_EQ(m_xtrApi->ReqXtr6330(&req, 50), 0);
    // Field 26 carries the key made from this login and reference 77. The scripted answer
    // deliberately names another one, "5#6#R77", so that the report can show which of the two it
    // follows.
    ExpectLine(LineOf(6330, 50),
               {{4, "B6330"},
                {5, "other#demo"},
                {6, "10001"},
                {7, "123456"},
                {8, "SQ"},
                {9, "8110001"},
                {10, "SP"},
                {11, "cu2601"},
                {12, "cu2602"},
                {15, "r"},
                {16, "0"},
                {17, "0001"},
                {18, "3"},
                {23, "23"},
                {24, "OVF"},
                {25, "25"},
                {26, OrderKey("77")},
                {32, "p"},
                {33, "q"}},
               37);
    const std::vector<SCall> reports = m_calls.Of("OnRtnMatchOrder", 1);
    ASSERT_EQ(reports.size(), 1u);
    const auto m = reports[0].As<COVMatchOrderField>();
    // Front, session and reference are those of the answer, not those of the request. The investor
    // is the answer's as well, "INV10".
    EXPECT_EQ(m.FrontID, 5);
    EXPECT_EQ(m.SessionID, 6);
    EXPECT_STREQ(m.OrderRef, "R77");
    EXPECT_STREQ(m.InvestorID, "INV10");
    EXPECT_STREQ(m.InstrumentID, "SP cu2601&cu2602");
    EXPECT_STREQ(m.ExchangeID, "SHFE");
    EXPECT_STREQ(m.TradingDay, "20251230");
    EXPECT_EQ(m.Volume, 3);

    // The same request again, now refused: "N", the error number and the text. The request goes
    // out unchanged, so the echoed record can be checked against the values set above.
    m_sim.ScriptOnce(6330, ovsim::SReply{"N|45|no|", {}, {}});
    ASSERT_EQ(m_xtrApi->ReqXtr6330(&req, 51), 0);
    const std::vector<SCall> refused = m_calls.Answers(51);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].name, "OnRspXtr6330");
    EXPECT_EQ(refused[0].errorId, 45);
    EXPECT_TRUE(refused[0].last);
    const auto echoed = refused[0].As<COVReqXtr6330Field>();
    EXPECT_STREQ(echoed.OrderRef, "77");
    EXPECT_EQ(echoed.Volume, 3);
    // Still the one report from the accepted order; a refused order must not produce a second.
    EXPECT_EQ(m_calls.Count("OnRtnMatchOrder"), 1u);
}

// The combined positions are loaded after the login and answered from
// there, without a word to the gateway: in position order, each leg named
// by its combination, the last one marked.
TEST_F(XtrRoad, CombinedPositionsLoadedAfterTheLoginAreAnsweredLocally)
{
    // Builds one leg of a combined position. The prefix marks the investor and trade ID, so that a
    // leg can be recognised after sorting. Fields 15 and 16 together spell "cu2601", the name that
    // counts when the instrument in field 40 is empty; field 39 must have no effect.
    auto leg = [](const char* position, const char* strategy, int legId, const char* instrument, const char* prefix) {
        return Row({{4, "SQ"},
                    {6, std::string("INV-") + prefix},
                    {8, std::to_string(legId)},
                    {10, position},
                    {12, "20251201"},
                    {14, std::string("TR-") + prefix},
                    {15, "cu26"},
                    {16, "01"},
                    {18, "18"},
                    {20, "1"},
                    {21, "1"},
                    {29, "0.29"},
                    {30, "30.5"},
                    {31, "31.5"},
                    {35, strategy},
                    {38, "38"},
                    {39, "ignored"},
                    {40, instrument}},
                   40);
    };
    // Must come before LogIn, because the login sets off the loading. The rows are out of order on
    // purpose: P2 leg 2, P1 leg 1, P2 leg 1. Sorted by position and then by leg they give IF2601,
    // cu2601 and b, and both legs of P2 carry the name "SPC cu2601&b", which can be formed only
    // once both are there.
    m_sim.Script(6036, ovsim::SReply::Rows({leg("P2", "SPC", 2, "b", "a"), leg("P1", "SP", 1, "IF2601", "b"),
                                            leg("P2", "SPC", 1, "", "c")}));
    LogIn();
    COVQryInvestorOpenCombinePositionField req{};
    std::strcpy(req.InvestorID, "10001");
    ASSERT_EQ(m_xtrApi->ReqQueryInvestorOpenCombinePosition(&req, 60), 0);
    const std::vector<SCall> answers = m_calls.Answers(60);
    ASSERT_EQ(answers.size(), 3u);
    const char* names[] = {"SP IF2601", "SPC cu2601&b", "SPC cu2601&b"};
    const char* instruments[] = {"IF2601", "cu2601", "b"};
    for (size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i].name, "OnRspQryInvestorOpenCombinePosition");
        EXPECT_EQ(answers[i].errorId, 0);
        EXPECT_EQ(answers[i].errorMsg, OV_GBK("正确"));
        EXPECT_EQ(answers[i].last, i == 2);
        const auto r = answers[i].As<COVInvestorOpenCombinePositionField>();
        EXPECT_STREQ(r.CombInstrumentID, names[i]);
        EXPECT_STREQ(r.InstrumentID, instruments[i]);
    }
    // The second answer is the third row of the script, so the marks must end in "-c". That proves
    // the whole record moved with the sort, and not just the names checked in the loop.
    const auto r = answers[1].As<COVInvestorOpenCombinePositionField>();
    EXPECT_STREQ(r.TradingDay, m_login.TradingDay);
    EXPECT_STREQ(r.OpenDate, "20251201");
    EXPECT_STREQ(r.ExchangeID, "SHFE");
    EXPECT_STREQ(r.BrokerID, "9999");
    EXPECT_STREQ(r.InvestorID, "INV-c");
    EXPECT_STREQ(r.CombinationTradeID, "P2");
    EXPECT_STREQ(r.TradeID, "TR-c");
    EXPECT_EQ(r.HedgeFlag, '3');
    EXPECT_EQ(r.Direction, '1');
    EXPECT_EQ(r.TotalAmount, 18);
    EXPECT_EQ(r.Margin, 30.5);
    EXPECT_EQ(r.ExchangeMarginAmount, 31.5);
    EXPECT_EQ(r.MarginRateByAmount, 0.29);
    EXPECT_EQ(r.LegID, 1);
    EXPECT_EQ(r.LegMultiple, 38);
    // Function 6036 does appear among the lines, from the loading after the login. A line with ID
    // 60 would mean that the query itself had gone out.
    for (const ovsim::SEvent& e : m_sim.Lines()) {
        EXPECT_FALSE(e.function == 6036 && e.Field(2) == "60") << e.text;
    }
}

// No rows are scripted here, so there is nothing to answer with. The application must still get
// one closing answer; its error number is checked as 0, and as a call without an error record
// reads as -999, this also proves that the success record was passed along.
TEST_F(XtrRoad, NoCombinedPositionsAreOneAnswerWithoutARecord)
{
    LogIn();
    COVQryInvestorOpenCombinePositionField req{};
    ASSERT_EQ(m_xtrApi->ReqQueryInvestorOpenCombinePosition(&req, 61), 0);
    const std::vector<SCall> answers = m_calls.Answers(61);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].hasRecord);
    EXPECT_EQ(answers[0].errorId, 0);
    EXPECT_EQ(answers[0].errorMsg, OV_GBK("正确"));
    EXPECT_TRUE(answers[0].last);
}

// Match orders and trading notices come whether or not the application has
// loaded the Xtr interface; its callbacks are made only once it has.
TEST_F(XtrRoad, XtrPushesReachOnlyARegisteredXtrCallback)
{
    LogIn(false);
    // The reference in the key, M1 or M2, is what later tells the two pushes apart. "B|Z||"
    // supplies the fields before the type in field 3.
    auto match = [](const char* key) { return "B|Z||" + Row({{3, "16016"}, {5, "1"}, {37, "1"}, {42, key}}, 42); };
    auto notice = [](const char* text) {
        return "B|Z||" +
               Row({{3, "16006"}, {5, "3"}, {7, "10001"}, {8, "0"}, {13, "0"}, {16, text}, {17, "x:10:11:12"}}, 17);
    };
    const std::optional<int> trade = m_sim.FindConnection("10001");
    ASSERT_TRUE(trade.has_value());
    ASSERT_EQ(m_sim.Push(match("1#2#M1"), *trade), 1);
    ASSERT_EQ(m_sim.Push(notice("first"), *trade), 1);
    ASSERT_EQ(m_calls.Of("OnRtnTradingNotice", 2).size(), 2u) << "a piece and the empty end";
    // The return thread tells the trader callbacks of a notice before it
    // looks for the Xtr one: the Xtr interface is loaded only once an order
    // report pushed after the notice has come, so the notice is done with.
    ASSERT_EQ(m_sim.Push("B|Z||" + Row({{3, "16002"}, {5, "1"}, {38, "1"}, {49, "1#2#O1"}}, 52), *trade), 1);
    // Not just a check but the barrier for what follows. Without it the interface could be
    // registered while the first notice is still being handled, and that notice might then reach
    // the Xtr callback too.
    ASSERT_EQ(m_calls.Of("OnRtnOrder", 1).size(), 1u);

    m_xtrApi = static_cast<COVXtrApi*>(m_api->LoadExtApi(&m_xtr, 2));
    ASSERT_NE(m_xtrApi, nullptr);
    ASSERT_EQ(m_sim.Push(match("1#2#M2"), *trade), 1);
    ASSERT_EQ(m_sim.Push(notice("second"), *trade), 1);
    // The count runs from the start of the test: two calls for the first notice and two for the
    // second. The trader callbacks are the same with and without the Xtr interface.
    ASSERT_EQ(m_calls.Of("OnRtnTradingNotice", 4).size(), 4u);
    const std::vector<SCall> notices = m_calls.Of("OnRtnOVTradingNotice", 2);
    ASSERT_EQ(notices.size(), 2u);
    // Had the first notice been kept back until the interface was loaded, it would stand here in
    // front of the second.
    EXPECT_STREQ(notices[0].As<COVTradingNoticeField>().ContentText, "second");
    const std::vector<SCall> matches = m_calls.Of("OnRtnMatchOrder", 1);
    ASSERT_EQ(matches.size(), 1u);
    // M1, pushed before the loading, is dropped for good and not delivered afterwards, so M2 is
    // the sole match order that arrives.
    EXPECT_STREQ(matches[0].As<COVMatchOrderField>().OrderRef, "M2");
}

}  // namespace
