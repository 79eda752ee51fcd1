// The reference-data and market queries through the public interface
// against the simulated exchange: the answers the library gives itself
// (broker algorithms, settlement confirmation, instruments), the gateway's
// exchanges, products, trading codes and broker parameters, and the market
// snapshots of one instrument and of all, with the settlement rule.
#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "query_road.h"

namespace ovtest {
namespace {

class ReferenceQueries : public QueryRoad {};

TEST_F(ReferenceQueries, AnswersTheLibraryGivesItself)
{
    struct SAlgo {
        const char* exchange;
        char code;
    };
    const SAlgo algos[] = {{"DCE", '2'}, {"CZCE", '3'}, {"SHFE", '1'}, {"", '1'}, {"DCEX", '1'}};
    std::vector<SCase> cases;
    for (const SAlgo& a : algos) {
        cases.push_back({a.exchange,
                         0,
                         {},
                         [&a](CQarelFtdcTraderApi& api, int id) {
                             CQarelFtdcQryBrokerTradingAlgosField q{};
                             ov::SetText(q.BrokerID, "BRG");
                             ov::SetText(q.ExchangeID, a.exchange);
                             ov::SetText(q.InstrumentID, "SR601");
                             return api.ReqQryBrokerTradingAlgos(&q, id);
                         },
                         {},
                         [&a](const std::vector<SCall>& calls) {
                             CQarelFtdcBrokerTradingAlgosField e{};
                             ov::SetText(e.BrokerID, "BRG");
                             ov::SetText(e.ExchangeID, a.exchange);
                             ov::SetText(e.InstrumentID, "SR601");
                             e.PositionAlgorithmCode = a.code;
                             e.MarginRateAlgorithmCode = a.code;
                             e.AccountAlgorithmCode = a.code;
                             ExpectRecord(Records<CQarelFtdcBrokerTradingAlgosField>(calls, 1)[0], e);
                         }});
    }
    const std::string day = Day();
    cases.push_back({"settlement confirmation",
                     0,
                     {},
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQrySettlementInfoConfirmField q{};
                         ov::SetText(q.BrokerID, "BRS");
                         ov::SetText(q.InvestorID, "INS");
                         return api.ReqQrySettlementInfoConfirm(&q, id);
                     },
                     {},
                     [&](const std::vector<SCall>& calls) {
                         CQarelFtdcSettlementInfoConfirmField e{};
                         ov::SetText(e.BrokerID, "BRS");
                         ov::SetText(e.InvestorID, "INS");
                         ov::SetText(e.ConfirmDate, day);
                         ExpectRecord(Records<CQarelFtdcSettlementInfoConfirmField>(calls, 1)[0], e);
                     }});
    cases.push_back({"instruments of an exchange",
                     0,
                     {},
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryInstrumentField q{};
                         ov::SetText(q.ExchangeID, "SHFE");
                         return api.ReqQryInstrument(&q, id);
                     },
                     {},
                     [](const std::vector<SCall>& calls) {
                         // The table's entries of the exchange, products among them.
                         std::vector<std::string> ids;
                         for (const auto& r : Records<CQarelFtdcInstrumentField>(calls, calls.size())) {
                             EXPECT_STREQ(r.ExchangeID, "SHFE");
                             ids.emplace_back(r.InstrumentID);
                         }
                         EXPECT_NE(std::find(ids.begin(), ids.end(), "cu2601"), ids.end());
                         EXPECT_NE(std::find(ids.begin(), ids.end(), "au2606"), ids.end());
                         EXPECT_EQ(std::find(ids.begin(), ids.end(), "IF2601"), ids.end());
                     }});
    const auto sent = [this](int function) {
        size_t n = 0;
        for (const auto& line : m_sim.Lines()) {
            n += line.function == function ? 1 : 0;
        }
        return n;
    };
    const size_t instrumentLines = sent(6018);  // the login's own
    Run(cases, 100);
    EXPECT_EQ(sent(1001), 0u);
    EXPECT_EQ(sent(1002), 0u);
    EXPECT_EQ(sent(6018), instrumentLines);
}

