/*
 * OVTradeAPI public headers: order, trade, exercise and quote records.
 *
 * Records of trading: inserting and cancelling orders, the orders and
 * trades that the library reports, the maximum-volume query, exercises of
 * options (exec orders), requests for quote and quotes.  The order, trade,
 * exec-order and quote records are also what the library keeps in memory for
 * the session, so a later query answers from the same data.
 *
 * Every record is a plain structure of fixed layout (natural alignment, no
 * packing) and must never change, since applications are compiled against it.
 * A char[n] field holds GBK text of at most n - 1 bytes and a terminating NUL;
 * a longer text is cut.  A single char holds a one-character code.  Records
 * that the library builds start all zero, so a field the library does not
 * fill reads as 0 or "".  A code of 0xA3 (or the text of the two bytes 0xA3
 * 0xA4) marks a value from the gateway that the library could not translate.
 * A record passed to a callback lives only for the call: copy what you keep.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 *
 * Plain C++98 without any system header, so that any compiler can read it.
 */
#ifndef OVTRADEAPI_OV_FIELDS_ORDER_H
#define OVTRADEAPI_OV_FIELDS_ORDER_H

namespace OrvantisAPI {

/* A new order, given to ReqOrderInsert; handed back by OnRspOrderInsert
 * when the order is refused.  Success is reported through OnRtnOrder. */
struct CQarelFtdcInputOrderField
{
    char   BrokerID[11];      // broker code
    char   InvestorID[13];    // investor (customer) number
    char   InstrumentID[81];  // instrument code; a combination instrument is sent as a combination order
    char   OrderRef[13];      // order reference; must be larger than any used before in the session
    char   UserID[16];        // user number
    char   PriceType;         // price type: '1' any price, '2' limit, '3' best price
    char   Direction;         // buy/sell: '0' buy, '1' sell
    char   OffsetFlags[5];    // open/close per leg: '0' open, '1' close, '3' close today; only the first is sent
    char   HedgeFlags[5];     // per leg: '1' speculation, '2' arbitrage, '3' hedge; only the first is sent
    double LimitPrice;        // limit price
    int    OrderVolume;       // volume to order
    char   ValidityType;      // time condition: '1' immediate, the rest cancelled; '3' for the day
    char   ValidUntilDate[9]; // not sent; written to the call log only
    char   VolumeRule;        // volume condition: '1' any, '2' at least MinimumVolume, '3' all or nothing
    int    MinimumVolume;     // smallest volume to trade; sent only when VolumeRule is '2'
    char   ConditionKind;     // not sent; written to the call log only
    double StopPrice;         // stop price; not sent for combination orders
    char   ForcedCloseReason; // not sent; written to the call log only
    int    AutoSuspend;       // not sent; written to the call log only
    char   BusinessCode[21];  // not sent; written to the call log only
    int    RequestID;         // request ID chosen by the application; sent with the order
    int    ExtraNumber1;      // sent with combination orders only
    int    ExtraNumber2;      // sent with combination orders only
};

/* Cancellation of an order, given to ReqOrderAction; handed back by
 * OnRspOrderAction when it is refused.  Name the order either by FrontID,
 * SessionID and OrderRef or by ExchangeID and ExchangeOrderID. */
struct CQarelFtdcInputOrderActionField
{
    char   BrokerID[11];        // broker code
    char   InvestorID[13];      // investor (customer) number
    int    OrderActionRef;      // not sent; written to the call log only
    char   OrderRef[13];        // reference of the order to cancel
    int    RequestID;           // not sent; written to the call log only
    int    FrontID;             // front number of the order to cancel
    int    SessionID;           // session number of the order to cancel
    char   ExchangeID[9];       // exchange of the order to cancel
    char   ExchangeOrderID[21]; // exchange's order number of the order to cancel
    char   ActionFlag;          // not sent; written to the call log only
    double LimitPrice;          // price sent with the cancellation
    int    VolumeChange;        // volume sent with the cancellation
    char   UserID[16];          // user number
    char   InstrumentID[81];    // instrument code
};

/* An order and its state, passed to OnRtnOrder and OnRspQryOrder.  It is
 * known by FrontID, SessionID and OrderRef, and also by ExchangeID and
 * ExchangeOrderID. */
struct CQarelFtdcOrderField
{
    char   BrokerID[11];               // broker code of the login
    char   InvestorID[13];             // investor number (in pushes: the user number of the login)
    char   InstrumentID[81];           // instrument code; a combination reads "<prefix> <leg1>&<leg2>"
    char   OrderRef[13];               // order reference
    char   UserID[16];                 // user number
    char   PriceType;                  // price type: '1' any price, '2' limit, '3' best price
    char   Direction;                  // buy/sell: '0' buy, '1' sell
    char   OffsetFlags[5];             // open/close in the first character: '0' open, '1' close, '3' close today
    char   HedgeFlags[5];              // first character: '1' speculation, '2' arbitrage, '3' hedge
    double LimitPrice;                 // order price
    int    OrderVolume;                // volume ordered
    char   ValidityType;               // time condition: '1' immediate, '3' for the day
    char   ValidUntilDate[9];          // left empty by the library
    char   VolumeRule;                 // volume condition: '1' any volume, '3' all or nothing
    int    MinimumVolume;              // smallest volume to trade
    char   ConditionKind;              // always '1'
    double StopPrice;                  // stop price
    char   ForcedCloseReason;          // always '0'
    int    AutoSuspend;                // left zero by the library
    char   BusinessCode[21];           // business unit text
    int    RequestID;                  // request ID of the insert
    char   LocalOrderNo[13];           // local order number
    char   ExchangeID[9];              // exchange of the instrument
    char   MemberID[11];               // left empty by the library
    char   ClientCode[11];             // trading code at the exchange
    char   ExchangeInstrumentID[31];   // the exchange's own instrument code
    char   ExchangeTraderID[21];       // left empty by the library
    int    InstallNo;                  // left zero by the library
    char   SubmitStatus;               // '0' being sent, '1' cancel being sent, '3' accepted, '4' rejected
    int    NoticeSequence;             // sequence of the last update; grows with every change
    char   TradingDay[9];              // current trading day
    int    SettlementNo;               // settlement number (query answers only)
    char   ExchangeOrderID[21];        // exchange's order number
    char   OrderSource;                // always '0'
    char   OrderStatus;                // '0' all traded, '1' part traded, '3' working, '5' cancelled/refused/in error, 'a' unknown
    char   OrderType;                  // order type: '0', '2' or '5'
    int    TradedVolume;               // volume traded so far
    int    RemainingVolume;            // volume still working
    char   InsertDate[9];              // current trading day
    char   InsertTime[9];              // time the order was entered
    char   ActiveTime[9];              // time the order became active
    char   SuspendTime[9];             // left empty by the library
    char   UpdateTime[9];              // left empty by the library
    char   CancelTime[9];              // time the order was cancelled
    char   ActingTraderID[21];         // left empty by the library
    char   ClearingMemberID[11];       // left empty by the library
    int    SequenceNo;                 // sequence number
    int    FrontID;                    // front number of the session that entered the order
    int    SessionID;                  // session number of the session that entered the order
    char   ClientProductInfo[11];      // product text of the entering client
    char   StatusText[256];            // status as text
    int    UserForcedClose;            // forced-close number from the gateway
    char   ActingUserID[16];           // left empty by the library
    int    BrokerOrderSeqNo;           // left zero by the library
    char   RelatedExchangeOrderID[21]; // left empty by the library
    char   ReservedText1[7];           // left empty by the library
    int    ExtraNumber1;               // extra number (query answers and combination orders)
};

/* A trade (fill), passed to OnRtnTrade and OnRspQryTrade; known by
 * ExchangeID and TradeID. */
struct CQarelFtdcTradeField
{
    char   BrokerID[11];             // broker code of the login
    char   InvestorID[13];           // investor number
    char   InstrumentID[81];         // instrument code
    char   OrderRef[13];             // reference of the order that traded
    char   UserID[16];               // left empty by the library
    char   ExchangeID[9];            // exchange of the instrument
    char   TradeID[21];              // exchange's trade number
    char   Direction;                // buy/sell: '0' buy, '1' sell
    char   ExchangeOrderID[21];      // exchange's order number of the order that traded
    char   MemberID[11];             // left empty by the library
    char   ClientCode[11];           // trading code at the exchange
    char   TradeRole;                // always '2'
    char   ExchangeInstrumentID[31]; // the exchange's own instrument code
    char   OffsetFlag;               // open/close: '0' open, '1' close, '3' close today
    char   HedgeFlag;                // '1' speculation, '2' arbitrage, '3' hedge
    double Price;                    // trade price
    int    Volume;                   // volume traded
    char   TradeDate[9];             // date of the trade
    char   TradeTime[9];             // time of the trade
    char   TradeType;                // trade type: '0', '4' or the gateway's code
    char   PriceSource;              // price source: '1' or '2'
    char   ExchangeTraderID[21];     // left empty by the library
    char   LocalOrderNo[13];         // local order number
    char   ClearingMemberID[11];     // left empty by the library
    char   BusinessCode[21];         // business unit text (pushes)
    int    SequenceNo;               // sequence number (query answers)
    char   TradingDay[9];            // current trading day
    int    SettlementNo;             // settlement number (pushes)
    int    BrokerOrderSeqNo;         // left zero by the library
    char   TradeSource;              // always '0'
};

/* How much can be ordered: given to ReqQueryMaxOrderVolume and returned
 * with MaxVolume filled by OnRspQueryMaxOrderVolume. */
struct CQarelFtdcQueryMaxOrderVolumeField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor (customer) number
    char InstrumentID[81]; // instrument code; a combination instrument is allowed
    char Direction;        // buy/sell: '0' buy, '1' sell
    char OffsetFlag;       // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    int  MaxVolume;        // answer: the largest volume that can be ordered
};

