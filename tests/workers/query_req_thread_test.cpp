// The query request thread against the simulated gateway on loopback: the
// exchanges of single and multi-record answers on the query connection,
// the counting rules of the bank answers, the filters, the gate, and the
// lines rebuilt from the re-synchronisation queries. The end-to-end cases
// run the query-answer thread as well and look at what the application is
// told.
#include "workers/query_req_thread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/code_dict.h"
#include "platform/file.h"
#include "sim/sim_gateway.h"
#include "transport/bridge.h"
#include "workers/query_rsp_thread.h"
#include "workers_test_support.h"

namespace ov::test {
namespace {

namespace fs = std::filesystem;

// The instance number goes into every message the tests queue, while the index below picks its
// connection; the two are independent.
constexpr int kInstance = 1;
constexpr int kConnIndex = 4;
// Query connections are numbered downwards from 511, so index 4 gives 507. SetUp opens this number
// and the request thread has to arrive at the same one, otherwise its queries find no open
// connection.
constexpr int kQueryConnection = 511 - kConnIndex;
// Two hex digits per byte, 48 digits for the 24 bytes that Key() builds. The ini file carries this
// text and the simulator the bytes.
constexpr char kKeyHex[] = "0123456789abcdef0011223344556677deadbeefcafef00d";
// Four fields in one: after "R||id|function|" they fill fields 4 to 7 of a request line, which
// puts u1 at field 6 and the first field of the query itself at 8.
constexpr char kLoginKey[] = "9999|other#OVF|u1|secret";

std::array<uint8_t, 24> Key()
{
    std::array<uint8_t, 24> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        // Byte i comes from digits 2*i and 2*i+1, so byte 23 ends on digit 47, the last one.
        // std::stoi throws on a pair that does not start with a hex digit.
        key[i] = static_cast<uint8_t>(std::stoi(std::string(kKeyHex + 2 * i, 2), nullptr, 16));
    }
    return key;
}

// The transport takes a state callback at initialisation; these tests judge by messages and
// gateway events, so it has nothing to do.
void IgnoreStates(int, int, int) {}

// The data of a record line (fields 3..last): "r<i>" unless set.
std::string Row(const std::map<int, std::string>& set = {}, int last = 60)
{
    // Keys are field numbers of the finished line, not offsets: three header fields go in front,
    // so the text starts at field 3. Row({{3, "i1"}}, 5) gives "i1|r4|r5". A key outside 3..last
    // is silently ignored. The "r<i>" fillers let a test see from a value which record field it
    // was copied from.
    std::string row;
    for (int i = 3; i <= last; ++i) {
        const auto it = set.find(i);
        row += (i > 3 ? "|" : "") + (it != set.end() ? it->second : "r" + std::to_string(i));
    }
    return row;
}

// Query() puts a message on TQ_QRY_REQ, the request thread exchanges it with the simulator over a
// real loopback connection, and the results arrive on TQ_QRY_RSP or, for rebuilt lines, on TQ_RTN,
// where Until() collects them. After StartAnswers() the second thread consumes TQ_QRY_RSP, so such
// a test has to look at m_recorder and must not call Until() on that queue.
class QueryRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process ID in the name keeps test processes that run side by side from overwriting
        // or deleting each other's file.
        m_ini = (fs::path(::testing::TempDir()) / ("ov_qry_" + std::to_string(::getpid()) + ".ini")).string();
        const std::string text = std::string("[KEYS]\n9999=") + kKeyHex + "\n";
        ovplat::CFile f;
        ASSERT_TRUE(f.Open(m_ini, ovplat::EOpen::CreateTruncate));
        f.Write(text.data(), text.size());
        // Closed before TransportInitSystem gets the path, so that the whole entry is on disk when
        // the file is read.
        f.Close();
        ovsim::SSimSettings settings;
        // Both ends need the same key: the simulator gets it here, the transport through the 9999
        // entry of the ini file, which is the broker that TransportOpen names.
        settings.initKey = Key();
        ASSERT_TRUE(m_sim.SetSettings(settings));
        // The login answer must be in place before TransportOpen below, which sends the login line
        // and waits for its reply.
        m_sim.Answer(6011, "Y|10|20|");
        ASSERT_TRUE(m_sim.Start());
        ASSERT_EQ(transport::TransportInitSystem(1, &IgnoreStates, m_ini.c_str()), 0);

