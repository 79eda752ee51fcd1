// The synchronisation chain against the simulated gateway: what each step
// stores, each failing step's text, the system parameters, and the small
// text functions the steps share.
#include <limits>
#include <string>

#include "datamgr/login_world.h"
#include "datamgr/sync_text.h"
#include "foundation/code_dict.h"
#include "foundation/gbk.h"

namespace ovtest {
namespace {

using ov::SOVFMsgField;
using ov::TQ_QRY_REQ;

class LoginSyncTest : public CLoginWorld {
protected:
    void SetUp() override
    {
        CLoginWorld::SetUp();
        m_instance = MakeInstance();
        Dm().SetState(ov::State::FrontConnected);
    }

    void TearDown() override
    {
        m_instance.reset();  // its flow files close before the directory goes
        CLoginWorld::TearDown();
    }

    ov::CTraderDataMgr& Dm() { return m_instance->DataMgr(); }

    // What the login handler does once the gateway accepted the login.
    const char* Synchronise()
    {
        std::string answer;
        EXPECT_EQ(OpenTrade(*m_instance, &answer), 0);
        Dm().SetSessionInfo(77, kSessionText);
        return Dm().SynchroniseAfterLogin(LoginMessage(1, answer));
    }

    bool Requested(int function) const
    {
        for (const ovsim::SEvent& e : m_sim.Lines()) {
            if (e.function == function) {
                return true;
            }
        }
        return false;
    }

    ov::SOVFInstrInfoField Instrument(const char* id)
    {
        ov::SOVFInstrInfoField probe{};
        std::strcpy(probe.Instrument.InstrumentID, id);
        const auto found = Dm().InstrumentTable().Find(probe);
        EXPECT_TRUE(found.has_value()) << id;
        return found.value_or(ov::SOVFInstrInfoField{});
    }