/* An exercise of options, given to ReqExecOrderInsert or
 * ReqOVExecOrderInsert; handed back by OnRspExecOrderInsert or
 * OnRspOVExecOrderInsert when refused.  Success comes through OnRtnExecOrder. */
struct CQarelFtdcInputExecOrderField
{
    char BrokerID[11];        // broker code
    char InvestorID[13];      // investor (customer) number
    char InstrumentID[81];    // instrument code
    char ExecOrderRef[13];    // exercise reference; must be larger than any used before in the session
    char UserID[16];          // user number
    int  Volume;              // volume to exercise
    int  RequestID;           // request ID chosen by the application
    char BusinessCode[21];    // not sent; written to the call log only
    char OffsetFlag;          // not sent; written to the call log only
    char HedgeFlag;           // '1' speculation, '2' arbitrage, '3' hedge
    char ActionType;          // action code; the trader interface sends it as is, the option interface translates it
    char PositionDirection;   // '2' long, '3' short; the trader interface translates it, the option interface sends it as is
    char ReservePositionFlag; // whether to keep the position; translated to the gateway's code by the library
    char CloseFlag;           // close flag; sent as given
};

/* Cancellation of an exercise, given to ReqExecOrderAction; handed back by
 * OnRspExecOrderAction when refused. */