        m_instance = m_registry.Add(kInstance, kConnIndex);
        m_instance->LogIn();
        m_instance->Callbacks().trader = &m_trader;
        // The registry's gate opens the query connection on demand; here it
        // is opened once, before the first query.
        ASSERT_EQ(transport::TransportStartConnect(kQueryConnection), 0);
        const std::string login = std::string("R||0|6011|") + kLoginKey + "|||||||||||||||||||3|";
        char answer[1024];
        ASSERT_EQ(transport::TransportOpen(kQueryConnection, "9999", "127.0.0.1", m_sim.Port(), 0, "", 0, "", "",
                                           login.c_str(), answer, sizeof answer),
                  0);
        // A result of 0 lets the query go out. This gate passes everything, because the connection
        // is already open and the instance logged in.
        m_registry.gate = [this](SOVFMsgField&) {
            ++m_gateCalls;
            return 0;
        };
        m_thread = std::make_unique<CTraderReqQryThread>(m_registry);
        ASSERT_TRUE(m_thread->Start());
    }

    void TearDown() override
    {
        // The worker threads go first, since they use the transport, the registry and the
        // recorder; then the connection, the transport and the simulator it talks to.
        m_answers.reset();
        m_thread.reset();
        transport::TransportClose(kQueryConnection);
        transport::TransportStopConnect(kQueryConnection);
        transport::TransportCleanUp();
        m_sim.Stop();
        fs::remove(m_ini);
    }

    // Decodes the answers too, so that a test sees the callbacks.
    void StartAnswers()
    {
        m_answers = std::make_unique<CTraderRspQryThread>(m_registry);
        ASSERT_TRUE(m_answers->Start());
    }

    // A query of the instance as its request method queues it.
    template <class Record = int>
    void Query(int func, int requestId, const Record& request = {}, const std::string& more = "")
    {
        // A key of several operations names its function times ten.
        const int function = func >= 10000 ? func / 10 : func;
        // Only the text uses the shortened number: a key of 60123 is sent as function 6012, while
        // the message keeps 60123, by which the threads tell the operations of one function apart.
        // Whatever is passed in `more` starts at field 8.
        const std::string text =
            "R||" + std::to_string(requestId) + "|" + std::to_string(function) + "|" + kLoginKey + "|" + more;
        ASSERT_TRUE(m_registry.Queues().Push(TQ_QRY_REQ, Message(kInstance, func, requestId, request, text)));
    }

    // The messages that reach a queue, until one carries the last flag (or
    // `count` have come).
    std::vector<SOVFMsgField> Until(int queue, size_t count = 1000, bool untilLast = true)
    {
        // The flagged message is part of the result. With untilLast false, exactly `count`
        // messages are awaited. When one fails to come, the failure is recorded and the shorter
        // list returned, so callers assert the size before they index it.
        std::vector<SOVFMsgField> out;
        while (out.size() < count) {
            auto msg = m_registry.Pop(queue);
            if (!msg) {
                ADD_FAILURE() << "a message did not come";
                break;
            }
            out.push_back(*msg);
            if (untilLast && msg->IsLast != 0) {
                break;
            }
        }
        return out;
    }

    // Record fetches that the gateway received since event `from`.
    size_t FetchesSince(size_t from)
    {
        size_t n = 0;
        for (const auto& e : m_sim.Lines()) {
            // A record fetch is a line with function 0. Taking `from` from EventCount() just
            // before a query keeps the fetches of earlier cases out of the sum.
            n += e.index >= from && e.function == 0 ? 1 : 0;
        }
        return n;
    }

    ovsim::CSimGateway m_sim;
    std::string m_ini;
    CTestRegistry m_registry;
    std::shared_ptr<CTestInstance> m_instance;
    CCallRecorder m_recorder;
    CTraderAnswers m_trader{m_recorder};
    // Raised on the request thread and read by the test, hence atomic.
    std::atomic<int> m_gateCalls{0};
    // Members are destroyed in reverse order, so both threads go before the recorder, the registry
    // and the simulator declared above them.
    std::unique_ptr<CTraderReqQryThread> m_thread;
    std::unique_ptr<CTraderRspQryThread> m_answers;
};