    std::shared_ptr<CTestInstance> m_instance;
};

TEST_F(LoginSyncTest, TheChainFillsTheTablesAndQueuesThePostLoginQueries)
{
    ASSERT_EQ(Synchronise(), nullptr);

    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::FrontNo), ov::HashString("front-7"));
    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::SysMode), 0);
    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::Pa5457), 0);

    // Exchanges: the one the library does not trade on is dropped.
    EXPECT_EQ(Dm().ExchangeTable().Size(), 3u);
    const auto shfe = Dm().ExchangeTable().FindByExchangeID("SHFE");
    ASSERT_TRUE(shfe.has_value());
    EXPECT_STREQ(shfe->ExchangeCode, "A");
    EXPECT_STREQ(shfe->Exchange.ExchangeName, "Shanghai");
    EXPECT_STREQ(shfe->ExchangeAbbr, "sfe");
    EXPECT_STREQ(shfe->ExchangeNo, "00000000000000000001");

    // The login time shifted by each exchange's offset.
    const ov::STradingTimes times = Dm().TradingTimes();
    EXPECT_STREQ(times.TradingDay, kTradingDay);
    EXPECT_STREQ(times.LoginTime, "09:00:05");
    EXPECT_STREQ(times.ShfeTime, "08:00:05");
    EXPECT_STREQ(times.CffexTime, "09:01:05");
    EXPECT_STREQ(times.DceTime, "");

    // Instruments of the three queries; the one of an unknown exchange is skipped.
    EXPECT_EQ(Dm().InstrumentTable().Size(), 5u);
    const ov::SOVFInstrInfoField product = Instrument("cu");
    EXPECT_EQ(product.Instrument.ContractMultiplier, 5);
    EXPECT_DOUBLE_EQ(product.Instrument.PriceTick, 10.0);
    EXPECT_STREQ(product.Instrument.ExchangeInstrumentID, "cu");
    EXPECT_STREQ(product.Instrument.ExchangeID, "SHFE");
    const ov::SOVFInstrInfoField spread = Instrument("IF-IH");
    EXPECT_EQ(spread.Instrument.ProductKind, '3');
    EXPECT_EQ(spread.Instrument.ContractMultiplier, 1);
    EXPECT_STREQ(spread.Instrument.ExchangeID, "CFFEX");

    const OrvantisAPI::CQarelFtdcInstrumentField future = Instrument("cu2406").Instrument;
    EXPECT_EQ(future.ProductKind, '1');
    EXPECT_EQ(future.DeliveryYear, 2024);
    EXPECT_EQ(future.DeliveryMonth, 6);
    EXPECT_EQ(future.ContractMultiplier, 10) << "a multiple of 0 counts as 1";
    EXPECT_STREQ(future.UnderlyingInstrumentID, "") << "a future has none outside system mode 3";
    EXPECT_STREQ(future.ExchangeInstrumentID, "cu2406");
    EXPECT_EQ(future.OptionType, ov::ConvertCode('C', ov::Dict::OptionsTypeIn));
    EXPECT_EQ(future.MaxLimitOrderVolume, 500);
    EXPECT_EQ(future.MinLimitOrderVolume, 1);
    EXPECT_EQ(future.MaxMarketOrderVolume, 20);
    EXPECT_EQ(future.MinMarketOrderVolume, 2);
    EXPECT_STREQ(future.ExpireDate, "20240615");
    EXPECT_EQ(future.LargerSideMargin, '1');
    EXPECT_EQ(future.LifePhase, '1');
    EXPECT_EQ(future.TradingAllowed, 1);

    EXPECT_STREQ(Instrument("SR1501").Instrument.ExchangeInstrumentID, "SR501") << "Zhengzhou drops a year digit";
    const OrvantisAPI::CQarelFtdcInstrumentField option = Instrument("IO2406-C-3500").Instrument;
    EXPECT_EQ(option.ProductKind, '6');
    EXPECT_STREQ(option.UnderlyingInstrumentID, "IO2406");
    EXPECT_EQ(option.DeliveryYear, 2014);
    EXPECT_EQ(option.DeliveryMonth, 12);
    EXPECT_EQ(option.ContractMultiplier, 50);
    EXPECT_DOUBLE_EQ(option.UnderlyingMultiple, 5.0);
    EXPECT_DOUBLE_EQ(option.StrikePrice, 3500.0);

    // Trading codes: one of an unknown exchange is kept without its exchange.
    const std::vector<OrvantisAPI::CQarelFtdcTradingCodeField> codes = Dm().TradingCodeTable().Snapshot();
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_STREQ(codes[0].ExchangeID, "SHFE");
    EXPECT_STREQ(codes[0].ClientCode, "88001");
    EXPECT_STREQ(codes[0].BrokerID, kBroker);
    EXPECT_EQ(codes[0].IsActive, '1');
    EXPECT_EQ(codes[0].ClientCodeType, ov::ConvertCode('1', ov::Dict::HedgeIn));
    EXPECT_STREQ(codes[1].ExchangeID, "");

    // Bank accounts: three announced, two fetched.
    const std::vector<OrvantisAPI::CQarelFtdcAccountregisterField> accounts = Dm().AccountTable().Snapshot();
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_STREQ(accounts[0].BankID, "B01");
    EXPECT_STREQ(accounts[0].BankAccount, "6222000011112222");
    EXPECT_STREQ(accounts[0].TradeDay, kTradingDay);
    EXPECT_STREQ(accounts[0].CurrencyID, "RMB");
    EXPECT_STREQ(accounts[0].AccountID, "12345678");
    EXPECT_EQ(accounts[1].BankAccountType, '2');

    // Outside system mode 3 the product query asks for kind 4.
    auto product6168 = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6168; });
    ASSERT_TRUE(product6168.has_value());
    EXPECT_EQ(product6168->Field(9), "a");
    EXPECT_EQ(product6168->Field(10), "4");

    const std::vector<SOVFMsgField> queries = Drain(TQ_QRY_REQ);
    const std::string key = LoginKey();
    const std::vector<std::pair<int, std::string>> expected = {
        {ov::Msg::ResyncInstrumentStatus, "R||0|6026|" + key + "|2||STATUS|"},
        {ov::Msg::ResyncOrders, "R||0|6145|" + key + "|"},
        {ov::Msg::ResyncExecOrders, "R||0|6257|" + key + "|"},
        {ov::Msg::ResyncMatchOrders, "R||0|6329|" + key + "||||||1|0|"},
        {ov::Msg::ResyncTrades, "R||0|6013|" + key + "|||||||||||a|"},
        {ov::Msg::LoadCombPositions, "R||0|6036|" + key + "|"},
    };
    ASSERT_EQ(queries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(queries[i].FuncNo, expected[i].first);
        EXPECT_EQ(queries[i].Text, expected[i].second);
        EXPECT_EQ(queries[i].RequestID, ov::Source::Library);
        EXPECT_EQ(queries[i].InstanceNo, 1);
        EXPECT_EQ(queries[i].IsLast, 0);
    }
}

