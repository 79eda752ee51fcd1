/*
 * OVTradeAPI public headers: records of the option extension.
 *
 * The requests of COVOptionApi and the answers of COVOptionSpi carry these
 * records; each ReqOptionNNNN / OnRspOptionNNNN pair is one gateway function.
 * The gateway alone gives most of their fields a meaning, and the library
 * moves those fields between the record and the command or answer line
 * untouched, which is why many of them have neutral names (Text1, Code1,
 * Price1, Number1 ...).  Buy/sell and hedge codes are the interface's own and
 * are translated to the gateway's code by the library.  The option exercise
 * request itself uses CQarelFtdcInputExecOrderField of the order records.
 * A request record is owned by the caller and copied before the call returns;
 * a record passed to a callback lives only during the call.
 *
 * Layout: text fields are fixed-width GBK strings ending in a NUL, so a
 * char[n] holds at most n - 1 characters; records use the compiler's natural
 * alignment and must not be packed.  Plain C++98, no system header.
 *
 * OVTradeAPI.h says what the one-character codes mean.
 */
#ifndef OVTRADEAPI_OV_FIELDS_OPTION_H
#define OVTRADEAPI_OV_FIELDS_OPTION_H

namespace OrvantisAPI {

/* An exercise order as the option extension reports it: the fields of
 * CQarelFtdcExecOrderField less its four codes after HedgeFlag, plus five
 * more at the end.  Answer of OnRspQryOVExecOrder. */
struct COVExecOrderField
{
    char BrokerID[11];               // broker code of the login
    char InvestorID[13];             // investor number
    char InstrumentID[81];           // option code
    char ExecOrderRef[13];           // exercise reference
    char UserID[16];                 // never filled by the library
    int Volume;                      // from the answer
    int RequestID;                   // from the answer
    char BusinessCode[21];           // from the answer
    char OffsetFlag;                 // never filled by the library
    char HedgeFlag;                  // '1' speculation, '2' arbitrage, '3' hedge
    char LocalExecOrderNo[13];       // local number of the exercise
    char ExchangeID[9];              // exchange of the instrument
    char MemberID[11];               // never filled by the library
    char ClientCode[11];             // trading code
    char ExchangeInstrumentID[31];   // the exchange's own code of the instrument
    char ExchangeTraderID[21];       // never filled by the library
    int InstallNo;                   // never filled by the library
    char SubmitStatus;               // from the answer
    int NoticeSequence;              // never filled by the library
    char TradingDay[9];              // current trading day of the session
    int SettlementNo;                // from the answer
    char ExchangeExecOrderID[21];    // the exchange's number of the exercise
    char InsertDate[9];              // current trading day of the session
    char InsertTime[9];              // time from the answer
    char CancelTime[9];              // time from the answer
    char ExecResult;                 // from the answer
    char ClearingMemberID[11];       // never filled by the library
    int SequenceNo;                  // never filled by the library
    int FrontID;                     // front number
    int SessionID;                   // session number
    char ClientProductInfo[11];      // from the answer
    char StatusText[256];            // readable text of the status
    char ActingUserID[16];           // never filled by the library
    int BrokerExecOrderSeqNo;        // never filled by the library
    char Code1;                      // from the answer
    char UnderlyingInstrumentID[81]; // from the answer
    char Code2;                      // from the answer
    char Code3;                      // from the answer
    char Code4;                      // from the answer
};

/* Which exercise orders to list; used by ReqQryOVExecOrder. */
struct COVQryOVExecOrderField
{
    char BrokerID[11];            // broker code
    char InvestorID[13];          // investor number
    char InstrumentID[81];        // option; its exchange and trading codes go with it
    char ExchangeID[9];           // unused
    char ExchangeExecOrderID[21]; // unused
    char InsertTimeStart[9];      // unused
    char InsertTimeEnd[9];        // unused
    char HedgeFlag;               // '1' speculation, '2' arbitrage, '3' hedge
    char Code1;                   // passed through as is
    char Text1[17];               // passed through as is
};

/* Which exercisable volume to report; used by ReqQryExecOrderVolume, which
 * calls function 6253, or 6265 when Code1 is '3' and the session runs in
 * system mode 3. */
struct COVQryExecOrderVolumeField
{
    char BrokerID[11];               // broker code
    char InvestorID[13];             // investor number
    char InstrumentID[81];           // option code (6253)
    char UnderlyingInstrumentID[81]; // underlying instrument code (6265)
    char HedgeFlag;                  // '1' speculation, '2' arbitrage, '3' hedge (6253)
    char Code1;                      // passed through as is (6253); '3' picks 6265 in system mode 3
    char Direction;                  // buy/sell: '0' buy, '1' sell (6253)
};

/* Exercisable volume; answer of OnRspQryExecOrderVolume.  Fields marked 6253
 * stay empty in a 6265 answer. */
struct COVExecOrderVolumeField
{
    char BrokerID[11];               // broker code of the login
    char InvestorID[13];             // investor number
    char InstrumentID[81];           // instrument code
    char UnderlyingInstrumentID[81]; // from the answer (6253)
    char HedgeFlag;                  // '1' speculation, '2' arbitrage, '3' hedge (6253)
    int Volume1;                     // from the answer
    int Volume2;                     // from the answer (6253)
    int Volume3;                     // from the answer (6253)
    int Volume4;                     // from the answer (6253)
    char Code1;                      // from the answer (6253)
};

/* Request of ReqOption6161. */
struct COVReqOption6161Field
{
    char BrokerID[11];  // broker code
    char ExchangeID[9]; // exchange, translated to the gateway's code by the library
};

/* Answer of OnRspOption6161. */
struct COVRspOption6161Field
{
    char BrokerID[11];   // broker code of the login
    char InvestorID[13]; // from the answer
    char ExchangeID[9];  // exchange, found from the answer's exchange code
    double Price1;       // from the answer
};

/* Request of ReqOption6162. */
struct COVReqOption6162Field
{
    char BrokerID[11];     // broker code
    char ExchangeID[9];    // exchange, translated to the gateway's code by the library
    char InstrumentID[81]; // instrument code
};

/* Answer of OnRspOption6162. */
struct COVRspOption6162Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // from the answer
    char Code1;            // from the answer
};

