// A refusal by the gateway ("N" in field 3 of its answer) through the public
// interface against the simulated exchange on loopback, for every kind of
// request: it ends the request as a failure on the callback that a refusal
// with a code gets, with a non-zero ErrorID, the gateway's text, the last
// flag and no order report, also when its code (field 4) is empty, "0" or
// no number at all. A login refused so leaves the instance logged out.
#include <string>
#include <type_traits>

#include "tests/trading/ext_world.h"

namespace extworld {
namespace {

// The world's login.
constexpr const char* kBroker = "9999";
constexpr const char* kUser = "10001";

// What a refusal without a usable code is told as (the guide names it).
constexpr int kRefusalWithoutCode = -2000;
constexpr const char* kRefusalText = "refused here";

// The codes that read as 0.
const char* const kCodesReadingAsZero[] = {"", "0", "abc"};

ovsim::SReply Refusal(const char* code)
{
    return ovsim::SReply{std::string("N|") + code + "|" + kRefusalText + "|", {}, {}};
}

// A record of the login's broker and customer, in whichever of its fields
// the request sends as the customer.
template <class R>
R Mine()
{
    R r{};
    if constexpr (requires { r.BrokerID; }) {
        std::strcpy(r.BrokerID, kBroker);
    }
    if constexpr (requires { r.InvestorID; }) {
        std::strcpy(r.InvestorID, kUser);
    }
    if constexpr (requires { r.UserID; }) {
        std::strcpy(r.UserID, kUser);
    }
    if constexpr (requires { r.AccountID; }) {
        std::strcpy(r.AccountID, kUser);
    }
    return r;
}

// One kind of request: the function that the gateway refuses, how it is
// sent, and the callback that must tell the refusal, with or without a record.
struct SRefusedCase {
    const char* name;
    int function;
    std::function<int(int id)> send;
    const char* callback;
    bool withRecord;
};

class RefusalsRoad : public ExtWorld {
protected:
    // Logged in, every extension loaded, every answer recorded.
    void LogInAll()
    {
        ASSERT_NO_FATAL_FAILURE(LogIn());
        m_api->RegisterSpi(&m_all);
        m_xtrApi = static_cast<COVXtrApi*>(m_api->LoadExtApi(&m_xtrSpi, 2));
        ASSERT_NE(m_xtrApi, nullptr);
    }

