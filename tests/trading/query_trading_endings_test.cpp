// How every query of orders, trades, rates, the bank and notices ends, and
// what a malformed answer gives, through the public interface: with rows,
// without rows, refused by the gateway and cut off in the middle, each
// query ends with exactly one callback whose last flag is set; a short, an
// overlong, a non-numeric and a huge-numbered answer line each give one
// record with blanks, cut texts, zeros or saturated numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/trading/query_world.h"

namespace querytest {
namespace {

// One query of the table: how to send it, which callback answers it, and one
// text and one number of its record with the answer field they come from.
struct SQuery {
    const char* name;
    std::function<int(CQarelFtdcTraderApi&, int)> send;
    const char* callback;
    enum EForm { Rows, Single, BankRows, Filtered } form = Rows;
    // A text of the record, its width and its answer field (0: none).
    std::function<std::string(const SCall&)> text;
    size_t width = 0;
    int textField = 0;
    // A number of the record and its answer field (0: none); int or double.
    std::function<double(const SCall&)> number;
    bool isInt = true;
    int numberField = 0;
};

template <class Record, size_t N>
std::function<std::string(const SCall&)> TextOf(char (Record::*member)[N])
{
    return [member](const SCall& c) { return std::string(c.As<Record>().*member); };
}
template <class Record, class T>
std::function<double(const SCall&)> NumberOf(T Record::*member)
{
    return [member](const SCall& c) { return static_cast<double>(c.As<Record>().*member); };
}

template <class Record>
Record Filter()
{
    Record r{};
    std::strcpy(r.BrokerID, kBroker);
    return r;
}
template <class Record>
Record InvestorFilter(const char* instrument = "cu2601")
{
    Record r = Filter<Record>();
    std::strcpy(r.InvestorID, kUser);
    std::strcpy(r.InstrumentID, instrument);
    return r;
}

std::vector<SQuery> Queries()
{
    return {
        {"ReqQryOrder",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryOrderField>();
             return api.ReqQryOrder(&q, id);
         },
         "OnRspQryOrder", SQuery::Rows, TextOf(&CQarelFtdcOrderField::ClientCode), 11, 20,
         NumberOf(&CQarelFtdcOrderField::OrderVolume), true, 13},
        {"ReqQryTrade",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryTradeField>();
             return api.ReqQryTrade(&q, id);
         },
         "OnRspQryTrade", SQuery::Rows, TextOf(&CQarelFtdcTradeField::ClientCode), 11, 17,
         NumberOf(&CQarelFtdcTradeField::Price), false, 15},
        {"ReqQryExecOrder",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryExecOrderField>();
             return api.ReqQryExecOrder(&q, id);
         },
         "OnRspQryExecOrder", SQuery::Rows, TextOf(&CQarelFtdcExecOrderField::ClientCode), 11, 12,
         NumberOf(&CQarelFtdcExecOrderField::Volume), true, 9},
        {"ReqQryQuote",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryQuoteField>();
             return api.ReqQryQuote(&q, id);
         },
         "OnRspQryQuote", SQuery::Rows, TextOf(&CQarelFtdcQuoteField::BusinessCode), 21, 6,
         NumberOf(&CQarelFtdcQuoteField::AskVolume), true, 19},
        {"ReqQryInstrumentMarginRate",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryInstrumentMarginRateField>();
             q.HedgeFlag = '1';
             return api.ReqQryInstrumentMarginRate(&q, id);
         },
         "OnRspQryInstrumentMarginRate", SQuery::Rows, TextOf(&CQarelFtdcInstrumentMarginRateField::InvestorID), 13, 4,
         NumberOf(&CQarelFtdcInstrumentMarginRateField::LongMarginRatioByVolume), false, 9},
        {"ReqQryInstrumentCommissionRate",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryInstrumentCommissionRateField>();
             return api.ReqQryInstrumentCommissionRate(&q, id);
         },
         "OnRspQryInstrumentCommissionRate", SQuery::Rows, TextOf(&CQarelFtdcInstrumentCommissionRateField::InvestorID),
         13, 4, NumberOf(&CQarelFtdcInstrumentCommissionRateField::CloseTodayRatioByAmount), false, 12},
        {"ReqQryOptionInstrCommRate",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQryOptionInstrCommRateField>();
             return api.ReqQryOptionInstrCommRate(&q, id);
         },
         "OnRspQryOptionInstrCommRate", SQuery::Rows, TextOf(&CQarelFtdcOptionInstrCommRateField::InvestorID), 13, 4,
         NumberOf(&CQarelFtdcOptionInstrCommRateField::StrikeRatioByAmount), false, 22},
        {"ReqQryExchangeMarginRate",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryExchangeMarginRateField>();
             std::strcpy(q.InstrumentID, "cu2601");
             return api.ReqQryExchangeMarginRate(&q, id);
         },
         "OnRspQryExchangeMarginRate", SQuery::Rows, nullptr, 0, 0,
         NumberOf(&CQarelFtdcExchangeMarginRateField::ShortMarginRatioByVolume), false, 18},
        {"ReqQueryMaxOrderVolume",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = InvestorFilter<CQarelFtdcQueryMaxOrderVolumeField>();
             q.OffsetFlag = '0';
             return api.ReqQueryMaxOrderVolume(&q, id);
         },
         "OnRspQueryMaxOrderVolume", SQuery::Single, nullptr, 0, 0,
         NumberOf(&CQarelFtdcQueryMaxOrderVolumeField::MaxVolume), true, 4},
        {"ReqQryTransferSerial",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryTransferSerialField>();
             std::strcpy(q.AccountID, kUser);
             return api.ReqQryTransferSerial(&q, id);
         },
         "OnRspQryTransferSerial", SQuery::Filtered},
        {"ReqQryContractBank",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryContractBankField>();
             return api.ReqQryContractBank(&q, id);
         },
         "OnRspQryContractBank", SQuery::BankRows, TextOf(&CQarelFtdcContractBankField::BankName), 101, 5},
        {"ReqQryAccountregister",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryAccountregisterField>();
             return api.ReqQryAccountregister(&q, id);
         },
         "OnRspQryAccountregister", SQuery::BankRows, TextOf(&CQarelFtdcAccountregisterField::BankAccount), 41, 6},
        {"ReqQueryBankAccountMoneyByFuture",
         [](CQarelFtdcTraderApi& api, int id) {
             CQarelFtdcReqQueryAccountField q{};
             std::strcpy(q.AccountID, kUser);
             return api.ReqQueryBankAccountMoneyByFuture(&q, id);
         },
         "OnRspQueryBankAccountMoneyByFuture", SQuery::Single, TextOf(&CQarelFtdcReqQueryAccountField::Digest), 36, 12,
         NumberOf(&CQarelFtdcReqQueryAccountField::PlatformSerial), true, 5},
        {"ReqQrySettlementInfo",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQrySettlementInfoField>();
             std::strcpy(q.InvestorID, kUser);
             return api.ReqQrySettlementInfo(&q, id);
         },
         "OnRspQrySettlementInfo", SQuery::Rows},
        {"ReqQryTradingNotice",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryTradingNoticeField>();
             std::strcpy(q.InvestorID, kUser);
             return api.ReqQryTradingNotice(&q, id);
         },
         "OnRspQryTradingNotice", SQuery::Rows, TextOf(&CQarelFtdcTradingNoticeField::ContentText), 501, 6,
         NumberOf(&CQarelFtdcTradingNoticeField::SequenceNo), true, 9},
        {"ReqQryNotice",
         [](CQarelFtdcTraderApi& api, int id) {
             auto q = Filter<CQarelFtdcQryNoticeField>();
             return api.ReqQryNotice(&q, id);
         },
         "OnRspQryNotice", SQuery::Rows, TextOf(&CQarelFtdcNoticeField::Content), 501, 3},
    };
}