// What the application hears of a query, whatever the gateway answers.
TEST_F(QueryRequestTest, EveryQueryEndsInOneLastCallback)
{
    StartAnswers();
    // An empty investor stands for a callback that carries no record, so the length of the list is
    // also the number of callbacks expected.
    struct SCase {
        const char* what;
        ovsim::SReply reply;
        std::vector<std::string> investors;  // of the records, "" for none
        int errorId;
    };
    const SCase cases[] = {
        {"three records",
         ovsim::SReply::Rows({Row({{3, "i1"}}), Row({{3, "i2"}}), Row({{3, "i3"}})}),
         {"i1", "i2", "i3"},
         0},
        {"no records", {"Y|0|"}, {""}, 0},
        {"refused", {"N|31|no permission"}, {""}, 31},
    };
    int requestId = 100;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_sim.Script(Func::QryOrder, c.reply);
        const size_t from = m_sim.EventCount();
        Query(Func::QryOrder, ++requestId);
        const auto calls = m_recorder.Wait(m_recorder.Calls().size() + c.investors.size());
        ASSERT_GE(calls.size(), c.investors.size());
        // The recorder keeps the calls of earlier cases, so this case owns the tail: after the
        // second case it holds 3 + 1 = 4 calls, and the last one is looked at.
        const std::vector<SCall> mine(calls.end() - static_cast<std::ptrdiff_t>(c.investors.size()), calls.end());
        for (size_t i = 0; i < mine.size(); ++i) {
            EXPECT_EQ(mine[i].name, "OnRspQryOrder");
            EXPECT_EQ(mine[i].requestId, requestId);
            // For three records the flags are false, false, true. An answer without a record is a
            // single callback and therefore the last at once.
            EXPECT_EQ(mine[i].last, i + 1 == mine.size());
            EXPECT_EQ(mine[i].errorId, c.errorId);
            EXPECT_EQ(mine[i].hasRecord, !c.investors[i].empty());
            if (mine[i].hasRecord) {
                EXPECT_STREQ(mine[i].As<CQarelFtdcOrderField>().InvestorID, c.investors[i].c_str());
            }
        }
        if (c.errorId != 0) {
            EXPECT_EQ(mine.back().errorMsg, "no permission");
        }
        // The first answer gives only the count, and each record costs one more exchange: three
        // records take three fetches, while an empty answer and a refusal take none.
        EXPECT_EQ(FetchesSince(from), c.errorId == 0 && c.investors[0] != "" ? 3u : 0u);
    }
    // The fetches carry the login key and nothing in fields 2 and 3 but 0.
    const auto fetch = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 0; });
    ASSERT_TRUE(fetch.has_value());
    EXPECT_EQ(fetch->Field(0), "R");
    EXPECT_EQ(fetch->Field(2), "");
    EXPECT_EQ(fetch->Field(3), "0");
    EXPECT_EQ(fetch->Field(6), "u1");
    // This is the simulator's own number for the connection, not the 507 that the transport uses.
    EXPECT_EQ(fetch->connection, 0) << "on the query connection that the gate opened";
}

TEST_F(QueryRequestTest, ACutOffAnswerEndsWithTheTransportErrorAsTheLastCallback)
{
    StartAnswers();
    // Five records are announced but two arrive, so the count of the first answer cannot decide
    // when the query ends.
    m_sim.Script(Func::QryOrder, ovsim::SReply::Rows({Row(), Row(), Row(), Row(), Row()}));
    m_sim.CutAtFrame(4);  // the query, two fetches, and the third fetch is cut
    Query(Func::QryOrder, 7);
    const auto calls = m_recorder.Wait(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].hasRecord);
    EXPECT_FALSE(calls[0].last);
    EXPECT_TRUE(calls[1].hasRecord);
    EXPECT_FALSE(calls[1].last);
    // The records were handed on before the cut was known, so they cannot carry the last flag. The
    // failure comes as an extra callback without a record, and that one closes the query.
    EXPECT_FALSE(calls[2].hasRecord);
    EXPECT_NE(calls[2].errorId, 0);
    EXPECT_FALSE(calls[2].errorMsg.empty());
    EXPECT_TRUE(calls[2].last);
}

TEST_F(QueryRequestTest, SingleAnswersAreMarkedLastWithTheirErrorBlock)
{
    m_sim.Answer(Func::QryDepthMarketDataOne, "Y|IF2406|3500.2|");
    Query(Func::QryDepthMarketDataOne, 3);
    // This answer has no record count and causes no fetch; the request thread has to set the last
    // flag itself, for success and refusal alike.
    auto got = Until(TQ_QRY_RSP, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].IsLast, 1);
    EXPECT_EQ(got[0].RspInfo.ErrorID, 0);
    // The message text is GBK, so the literal has to go through OV_GBK; a plain literal would
    // compare different bytes.
    EXPECT_STREQ(got[0].RspInfo.ErrorMsg, OV_GBK("正确"));
    // Three header fields stand before the gateway's text: "Y" lands in field 3 and the instrument
    // in field 4.
    EXPECT_EQ(FieldOf(got[0].Text, 4), "IF2406");

    // In a refusal the second field is the error ID and the third the message; both must reach
    // RspInfo.
    m_sim.Answer(Func::QryDepthMarketDataOne, "N|7|bad instrument");
    Query(Func::QryDepthMarketDataOne, 4);
    got = Until(TQ_QRY_RSP, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].RspInfo.ErrorID, 7);
    EXPECT_STREQ(got[0].RspInfo.ErrorMsg, "bad instrument");
    EXPECT_EQ(got[0].IsLast, 1);
}