struct CQarelFtdcInputExecOrderActionField
{
    char BrokerID[11];            // broker code
    char InvestorID[13];          // investor (customer) number
    int  ExecOrderActionRef;      // not sent; written to the call log only
    char ExecOrderRef[13];        // reference of the exercise to cancel
    int  RequestID;               // not sent; written to the call log only
    int  FrontID;                 // front number of the exercise
    int  SessionID;               // session number of the exercise
    char ExchangeID[9];           // not sent; written to the call log only
    char ExchangeExecOrderID[21]; // exchange's number of the exercise to cancel
    char ActionFlag;              // not sent; written to the call log only
    char UserID[16];              // not sent; written to the call log only
    char InstrumentID[81];        // instrument code
};

/* An exercise and its state, passed to OnRtnExecOrder and OnRspQryExecOrder;
 * known by FrontID, SessionID and ExecOrderRef. */
struct CQarelFtdcExecOrderField
{
    char BrokerID[11];             // broker code of the login
    char InvestorID[13];           // investor number
    char InstrumentID[81];         // instrument code
    char ExecOrderRef[13];         // exercise reference
    char UserID[16];               // user number
    int  Volume;                   // volume to exercise
    int  RequestID;                // request ID of the insert
    char BusinessCode[21];         // business unit text
    char OffsetFlag;               // left zero by the library
    char HedgeFlag;                // '1' speculation, '2' arbitrage, '3' hedge
    char ActionType;               // action type code
    char PositionDirection;        // '2' long, '3' short
    char ReservePositionFlag;      // whether the position is kept
    char CloseFlag;                // close flag
    char LocalExecOrderNo[13];     // local number of the exercise
    char ExchangeID[9];            // exchange of the instrument
    char MemberID[11];             // left empty by the library
    char ClientCode[11];           // trading code at the exchange
    char ExchangeInstrumentID[31]; // the exchange's own instrument code
    char ExchangeTraderID[21];     // left empty by the library
    int  InstallNo;                // left zero by the library
    char SubmitStatus;             // '0' being sent, '1' cancel being sent, '3' accepted, '4' rejected
    int  NoticeSequence;           // sequence of the last update
    char TradingDay[9];            // current trading day
    int  SettlementNo;             // settlement number
    char ExchangeExecOrderID[21];  // exchange's number of the exercise
    char InsertDate[9];            // current trading day
    char InsertTime[9];            // time the exercise was entered
    char CancelTime[9];            // time the exercise was cancelled
    char ExecResult;               // result code of the exercise
    char ClearingMemberID[11];     // left empty by the library
    int  SequenceNo;               // sequence number
    int  FrontID;                  // front number of the session that entered it
    int  SessionID;                // session number of the session that entered it
    char ClientProductInfo[11];    // product text of the entering client
    char StatusText[256];          // status as text
    char ActingUserID[16];         // acting user
    int  BrokerExecOrderSeqNo;     // left zero by the library
};

