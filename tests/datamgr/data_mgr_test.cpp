// The data manager object: its state when new, the login information, the
// instance state words, the maximum-reference scan, the trade-flow replay
// and what its destruction does to the flow file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamgr/data_mgr.h"
#include "foundation/text_util.h"

namespace ov {
namespace {

namespace fs = std::filesystem;

struct SDataMgrFixture {
    SApiInstanceInfo info{};
    SInstanceCallbacks callbacks;
    CTraderQueues queues;
    std::unique_ptr<CTraderDataMgr> dm;

    explicit SDataMgrFixture(const std::string& flowPath = "")
        : dm(std::make_unique<CTraderDataMgr>(SDataMgrContext{&info, &callbacks, &queues, flowPath}))
    {}

    std::vector<SOVFMsgField> Drain(int queue)
    {
        std::vector<SOVFMsgField> out;
        auto msg = std::make_unique<SOVFMsgField>();
        while (queues.Get(queue)->Pop(msg.get(), 0)) {
            out.push_back(*msg);
        }
        return out;
    }
};

TEST(DataMgrObject, FreshState)
{
    SDataMgrFixture f;
    CTraderDataMgr& dm = *f.dm;
    EXPECT_TRUE(dm.PrivateFirstDelivery());
    EXPECT_TRUE(dm.PublicFirstDelivery());
    EXPECT_EQ(dm.PrivateResumeType(), 0);
    EXPECT_EQ(dm.PublicResumeType(), 0);
    EXPECT_EQ(dm.FlowCounter(), 0u);
    EXPECT_FALSE(dm.FlowWriting());
    EXPECT_EQ(dm.PrivateFlowSeq() | dm.PublicFlowSeq() | dm.PrivateSeqMark() | dm.PublicSeqMark(), 0);
    EXPECT_EQ(dm.LoginKey(), "");
    EXPECT_EQ(dm.TradingDay(), "");
    EXPECT_EQ(dm.CurrentFront().Address[0], '\0');
    EXPECT_EQ(dm.GetLoginAnswerFlag(), '\0');
    EXPECT_EQ(dm.GetWithdrawQuota(), 0.0);
    EXPECT_EQ(dm.GetUserProductUrlInfo().UrlText[0], '\0');
    size_t rows = dm.FrontTable().Size() + dm.NsTable().Size() + dm.ExchangeTable().Size() +
                  dm.InstrumentTable().Size() + dm.TradingCodeTable().Size() + dm.AccountTable().Size() +
                  dm.OrderTable().Size() + dm.ExecOrderTable().Size() + dm.QuoteTable().Size() +
                  dm.TradeTable().Size() + dm.MatchOrderTable().Size() + dm.TradeFlowTable().Size();
    EXPECT_EQ(rows, 0u);
    CCombPositionMap map;
    EXPECT_TRUE(dm.CopyCombPositions(map));
    EXPECT_TRUE(map.empty());
}

TEST(DataMgrObject, LoginKeyJoinsFourTexts)
{
    SDataMgrFixture f;
    SLoginInfo login{};
    SetText(login.BrokerID, "0001");
    SetText(login.ProductInfo, "other#OVF");
    SetText(login.UserID, "12345678");
    SetText(login.Password, "secret");
    SetText(login.LoginKey, "stale key");
    f.dm->SetLoginInfo(login);
    EXPECT_EQ(f.dm->LoginKey(), "0001|other#OVF|12345678|secret");
    EXPECT_STREQ(f.dm->LoginInfo().UserID, "12345678");

    // Longest texts: the key is cut to 128 characters.
    SetText(login.BrokerID, std::string(10, 'b'));
    SetText(login.ProductInfo, std::string(32, 'p'));
    SetText(login.UserID, std::string(12, 'u'));
    SetText(login.Password, std::string(40, 'w'));
    f.dm->SetLoginInfo(login);
    std::string expected =
        std::string(10, 'b') + "|" + std::string(32, 'p') + "|" + std::string(12, 'u') + "|" + std::string(40, 'w');
    EXPECT_EQ(f.dm->LoginKey(), expected);  // 97 characters: fits
}

TEST(DataMgrObject, APasswordChangeRebuildsTheLoginKey)
{
    SDataMgrFixture f;
    SLoginInfo login{};
    SetText(login.BrokerID, "0001");
    SetText(login.ProductInfo, "other#OVF");
    SetText(login.UserID, "12345678");
    SetText(login.Password, "old");
    f.dm->SetLoginInfo(login);
    f.dm->SetLoginPassword("new");
    EXPECT_STREQ(f.dm->LoginInfo().Password, "new");
    EXPECT_EQ(f.dm->LoginKey(), "0001|other#OVF|12345678|new") << "the next query connection logs in with it";
    EXPECT_STREQ(f.dm->LoginInfo().SecondPassword, "");
}

TEST(DataMgrObject, StateWords)
{
    SDataMgrFixture f;
    f.dm->SetState(State::FrontConnected);
    EXPECT_EQ(f.info.State, 3);
    f.info.State = 0x1204;
    EXPECT_EQ(f.dm->GetState(), State::LoggedIn) << "only the low byte counts";

    f.dm->SetSessionInfo(77, std::string(450, 'x').c_str());
    EXPECT_EQ(f.info.SessionNo, 77);
    EXPECT_EQ(f.dm->LoginText(), std::string(400, 'x'));
}

TEST(DataMgrObject, MaxOrderRefOverOrdersExecOrdersAndQuotes)
{
    SDataMgrFixture f;
    CTraderDataMgr& dm = *f.dm;
    EXPECT_EQ(dm.GetMaxOrderRef(1, 2), 0);

    auto order = [](int front, int session, const char* ref) {
        OrvantisAPI::CQarelFtdcOrderField o{};
        o.FrontID = front;
        o.SessionID = session;
        SetText(o.OrderRef, ref);
        return o;
    };
    dm.OrderTable().Add(order(1, 2, "5"));
    dm.OrderTable().Add(order(1, 2, "12"));
    dm.OrderTable().Add(order(1, 3, "500"));  // another session
    dm.OrderTable().Add(order(9, 2, "600"));  // another front
    OrvantisAPI::CQarelFtdcQuoteField quote{};
    quote.FrontID = 1;
    quote.SessionID = 2;
    SetText(quote.QuoteRef, "9");
    dm.QuoteTable().Add(quote);
    EXPECT_EQ(dm.GetMaxOrderRef(1, 2), 12);

    OrvantisAPI::CQarelFtdcExecOrderField exec{};
    exec.FrontID = 1;
    exec.SessionID = 2;
    SetText(exec.ExecOrderRef, "  13");
    dm.ExecOrderTable().Add(exec);
    EXPECT_EQ(dm.GetMaxOrderRef(1, 2), 13);
    EXPECT_EQ(dm.GetMaxOrderRef(1, 4), 0);
}

TEST(DataMgrObject, ReplayTradeFlowInFirstSeenOrder)
{
    SDataMgrFixture f;
    f.dm->ReplayTradeFlow();
    EXPECT_TRUE(f.Drain(TQ_RTN).empty()) << "an empty table pushes nothing";

    auto key = [](const char* exchange, const char* number) {
        STradeFlowKey k{};
        SetText(k.ExchangeCode, exchange);
        SetText(k.TradeID, number);
        return k;
    };
    auto msg = std::make_unique<SOVFMsgField>();
    msg->FuncNo = Push::Trade;
    const struct {
        const char* exchange;
        const char* number;
        const char* text;
    } adds[] = {{"S", "30", "1"}, {"D", "5", "2"}, {"S", " 30", "3"}, {"S", "4", "4"}};
    for (const auto& a : adds) {
        SetText(msg->Text, a.text);
        f.dm->AddTradeFlow(key(a.exchange, a.number), *msg);
    }
    f.dm->ReplayTradeFlow();
    std::vector<std::string> texts;
    for (const auto& m : f.Drain(TQ_RTN)) {
        texts.emplace_back(m.Text);
    }
    // The repeated trade replaces the first one's content in its place.
    EXPECT_EQ(texts, (std::vector<std::string>{"3", "2", "4"}));
}

// The trade query's copy of a fill does not replace the flow file's, which
// is what the application was told; other repeats replace the kept copy.
TEST(DataMgrObject, TradeFlowKeepsTheFlowFilesCopyAgainstTheQuerys)
{
    SDataMgrFixture f;
    const struct {
        const char* number;
        int source;
        const char* text;
    } adds[] = {
        {"30", Source::Replay, "flow 30"},  {"5", Source::Library, "query 5"}, {"30", Source::Library, "query 30"},
        {"5", Source::Library, "query 5b"}, {"7", Source::Replay, "flow 7"},   {"7", Source::Replay, "flow 7b"},
        {"8", Source::Library, "query 8"},  {"8", Source::Replay, "flow 8"},
    };
    auto msg = std::make_unique<SOVFMsgField>();
    msg->FuncNo = Push::Trade;
    for (const auto& a : adds) {
        STradeFlowKey k{};
        SetText(k.ExchangeCode, "S");
        SetText(k.TradeID, a.number);
        msg->RequestID = a.source;
        SetText(msg->Text, a.text);
        f.dm->AddTradeFlow(k, *msg);
    }
    f.dm->ReplayTradeFlow();
    std::vector<std::string> texts;
    for (const auto& m : f.Drain(TQ_RTN)) {
        texts.emplace_back(m.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"flow 30", "query 5b", "flow 7b", "flow 8"}));
}

// Trades that only a 32-bit reading of their numbers would merge, and a trade
// and a match order of one number, are each replayed.
TEST(DataMgrObject, ReplayKeepsTradesApartThatShareNoNumberOrPush)
{
    SDataMgrFixture f;
    const struct {
        const char* number;
        int func;
        const char* text;
    } adds[] = {
        {"2147483648", Push::Trade, "t1"}, {"2147483649", Push::Trade, "t2"}, {"4294967308", Push::Trade, "t3"},
        {"12", Push::Trade, "t4"},         {"12", Push::MatchOrder, "m4"},    {" 012", Push::Trade, "t4 again"},
    };
    auto msg = std::make_unique<SOVFMsgField>();
    for (const auto& a : adds) {
        STradeFlowKey k{};
        SetText(k.ExchangeCode, "S");
        SetText(k.TradeID, a.number);
        msg->FuncNo = a.func;
        SetText(msg->Text, a.text);
        f.dm->AddTradeFlow(k, *msg);
    }
    f.dm->ReplayTradeFlow();
    std::vector<std::string> texts;
    for (const auto& m : f.Drain(TQ_RTN)) {
        texts.emplace_back(m.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"t1", "t2", "t3", "t4 again", "m4"}));
}

class DataMgrFlowFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::path(::testing::TempDir()) / "datamgr_flow";
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(DataMgrFlowFile, DestructionWritesBufferedRecords)
{
    {
        SDataMgrFixture f(m_root.string());
        CIndexFileQueue& flow = f.dm->FlowFile();
        ASSERT_TRUE(flow.Open(CIndexFileQueue::kModeWrite, 3, "u", 10, true));
        auto msg = std::make_unique<SOVFMsgField>();
        for (int i = 0; i < 3; ++i) {
            msg->FuncNo = 100 + i;
            ASSERT_EQ(flow.Append(i, i, msg.get(), sizeof *msg), 1);
        }
        // Three of a batch of ten: nothing is on disk yet.
        CIndexFileQueue early;
        early.SetPath(m_root.string().c_str());
        ASSERT_TRUE(early.Open(CIndexFileQueue::kModeRead, 3, "u", 10, false));
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        ASSERT_EQ(early.Get(0, &seq, &key, msg.get(), sizeof *msg, &length), 0);
    }
    CIndexFileQueue reader;
    reader.SetPath(m_root.string().c_str());
    ASSERT_TRUE(reader.Open(CIndexFileQueue::kModeRead, 3, "u", 10, false));
    auto msg = std::make_unique<SOVFMsgField>();
    for (int i = 0; i < 3; ++i) {
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        ASSERT_GT(reader.Get(i, &seq, &key, msg.get(), sizeof *msg, &length), 0) << i;
        EXPECT_EQ(msg->FuncNo, 100 + i);
        EXPECT_EQ(seq, static_cast<uint64_t>(i));
    }
    uint64_t seq = 0;
    uint64_t key = 0;
    uint32_t length = 0;
    EXPECT_EQ(reader.Get(3, &seq, &key, msg.get(), sizeof *msg, &length), 0);
}

}  // namespace
}  // namespace ov