TEST_F(ReferenceQueries, ExchangesProductsTradingCodesAndBrokerParameters)
{
    std::vector<SCase> cases;
    cases.push_back({"exchanges",
                     6038,
                     ovsim::SReply::Rows({Row({{3, "ZJ"}}), Row({{3, "QQ"}})}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryExchangeField q{};
                         ov::SetText(q.ExchangeID, "CFFEX");
                         return api.ReqQryExchange(&q, id);
                     },
                     {"R", nullptr, nullptr, "6038", kBroker, kProduct, kUser, kPassword, "ZJ"},
                     [](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcExchangeField>(calls, 2);
                         CQarelFtdcExchangeField e{};
                         ov::SetText(e.ExchangeID, "CFFEX");
                         ov::SetText(e.ExchangeName, V(4));
                         e.ExchangeAttribute = '0';
                         ExpectRecord(records[0], e);
                         ov::SetText(e.ExchangeID, "");  // a code the exchange table does not hold
                         ExpectRecord(records[1], e);
                     }});
    cases.push_back({"an exchange the library does not know",
                     6038,
                     ovsim::SReply::Rows({Row({{3, "SQ"}})}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryExchangeField q{};
                         ov::SetText(q.ExchangeID, "NOPE");
                         return api.ReqQryExchange(&q, id);
                     },
                     {"R", nullptr, nullptr, "6038", kBroker, kProduct, kUser, kPassword, ""},
                     [](const std::vector<SCall>& calls) {
                         EXPECT_STREQ(Records<CQarelFtdcExchangeField>(calls, 1)[0].ExchangeID, "SHFE");
                     }});

    cases.push_back({"products",
                     6168,
                     ovsim::SReply::Rows({Row({{3, "SQ"}, {14, "0"}, {17, "1"}, {20, "0.2"}}),
                                          Row({{3, "ZJ"}, {14, "1"}, {17, "9"}, {20, "x"}})}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryProductField q{};
                         ov::SetText(q.ProductID, "cu");
                         q.ProductKind = '1';
                         return api.ReqQryProduct(&q, id);
                     },
                     {"R", nullptr, nullptr, "6168", kBroker, kProduct, kUser, kPassword, "", "a", "0", "", "cu"},
                     [](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcProductField>(calls, 2);
                         CQarelFtdcProductField e{};
                         ov::SetText(e.ProductID, V(5));
                         ov::SetText(e.ProductName, V(6));
                         ov::SetText(e.ExchangeID, "SHFE");
                         e.ProductKind = '1';
                         e.ContractMultiplier = 7;
                         e.PriceTick = 0.2;
                         e.MaxMarketOrderVolume = 9;
                         e.MinMarketOrderVolume = 8;
                         e.MaxLimitOrderVolume = 10;
                         e.MinLimitOrderVolume = 8;
                         e.PositionType = '1';
                         ov::SetText(e.TradeCurrencyID, "RMB");
                         ov::SetText(e.ExchangeProductID, V(4));
                         ExpectRecord(records[0], e);
                         ov::SetText(e.ExchangeID, "CFFEX");
                         e.ProductKind = '0';
                         e.PriceTick = 0;
                         ov::SetText(e.TradeCurrencyID, "\xA3\xA4");  // the mark of a currency without a name
                         ExpectRecord(records[1], e);
                     }});
    cases.push_back({"products of no kind",
                     6168,
                     ovsim::SReply::Rows({}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryProductField q{};
                         return api.ReqQryProduct(&q, id);
                     },
                     {"R", nullptr, nullptr, "6168", kBroker, kProduct, kUser, kPassword, "", "a", "", "", ""},
                     [](const std::vector<SCall>& calls) {
                         ASSERT_EQ(calls.size(), 1u);
                         EXPECT_FALSE(calls[0].hasRecord);
                     }});

    cases.push_back({"trading codes",
                     6040,
                     ovsim::SReply::Rows({Row({{4, "SQ"}, {6, "2"}, {8, "0"}}), Row({{4, "ZJ"}, {6, "2"}, {8, "1"}}),
                                          Row({{4, "SQ"}, {6, "1"}, {8, "2"}})}),
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryTradingCodeField q{};
                         ov::SetText(q.BrokerID, "BRT");
                         ov::SetText(q.InvestorID, kUser);
                         ov::SetText(q.ExchangeID, "SHFE");
                         return api.ReqQryTradingCode(&q, id);
                     },
                     {"R", nullptr, nullptr, "6040", "BRT", kProduct, kUser, kPassword, "SQ"},
                     [](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcTradingCodeField>(calls, 3);
                         CQarelFtdcTradingCodeField e{};
                         ov::SetText(e.InvestorID, V(3));
                         ov::SetText(e.BrokerID, kBroker);
                         ov::SetText(e.ClientCode, V(5));
                         ov::SetText(e.ExchangeID, "SHFE");
                         e.IsActive = '2';
                         e.ClientCodeType = '1';
                         ExpectRecord(records[0], e);
                         ov::SetText(e.ExchangeID, "CFFEX");
                         e.IsActive = '1';  // always, on this exchange
                         e.ClientCodeType = '3';
                         ExpectRecord(records[1], e);
                         ov::SetText(e.ExchangeID, "SHFE");
                         e.ClientCodeType = '2';
                         ExpectRecord(records[2], e);
                     }});

    const auto params = [](char algorithm) {
        CQarelFtdcBrokerTradingParamsField e{};
        ov::SetText(e.BrokerID, kBroker);
        ov::SetText(e.InvestorID, kUser);
        e.MarginPriceKind = '4';
        e.Algorithm = algorithm;
        e.AvailableWithCloseProfit = '0';
        return e;
    };
    const auto sendParams = [](CQarelFtdcTraderApi& api, int id) {
        CQarelFtdcQryBrokerTradingParamsField q{};
        ov::SetText(q.BrokerID, "BRP");
        ov::SetText(q.InvestorID, kUser);
        return api.ReqQryBrokerTradingParams(&q, id);
    };
    const std::vector<const char*> paramsLine = {"R",   nullptr,   nullptr, "6026", "BRP",   kProduct,
                                                 kUser, kPassword, "2",     "",     "ACCFRZ"};
    cases.push_back({"broker parameters", 6026, ovsim::SReply::Rows({Row({{5, "T1"}}), Row({{5, "T10"}})}), sendParams,
                     paramsLine, [&](const std::vector<SCall>& calls) {
                         const auto records = Records<CQarelFtdcBrokerTradingParamsField>(calls, 2);
                         ExpectRecord(records[0], params('2'));
                         ExpectRecord(records[1], params('1'));
                     }});
    cases.push_back({"broker parameters without rows", 6026, ovsim::SReply::Rows({}), sendParams, paramsLine,
                     [&](const std::vector<SCall>& calls) {
                         // The header itself is read as the record.
                         ExpectRecord(Records<CQarelFtdcBrokerTradingParamsField>(calls, 1)[0], params('1'));
                     }});
    Run(cases, 200);
}