/* A request for quote, given to ReqForQuoteInsert; handed back by
 * OnRspForQuoteInsert when refused. */
struct CQarelFtdcInputForQuoteField
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor (customer) number
    char InstrumentID[81]; // instrument code
    char ForQuoteRef[13];  // reference; must be larger than any used before in the session
    char UserID[16];       // user number
};

/* A request for quote as the gateway reports it; the shape of
 * OnRspQryForQuote, which this library never calls. */
struct CQarelFtdcForQuoteField
{
    char BrokerID[11];             // broker code
    char InvestorID[13];           // investor (customer) number
    char InstrumentID[81];         // instrument code
    char ForQuoteRef[13];          // reference of the request
    char UserID[16];               // user number
    char LocalForQuoteNo[13];      // local number
    char ExchangeID[9];            // exchange code
    char MemberID[11];             // member code
    char ClientCode[11];           // trading code at the exchange
    char ExchangeInstrumentID[31]; // the exchange's own instrument code
    char ExchangeTraderID[21];     // exchange trader code
    int  InstallNo;                // installation number
    char InsertDate[9];            // date entered
    char InsertTime[9];            // time entered
    char ForQuoteStatus;           // status code
    int  FrontID;                  // front number
    int  SessionID;                // session number
    char StatusText[256];          // status as text
    char ActingUserID[16];         // acting user
    int  BrokerForQuoteSeqNo;      // broker's sequence number
};

/* A two-sided quote, given to ReqQuoteInsert; handed back by
 * OnRspQuoteInsert when refused. */
struct CQarelFtdcInputQuoteField
{
    char   BrokerID[11];     // broker code
    char   InvestorID[13];   // investor (customer) number
    char   InstrumentID[81]; // instrument code
    char   QuoteRef[13];     // quote reference; the largest of this and the two order references must be new
    char   UserID[16];       // user number
    double AskPrice;         // ask price
    double BidPrice;         // bid price
    int    AskVolume;        // ask volume
    int    BidVolume;        // bid volume
    int    RequestID;        // not sent; written to the call log only
    char   BusinessCode[21]; // not sent; written to the call log only
    char   AskOffsetFlag;    // open/close of the ask side: '0' open, '1' close, '3' close today
    char   BidOffsetFlag;    // open/close of the bid side: '0' open, '1' close, '3' close today
    char   AskHedgeFlag;     // not sent; written to the call log only
    char   BidHedgeFlag;     // '1' speculation, '2' arbitrage, '3' hedge, for the quote
    char   AskOrderRef[13];  // order reference of the ask side; checked, not sent
    char   BidOrderRef[13];  // order reference of the bid side; checked, not sent
};