TEST_F(LoginSyncTest, EachFailingStepEndsTheChainWithItsOwnText)
{
    struct SCase {
        int function;
        ovsim::SReply reply;
        const char* text;  // nullptr: the login goes through
        int notAsked;      // a function of a later step, not asked after a failure (0: none)
    };
    const SCase cases[] = {
        {9901, {"N|12|no front"}, OV_GBK("不在已同步状态：前置机查询失败"), 6038},
        // A refusal without an error number is a refusal all the same.
        {9901, {"N|x|not a number"}, OV_GBK("不在已同步状态：前置机查询失败"), 6038},
        {6038, {"N|5|no exchanges"}, OV_GBK("不在已同步状态：交易所查询失败"), 6030},
        {6038, {"N||"}, OV_GBK("不在已同步状态：交易所查询失败"), 6030},
        {6030, {"N|0|"}, OV_GBK("不在已同步状态：时间查询失败"), 6037},
        {6040, {"N||no codes"}, OV_GBK("不在已同步状态：交易编码查询失败"), 6042},
        {6030, {"N|5|"}, OV_GBK("不在已同步状态：时间查询失败"), 6037},
        {6037, {" |5|"}, OV_GBK("不在已同步状态：时间查询失败"), 6168},  // only "Y" is success here
        {6168, {"N|3|"}, nullptr, 0},                                    // passed over
        {6105, {"N|12|"}, OV_GBK("不在已同步状态：合约查询失败"), 6018},
        {6018, {"Y|2|", {}, {.cut = true}}, OV_GBK("不在已同步状态：合约查询失败"), 6040},
        {6040, {"N|3|"}, OV_GBK("不在已同步状态：交易编码查询失败"), 6042},
        {6042, {"N|3|"}, nullptr, 0},  // the bank accounts never stop a login
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE("failing " + std::to_string(c.function) + " with " + c.reply.text);
        ScriptChain();
        m_sim.Script(c.function, c.reply);
        const size_t before = m_sim.Lines().size();
        Drain(TQ_QRY_REQ);
        const char* failure = Synchronise();
        if (c.text == nullptr) {
            EXPECT_EQ(failure, nullptr);
            EXPECT_EQ(Drain(TQ_QRY_REQ).size(), 6u);
        } else {
            EXPECT_STREQ(failure, c.text);
            EXPECT_TRUE(Drain(TQ_QRY_REQ).empty()) << "no later step ran";
            const auto lines = m_sim.Lines();
            for (size_t i = before; i < lines.size(); ++i) {
                EXPECT_NE(lines[i].function, c.notAsked);
            }
        }
        EXPECT_EQ(Dm().GetState(), ov::State::FrontConnected);
        ov::transport::TransportClose(0);
    }
}

TEST_F(LoginSyncTest, SystemParametersSetTheModesFirstValueCounting)
{
    struct SCase {
        const char* params;
        int sysMode;
        int pa5457;
    };
    // Before each case the modes are 3 and 1, so that "kept" shows.
    const SCase cases[] = {
        {"SYS_MODE=3,PA5457=YES", 3, 1},
        {"SYS_MODE=0,PA5457=YES", 0, 1},
        {"PA5457=yes", 0, 0},
        {"SYS_MODE=3,SYS_MODE=0", 3, 0},
        {"PA5457=NO,PA5457=YES", 0, 0},
        {"PA5457,SYS_MODE", 0, 0},
        {"", 3, 1},
        {" ", 3, 1},
    };
    ASSERT_EQ(OpenTrade(*m_instance), 0);
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string("parameters '") + c.params + "'");
        m_sim.Answer(9901, Fields({{3, "Y"}, {8, "front-9"}, {9, c.params}}));
        m_instance->Info().SysMode = 3;
        m_instance->Info().Pa5457 = 1;
        ASSERT_EQ(Dm().QuerySystemParams(), 0);
        EXPECT_EQ(m_instance->Info().SysMode, c.sysMode);
        EXPECT_EQ(m_instance->Info().Pa5457, c.pa5457);
        EXPECT_EQ(m_instance->Info().FrontNo, ov::HashString("front-9"));
    }
}

