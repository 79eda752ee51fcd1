/*
 * OVTradeAPI public headers: query filters of the trader interface.
 *
 * Each ReqQry... operation of CQarelFtdcTraderApi takes one of these records
 * to say what to look for.  Only some fields reach the gateway; the others are
 * written to the call log and otherwise ignored, so leaving them empty never
 * changes an answer.  A few filters belong to queries that the library does
 * not carry out; they are declared so that the calls compile and can be
 * logged.  The caller owns the record; the library copies it before the call
 * returns.
 *
 * Layout: text fields are fixed-width GBK strings ending in a NUL, so a
 * char[n] holds at most n - 1 characters; records use the compiler's natural
 * alignment and must not be packed.  Plain C++98, no system header.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 */
#ifndef OVTRADEAPI_OV_FIELDS_QUERY_H
#define OVTRADEAPI_OV_FIELDS_QUERY_H

namespace OrvantisAPI {

/* Which orders to list; used by ReqQryOrder. */
struct CQarelFtdcQryOrderField
{
    char BrokerID[11];        // broker code
    char InvestorID[13];      // investor number
    char InstrumentID[81];    // instrument; the gateway receives its exchange
    char ExchangeID[9];       // written to the call log only
    char ExchangeOrderID[21]; // the exchange's order number to look for
    char InsertTimeStart[9];  // written to the call log only
    char InsertTimeEnd[9];    // written to the call log only
};

/* Which trades to list; used by ReqQryTrade. */
struct CQarelFtdcQryTradeField
{
    char BrokerID[11];      // broker code
    char InvestorID[13];    // investor number
    char InstrumentID[81];  // instrument, sent together with its exchange
    char ExchangeID[9];     // written to the call log only
    char TradeID[21];       // written to the call log only
    char TradeTimeStart[9]; // earliest trade time to include
    char TradeTimeEnd[9];   // latest trade time to include
};

/* Which positions to list; used by ReqQryInvestorPosition. */
struct CQarelFtdcQryInvestorPositionField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument to look for
};

/* Which fund account to report; used by ReqQryTradingAccount. */
struct CQarelFtdcQryTradingAccountField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    char CurrencyID[4];  // "RMB", "USD" or "HKD"; the library sends the gateway's number for it
};

/* Which investor to describe; used by ReqQryInvestor. */
struct CQarelFtdcQryInvestorField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
};

/* Which trading codes to list; used by ReqQryTradingCode. */
struct CQarelFtdcQryTradingCodeField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    char ExchangeID[9];  // exchange, translated to the gateway's code by the library
    char ClientCode[11]; // written to the call log only
    char ClientCodeType; // written to the call log only
};

/* Which instrument's margin rates to report; used by ReqQryInstrumentMarginRate. */
struct CQarelFtdcQryInstrumentMarginRateField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument; its exchange and product go with it
    char HedgeFlag;        // not sent; repeated in every answer record
};

/* Which instrument's commission rates to report; used by ReqQryInstrumentCommissionRate. */
struct CQarelFtdcQryInstrumentCommissionRateField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument; its exchange and product go with it
};

/* Which exchange to describe; used by ReqQryExchange. */
struct CQarelFtdcQryExchangeField
{
    char ExchangeID[9]; // exchange code
};

/* Which products to list; used by ReqQryProduct. */
struct CQarelFtdcQryProductField
{
    char ProductID[81]; // product code
    char ProductKind;   // product class ('0' or '1'), translated to the gateway's code by the library
};

/* Which instruments to list; used by ReqQryInstrument, which the library
 * answers from the instruments it loaded at login. */
struct CQarelFtdcQryInstrumentField
{
    char InstrumentID[81];         // instrument code
    char ExchangeID[9];            // exchange code
    char ExchangeInstrumentID[31]; // written to the call log only
    char ProductID[81];            // written to the call log only
};

/* Which instrument's market snapshot to report; used by ReqQryDepthMarketData. */
struct CQarelFtdcQryDepthMarketDataField
{
    char InstrumentID[81]; // instrument code
};

/* Which settlement statement to fetch; used by ReqQrySettlementInfo. */
struct CQarelFtdcQrySettlementInfoField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    char TradingDay[9];  // trading day the statement belongs to
};

/* Which position details to list; used by ReqQryInvestorPositionDetail. */
struct CQarelFtdcQryInvestorPositionDetailField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument to look for
};

/* Whose notices to list; used by ReqQryNotice. */
struct CQarelFtdcQryNoticeField
{
    char BrokerID[11]; // broker code
};

/* Whose settlement confirmation to report; used by ReqQrySettlementInfoConfirm,
 * which the library answers by itself. */
struct CQarelFtdcQrySettlementInfoConfirmField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
};

/* Which combination positions to list; used by ReqQryInvestorPositionCombineDetail. */
struct CQarelFtdcQryInvestorPositionCombineDetailField
{
    char BrokerID[11];         // broker code
    char InvestorID[13];       // investor number
    char CombInstrumentID[81]; // combination instrument to look for
};

/* Whose monitoring-centre account key to report; used by ReqQryCFMMCTradingAccountKey. */
struct CQarelFtdcQryCFMMCTradingAccountKeyField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
};