// A row that every query keeps (a transfer of kind 01 with result 0).
std::string GoodRow()
{
    return Row(60, {{16, "0"}, {17, "01"}});
}

// The reply that carries `rows` in the query's form.
ovsim::SReply Reply(const SQuery& q, const std::vector<std::string>& rows)
{
    switch (q.form) {
    case SQuery::Single:
        return {"Y|" + rows.front(), {}, {}};
    case SQuery::BankRows:
        return {"Y|" + std::to_string(rows.size() + 1) + "|", rows, {}};
    default:
        return ovsim::SReply::Rows(rows);
    }
}

class TradingQueryEndings : public QueryWorld {};

TEST_F(TradingQueryEndings, EveryQueryEndsWithOneLastCallback)
{
    for (const SQuery& q : Queries()) {
        SCOPED_TRACE(q.name);
        const bool single = q.form == SQuery::Single;
        // Rows: the last one marked.
        {
            const int id = NextId();
            Script(id, Reply(q, {GoodRow(), GoodRow()}));
            const auto calls = Run(id, [&] { return q.send(Api(), id); });
            ASSERT_EQ(calls.size(), single ? 1u : 2u) << "rows";
            for (size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(calls[i].name, q.callback);
                EXPECT_TRUE(calls[i].hasRecord);
                EXPECT_EQ(calls[i].errorId, 0);
                EXPECT_EQ(calls[i].last, i + 1 == calls.size());
            }
        }
        // No rows: no record, no error, last; a single answer has its record.
        {
            const int id = NextId();
            Script(id, {q.form == SQuery::BankRows ? "Y|1|" : "Y|0|", {}, {}});
            const auto calls = Run(id, [&] { return q.send(Api(), id); });
            ASSERT_EQ(calls.size(), 1u) << "no rows";
            EXPECT_EQ(calls[0].hasRecord, single);
            EXPECT_EQ(calls[0].errorId, 0);
            EXPECT_TRUE(calls[0].last);
        }
        // Refused by the gateway: its code and text.
        {
            const int id = NextId();
            Script(id, {"N|31|refused", {}, {}});
            const auto calls = Run(id, [&] { return q.send(Api(), id); });
            ASSERT_EQ(calls.size(), 1u) << "refused";
            EXPECT_FALSE(calls[0].hasRecord);
            EXPECT_EQ(calls[0].errorId, 31);
            EXPECT_EQ(calls[0].errorMsg, "refused");
            EXPECT_TRUE(calls[0].last);
        }
        // Cut off: before the answer, or at the second record fetch. The
        // rows before the cut are delivered (a transfer query delivers its
        // rows only once it has them all), then the transport's error.
        {
            const int id = NextId();
            if (single) {
                ovsim::SReply reply = Reply(q, {GoodRow()});
                reply.fault.cut = true;
                Script(id, reply);
            } else {
                ScriptCut(id, Reply(q, {GoodRow(), GoodRow(), GoodRow()}), 2);
            }
            const auto calls = Run(id, [&] { return q.send(Api(), id); });
            const size_t delivered = single || q.form == SQuery::Filtered ? 0 : 1;
            ASSERT_EQ(calls.size(), delivered + 1) << "cut";
            for (size_t i = 0; i < delivered; ++i) {
                EXPECT_TRUE(calls[i].hasRecord);
                EXPECT_FALSE(calls[i].last);
            }
            EXPECT_FALSE(calls.back().hasRecord);
            EXPECT_NE(calls.back().errorId, 0);
            EXPECT_TRUE(calls.back().last);
        }
    }
}