TEST_F(LoginSyncTest, SystemModeThreeAsksForEveryProductAndKeepsTheGatewaysUnderlying)
{
    ScriptChain("SYS_MODE=3");
    ASSERT_EQ(Synchronise(), nullptr);
    EXPECT_EQ(m_instance->Word(&ov::SApiInstanceInfo::SysMode), 3);
    auto product6168 = m_sim.WaitForLine([](const ovsim::SEvent& e) { return e.function == 6168; });
    ASSERT_TRUE(product6168.has_value());
    EXPECT_EQ(product6168->Field(10), "");
    EXPECT_STREQ(Instrument("cu2406").Instrument.UnderlyingInstrumentID, "underlying");
}

TEST_F(LoginSyncTest, TimeRowsOfAnUnknownExchangeAreSkipped)
{
    m_sim.Script(6037, ovsim::SReply::Rows({
                           Fields({{3, "00000000000000000003"}, {5, "-10"}}),
                           Fields({{3, "00000000000000000077"}, {5, "0"}}),
                           Fields({{3, "00000000000000000001"}, {5, "0"}}),
                       }));
    m_sim.Answer(6030, Fields({{3, "Y"}, {4, kTradingDay}, {9, "00:00:05"}}));
    ASSERT_EQ(Synchronise(), nullptr);
    const ov::STradingTimes times = Dm().TradingTimes();
    EXPECT_STREQ(times.CzceTime, "23:59:55");
    EXPECT_STREQ(times.ShfeTime, "00:00:05") << "the row after the unknown exchange is still read";
}

TEST_F(LoginSyncTest, WithdrawQuotaIsStoredFromAYesAnswerOnly)
{
    ASSERT_EQ(OpenTrade(*m_instance), 0);
    m_sim.Answer(6052, "Y|1234.5|");
    EXPECT_TRUE(Dm().QueryWithdrawQuota(0));
    EXPECT_DOUBLE_EQ(Dm().GetWithdrawQuota(), 1234.5);
    m_sim.Answer(6052, "N|3|later");
    EXPECT_TRUE(Dm().QueryWithdrawQuota(0));
    EXPECT_DOUBLE_EQ(Dm().GetWithdrawQuota(), 1234.5);
    EXPECT_FALSE(Dm().QueryWithdrawQuota(9)) << "a connection that never logged in";
}

TEST(SyncText, HashShiftAndDigits)
{
    EXPECT_EQ(ov::HashString(""), 0);
    EXPECT_EQ(ov::HashString("ab"), 97 * 131 + 98);
    EXPECT_EQ(ov::HashString("\xB0"), static_cast<int32_t>(static_cast<uint32_t>(-80) & 0x7FFFFFFFu))
        << "bytes above 0x7F count as negative";

    struct SShift {
        const char* time;
        int offset;
        const char* out;
    };
    for (const SShift& s : {SShift{"09:00:00", -3600, "08:00:00"}, SShift{"23:30:00", 3600, "00:30:00"},
                            SShift{"00:00:05", -10, "23:59:55"}, SShift{"12:00:00", -86400 * 3, "12:00:00"}}) {
        char out[9] = {};
        ov::ShiftTime(s.time, 8, s.offset, out, sizeof out);
        EXPECT_STREQ(out, s.out) << s.time << " " << s.offset;
    }
    char untouched[9] = "x";
    ov::ShiftTime("09:00:00", 7, 0, untouched, sizeof untouched);
    ov::ShiftTime("09:00:00", 8, 0, untouched, 8);
    EXPECT_STREQ(untouched, "x");

    EXPECT_EQ(ov::RemoveFirstDigit("SR1501"), "SR501");
    EXPECT_EQ(ov::RemoveFirstDigit("abc"), "abc");
    EXPECT_EQ(ov::TextToDouble(" "), std::numeric_limits<double>::max());
    EXPECT_EQ(ov::TextToDouble(""), std::numeric_limits<double>::max());
    EXPECT_DOUBLE_EQ(ov::TextToDouble("12.5"), 12.5);
}

}  // namespace
}  // namespace ovtest