// A query line goes to the gateway whole, however near it comes to the
// 2,048 characters of a message.
TEST_F(QueryRequestTest, ALongQueryLineReachesTheGatewayWhole)
{
    // With the request head, the login key and "|END|" the line comes to about 1,940 characters,
    // just under the limit.
    const std::string wide(1900, 'w');
    m_sim.Answer(Func::QryDepthMarketDataOne, "Y|IF2406|");
    Query(Func::QryDepthMarketDataOne, 3, 0, wide + "|END|");
    ASSERT_EQ(Until(TQ_QRY_RSP, 1).size(), 1u);
    const auto lines = m_sim.Lines();
    // Searched from the back to get the latest line of this function. The END marker behind the
    // wide field shows that the tail was not cut either.
    const auto sent = std::find_if(lines.rbegin(), lines.rend(),
                                   [](const ovsim::SEvent& e) { return e.function == Func::QryDepthMarketDataOne; });
    ASSERT_NE(sent, lines.rend());
    EXPECT_EQ(sent->Field(8), wide);
    EXPECT_EQ(sent->Field(9), "END");
}

// Function 6042 counts one record more than it holds.
TEST_F(QueryRequestTest, BankAccountAnswersFetchOneRecordFewerThanTheirCount)
{
    struct SCase {
        const char* header;
        std::vector<std::string> rows;
        std::vector<std::string> texts;  // what reaches the answer queue
        std::vector<int> lastFlags;
    };
    // A count of 3 means two records: b1 and b2 are fetched, b3 is not, and b2 is marked last. A
    // count of 1 therefore means none, and the thread writes an empty answer in place of the
    // header. A count of 0 is passed on as it came. Neither empty answer carries the last flag.
    const SCase cases[] = {
        {"Y|3|", {"b1", "b2", "b3"}, {"b1", "b2"}, {0, 1}},
        {"Y|1|", {"b1"}, {"A|||Y|0||"}, {0}},
        {"Y|0|", {}, {"Y|0|"}, {0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.header);
        m_sim.Script(Func::QryContractBank, ovsim::SReply{c.header, c.rows});
        const size_t from = m_sim.EventCount();
        Query(Func::QryContractBank, 5);
        // Counted instead of waiting for the flag, because two of the cases expect none.
        const auto got = Until(TQ_QRY_RSP, c.texts.size(), false);
        ASSERT_EQ(got.size(), c.texts.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NE(std::string(got[i].Text).find(c.texts[i]), std::string::npos) << got[i].Text;
            EXPECT_EQ(got[i].IsLast, c.lastFlags[i]);
        }
        // The size test matters for the case without rows, where size() - 1 would wrap around to a
        // huge unsigned number.
        EXPECT_EQ(FetchesSince(from), c.rows.size() > 1 ? c.rows.size() - 1 : 0u);
    }
}

TEST_F(QueryRequestTest, AccountRegisterStopsAtTheRequestedBank)
{
    CQarelFtdcQryAccountregisterField request{};
    SetText(request.BankID, "B2");
    const std::vector<std::string> rows = {"x|B1|", "x|B2|", "x|B3|", "x|B4|"};
    // The account register is read through the bank query's function, so the script goes under
    // that key. By the counting rule a header of 5 stands for the four rows here.
    m_sim.Script(Func::QryContractBank, ovsim::SReply{"Y|5|", rows});
    size_t from = m_sim.EventCount();
    Query(Func::QryAccountregister, 6, request);
    auto got = Until(TQ_QRY_RSP);
    ASSERT_EQ(got.size(), 1u);
    // In "x|B2|" the bank is the record's second field, hence field 4 behind the header. B1 was
    // fetched first and dropped, which makes two fetches, and B3 and B4 stay unread.
    EXPECT_EQ(FieldOf(got[0].Text, 4), "B2");
    EXPECT_EQ(got[0].IsLast, 1);
    EXPECT_EQ(got[0].FuncNo, Func::QryAccountregister);
    EXPECT_EQ(FetchesSince(from), 2u) << "no fetch after the bank's record";

    SetText(request.BankID, "B9");
    // A count of 3 allows two fetches, B1 and B2, and neither is B9. The thread must then make up
    // an empty answer, or the query would never end; this one does carry the last flag, on which
    // Until() stops.
    m_sim.Script(Func::QryContractBank, ovsim::SReply{"Y|3|", rows});
    from = m_sim.EventCount();
    Query(Func::QryAccountregister, 6, request);
    got = Until(TQ_QRY_RSP);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_STREQ(got[0].Text, "A|||Y|0||") << "no account of that bank";
    EXPECT_EQ(FetchesSince(from), 2u);
}

TEST_F(QueryRequestTest, TransferSerialsAreFilteredAndTheLastKeptOneIsMarked)
{
    // Field 14 is the bank, 16 the state and 17 the kind; the fillers stop at field 20.
    auto serial = [](const char* kind, const char* state, const char* bank) {
        return Row({{14, bank}, {16, state}, {17, kind}}, 20);
    };
    // The first record differs from the kept one in its kind alone, the third in kind and state.
    // Both are dropped.
    m_sim.Script(Func::QryTransferSerial,
                 ovsim::SReply::Rows({serial("03", "0", "B1"), serial("02", "0", "B1"), serial("01", "1", "B1")}));
    const size_t from = m_sim.EventCount();
    Query(Func::QryTransferSerial, 8);
    const auto got = Until(TQ_QRY_RSP);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(FieldOf(got[0].Text, 17), "02");
    // The kept record is the second of three, so its flag cannot follow the position in the
    // answer. Whether it is the last is known only after the third has been fetched and dropped.
    EXPECT_EQ(got[0].IsLast, 1);
    EXPECT_EQ(FetchesSince(from), 3u);
}

TEST_F(QueryRequestTest, TradingAccountQueryAsksForTheWithdrawQuotaFirst)
{
    StartAnswers();
    m_sim.Answer(Func::WithdrawQuota, "Y|888.5|");
    m_sim.Script(Func::QryTradingAccount, ovsim::SReply::Rows({Row({{3, "ACC"}})}));
    const size_t from = m_sim.EventCount();
    Query(Func::QryTradingAccount, 9, CQarelFtdcQryTradingAccountField{});
    const auto calls = m_recorder.Wait(1);
    // The quota exchange gives no callback of its own; its value shows up inside the account
    // record.
    ASSERT_EQ(calls.size(), 1u);
    const auto account = calls[0].As<CQarelFtdcTradingAccountField>();
    EXPECT_STREQ(account.AccountID, "ACC");
    EXPECT_DOUBLE_EQ(account.WithdrawQuota, 888.5);
    std::vector<int> functions;
    for (const auto& e : m_sim.Lines()) {
        if (e.index >= from) {
            functions.push_back(e.function);
        }
    }
    // The order matters: the quota must be stored before the account record is decoded, since the
    // decoder fills WithdrawQuota from the stored value. The closing 0 is the fetch of the one
    // account record.
    EXPECT_EQ(functions, (std::vector<int>{Func::WithdrawQuota, Func::QryTradingAccount, 0}));
}

TEST_F(QueryRequestTest, LocalQueriesAreForwardedUnsent)
{
    const size_t from = m_sim.EventCount();
    Query(Func::QrySettlementInfoConfirm, 10);
    const auto got = Until(TQ_QRY_RSP, 1, false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].FuncNo, Func::QrySettlementInfoConfirm);
    // Field 3 of a request line is the function number, where an answer line would have "Y" or
    // "N". This shows that the request's text was passed on and not replaced.
    EXPECT_EQ(FieldOf(got[0].Text, 3), "1002") << "the request's own text";
    // The lambda counts the lines older than `from`; if that equals the total, none was added
    // since.
    EXPECT_EQ(m_sim.Lines().size(), [&] {
        size_t n = 0;
        for (const auto& e : m_sim.Lines()) {
            n += e.index < from ? 1 : 0;
        }
        return n;
    }()) << "nothing went to the gateway";
}