    std::vector<SRefusedCase> Cases()
    {
        auto order = [this](const char* instrument) {
            return [this, instrument](int id) {
                auto r = Mine<CQarelFtdcInputOrderField>();
                std::strcpy(r.InstrumentID, instrument);
                std::snprintf(r.OrderRef, sizeof r.OrderRef, "%d", ++m_ref);
                r.Direction = '0';
                r.OffsetFlags[0] = '0';
                r.HedgeFlags[0] = '1';
                r.PriceType = '2';
                r.ValidityType = '3';
                r.OrderVolume = 1;
                r.LimitPrice = 10;
                return m_api->ReqOrderInsert(&r, id);
            };
        };
        auto exec = [this](bool option) {
            return [this, option](int id) {
                auto r = Mine<CQarelFtdcInputExecOrderField>();
                std::strcpy(r.InstrumentID, "cu2601C3000");
                r.ActionType = '1';
                r.CloseFlag = '1';
                r.Volume = 1;
                return option ? m_optionApi->ReqOVExecOrderInsert(&r, id) : m_api->ReqExecOrderInsert(&r, id);
            };
        };
        auto transfer = [this](bool toFutures) {
            return [this, toFutures](int id) {
                auto r = Mine<CQarelFtdcReqTransferField>();
                std::strcpy(r.BankID, "1");
                r.TradeAmount = 100;
                return toFutures ? m_api->ReqFromBankToFutureByFuture(&r, id)
                                 : m_api->ReqFromFutureToBankByFuture(&r, id);
            };
        };
        // A request whose record needs only the login's broker and customer.
        auto plain = []<class R>(auto call) {
            return [call](int id) {
                auto r = Mine<R>();
                return call(&r, id);
            };
        };
        auto cndKey = [&](auto request) {
            return plain.template operator()<COVCndKeyField>(
                [this, request](COVCndKeyField* r, int id) { return (m_cndApi->*request)(r, id); });
        };
        using Api = CQarelFtdcTraderApi;
        auto trader = [&]<class R>(int (Api::*request)(R*, int)) {
            return plain.template operator()<R>([this, request](R* r, int id) { return (m_api->*request)(r, id); });
        };
        return {
            {"order insert", 6021, order("cu2601"), "OnRspOrderInsert", true},
            {"combination order insert", 6101, order("SP cu2601&cu2602"), "OnRspOrderInsert", true},
            {"order action", 6022, trader(&Api::ReqOrderAction), "OnRspOrderAction", true},
            {"exec order", 6251, exec(false), "OnRspExecOrderInsert", true},
            {"option exec order", 6251, exec(true), "OnRspOVExecOrderInsert", true},
            {"exec order action", 6252, trader(&Api::ReqExecOrderAction), "OnRspExecOrderAction", true},
            {"match order", 6330, plain.template operator()<COVReqXtr6330Field>([this](COVReqXtr6330Field* r, int id) {
                 std::strcpy(r->InstrumentID, "SP cu2601&cu2602");
                 r->HedgeFlag = '1';
                 r->Volume = 1;
                 return m_xtrApi->ReqXtr6330(r, id);
             }),
             "OnRspXtr6330", true},
            {"quote insert", 6164,
             plain.template operator()<CQarelFtdcInputQuoteField>([this](CQarelFtdcInputQuoteField* r, int id) {
                 std::snprintf(r->QuoteRef, sizeof r->QuoteRef, "%d", ++m_ref);
                 return m_api->ReqQuoteInsert(r, id);
             }),
             "OnRspQuoteInsert", true},
            {"quote action", 6165, trader(&Api::ReqQuoteAction), "OnRspQuoteAction", true},
            {"request for quote", 6254,
             plain.template operator()<CQarelFtdcInputForQuoteField>([this](CQarelFtdcInputForQuoteField* r, int id) {
                 std::snprintf(r->ForQuoteRef, sizeof r->ForQuoteRef, "%d", ++m_ref);
                 return m_api->ReqForQuoteInsert(r, id);
             }),
             "OnRspForQuoteInsert", true},
            {"bulk cancel", 6131,
             plain.template operator()<COVBulkCancelOrderField>([this](COVBulkCancelOrderField* r, int id) {
                 r->ActionFlag = '0';
                 return m_xtrApi->ReqBulkCancelOrder(r, id);
             }),
             "OnRspBulkCancelOrder", true},
            {"transfer to futures", 6041, transfer(true), "OnRspFromBankToFutureByFuture", true},
            {"transfer to the bank", 6041, transfer(false), "OnRspFromFutureToBankByFuture", false},
            {"settlement confirmation", 6071, trader(&Api::ReqSettlementInfoConfirm), "OnRspSettlementInfoConfirm",
             true},
            {"user password", 6023, trader(&Api::ReqUserPasswordUpdate), "OnRspUserPasswordUpdate", false},
            {"account password", 6023, trader(&Api::ReqTradingAccountPasswordUpdate),
             "OnRspTradingAccountPasswordUpdate", false},
            {"conditional order", 6077,
             plain.template operator()<COVCndInputOrderField>([this](COVCndInputOrderField* r, int id) {
                 std::strcpy(r->InstrumentID, "cu2601");
                 r->PriceMode = '0';
                 return m_cndApi->ReqCnd6077(r, id);
             }),
             "OnRspCnd6077", false},
            {"conditional-order key", 6080, cndKey(&COVCndApi::ReqCnd6080), "OnRspCnd6080", false},
            {"conditional order 6073", 6073,
             plain.template operator()<COVReqCnd6073Field>(
                 [this](COVReqCnd6073Field* r, int id) { return m_cndApi->ReqCnd6073(r, id); }),
             "OnRspCnd6073", false},
            {"option 6268", 6268, plain.template operator()<COVCndKeyField>([this](COVCndKeyField* r, int id) {
                 return m_optionApi->ReqOption6268(r, id);
             }),
             "OnRspOption6268", false},
            {"investor query", 6045, trader(&Api::ReqQryInvestor), "OnRspQryInvestor", false},
            {"trading account query", 6114, trader(&Api::ReqQryTradingAccount), "OnRspQryTradingAccount", false},
            {"order query", 6145, trader(&Api::ReqQryOrder), "OnRspQryOrder", false},
            {"position query", 6014, trader(&Api::ReqQryInvestorPosition), "OnRspQryInvestorPosition", false},
            {"trade query", 6013, trader(&Api::ReqQryTrade), "OnRspQryTrade", false},
            {"market snapshot query", 6017,
             plain.template operator()<CQarelFtdcQryDepthMarketDataField>(
                 [this](CQarelFtdcQryDepthMarketDataField* r, int id) {
                     std::strcpy(r->InstrumentID, "cu2601");
                     return m_api->ReqQryDepthMarketData(r, id);
                 }),
             "OnRspQryDepthMarketData", false},
            // Last, as it ends the session.
            {"logout", 6061, trader(&Api::ReqUserLogout), "OnRspUserLogout", true},
        };
    }