TEST_F(TradingQueryEndings, MalformedAnswerLinesGiveBlanksCutsAndZeros)
{
    // Each kind of line, and what a text field and a number field read from
    // it: an int beyond its range saturates, a text is cut to its width.
    enum EKind { Short, Overlong, NonNumeric, Huge };
    struct SLine {
        EKind kind;
        const char* name;
        std::string row;
    };
    std::string overlong;
    std::string nonNumeric;
    std::string huge;
    for (int k = 3; k <= 80; ++k) {
        overlong += std::string(100, 'L') + "|";  // far beyond what a message holds
        nonNumeric += "x" + std::to_string(k) + "|";
        huge += "99999999999999999999|";
    }
    const SLine lines[] = {
        {Short, "short", ""},
        {Overlong, "overlong", overlong},
        {NonNumeric, "non-numeric", nonNumeric},
        {Huge, "huge", huge},
    };
    for (const SQuery& q : Queries()) {
        for (const SLine& line : lines) {
            SCOPED_TRACE(std::string(q.name) + ", " + line.name);
            const int id = NextId();
            Script(id, Reply(q, {line.row}));
            const auto calls = Run(id, [&] { return q.send(Api(), id); });
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_TRUE(calls[0].last);
            EXPECT_EQ(calls[0].errorId, 0);
            if (q.form == SQuery::Filtered) {
                EXPECT_FALSE(calls[0].hasRecord);  // no such line is a transfer
                continue;
            }
            ASSERT_TRUE(calls[0].hasRecord);
            // A single answer's data begin one field further right.
            const int shift = q.form == SQuery::Single ? 1 : 0;
            if (q.text) {
                std::string want;
                switch (line.kind) {
                case Short:
                    want = " ";
                    break;
                case Overlong:
                    want = std::string(100, 'L');
                    break;
                case NonNumeric:
                    want = "x" + std::to_string(q.textField - shift);
                    break;
                case Huge:
                    want = std::string(20, '9');
                    break;
                }
                if (want.size() > q.width - 1) {
                    want.resize(q.width - 1);
                }
                EXPECT_EQ(q.text(calls[0]), want) << "text of field " << q.textField;
            }
            if (q.number) {
                const double big = q.isInt ? INT_MAX : 1e20;
                EXPECT_EQ(q.number(calls[0]), line.kind == Huge ? big : 0.0) << "number of field " << q.numberField;
            }
        }
    }
}

