/*
 * OVTradeAPI public headers: records of the Xtr extension.
 *
 * The requests of COVXtrApi and the answers and pushes of COVXtrSpi carry
 * these records: open and combination positions, cancelling many orders in one
 * request, close and combination strategies, trading notices, the user's
 * product URL block, cross rates and match orders.  Fields that only the
 * gateway gives a meaning have neutral names (Text1, Code1, Number1,
 * Amount1 ...) and are moved between the record and the command or answer
 * line untouched.  Buy/sell, open/close and hedge codes are the interface's
 * own and are translated to the gateway's code by the library.  The
 * open-position answer uses CQarelFtdcInvestorPositionDetailField of the
 * position records.  A request record is owned by the caller and copied before
 * the call returns; a record passed to a callback lives only during the call.
 *
 * Layout: text fields are fixed-width GBK strings ending in a NUL, so a
 * char[n] holds at most n - 1 characters; records use the compiler's natural
 * alignment and must not be packed.  Plain C++98, no system header.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 */
#ifndef OVTRADEAPI_OV_FIELDS_XTR_H
#define OVTRADEAPI_OV_FIELDS_XTR_H

namespace OrvantisAPI {

/* Whose open positions to list; used by ReqQueryInvestorOpenPosition. */
struct COVQryInvestorOpenPositionField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // written to the call log only
};

/* Filter of ReqQueryInvestorOpenCombinePosition, which the library answers
 * from the combination positions it holds; no field is sent. */
struct COVQryInvestorOpenCombinePositionField
{
    char BrokerID[11];     // written to the call log only
    char InvestorID[13];   // written to the call log only
    char InstrumentID[81]; // written to the call log only
};

/* One open combination position leg, laid out like
 * CQarelFtdcInvestorPositionCombineDetailField; answer of
 * OnRspQryInvestorOpenCombinePosition.  The library keeps these records by
 * combination instrument. */
struct COVInvestorOpenCombinePositionField
{
    char TradingDay[9];          // trading day
    char OpenDate[9];            // date the position was opened
    char ExchangeID[9];          // exchange of the instrument
    int SettlementNo;            // settlement number
    char BrokerID[11];           // broker code
    char InvestorID[13];         // investor number
    char CombinationTradeID[21]; // trade number of the combination
    char TradeID[21];            // trade number of the leg
    char InstrumentID[81];       // leg instrument
    char HedgeFlag;              // '1' speculation, '2' arbitrage, '3' hedge
    char Direction;              // buy/sell: '0' buy, '1' sell
    int TotalAmount;             // number of lots
    double Margin;               // margin charged
    double ExchangeMarginAmount; // margin charged by the exchange
    double MarginRateByAmount;   // margin rate by money
    double MarginRateByVolume;   // margin rate by lot
    int LegID;                   // leg number within the combination
    int LegMultiple;             // leg multiple
    char CombInstrumentID[81];   // combination instrument; the key the library keeps it under
    int TradeGroupID;            // trade group number
};

/* One order to cancel; an entry of COVBulkCancelOrderField::Keys. */
struct COVBulkCancelKeyField
{
    char OrderRef[13];        // order reference
    int FrontID;              // front number of the order
    int SessionID;            // session number of the order
    char ExchangeID[9];       // exchange; for an order the library knows it is translated to the gateway's code
    char ExchangeOrderID[21]; // written to the call log only
};

/* Up to twenty orders to cancel in one request; used by ReqBulkCancelOrder and
 * returned in OnRspBulkCancelOrder when the request fails. */
struct COVBulkCancelOrderField
{
    char BrokerID[11];              // broker code
    char InvestorID[13];            // investor number
    char UserID[16];                // written to the call log only
    char ActionFlag;                // '0' calls function 6131, any other value 6132
    int nCount;                     // entries of Keys in use, at most 20
    COVBulkCancelKeyField Keys[20]; // the orders, cancelled in this order
};

/* Filter of ReqQryCloseStrategy; the login's broker and user are sent instead. */
struct COVQryCloseStrategyField
{
    char BrokerID[11];   // written to the call log only
    char InvestorID[13]; // written to the call log only
};

/* A close strategy of an exchange; answer of OnRspQryCloseStrategy. */
struct COVCloseStrategyField
{
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char StrategyName[61]; // name of the strategy
    char StrategyCode;     // fifth character of a text of the answer
};

/* Which combination strategies to list; used by ReqQryCombStrategy. */
struct COVQryCombStrategyField
{
    char BrokerID[11];   // written to the call log only
    char InvestorID[13]; // written to the call log only
    char ProductKind;    // product class ('0' or '1'), translated to the gateway's code by the library
    char ExchangeID[9];  // exchange, translated to the gateway's code by the library
    char Text1[4];       // passed through as is
    char Code1;          // passed through as is
};