// A query that the gate holds back waits until the instance is logged in.
TEST_F(QueryRequestTest, AQueryPutBackByTheGateGoesOutOnceLoggedIn)
{
    // SetUp has logged the instance in, so the state is set back first.
    m_instance->Info().State = State::FrontConnected;
    m_registry.gate = [this](SOVFMsgField& msg) {
        ++m_gateCalls;
        if ((m_instance->DataMgr().GetState()) != State::LoggedIn) {
            // The gate itself returns the query to the queue; its result of 1 just tells the
            // thread not to send this copy. The thread then takes the query out again, and this
            // repeats until the state changes.
            m_registry.Queues().Push(TQ_QRY_REQ, msg);
            return 1;
        }
        return 0;
    };
    m_sim.Answer(Func::QryDepthMarketDataOne, "Y|IF2406|");
    const int before = m_gateCalls.load();
    Query(Func::QryDepthMarketDataOne, 11);
    // Three more gate calls show that the query really goes round instead of being dropped after
    // the first refusal.
    ASSERT_TRUE(Eventually([&] { return m_gateCalls.load() >= before + 3; }));
    EXPECT_FALSE(m_registry.Pop(TQ_QRY_RSP, 0ms).has_value());
    for (const auto& e : m_sim.Lines()) {
        EXPECT_NE(e.function, Func::QryDepthMarketDataOne) << "sent before the login";
    }
    // Nothing is queued again here: the query still in circulation passes on its next round, with
    // its request ID 11 intact.
    m_instance->DataMgr().SetState(State::LoggedIn);
    const auto got = Until(TQ_QRY_RSP, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].RequestID, 11);
}

