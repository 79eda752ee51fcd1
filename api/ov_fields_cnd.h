/*
 * OVTradeAPI public headers: records of the conditional-order extension.
 *
 * The requests of COVCndApi and the answers and notices of COVCndSpi carry
 * these records.  Conditional orders live on the gateway, which alone gives
 * most of their fields a meaning; the library moves those fields between the
 * record and the command or answer line untouched, which is why many of them
 * have neutral names (Text1, Code1, Price1, Number1 ...).  Buy/sell, open/close
 * and hedge codes are the interface's own and are translated to the gateway's
 * code by the library.  A request record is owned by the caller and copied
 * before the call returns; a record passed to a callback lives only during the
 * call.
 *
 * Layout: text fields are fixed-width GBK strings ending in a NUL, so a
 * char[n] holds at most n - 1 characters; records use the compiler's natural
 * alignment and must not be packed.  Plain C++98, no system header.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 */
#ifndef OVTRADEAPI_OV_FIELDS_CND_H
#define OVTRADEAPI_OV_FIELDS_CND_H

namespace OrvantisAPI {

/* A conditional order to place or to change; used by ReqCnd6077 (place) and
 * ReqCnd6079 (change the order numbered CndOrderNo). */
struct COVCndInputOrderField
{
    char BrokerID[11];      // broker code
    char InvestorID[13];    // investor number
    char InstrumentID[81];  // instrument; its exchange and trading code go with it
    char ReservedText1[20]; // unused
    char Direction;         // buy/sell: '0' buy, '1' sell
    char OffsetFlag;        // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;         // '1' speculation, '2' arbitrage, '3' hedge
    int Volume;             // number of lots
    double TriggerPrice;    // price that triggers the order, sent after the volume
    char TriggerCondition;  // trigger condition code, passed through as is
    char PriceMode;         // '0' order at the "999999" price, '1' at LimitPrice, other: no price sent
    double LimitPrice;      // order price when PriceMode is '1'
    int CndOrderNo;         // order to change (ReqCnd6079 only)
    int ValidNumber;        // passed through as is
    char ValidMode;         // passed through as is
    char BeginText[9];      // passed through as is
    char EndText[9];        // passed through as is
    char CurrencyID[5];     // "RMB", "USD" or "HKD"; the library sends the gateway's number for it
};

/* Names one conditional order.  Request of ReqCnd6078, ReqCnd6080 and
 * COVOptionApi::ReqOption6268; answer of OnRspCnd6080, OnRspCnd6083,
 * OnRspCnd6076 and COVOptionSpi::OnRspOption6268. */
struct COVCndKeyField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    int CndOrderNo;      // conditional order number
};

/* Names one conditional order and adds a flag; used by ReqCnd6081 and ReqCnd6083. */
struct COVCndKeyFlagField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    int CndOrderNo;      // conditional order number
    char Flag;           // passed through as is
};

/* Request of ReqCnd6073. */
struct COVReqCnd6073Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char Text1[16];        // passed through as is
    double Price1;         // passed through as is
    double Price2;         // passed through as is
    char Code1;            // passed through as is
    double Price3;         // passed through as is
    char InstrumentID[30]; // holds an exchange ID: the library sends the exchange's gateway code and number
    char Code2;            // passed through as is
    char Code3;            // passed through as is
    double Price4;         // passed through as is
    int Number1;           // passed through as is
    char CurrencyID[4];    // "RMB", "USD" or "HKD"; the library sends the gateway's number for it
};

/* Request of ReqCnd6075: changes the conditional order numbered CndOrderNo. */
struct COVReqCnd6075Field
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    int CndOrderNo;      // conditional order to change
    double Price1;       // passed through as is
    double Price2;       // passed through as is
    char Code1;          // passed through as is
    double Price3;       // passed through as is
    char Code2;          // passed through as is
    char Code3;          // passed through as is
    double Price4;       // passed through as is
    int Number1;         // passed through as is
};

/* Request of ReqCnd6074 and ReqCnd6076. */
struct COVReqCnd6074Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    int CndOrderNo;        // passed through as is
    char Text1[13];        // passed through as is
    char InstrumentID[81]; // holds an exchange ID: the library sends the exchange's gateway code and number
};

/* A conditional order as the gateway reports it; answer of OnRspCnd6077,
 * OnRspCnd6078, OnRspCnd6079 and OnRspCnd6081. */