/* A combination strategy with up to four legs; answer of OnRspQryCombStrategy. */
struct COVCombStrategyField
{
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char Text1[4];         // from the answer
    char Code1;            // from the answer
    char Code2;            // from the answer
    char Text2[5];         // first character of an answer field
    int LegCount;          // number of legs
    char Leg1Code1;        // leg 1: from the answer
    char Leg1Code2;        // leg 1: from the answer
    double Leg1Price1;     // leg 1: from the answer
    char Leg1Code3;        // leg 1: from the answer
    double Leg1Price2;     // leg 1: from the answer
    char Leg2Code1;        // leg 2: from the answer
    char Leg2Code2;        // leg 2: from the answer
    double Leg2Price1;     // leg 2: from the answer
    char Leg2Code3;        // leg 2: from the answer
    double Leg2Price2;     // leg 2: from the answer
    char Leg3Code1;        // leg 3: from the answer
    char Leg3Code2;        // leg 3: from the answer
    double Leg3Price1;     // leg 3: from the answer
    char Leg3Code3;        // leg 3: from the answer
    double Leg3Price2;     // leg 3: from the answer
    char Leg4Code1;        // leg 4: from the answer
    char Leg4Code2;        // leg 4: from the answer
    double Leg4Price1;     // leg 4: from the answer
    char Leg4Code3;        // leg 4: from the answer
    double Leg4Price2;     // leg 4: from the answer
    char StrategyName[81]; // name of the strategy
};

/* Which option combination strategies to list; used by ReqQryOptionCombStrategy. */
struct COVQryOptionCombStrategyField
{
    char BrokerID[11];   // written to the call log only
    char InvestorID[13]; // written to the call log only
    char ExchangeID[9];  // exchange, translated to the gateway's code by the library
    char Text1[4];       // passed through as is
    char Direction;      // buy/sell: '0' buy, '1' sell
    char OffsetFlags[5]; // open/close in the first character: '0' open, '1' close, '3' close today
};

/* An option combination strategy with up to four legs; answer of
 * OnRspQryOptionCombStrategy. */
struct COVOptionCombStrategyField
{
    char ExchangeID[9]; // exchange, found from the answer's exchange code
    char Text1[4];      // from the answer
    char Code1;         // from the answer
    char Text2[5];      // from the answer
    int LegCount;       // number of legs
    char Leg1Code1;     // leg 1: from the answer
    char Leg1Code2;     // leg 1: from the answer
    char Leg1Code3;     // leg 1: from the answer
    char Leg1Code4;     // leg 1: from the answer
    char Leg1Code5;     // leg 1: never filled by the library
    double Leg1Price1;  // leg 1: from the answer
    double Leg1Price2;  // leg 1: from the answer
    char Leg2Code1;     // leg 2: from the answer
    char Leg2Code2;     // leg 2: from the answer
    char Leg2Code3;     // leg 2: from the answer
    char Leg2Code4;     // leg 2: from the answer
    char Leg2Code5;     // leg 2: from the answer
    double Leg2Price1;  // leg 2: from the answer
    double Leg2Price2;  // leg 2: from the answer
    char Leg3Code1;     // leg 3: from the answer
    char Leg3Code2;     // leg 3: from the answer
    char Leg3Code3;     // leg 3: from the answer
    char Leg3Code4;     // leg 3: from the answer
    char Leg3Code5;     // leg 3: from the answer
    double Leg3Price1;  // leg 3: from the answer
    double Leg3Price2;  // leg 3: from the answer
    char Leg4Code1;     // leg 4: from the answer
    char Leg4Code2;     // leg 4: from the answer
    char Leg4Code3;     // leg 4: from the answer
    char Leg4Code4;     // leg 4: from the answer
    char Leg4Code5;     // leg 4: from the answer
    double Leg4Price1;  // leg 4: from the answer
    double Leg4Price2;  // leg 4: from the answer
    char Code2;         // from the answer
};

/* Request of ReqXtr6093. */
struct COVReqXtr6093Field
{
    char Text1[4];      // passed through as is
    char CurrencyID[4]; // "RMB", "USD" or "HKD"; the library sends the gateway's number for it
};

/* Answer of OnRspXtr6093. */
struct COVRspXtr6093Field
{
    char Text1[9];      // from the answer
    char Text2[9];      // from the answer
    char Text3[9];      // from the answer
    char Text4[9];      // from the answer
    double Amount1;     // from the answer
    double Amount2;     // from the answer
    double Amount3;     // from the answer
    double Amount4;     // from the answer
    double Amount5;     // from the answer
    double Amount6;     // from the answer
    char CurrencyID[4]; // "RMB", "USD" or "HKD", from the gateway's currency number
};

/* Which trading notices to list; used by ReqXtr6090, answered through
 * OnRspXtr6090. */
struct COVReqXtr6090Field
{
    char BrokerID[11];   // unused: the login's broker code is sent
    char InvestorID[13]; // investor number
    char Code1;          // passed through as is; NUL is sent as a blank
    char Code2;          // '0' or '1' passed through; anything else is sent as a blank
    char Text1[9];       // passed through as is
    char Text2[9];       // passed through as is
};

/* A trading notice; pushed through OnRtnOVTradingNotice and listed by
 * OnRspXtr6090. */
struct COVTradingNoticeField
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // investor number
    char NoticeType;       // kind of notice (one character)
    char NoticeTitle[36];  // title
    char ContentText[501]; // body of the notice
    char NoticeDate[9];    // date sent
    char SendTime[9];      // time sent, "hh:mm:ss" put together from three fields
    int SequenceNo;        // sequence number
    char NoticeFlag;       // filled in query answers only
};