// ------------------------------------------------------ re-synchronisation

TEST_F(QueryRequestTest, OrdersAreRebuiltAsEnteredAndAsTheyStand)
{
    // Field 8 is the status and field 35 the second leg. A blank leg makes the first record a
    // plain order, a filled one makes the second a combination. Each record gives two lines, as
    // entered and as it stands, so two records give four.
    m_sim.Script(Func::QryOrder, ovsim::SReply::Rows({Row({{8, "d"}, {35, ""}}), Row({{8, "a"}, {35, "leg"}})}));
    Query(Msg::ResyncOrders, 0);
    const auto lines = Until(TQ_RTN, 4, false);
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.RequestID, Source::Library);
        EXPECT_EQ(line.IsLast, 0);
        EXPECT_EQ(line.InstanceNo, kInstance);
    }
    const auto entered = RawFields(lines[0].Text);
    EXPECT_EQ(lines[0].FuncNo, Push::Order);
    ASSERT_EQ(entered.size(), 50u);
    EXPECT_EQ(entered[1], "Z");
    EXPECT_EQ(entered[3], "16002");
    EXPECT_EQ(entered[4], "QhSrvAll");
    EXPECT_EQ(entered[7], "r3");
    EXPECT_EQ(entered[11], "r34");
    EXPECT_EQ(entered[13], "n");
    EXPECT_EQ(entered[14], OV_GBK("等待发出"));
    // At entry nothing is traded yet, so the field is 0; the line for the present state has the
    // record's field 16 in the same place.
    EXPECT_EQ(entered[23], "0");
    EXPECT_EQ(entered[49], "r46");
    const auto standing = RawFields(lines[1].Text);
    // The status chooses the function and the number in field 3: a plain order with status d comes
    // as an action with 16004, while its entered line has 16002.
    EXPECT_EQ(lines[1].FuncNo, Push::OrderAction) << "a cancelled order";
    EXPECT_EQ(standing[3], "16004");
    EXPECT_EQ(standing[13], "d");
    EXPECT_EQ(standing[14], CodeToText('d', TextTable::OrderStatusText));
    EXPECT_EQ(standing[23], "r16");
    EXPECT_EQ(standing[24], "r15");
    EXPECT_EQ(standing[25], "r14") << "what remains, not the whole volume (r13)";
    EXPECT_EQ(standing[33], "r23");
    EXPECT_EQ(standing[38], "r28");

    EXPECT_EQ(lines[2].FuncNo, Push::CombOrder);
    const auto comb = RawFields(lines[2].Text);
    // Combination lines have their own layout of 47 fields, with the status at 9 instead of 13 and
    // the second leg at 37.
    ASSERT_EQ(comb.size(), 47u);
    EXPECT_EQ(comb[9], "n");
    EXPECT_EQ(comb[37], "leg");
    EXPECT_EQ(comb[46], "1");
    EXPECT_EQ(lines[3].FuncNo, Push::CombOrder) << "a working combination order keeps its code";
    const auto combNow = RawFields(lines[3].Text);
    EXPECT_EQ(combNow[9], "a");
    EXPECT_EQ(combNow[26], "r15");
}

