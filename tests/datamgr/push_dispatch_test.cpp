// The push dispatch: which records the application hears of, which reach
// the flow file, and that a callback runs with the push lock held.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "datamgr/push_test_support.h"
#include "foundation/index_file_queue.h"

namespace ov::test {
namespace {

using namespace std::chrono_literals;

class PushDispatchTest : public CPushFixture {
protected:
    // An order line of its own key and notice sequence, so that it is never stale.
    static std::string OrderLine(int ref, int notice, const std::string& field1 = "2", const std::string& field2 = "")
    {
        return PushLine(Push::Order, {{38, std::to_string(notice)}, {49, "1#1#" + std::to_string(ref)}}, 55, field1,
                        field2);
    }

    void Configure(int pa5457, int privateResume, int publicResume)
    {
        m_info.Pa5457 = pa5457;
        m_dm->SubscribeTopic(privateResume, 1);
        m_dm->SubscribeTopic(publicResume, 2);
    }
};

// The rules that depend on the record alone (no sequence marks).
TEST_F(PushDispatchTest, FilterByClassResumeTypeAndSource)
{
    struct SCase {
        int code;
        int pa5457;
        int privateResume;
        int publicResume;
        int source;
        uint8_t isLast;
        const char* field1;
        bool delivered;
    };
    const SCase cases[] = {
        // never / always, whatever the settings
        {16010, 0, 0, 0, Source::Gateway, 1, "2", false},
        {16011, 1, 0, 0, Source::Gateway, 1, "2", false},
        {16001, 0, 0, 0, Source::Gateway, 1, "2", false},
        {16003, 1, 2, 2, Source::Replay, 0, "Z", true},
        {16007, 1, 2, 2, Source::Replay, 0, "Z", true},
        // private, resume type 0 and 1
        {16002, 0, 0, 0, Source::Replay, 0, "Z", true},
        {16002, 0, 1, 0, Source::Replay, 1, "2", false},
        {16002, 0, 1, 0, Source::Library, 1, "2", true},
        {16005, 0, 1, 0, Source::Gateway, 1, "2", true},
        {16016, 1, 1, 0, Source::Replay, 1, "2", false},
        // private, other resume type, flows not numbered: the last line of
        // a live answer or push only, never one rebuilt from a query
        {16002, 0, 2, 0, Source::Gateway, 0, "2", false},
        {16002, 0, 2, 0, Source::Gateway, 1, "Z", false},
        {16002, 0, 2, 0, Source::Gateway, 1, "2", true},
        {16012, 0, 2, 0, Source::Replay, 1, "2", true},
        {16016, 0, 3, 0, Source::Library, 1, "", true},
        // public: anything while flows are not numbered
        {16006, 0, 1, 1, Source::Replay, 0, "Z", true},
        {16006, 0, 1, 2, Source::Library, 0, "1", true},
        // public, numbered flows: 0 all, 1 live only
        {16006, 1, 1, 0, Source::Replay, 0, "1", true},
        {16006, 1, 0, 1, Source::Library, 1, "1", false},
        {16006, 1, 0, 1, Source::Gateway, 1, "1", true},
        // private resume type 1 lets lines built by the library through
        {16004, 1, 1, 1, Source::Library, 1, "2", true},
    };
    for (const SCase& c : cases) {
        Configure(c.pa5457, c.privateResume, c.publicResume);
        const SOVFMsgField msg = Msg(PushLine(c.code, {}, 20, c.field1), c.source, c.isLast);
        EXPECT_EQ(m_dm->ShouldDeliver(msg), c.delivered)
            << "code " << c.code << " pa " << c.pa5457 << " resume " << c.privateResume << "/" << c.publicResume
            << " source " << c.source << " last " << int(c.isLast) << " field1 " << c.field1;
    }
    EXPECT_TRUE(m_dm->PrivateFirstDelivery()) << "no case above tests a sequence";
    EXPECT_TRUE(m_dm->PublicFirstDelivery());
}

TEST_F(PushDispatchTest, FilteredReturnsStillUpdateTheTables)
{
    Configure(0, 1, 0);
    Dispatch(OrderLine(1, 1), Source::Replay, 0);
    EXPECT_TRUE(m_trader.orders.empty()) << "a replayed private return is not told under resume type 1";
    EXPECT_EQ(m_dm->OrderTable().Size(), 1u);
    Dispatch(OrderLine(1, 2), Source::Gateway);
    Dispatch(OrderLine(2, 1), Source::Library);
    ASSERT_EQ(m_trader.orders.size(), 2u);
    EXPECT_EQ(m_trader.orders[0].NoticeSequence, 2);
    EXPECT_STREQ(m_trader.orders[1].OrderRef, "2");
}

// Numbered flows, private resume type 2: the marks that the dispatch raises
// first, then the sequence test, and the first live return swallowed.
TEST_F(PushDispatchTest, NumberedPrivateFlowSwallowsTheFirstLiveReturnAndHoldsBackOldOnes)
{
    Configure(1, 2, 0);
    m_dm->UpdateFlowSequences(Msg(PushLine(16010, {}, 6, "2", "0,0/40,0")));
    ASSERT_EQ(m_dm->PrivateSeqMark(), 40);

    Dispatch(OrderLine(1, 1, "2", "7,40/39,0"));
    EXPECT_EQ(m_dm->PrivateSeqMark(), 40);
    EXPECT_FALSE(m_dm->PrivateFirstDelivery()) << "the first live return after the login takes the flag";
    EXPECT_TRUE(m_trader.orders.empty());
    EXPECT_EQ(m_dm->OrderTable().Size(), 1u) << "and is applied all the same";

    Dispatch(OrderLine(2, 1, "2", "7,41/39,0"));
    ASSERT_EQ(m_trader.orders.size(), 1u);
    EXPECT_STREQ(m_trader.orders[0].OrderRef, "2");

    Dispatch(OrderLine(3, 1, "2", "7,39/39,0"));
    Dispatch(OrderLine(4, 1, "2", "7,99/39,0"), Source::Replay);
    Dispatch(OrderLine(5, 1, "2", "7,99/39,0"), Source::Library);
    EXPECT_EQ(m_trader.orders.size(), 1u) << "below the mark, replayed or built: not told";

    Dispatch(OrderLine(6, 1, "2", "7,45/50,0"));
    EXPECT_EQ(m_dm->PrivateSeqMark(), 50) << "the record's own mark is raised before the test";
    EXPECT_EQ(m_trader.orders.size(), 1u);
    EXPECT_EQ(m_dm->OrderTable().Size(), 6u);
    EXPECT_TRUE(m_dm->PublicFirstDelivery()) << "the public flow keeps its own flag";
}

// A resuming gateway sends the last return the client saw again; when the
// replayed flow holds it already, that repeat takes the hold-back, and the
// first new return is told.
TEST_F(PushDispatchTest, NumberedPrivateFlowARepeatTakesTheHoldBackOfTheFirstLiveReturn)
{
    Configure(1, 2, 0);
    Dispatch(OrderLine(1, 5, "2", "7,3/3,0"), Source::Replay);
    ASSERT_TRUE(m_dm->PrivateFirstDelivery());

    Dispatch(OrderLine(1, 5, "2", "7,3/3,0"));
    EXPECT_FALSE(m_dm->PrivateFirstDelivery()) << "the repeat, dropped by the table, takes the flag";
    Dispatch(OrderLine(2, 1, "2", "7,4/4,0"));
    ASSERT_EQ(m_trader.orders.size(), 1u) << "the first new return is told";
    EXPECT_STREQ(m_trader.orders[0].OrderRef, "2");

    // A repeat below the mark leaves the flag alone.
    m_trader.orders.clear();
    m_dm->ResetForLogin();
    Dispatch(OrderLine(1, 5, "2", "7,3/9,0"), Source::Replay);
    Dispatch(OrderLine(1, 5, "2", "7,3/9,0"));
    EXPECT_TRUE(m_dm->PrivateFirstDelivery());
}

TEST_F(PushDispatchTest, NumberedPublicFlowAppliesTheSequenceTestToNotices)
{
    Configure(1, 0, 2);
    auto notice = [&](const std::string& seq, int source) {
        Dispatch(PushLine(Push::Notice, {{7, kUser}, {8, "0"}, {13, "0"}, {16, "text"}}, 20, "1", seq), source);
    };
    notice("1,10/10,0", Source::Gateway);  // the first live one: swallowed
    EXPECT_TRUE(m_trader.notices.empty());
    EXPECT_FALSE(m_dm->PublicFirstDelivery());
    notice("1,11/10,0", Source::Gateway);
    EXPECT_EQ(m_trader.notices.size(), 2u) << "one piece and the closing empty record";
    notice("1,12/10,0", Source::Replay);
    notice("1,9/10,0", Source::Gateway);
    EXPECT_EQ(m_trader.notices.size(), 2u);
    EXPECT_TRUE(m_dm->PrivateFirstDelivery());

    // While the flows are not numbered, every notice passes.
    Configure(0, 0, 2);
    notice("", Source::Replay);
    EXPECT_EQ(m_trader.notices.size(), 4u);
}

TEST_F(PushDispatchTest, WhatReachesTheFlowFile)
{
    struct SCase {
        int pa5457;
        int source;
        bool duplicate;  // the line is dispatched a second time
        int code;
        bool written;
    };
    const SCase cases[] = {
        {0, Source::Library, false, Push::Order, true},  {0, Source::Gateway, false, Push::Order, true},
        {0, Source::Replay, false, Push::Order, false},  {0, Source::Gateway, true, Push::Order, false},
        {1, Source::Gateway, true, Push::Order, true},   {1, Source::Gateway, false, Push::Order, true},
        {1, Source::Library, false, Push::Order, false}, {1, Source::Replay, false, Push::Order, false},
        {0, Source::Library, false, 16010, true},        {0, Source::Gateway, false, 16011, true},
        {0, Source::Replay, false, 16010, false},        {1, Source::Library, false, 16010, false},
    };
    int ref = 0;
    for (const SCase& c : cases) {
        Configure(c.pa5457, 0, 0);
        const std::string line = PushLine(c.code, {{38, "1"}, {49, "9#9#" + std::to_string(++ref)}});
        if (c.duplicate) {
            Dispatch(line, c.source);
            Drain(TQ_FLOW);
        }
        Dispatch(line, c.source);
        const auto flow = Drain(TQ_FLOW);
        ASSERT_EQ(flow.size(), c.written ? 1u : 0u)
            << "pa " << c.pa5457 << " source " << c.source << " duplicate " << c.duplicate << " code " << c.code;
        if (c.written) {
            EXPECT_STREQ(flow[0].Text, line.c_str());
            EXPECT_EQ(flow[0].FuncNo, c.code);
            EXPECT_EQ(flow[0].RequestID, c.source);
        }
    }
}

// Release while a fill is being told, its order's record still on the flow
// queue: from the application's thread (Release lets no callback through any
// more and waits for the push lock) or from inside the fill's own callback
// (Release has waited for the queued records, and the instance is gone from
// where the flow thread looks). Either way the flow file holds the order
// before its fill, as the application was told them.
struct SReleaseCase {
    int pa5457;
    bool inside;
};

class ReleaseDuringAFillTest : public PushDispatchTest, public ::testing::WithParamInterface<SReleaseCase> {
protected:
    // The flow thread's work: every record queued for the flow so far.
    void WriteQueuedFlow()
    {
        for (const SOVFMsgField& msg : Drain(TQ_FLOW)) {
            m_dm->WriteQueuedFlowRecord(msg);
        }
    }