/* Which product URL block to fetch; used by ReqQryUserProductUrl. */
struct COVQryUserProductUrlField
{
    char BrokerID[11];          // written to the call log only
    char InvestorID[13];        // investor number
    char ClientProductInfo[11]; // product text
};

/* The user's product URL block; answer of OnRspQryUserProductUrl.  The
 * library keeps the last one it received. */
struct COVUserProductUrlField
{
    char BrokerID[11];  // from the answer
    char Text1[11];     // from the answer
    char Text2[21];     // from the answer
    char Text3[21];     // from the answer
    char Text4[24];     // from the answer
    double Number1;     // from the answer
    char Text5[9];      // from the answer
    char Text6[129];    // from the answer
    char UrlText[1025]; // the URL text
};

/* Which cross rates to list; used by ReqQryCrossRate. */
struct COVQryCrossRateField
{
    char BrokerID[11];  // unused
    char ExchangeID[9]; // exchange, translated to the gateway's code by the library
    char Text1[9];      // unused
};

/* A cross rate; answer of OnRspQryCrossRate. */
struct COVCrossRateField
{
    char BrokerID[11];     // broker code of the login
    char Text1[9];         // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // from the answer
    double Rate1;          // from the answer
    double Rate2;          // from the answer
};

/* A match-order request; used by ReqXtr6330 and returned in OnRspXtr6330
 * when it fails.  When it succeeds the application hears of it as a match
 * order through OnRtnMatchOrder. */
struct COVReqXtr6330Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // unused: the login's user number is sent
    char OrderRef[13];     // order reference, the last text of the request
    char UserID[16];       // unused
    char ExchangeID[9];    // exchange; the library sends its gateway code and trading codes
    char InstrumentID[81]; // combination instrument text, sent in its parts
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    int Volume;            // number of lots
    char Code1;            // passed through as is
    char Code2;            // passed through as is
    char ReservedText1[3]; // unused
    char Code3;            // passed through as is
    int Number1;           // passed through as is
    int Number2;           // passed through as is
};

/* Which match orders to list; used by ReqXtr6329, answered through
 * OnRspXtr6329. */
struct COVReqXtr6329Field
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // unused
    char ExchangeID[9];  // exchange; the library sends its gateway code and trading code
};

/* Request of ReqXtr6331. */
struct COVReqXtr6331Field
{
    char BrokerID[11];     // unused: the login's broker code is sent
    char InvestorID[13];   // unused
    char ExchangeID[9];    // exchange; the library sends its gateway code and trading codes
    char InstrumentID[81]; // combination instrument text, sent in its parts
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    char Code1;            // passed through as is
    char Code2;            // passed through as is
    char ReservedText1[3]; // unused
    char Code3;            // passed through as is
    char ReservedText2[3]; // unused
    int Number1;           // passed through as is
};

/* Answer of OnRspXtr6331. */
struct COVRspXtr6331Field
{
    char BrokerID[11];   // broker code of the login
    char InvestorID[13]; // investor number of the login
    int Number1;         // from the answer
    int Number2;         // from the answer
};

/* A match order; pushed through OnRtnMatchOrder and listed by OnRspXtr6329.
 * The library keeps them keyed by FrontID, SessionID and OrderRef. */
struct COVMatchOrderField
{
    char BrokerID[11];          // broker code of the login
    char InvestorID[13];        // investor number
    char InstrumentID[81];      // combination instrument, "<a> <b>&<c>" built from the answer
    char OrderRef[13];          // order reference
    char UserID[16];            // user number
    char Direction;             // buy/sell: '0' buy, '1' sell
    int Volume;                 // number of lots
    char LocalOrderNo[13];      // local number; filled from pushes only
    char ExchangeOrderID[21];   // the exchange's order number
    char InsertDate[9];         // date placed
    char InsertTime[9];         // time placed
    char UpdateTime[9];         // time of the last change
    char CancelTime[9];         // time cancelled
    char ActingUserID[16];      // user text from the answer
    int SequenceNo;             // from the answer
    int FrontID;                // front number of the order
    int SessionID;              // session number of the order
    char ClientProductInfo[11]; // product text
    int NoticeSequence;         // filled from pushes only
    char TradingDay[9];         // trading day
    char OrderSource;           // always '0'
    char OrderStatus;           // order status: '0' all traded, '1' part traded, '3' working, '5' cancelled, 'a' unknown
    char SubmitStatus;          // '0' being sent, '1' cancel being sent, '3' accepted, '4' rejected
    char OrderType;             // always '2'
    int TradedVolume;           // lots traded
    char ClientCode[11];        // trading code
    char ExchangeID[9];         // exchange of the instrument
    char StatusText[21];        // status text
    int RemainingVolume;        // lots still open
    char OffsetFlag;            // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;             // '1' speculation, '2' arbitrage, '3' hedge
    char MatchType;             // match type code
    int BrokerOrderSeqNo;       // from the answer
};

} // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_FIELDS_XTR_H */