/* Cancellation of a quote, given to ReqQuoteAction; handed back by
 * OnRspQuoteAction when refused.  The quote is named by ExchangeQuoteID. */
struct CQarelFtdcInputQuoteActionField
{
    char BrokerID[11];        // broker code
    char InvestorID[13];      // investor (customer) number
    int  QuoteActionRef;      // not sent; written to the call log only
    char QuoteRef[13];        // not sent; written to the call log only
    int  RequestID;           // not sent; written to the call log only
    int  FrontID;             // not sent; written to the call log only
    int  SessionID;           // not sent; written to the call log only
    char ExchangeID[9];       // not sent; written to the call log only
    char ExchangeQuoteID[21]; // exchange's number of the quote to cancel
    char ActionFlag;          // not sent; written to the call log only
    char UserID[16];          // not sent; written to the call log only
    char InstrumentID[81];    // instrument code
};

/* A quote and its state, passed to OnRtnQuote and OnRspQryQuote; known by
 * FrontID, SessionID and QuoteRef. */
struct CQarelFtdcQuoteField
{
    char   BrokerID[11];             // broker code of the login
    char   InvestorID[13];           // investor number
    char   InstrumentID[81];         // instrument code
    char   QuoteRef[13];             // quote reference
    char   UserID[16];               // user number
    double AskPrice;                 // ask price
    double BidPrice;                 // bid price
    int    AskVolume;                // ask volume
    int    BidVolume;                // bid volume
    int    RequestID;                // request ID (pushes)
    char   BusinessCode[21];         // business unit text
    char   AskOffsetFlag;            // open/close of the ask side: '0' open, '1' close, '3' close today
    char   BidOffsetFlag;            // open/close of the bid side: '0' open, '1' close, '3' close today
    char   AskHedgeFlag;             // left zero by the library
    char   BidHedgeFlag;             // always '1'
    char   LocalQuoteNo[13];         // local number (pushes)
    char   ExchangeID[9];            // exchange of the instrument
    char   MemberID[11];             // left empty by the library
    char   ClientCode[11];           // left empty by the library
    char   ExchangeInstrumentID[31]; // left empty by the library
    char   ExchangeTraderID[21];     // exchange trader code (pushes)
    int    InstallNo;                // left zero by the library
    int    NoticeSequence;           // sequence of the last update (pushes)
    char   SubmitStatus;             // '0' being sent, '1' cancel being sent, '3' accepted, '4' rejected
    char   TradingDay[9];            // current trading day (pushes)
    int    SettlementNo;             // left zero by the library
    char   ExchangeQuoteID[21];      // exchange's number of the quote
    char   InsertDate[9];            // date entered
    char   InsertTime[9];            // time entered
    char   CancelTime[9];            // time cancelled
    char   QuoteStatus;              // '0' all traded, '1' part traded, '3' working, '5' cancelled/refused/in error, 'a' unknown
    char   ClearingMemberID[11];     // left empty by the library
    int    SequenceNo;               // sequence number (pushes)
    char   AskExchangeOrderID[21];   // left empty by the library
    char   BidExchangeOrderID[21];   // left empty by the library
    int    FrontID;                  // front number of the session that entered it
    int    SessionID;                // session number of the session that entered it
    char   ClientProductInfo[11];    // left empty by the library
    char   StatusText[256];          // left empty by the library
    char   ActingUserID[16];         // left empty by the library
    int    BrokerQuoteSeqNo;         // left zero by the library
    char   AskOrderRef[13];          // order reference of the ask side
    char   BidOrderRef[13];          // order reference of the bid side
};

} // namespace OrvantisAPI

#endif // OVTRADEAPI_OV_FIELDS_ORDER_H