TEST_F(QueryRequestTest, ExecOrdersAndInstrumentStatesAreRebuilt)
{
    // Here the status is field 7. Unlike orders, each record gives one line, and the status
    // decides between 16013 (f) and 16012 (a).
    m_sim.Script(Func::QryExecOrder, ovsim::SReply::Rows({Row({{7, "f"}}), Row({{7, "a"}})}));
    Query(Msg::ResyncExecOrders, 0);
    auto lines = Until(TQ_RTN, 2, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].FuncNo, Push::ExecOrder);
    EXPECT_EQ(FieldOf(lines[0].Text, 3), "16013") << "an ended exec order";
    EXPECT_EQ(FieldOf(lines[1].Text, 3), "16012");
    const auto exec = RawFields(lines[1].Text);
    ASSERT_EQ(exec.size(), 41u);
    // Record field 11 lands at 14 and field 37 at 40, a shift of three. Field 23 does not follow
    // the shift, which would give r20, but stays empty.
    EXPECT_EQ(exec[14], "r11");
    EXPECT_EQ(exec[23], "");
    EXPECT_EQ(exec[40], "r37");

    // Instrument states are read through the broker trading parameter query, so the script goes
    // under that key; each record becomes one notice.
    m_sim.Script(Func::QryBrokerTradingParams, ovsim::SReply::Rows({Row()}));
    Query(Msg::ResyncInstrumentStatus, 0);
    lines = Until(TQ_RTN, 1, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].FuncNo, Push::Notice);
    const auto status = RawFields(lines[0].Text);
    ASSERT_EQ(status.size(), 20u);
    EXPECT_EQ(status[8], "6");
    EXPECT_EQ(status[17], "r6");
    EXPECT_EQ(status[18], "r3");
    EXPECT_EQ(status[19], "r5");
}

TEST_F(QueryRequestTest, TradesAreReplayedAfterAllRecordsWithTheKeptOnes)
{
    SOVFMsgField earlier{};
    earlier.FuncNo = Push::Trade;
    SetText(earlier.Text, "B|1||16005|from the flow file");
    // The key is the exchange and the trade number, the same pair that fields 3 and 19 of the
    // trade records give below.
    m_instance->DataMgr().AddTradeFlow(STradeFlowKey{"EX", "100"}, earlier);

    m_sim.Script(Func::QryTrade, ovsim::SReply::Rows({Row({{3, "EX"}, {19, "101"}}), Row({{3, "EX"}, {19, "102"}})}));
    Query(Msg::ResyncTrades, 0);
    const auto lines = Until(TQ_RTN, 3, false);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_STREQ(lines[0].Text, "B|1||16005|from the flow file");
    const auto trade = RawFields(lines[1].Text);
    ASSERT_EQ(trade.size(), 36u);
    EXPECT_EQ(trade[3], "16005");
    // The record holds no u1, so this value comes from the logged-in user and not from the
    // gateway's row.
    EXPECT_EQ(trade[7], "u1");
    EXPECT_EQ(trade[8], "EX");
    EXPECT_EQ(trade[28], "101");
    EXPECT_EQ(trade[34], "0");
    EXPECT_EQ(trade[35], "r25");
    EXPECT_EQ(lines[1].FuncNo, Push::Trade);
    EXPECT_EQ(FieldOf(lines[2].Text, 28), "102");
}

// The trades kept before the query (from the flow file, the match orders)
// are replayed whatever the trade query gives.
TEST_F(QueryRequestTest, KeptTradesAreReplayedWhenTheTradeQueryGivesNothing)
{
    const struct {
        ovsim::SReply reply;
        const char* why;
    } cases[] = {
        {ovsim::SReply::Rows({}), "no trades"},
        {ovsim::SReply{"N|31|refused", {}, {}}, "a refusal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SOVFMsgField earlier{};
        earlier.FuncNo = Push::Trade;
        SetText(earlier.Text, "B|1||16005|from the flow file");
        // The same trade is added again for each case, and one line is expected each time, so a
        // replay must not leave a second copy for the next round.
        m_instance->DataMgr().AddTradeFlow(STradeFlowKey{"EX", "100"}, earlier);
        m_sim.Script(Func::QryTrade, c.reply);
        Query(Msg::ResyncTrades, 0);
        const auto lines = Until(TQ_RTN, 1, false);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].FuncNo, Push::Trade);
        EXPECT_STREQ(lines[0].Text, "B|1||16005|from the flow file");
    }
}