/* Which warehouse-receipt offsets to list; used by ReqQryEWarrantOffset. */
struct CQarelFtdcQryEWarrantOffsetField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char ExchangeID[9];    // written to the call log only
    char InstrumentID[81]; // instrument to look for
};

/* Which exchange margin rates to report; used by ReqQryExchangeMarginRate. */
struct CQarelFtdcQryExchangeMarginRateField
{
    char BrokerID[11];     // broker code
    char InstrumentID[81]; // instrument; repeated in every answer record
    char HedgeFlag;        // not sent: '1', '2' or '3' picks which of each answer row's rates are delivered
};

/* Which option commission rates to report; used by ReqQryOptionInstrCommRate. */
struct CQarelFtdcQryOptionInstrCommRateField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // option; its exchange and product go with it
};

/* Which exercise orders to list; used by ReqQryExecOrder. */
struct CQarelFtdcQryExecOrderField
{
    char BrokerID[11];            // broker code
    char InvestorID[13];          // investor number
    char InstrumentID[81];        // instrument to look for
    char ExchangeID[9];           // written to the call log only
    char ExchangeExecOrderID[21]; // written to the call log only
    char InsertTimeStart[9];      // written to the call log only
    char InsertTimeEnd[9];        // written to the call log only
};

/* Which quotes to list; used by ReqQryQuote. */
struct CQarelFtdcQryQuoteField
{
    char BrokerID[11];        // broker code
    char InvestorID[13];      // investor number
    char InstrumentID[81];    // instrument to look for
    char ExchangeID[9];       // written to the call log only
    char ExchangeQuoteID[21]; // the exchange's quote number to look for
    char InsertTimeStart[9];  // earliest insert time to include
    char InsertTimeEnd[9];    // latest insert time to include
};

/* Which bank transfers to list; used by ReqQryTransferSerial. */
struct CQarelFtdcQryTransferSerialField
{
    char BrokerID[11];     // broker code
    char AccountID[13];    // fund account
    char BankID[4];        // written to the call log only
    char ReservedText1[4]; // unused
};

/* Which bank account links to list; used by ReqQryAccountregister. */
struct CQarelFtdcQryAccountregisterField
{
    char BrokerID[11];     // broker code
    char AccountID[13];    // written to the call log only
    char BankID[4];        // written to the call log only
    char ReservedText1[9]; // unused
};

/* Which contracted banks to list; used by ReqQryContractBank. */
struct CQarelFtdcQryContractBankField
{
    char BrokerID[11];    // broker code
    char BankID[4];       // written to the call log only
    char BankBranchNo[5]; // written to the call log only
};

/* Whose trading notices to list; used by ReqQryTradingNotice. */
struct CQarelFtdcQryTradingNoticeField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number, sent
};

/* Whose broker trading parameters to report; used by ReqQryBrokerTradingParams. */
struct CQarelFtdcQryBrokerTradingParamsField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number, sent
};

/* Which broker algorithms to report; used by ReqQryBrokerTradingAlgos, which
 * the library answers by itself. */
struct CQarelFtdcQryBrokerTradingAlgosField
{
    char BrokerID[11];     // broker code, repeated in the answer
    char ExchangeID[9];    // exchange code, repeated in the answer
    char InstrumentID[81]; // instrument code, repeated in the answer
};

/* Filter of ReqQryTransferBank; the library does not carry out this query. */
struct CQarelFtdcQryTransferBankField
{
    char BankID[4];       // written to the call log only
    char BankBranchNo[5]; // written to the call log only
};

/* Filter of ReqQryInvestorProductGroupMargin; the library does not carry out
 * this query. */
struct CQarelFtdcQryInvestorProductGroupMarginField
{
    char BrokerID[11];       // written to the call log only
    char InvestorID[13];     // written to the call log only
    char ProductGroupID[81]; // written to the call log only
    char HedgeFlag;          // written to the call log only
};

/* Filter of ReqQryExchangeMarginRateAdjust; the library does not carry out
 * this query. */
struct CQarelFtdcQryExchangeMarginRateAdjustField
{
    char BrokerID[11];     // written to the call log only
    char InstrumentID[81]; // written to the call log only
    char HedgeFlag;        // written to the call log only
};

/* Filter of ReqQryOptionInstrTradeCost; the library does not carry out this
 * query. */
struct CQarelFtdcQryOptionInstrTradeCostField
{
    char BrokerID[11];      // written to the call log only
    char InvestorID[13];    // written to the call log only
    char InstrumentID[81];  // written to the call log only
    char HedgeFlag;         // written to the call log only
    double InputPrice;      // written to the call log only
    double UnderlyingPrice; // written to the call log only
};

/* Filter of ReqQryExchangeRate; the library does not carry out this query. */
struct CQarelFtdcQryExchangeRateField
{
    char BrokerID[11];      // written to the call log only
    char FromCurrencyID[4]; // written to the call log only
    char ToCurrencyID[4];   // written to the call log only
};

/* Filter of ReqQryForQuote; the library does not carry out this query. */
struct CQarelFtdcQryForQuoteField
{
    char BrokerID[11];       // written to the call log only
    char InvestorID[13];     // written to the call log only
    char InstrumentID[81];   // written to the call log only
    char ExchangeID[9];      // written to the call log only
    char InsertTimeStart[9]; // written to the call log only
    char InsertTimeEnd[9];   // written to the call log only
};

} // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_FIELDS_QUERY_H */