    std::vector<int> FlowCodes(const std::string& dir) const
    {
        CIndexFileQueue flow;
        flow.SetPath(dir.c_str());
        const std::string prefix = std::string(kUser) + "_ov0" + std::to_string(GetParam().pa5457) + "_";
        std::vector<int> codes;
        EXPECT_TRUE(flow.Open(CIndexFileQueue::kModeRead, 7, prefix.c_str(), 10, false));
        auto record = std::make_unique<SOVFMsgField>();
        uint64_t seq = 0;
        uint64_t key = 0;
        uint32_t length = 0;
        for (uint64_t p = 0; flow.Get(p, &seq, &key, record.get(), sizeof *record, &length) > 0; ++p) {
            codes.push_back(record->FuncNo);
        }
        return codes;
    }
};

TEST_P(ReleaseDuringAFillTest, TheFlowFileKeepsTheOrderTold)
{
    const SReleaseCase& c = GetParam();
    Configure(c.pa5457, 0, 0);
    const std::string dir = ::testing::TempDir() + "ov_release_fill_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    m_dm->FlowFile().SetPath(dir.c_str());
    SOVFMsgField login = Msg("A|1|0|6011|");
    login.FuncNo = Func::Login;
    // With numbered flows the resume check fails here (no connection); the
    // flow is open for writing all the same.
    static_cast<void>(m_dm->ResumeFlowAfterLogin(login));
    ASSERT_TRUE(m_dm->FlowWriting());

    std::atomic<bool> gone{false};
    std::thread flowThread;  // runs while Release waits inside the callback
    struct CReleasingSpi final : CQarelFtdcTraderSpi {
        std::function<void()> onTrade;
        void OnRtnTrade(CQarelFtdcTradeField*) override { onTrade(); }
    } spi;
    spi.onTrade = [&] {
        m_callbacks.released = true;
        if (c.inside) {
            flowThread = std::thread([&] {
                while (!gone.load()) {
                    WriteQueuedFlow();
                    std::this_thread::sleep_for(1ms);
                }
            });
            m_dm->FinishFlowForRelease(30s);
            gone = true;  // the instance has left the registry
            flowThread.join();
        }
    };
    m_callbacks.trader = &spi;

    Dispatch(PushLine(Push::Order, {{38, "1"}, {49, "1#1#2"}}, 55, "2", "2,1/1,0"));
    Dispatch(PushLine(Push::Trade, {{8, kExchangeCode}, {34, "2"}, {35, "500001"}, {48, "1#1#2"}}, 55, "2", "2,2/2,0"));
    ASSERT_TRUE(m_callbacks.released.load()) << "the fill was told";
    if (!c.inside) {
        WriteQueuedFlow();  // the flow thread, while Release waits for it
        m_dm->FinishFlowForRelease(30s);
    }
    EXPECT_EQ(FlowCodes(dir), (std::vector<int>{Func::Login, Push::Order, Push::Trade}));
    m_dm->FlowFile().Close();  // an open file keeps its directory on Windows
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(FromEitherSide, ReleaseDuringAFillTest,
                         ::testing::Values(SReleaseCase{0, false}, SReleaseCase{1, false}, SReleaseCase{0, true},
                                           SReleaseCase{1, true}),
                         [](const ::testing::TestParamInfo<SReleaseCase>& param) {
                             return std::string(param.param.inside ? "Inside" : "FromTheApplication") +
                                    (param.param.pa5457 == 1 ? "Numbered" : "");
                         });

TEST_F(PushDispatchTest, CallbacksRunWithThePushLockHeld)
{
    struct CBlockingSpi : CQarelFtdcTraderSpi {
        virtual ~CBlockingSpi() = default;
        CTraderDataMgr* dm = nullptr;
        std::atomic<bool> scanned{false};
        bool scannedDuringCallback = true;
        std::thread other;
        void OnRtnOrder(CQarelFtdcOrderField*) override
        {
            other = std::thread([this] {
                (void)dm->GetMaxOrderRef(1, 1);  // takes the push lock
                scanned = true;
            });
            std::this_thread::sleep_for(50ms);
            scannedDuringCallback = scanned.load();
        }
    } spi;
    spi.dm = m_dm.get();
    m_callbacks.trader = &spi;
    Dispatch(OrderLine(5, 1));
    ASSERT_TRUE(spi.other.joinable());
    spi.other.join();
    EXPECT_FALSE(spi.scannedDuringCallback) << "the reference scan waited for the callback";
    EXPECT_TRUE(spi.scanned.load());
}

}  // namespace
}  // namespace ov::test