/* Request of ReqOption6163. */
struct COVReqOption6163Field
{
    char BrokerID[11];     // broker code
    char ExchangeID[9];    // exchange, translated to the gateway's code by the library
    char InstrumentID[81]; // instrument code
    char Code1;            // passed through as is
    char Code2;            // '1' or '2', translated to the gateway's code by the library
    char Code3;            // passed through as is
};

/* Answer of OnRspOption6163. */
struct COVRspOption6163Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // from the answer
    char Code1;            // from the answer
    char Code2;            // from the answer
    char Code3;            // from the answer
    int Number1;           // from the answer
};

/* Request of ReqOption6256. */
struct COVReqOption6256Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char ExchangeID[9];    // exchange, translated to the gateway's code by the library
    char InstrumentID[81]; // instrument code, passed through as is
    char Code1;            // passed through as is
};

/* Answer of OnRspOption6256. */
struct COVRspOption6256Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // investor number of the login
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // from the answer
    double Price1;         // from the answer
    char Code1;            // from the answer
};

/* Request of ReqOption6258, which calls function 6258 for all instruments or
 * 6259 for the one named. */
struct COVReqOption6258Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char ExchangeID[9];    // unused
    char InstrumentID[81]; // empty or one blank: 6258; otherwise 6259 for this instrument (its exchange goes with both)
};

/* Answer of OnRspOption6258, for functions 6258 and 6259. */
struct COVRspOption6258Field
{
    char BrokerID[11];   // broker code of the login
    char InvestorID[13]; // investor number of the login
    char ExchangeID[9];  // exchange, found from the answer's exchange code
    char Text1[81];      // from the answer
    char Text2[81];      // from the answer
    int Number1;         // from the answer
    int Number2;         // from the answer
    double Price1;       // from the answer
};

/* Request of ReqOption6260. */
struct COVReqOption6260Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument; its exchange and product go with it
};

/* Answer of OnRspOption6260. */
struct COVRspOption6260Field
{
    char InstrumentID[81];  // never filled by the library
    char ExchangeID[9];     // exchange, found from the answer's exchange code
    char BrokerID[11];      // broker code of the login
    char InvestorID[13];    // from the answer
    double Price1;          // from the answer
    double Price2;          // from the answer
    double Price3;          // from the answer
    double Price4;          // from the answer
    double Price5;          // from the answer
    double Price6;          // from the answer
    char ReservedText1[80]; // never filled by the library
};

/* Request of ReqOption6261. */
struct COVReqOption6261Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument code
};

/* Answer of OnRspOption6261. */
struct COVRspOption6261Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char InstrumentID[81]; // from the answer
    double Price1;         // from the answer
    double Price2;         // from the answer
};

/* Request of ReqOption6262. */
struct COVReqOption6262Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char InstrumentID[81]; // instrument; its exchange goes with it
    char Direction;        // buy/sell: '0' buy, '1' sell
};

/* Answer of OnRspOption6262. */
struct COVRspOption6262Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char InstrumentID[81]; // from the answer
    char Code1;            // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char Text1[21];        // from the answer
    char Text2[81];        // from the answer
    char Code2;            // from the answer
    int Number1;           // from the answer
    int Number2;           // from the answer
    int Number3;           // from the answer
    double Price1;         // from the answer
    char Code3;            // from the answer
    char Text3[9];         // from the answer
    char Text4[81];        // from the answer
};