// The query waits in the library until the login has completed. (Its line
// is made when it is asked, so it names its customer itself: a query that
// takes the customer from the login would name none.)
TEST_F(TradingQueryEndings, AQueryBeforeTheLoginIsAnsweredAfterIt)
{
    CQueryRecorder spi;
    ovroad::SInstanceSettings unsubscribed;
    unsubscribed.subscribe = false;
    CQarelFtdcTraderApi* api = ovroad::StartInstance(FlowPath(), spi, Front(), unsubscribed);
    ASSERT_NE(api, nullptr);
    ASSERT_TRUE(spi.WaitFor([&] { return spi.Connections() > 0; }));
    const int id = NextId();
    Script(id, ovsim::SReply::Rows({Row(55, {{3, "early"}})}));
    auto query = InvestorFilter<CQarelFtdcQryOrderField>();
    std::strcpy(query.InvestorID, "10002");
    EXPECT_EQ(api->ReqQryOrder(&query, id), 0);
    CQarelFtdcReqUserLoginField login{};
    std::strcpy(login.BrokerID, kBroker);
    std::strcpy(login.UserID, "10002");
    std::strcpy(login.Password, "123456");
    ASSERT_EQ(api->ReqUserLogin(&login, 1), 0);
    EXPECT_TRUE(spi.WaitFor([&] { return spi.HasLast(id); }));
    const int logins = spi.Read([&] { return spi.Logins(); });
    const auto calls = spi.CallsOf(id);
    api->Release();
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].errorId, 0) << calls[0].errorMsg;
    EXPECT_STREQ(calls[0].As<CQarelFtdcOrderField>().InvestorID, "early");
    EXPECT_TRUE(calls[0].last);
}

}  // namespace
}  // namespace querytest