struct COVCnd6077OrderField
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // user number of the login
    int CndOrderNo;        // conditional order number
    char Text1[13];        // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // instrument code
    char OrderStatus;      // order status, translated from the gateway's letter ('b' assumed when the answer has none)
    char OffsetFlag;       // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    char Direction;        // buy/sell: '0' buy, '1' sell
    double Price1;         // from the answer
    int Volume;            // from the answer
    char Text2[9];         // from the answer
    char Text3[16];        // from the answer
    char Text4[9];         // from the answer
    char Text5[11];        // from the answer
    char Code1;            // worked out by the library from two characters of the answer
    char Text6[256];       // from the answer
    char Code2;            // from the answer
    int Number1;           // from the answer
    char Code3;            // from the answer
    char Text7[161];       // from the answer
    char Text8[9];         // from the answer
    char Text9[9];         // from the answer
    char Code4;            // '0' or '1'; filled in query answers only
    double Price2;         // from the answer; filled in query answers only
};

/* A conditional order of the 6073 family as the gateway reports it; answer of
 * OnRspCnd6073, OnRspCnd6074 and OnRspCnd6075. */
struct COVCnd6073OrderField
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    int CndOrderNo;        // conditional order number
    char Text1[16];        // from the answer
    char InstrumentID[81]; // instrument code
    char Text2[13];        // from the answer
    double Price1;         // from the answer
    double Price2;         // from the answer
    char Code1;            // from the answer
    double Price3;         // from the answer
    double Price4;         // from the answer
    char Text3[9];         // from the answer
    char Text4[9];         // from the answer
    char Text5[9];         // from the answer
    char Code2;            // from the answer
    int Number1;           // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char Text6[11];        // from the answer
    char Text7[81];        // from the answer
    char OffsetFlag;       // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    char Direction;        // buy/sell: '0' buy, '1' sell
    double Price5;         // from the answer
    int Volume;            // from the answer
    char Code3;            // from the answer
    char Text8[21];        // from the answer
    char Code4;            // from the answer
    double Price6;         // from the answer
    double Price7;         // from the answer
};

/* A text notice about conditional orders pushed by the gateway; delivered by
 * OnRtnCndNotice. */
struct COVCndNoticeField
{
    char BrokerID[11];    // broker code of the login
    char UserID[16];      // user number from the notice
    char InvestorID[13];  // investor number from the notice
    int Number1;          // from the notice
    int Number2;          // from the notice
    char NoticeText[161]; // the notice's text
    char NoticeType;      // first character of the notice's kind field
};

/* An order notice about conditional orders pushed by the gateway, with the
 * order's details; delivered by OnRtnCndOrderNotice. */
struct COVCndOrderNoticeField
{
    char BrokerID[11];        // broker code of the login
    char UserID[16];          // user number from the notice
    char InvestorID[13];      // investor number from the notice
    int Number1;              // from the notice
    int Number2;              // from the notice
    char NoticeType;          // first character of the notice's kind field
    char NoticeText[161];     // the notice's text
    char OrderRef[13];        // order reference
    char ExchangeID[9];       // exchange of the instrument
    char InstrumentID[81];    // instrument code
    char OrderStatus;         // order status: '0' all traded, '1' part traded, '3' working, '5' cancelled, 'a' unknown
    char OffsetFlag;          // open/close: '0' open, '1' close, '3' close today
    char HedgeFlag;           // '1' speculation, '2' arbitrage, '3' hedge
    char Direction;           // buy/sell: '0' buy, '1' sell
    double LimitPrice;        // order price
    int Volume;               // number of lots
    char TradingDay[9];       // current trading day of the session
    char UserText[16];        // from the notice
    char Text1[9];            // from the notice
    char ClientCode[11];      // trading code
    char ExchangeOrderID[21]; // the exchange's order number
    char Text2[21];           // from the notice
    int FrontID;              // front number of the order
    int SessionID;            // session number of the order
    char InsertTime[9];       // time the order was placed
    char Text3[9];            // from the notice
    double Price2;            // from the notice
    char CurrencyID[4];       // currency text from the notice
};

/* A notice of the gateway's ZSZY kind, whose values the library parses out of
 * the notice text; delivered by OnRtnCndZSZYNotice. */
struct COVCndZSZYNoticeField
{
    char BrokerID[11];      // broker code of the login
    char UserID[16];        // user number from the notice
    char InvestorID[13];    // investor number from the notice
    int Number1;            // from the notice
    int Number2;            // from the notice
    int ZsValue;            // value after "zs:" in the notice text
    int ZyValue;            // value after "zy:" in the notice text
    char NoticeType;        // first character of the notice's kind field
    double Price2;          // second decimal value of the notice text
    double Price3;          // third decimal value of the notice text
    double ReservedAmount1; // never filled by the library
    double Price1;          // first decimal value of the notice text
    char ZszyText[416];     // free text item of the notice text
};

} // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_FIELDS_CND_H */