    // Every trader answer and report that a refused request could be told by.
    CTraderRecorder m_all{m_calls};
    ovtest::CXtrRecorder m_xtrSpi{m_calls};
    COVXtrApi* m_xtrApi = nullptr;
    int m_ref = 0;
};

TEST_F(RefusalsRoad, ARefusalWhoseCodeReadsAsZeroEndsEveryRequestAsAFailure)
{
    ASSERT_NO_FATAL_FAILURE(LogInAll());
    int id = 1000;
    for (const SRefusedCase& c : Cases()) {
        for (const char* code : kCodesReadingAsZero) {
            SCOPED_TRACE(std::string(c.name) + ", code \"" + code + "\"");
            m_sim.ScriptOnce(c.function, Refusal(code));
            ASSERT_EQ(c.send(++id), 0);
            const auto calls = m_calls.Wait(id, 1);
            ASSERT_EQ(calls.size(), 1u) << "one answer";
            EXPECT_EQ(calls[0].name, c.callback);
            EXPECT_EQ(calls[0].errorId, kRefusalWithoutCode);
            EXPECT_EQ(calls[0].errorMsg, kRefusalText);
            EXPECT_EQ(calls[0].hasRecord, c.withRecord);
            EXPECT_TRUE(calls[0].last);
        }
    }
    // A code that is a number stands as it is.
    m_sim.ScriptOnce(6045, Refusal("-7"));
    auto investor = Mine<CQarelFtdcQryInvestorField>();
    ASSERT_EQ(m_api->ReqQryInvestor(&investor, ++id), 0);
    const auto calls = m_calls.Wait(id, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errorId, -7);
    // No refused order, exercise, quote or match order was reported as placed.
    EXPECT_TRUE(m_calls.Now(-1).empty()) << m_calls.Now(-1).front().name;
}

// A refused password change switches nothing: later requests carry the
// login's password.
TEST_F(RefusalsRoad, ARefusedPasswordChangeLeavesThePasswordThatRequestsCarry)
{
    ASSERT_NO_FATAL_FAILURE(LogInAll());
    m_sim.ScriptOnce(6023, Refusal("0"));
    auto change = Mine<CQarelFtdcUserPasswordUpdateField>();
    std::strcpy(change.OldPassword, kPassword);
    std::strcpy(change.NewPassword, "654321");
    ASSERT_EQ(m_api->ReqUserPasswordUpdate(&change, 51), 0);
    ASSERT_EQ(m_calls.Wait(51, 1).size(), 1u);
    auto confirm = Mine<CQarelFtdcSettlementInfoConfirmField>();
    ASSERT_EQ(m_api->ReqSettlementInfoConfirm(&confirm, 52), 0);
    const auto line = LineOf(52, 6071);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->Field(7), kPassword);
}

// A refused login is told with no record, leaves the front connected and
// the instance logged out, so that the next login goes out and succeeds.
class RefusedLoginRoad : public ExtWorld {
protected:
    CCallLog m_loginCalls;
    CTraderRecorder m_logins{m_loginCalls};
};

TEST_F(RefusedLoginRoad, ALoginRefusedWithACodeReadingAsZeroFailsAndLeavesTheInstanceLoggedOut)
{
    ASSERT_TRUE(m_sim.Start());
    std::snprintf(m_front, sizeof m_front, "tcp://127.0.0.1:%u", m_sim.Port());
    ovroad::SInstanceSettings unsubscribed;
    unsubscribed.subscribe = false;
    CQarelFtdcTraderApi* api =
        ovroad::StartInstance(m_dir.string() + "/", m_logins, m_loginCalls, m_front, unsubscribed,
                              [&](CQarelFtdcTraderApi* made) { m_apis.push_back(made); });
    ASSERT_NE(api, nullptr);
    ASSERT_FALSE(m_loginCalls.Of("OnFrontConnected", 1).empty());
    auto login = Mine<CQarelFtdcReqUserLoginField>();
    std::strcpy(login.Password, kPassword);
    size_t answers = 0;
    for (const char* code : kCodesReadingAsZero) {
        SCOPED_TRACE(std::string("code \"") + code + "\"");
        m_sim.ScriptOnce(6011, Refusal(code));
        ASSERT_EQ(api->ReqUserLogin(&login, 1), 0) << "the front is connected and nobody is logged in";
        const auto all = m_loginCalls.Of("OnRspUserLogin", ++answers);
        ASSERT_EQ(all.size(), answers);
        const auto& a = all.back();
        EXPECT_FALSE(a.hasRecord);
        EXPECT_EQ(a.errorId, kRefusalWithoutCode);
        EXPECT_EQ(a.errorMsg, kRefusalText);
        EXPECT_TRUE(a.last);
    }
    ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
    const auto all = m_loginCalls.Of("OnRspUserLogin", ++answers);
    ASSERT_EQ(all.size(), answers);
    const auto& a = all.back();
    EXPECT_TRUE(a.hasRecord);
    EXPECT_EQ(a.errorId, 0);
    EXPECT_EQ(api->ReqUserLogin(&login, 1), -1) << "logged in now";
}

}  // namespace
}  // namespace extworld