// A market row with every field a value of its own; a single answer carries
// the same values one field further right.
class MarketQueries : public QueryRoad {
protected:
    void SetUp() override
    {
        QueryRoad::SetUp();
        m_cu = Instrument("cu2601", 90);
        ASSERT_GT(m_cu.ContractMultiplier, 1);
    }

    // The record of Row(base + set), as the row's fields give it, before the
    // settlement rule.
    CQarelFtdcDepthMarketDataField Expected() const
    {
        CQarelFtdcDepthMarketDataField e{};
        ov::SetText(e.TradingDay, V(45));
        ov::SetText(e.InstrumentID, "cu2601");
        ov::SetText(e.ExchangeID, "SHFE");
        ov::SetText(e.ExchangeInstrumentID, m_cu.ExchangeInstrumentID);
        e.LastPrice = D(11);
        e.PrevSettlementPrice = D(21);
        e.PrevClosePrice = D(7);
        e.PrevOpenInterest = D(44);
        e.OpenPrice = D(8);
        e.HighestPrice = D(9);
        e.LowestPrice = D(10);
        e.Volume = 10;
        e.Turnover = 300000;
        e.OpenInterest = D(25);
        e.ClosePrice = D(43);
        e.UpperLimitPrice = D(19);
        e.LowerLimitPrice = D(20);
        e.PrevDelta = D(49);
        e.CurrentDelta = D(48);
        ov::SetText(e.UpdateTime, V(46));
        e.UpdateMilliseconds = 500;
        e.BidPrice1 = D(15);
        e.BidVolume1 = 17;
        e.AskPrice1 = D(16);
        e.AskVolume1 = 18;
        e.BidPrice2 = D(28);
        e.BidVolume2 = 27;
        e.AskPrice2 = D(36);
        e.AskVolume2 = 35;
        e.BidPrice3 = D(30);
        e.BidVolume3 = 29;
        e.AskPrice3 = D(38);
        e.AskVolume3 = 37;
        e.BidPrice4 = D(32);
        e.BidVolume4 = 31;
        e.AskPrice4 = D(40);
        e.AskVolume4 = 39;
        e.BidPrice5 = D(34);
        e.BidVolume5 = 33;
        e.AskPrice5 = D(42);
        e.AskVolume5 = 41;
        return e;
    }