/* Request of ReqOption6263. */
struct COVReqOption6263Field
{
    char BrokerID[11];      // broker code
    char InvestorID[13];    // unused: the login's user number is sent
    char Text1[81];         // passed through as is
    char ReservedText1[13]; // unused
    char Text2[81];         // passed through as is
    char Text3[9];          // passed through as is
    char Text4[9];          // passed through as is
};

/* Answer of OnRspOption6263. */
struct COVRspOption6263Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char Text1[51];        // from the answer
    char InstrumentID[81]; // from the answer
    char Text2[13];        // from the answer
    char Text3[9];         // from the answer
    char Text4[21];        // from the answer
    double Price1;         // from the answer
    double Price2;         // from the answer
    int Number1;           // from the answer
    double Price3;         // from the answer
    char CurrencyID[4];    // always "RMB"
    int Number2;           // from the answer
    char Code1;            // from the answer
    char ExchangeID[9];    // always "SSE"
    char Text5[11];        // from the answer
    int Number3;           // from the answer
    char Text6[13];        // order reference, last part of the answer's front#session#reference key
    int FrontID;           // front number, first part of that key
    int Number4;           // session number, middle part of that key
    double Price4;         // from the answer
    char Code2;            // always '0'
    char Text7[9];         // from the answer
    char Text8[9];         // from the answer
    int Number5;           // from the answer
    char Code3;            // from the answer
    char Text9[81];        // from the answer
    char Text10[21];       // from the answer
    char Code4;            // from the answer
    char Code5;            // from the answer
    char Text11[65];       // from the answer
};

/* Request of ReqOption6264. */
struct COVReqOption6264Field
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // unused: the login's user number is sent
    char Text1[81];      // passed through as is
    char Text2[9];       // passed through as is
    char Text3[9];       // passed through as is
};

/* Answer of OnRspOption6264. */
struct COVRspOption6264Field
{
    char BrokerID[11];      // broker code of the login
    char InvestorID[13];    // from the answer
    char Text1[51];         // from the answer
    char Text2[13];         // from the answer
    char CurrencyID[4];     // always "RMB"
    char ExchangeID[9];     // always "SSE"
    char InstrumentID[81];  // from the answer
    char Text3[21];         // from the answer
    int Number1;            // from the answer
    double Price1;          // from the answer
    char Text4[9];          // from the answer
    char Text5[9];          // from the answer
    char Code1;             // from the answer
    char Text6[21];         // from the answer
    double Price2;          // from the answer
    char Text7[161];        // from the answer
    char Text8[9];          // from the answer
    double Price3;          // from the answer
    char Text9[11];         // from the answer
    char Code2;             // from the answer
    char Code3;             // from the answer
    int Number2;            // from the answer
    int Number3;            // from the answer
    double Price4;          // from the answer
    double Price5;          // from the answer
    char Text10[21];        // from the answer
    char ReservedText1[67]; // never filled by the library
};

/* Request of ReqOption6266. */
struct COVReqOption6266Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char ExchangeID[9];    // exchange, translated to the gateway's code by the library
    char InstrumentID[81]; // instrument code, passed through as is
    char Text1[81];        // passed through as is
    char HedgeFlag;        // '1' speculation, '2' arbitrage, '3' hedge
    char Code1;            // '1' or '2', translated to the gateway's code by the library
    char Text2[9];         // passed through as is
    char Code2;            // passed through as is
};

/* Answer of OnRspOption6266. */
struct COVRspOption6266Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char ExchangeID[9];    // from the answer
    char InstrumentID[81]; // from the answer
    char Text1[81];        // from the answer
    char Text2[11];        // from the answer
    char Text3[81];        // from the answer
    char Code1;            // set by the decoder
    char Code2;            // from the answer
    char Code3;            // from the answer
    double Price1;         // from the answer
    int Number1;           // from the answer
    int Number2;           // from the answer
    double Price2;         // from the answer
    char Text4[9];         // from the answer
};

/* Request of ReqOption6267. */
struct COVReqOption6267Field
{
    char BrokerID[11];     // broker code
    char InvestorID[13];   // investor number
    char ExchangeID[9];    // exchange, translated to the gateway's code by the library
    char InstrumentID[81]; // instrument code, passed through as is
    char Text1[9];         // passed through as is
    char Code1;            // passed through as is
};

/* Answer of OnRspOption6267. */
struct COVRspOption6267Field
{
    char BrokerID[11];     // broker code of the login
    char InvestorID[13];   // from the answer
    char ExchangeID[9];    // exchange, found from the answer's exchange code
    char InstrumentID[81]; // from the answer
    int Number1;           // from the answer
    int Number2;           // from the answer
    double Price1;         // from the answer
    double Price2;         // from the answer
    char Text1[9];         // from the answer
    char Text2[65];        // from the answer
};

} // namespace OrvantisAPI

#endif /* OVTRADEAPI_OV_FIELDS_OPTION_H */