TEST_F(QueryRequestTest, TheOrderOfATradeIsFetchedAndPostedBeforeTheTrade)
{
    m_sim.Script(Func::QryOrder, ovsim::SReply::Rows({Row({{29, "5"}, {35, ""}})}));
    SOVFMsgField trade{};
    trade.InstanceNo = kInstance;
    trade.FuncNo = Msg::FetchTradeOrder;
    trade.RequestID = Source::Gateway;
    trade.IsLast = 1;
    // An arbitrary mark that has to survive the detour through the order query.
    trade.Reserved = 61452;
    // "B|1||" supplies fields 0 to 2, so the keys given to Row() are again the positions in the
    // whole line.
    const std::string tradeLine =
        "B|1||" + Row({{3, "16005"}, {4, "QhSrvAll"}, {8, "SYS"}, {10, "EXC"}, {36, "BIZ"}}, 40);
    SetText(trade.Text, tradeLine);
    ASSERT_TRUE(m_registry.Queues().Push(TQ_QRY_REQ, trade));

    const auto lines = Until(TQ_RTN, 2, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].FuncNo, Push::Order);
    EXPECT_EQ(lines[0].RequestID, Source::Library);
    // This flag was set on the trade message above, as the order's own answer says nothing about
    // it.
    EXPECT_EQ(lines[0].IsLast, 1) << "the trade's own flag";
    const auto order = RawFields(lines[0].Text);
    ASSERT_EQ(order.size(), 50u);
    // Re-synchronised orders have "Z" here and a traded volume in field 23; an order fetched for a
    // trade leaves both empty.
    EXPECT_EQ(order[1], "");
    // This is the text for the code 5 that the script sets in field 29 of the order record.
    EXPECT_EQ(order[18], OV_GBK("强平"));
    EXPECT_EQ(order[23], "");
    EXPECT_EQ(order[33], "r23");

    // The message went in as FetchTradeOrder and comes out as a trade; its text, source and mark
    // are unchanged.
    EXPECT_EQ(lines[1].FuncNo, Push::Trade);
    EXPECT_EQ(lines[1].RequestID, Source::Gateway);
    EXPECT_EQ(lines[1].Reserved, 61452) << "the trade comes back with its mark";
    EXPECT_EQ(lines[1].Text, tradeLine);

    const auto sent = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == Func::QryOrder; });
    ASSERT_TRUE(sent.has_value());
    // The query is built from the trade line in a different order: trade field 10 goes to 8, field
    // 8 to 9 and field 36 to 10.
    EXPECT_EQ(sent->Field(8), "EXC");
    EXPECT_EQ(sent->Field(9), "SYS");
    EXPECT_EQ(sent->Field(10), "BIZ");
}

TEST_F(QueryRequestTest, OpenCombinationPositionsAreLoadedAndNamed)
{
    // Records name the exchange by its code DL; without this entry it could not be turned into
    // DCE.
    m_instance->AddExchange("DCE", "DL", "00000000000000000002");
    // Both records share C1 and SP and so form one position. Leg 2 (m2409) comes first on purpose,
    // to show that the legs are sorted.
    m_sim.Script(Func::QryInvestorOpenCombinePosition,
                 ovsim::SReply::Rows({Row({{4, "DL"}, {8, "2"}, {10, "C1"}, {35, "SP"}, {40, "m2409"}}),
                                      Row({{4, "DL"}, {8, "1"}, {10, "C1"}, {35, "SP"}, {40, "m2501"}})}));
    Query(Msg::LoadCombPositions, 0);
    CCombPositionMap positions;
    // Loading posts no message, so the data manager is polled. Waiting for two legs is not enough,
    // because the names are built after the legs are in; the 'S' of "SP" shows that this step is
    // done. The size is tested before front() is touched.
    ASSERT_TRUE(Eventually([&] {
        positions.clear();
        m_instance->DataMgr().CopyCombPositions(positions);
        return !positions.empty() && positions.begin()->second.size() == 2 &&
               positions.begin()->second.front().CombInstrumentID[0] == 'S';
    }));
    const auto& legs = positions.begin()->second;
    EXPECT_STREQ(legs.front().CombInstrumentID, "SP m2501&m2409") << "legs in LegID order";
    EXPECT_STREQ(legs.front().ExchangeID, "DCE");
    // The trading day and the broker are not in the rows; they come from the instance.
    EXPECT_STREQ(legs.front().TradingDay, "20240612");
    EXPECT_STREQ(legs.front().BrokerID, "9999");
}

}  // namespace
}  // namespace ov::test