    static Overrides Base(Overrides set = {})
    {
        const Overrides base = {{3, "SQ"}, {5, "cu2601"}, {12, "10"}, {13, "300000"}, {22, "3000"}, {47, "15500"}};
        set.insert(base.begin(), base.end());  // the given values win
        return set;
    }

    CQarelFtdcInstrumentField m_cu{};
};

TEST_F(MarketQueries, OneInstrumentAndAllGiveTheSameRecordFromTheirFields)
{
    // From a second on, field 22 is the settlement and the average is the
    // turnover per lot and unit.
    CQarelFtdcDepthMarketDataField settled = Expected();
    settled.SettlementPrice = 3000;
    settled.AveragePrice = 300000.0 / 10 / m_cu.ContractMultiplier;

    std::vector<SCase> cases;
    cases.push_back({"one instrument",
                     6017,
                     ovsim::SReply{"Y|" + Row(Base()), {}, {}},
                     [](CQarelFtdcTraderApi& api, int id) {
                         CQarelFtdcQryDepthMarketDataField q{};
                         ov::SetText(q.InstrumentID, "cu2601");
                         return api.ReqQryDepthMarketData(&q, id);
                     },
                     {"R", nullptr, nullptr, "6017", kBroker, kProduct, kUser, kPassword, "SQ", "cu2601", "1"},
                     [&](const std::vector<SCall>& calls) {
                         ExpectRecord(Records<CQarelFtdcDepthMarketDataField>(calls, 1)[0], settled);
                     }});

    // Below a second field 22 is the average and there is no settlement;
    // empty prices are the largest double, empty volumes 0.
    CQarelFtdcDepthMarketDataField early = Expected();
    early.SettlementPrice = DBL_MAX;
    early.AveragePrice = 3000;
    CQarelFtdcDepthMarketDataField earlyBlank = early;
    earlyBlank.AveragePrice = DBL_MAX;
    earlyBlank.LastPrice = DBL_MAX;
    earlyBlank.BidVolume1 = 0;
    earlyBlank.UpdateMilliseconds = -500;
    CQarelFtdcDepthMarketDataField noVolume = settled;
    noVolume.Volume = 0;
    noVolume.AveragePrice = DBL_MAX;
    for (const char* instrument : {"", " "}) {
        cases.push_back(
            {instrument,
             6150,
             ovsim::SReply::Rows({Row(Base()), Row(Base({{47, "500"}})),
                                  Row(Base({{47, "-1500"}, {22, ""}, {11, " "}, {17, ""}})), Row(Base({{12, "0"}}))}),
             [instrument](CQarelFtdcTraderApi& api, int id) {
                 CQarelFtdcQryDepthMarketDataField q{};
                 ov::SetText(q.InstrumentID, instrument);
                 return api.ReqQryDepthMarketData(&q, id);
             },
             {"R", nullptr, nullptr, "6150", kBroker, kProduct, kUser, kPassword},
             [&](const std::vector<SCall>& calls) {
                 const auto records = Records<CQarelFtdcDepthMarketDataField>(calls, 4);
                 ExpectRecord(records[0], settled);
                 ExpectRecord(records[1], early);
                 ExpectRecord(records[2], earlyBlank);
                 ExpectRecord(records[3], noVolume);
             }});
    }
    Run(cases, 300);
}

}  // namespace
}  // namespace ovtest
