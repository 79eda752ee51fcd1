/*
 * OVTradeAPI public headers: session, account and notice records.
 *
 * Records of the session and the account: logging in and out, password
 * changes, the user information for the address portal, settlement
 * confirmation and statements, the fund account, the investor and its
 * trading codes, the broker's parameters, and notices.  The error block that
 * accompanies every answer callback is here too.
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
#ifndef OVTRADEAPI_OV_FIELDS_SESSION_H
#define OVTRADEAPI_OV_FIELDS_SESSION_H

namespace OrvantisAPI {

/* Outcome of a request; the second argument of every OnRsp... callback. */
struct CQarelFtdcRspInfoField
{
    int  ErrorID;       // 0 on success; else the gateway's error code or a local reject code
    char ErrorMsg[256]; // error text; on success the GBK word for "correct" (bytes D5 FD C8 B7)
};

/* Login request, given to ReqUserLogin. */
struct CQarelFtdcReqUserLoginField
{
    char TradingDay[9];         // ignored (call log only)
    char BrokerID[11];          // broker code
    char UserID[16];            // user (customer) number
    char Password[41];          // login password; never logged in clear
    char ClientProductInfo[11]; // product text; sent after "other#" (empty: later requests send "other#OVF")
    char CertAuthorityInfo[11]; // certificate login: first character is the certificate-authority kind
    char CertExtraInfo[11];     // certificate login: extra certificate text
    char ReservedText1[21];     // ignored (call log only)
    char CertLoginText[41];     // certificate text; non-empty selects the certificate login
    char ClientIPAddress[16];   // IP address of the client, as text
};

/* Result of a login, passed to OnRspUserLogin once the library has loaded
 * the reference data. */
struct CQarelFtdcRspUserLoginField
{
    char TradingDay[9];   // current trading day
    char LoginTime[9];    // time of the login
    char BrokerID[11];    // broker code of the login
    char UserID[16];      // user number of the login
    char SystemName[41];  // name of the trading system, as the gateway reports it
    int  FrontID;         // front number of this interface instance
    int  SessionID;       // session number given by the gateway
    char MaxOrderRef[13]; // always "1"; order references of a session must only grow
    char SHFETime[9];     // current time at SHFE
    char DCETime[9];      // current time at DCE
    char CZCETime[9];     // current time at CZCE
    char CFFEXTime[9];    // current time at CFFEX
    char INETime[9];      // current time at INE
};

/* Logout: given to ReqUserLogout and returned by OnRspUserLogout. */
struct CQarelFtdcUserLogoutField
{
    char BrokerID[11]; // broker code
    char UserID[16];   // user number
};

/* Change of the login password: ReqUserPasswordUpdate and
 * OnRspUserPasswordUpdate. */
struct CQarelFtdcUserPasswordUpdateField
{
    char BrokerID[11];    // broker code
    char UserID[16];      // user number
    char OldPassword[41]; // current password; never logged in clear
    char NewPassword[41]; // new password; never logged in clear
};

/* Change of the fund-account password: ReqTradingAccountPasswordUpdate and
 * OnRspTradingAccountPasswordUpdate. */
struct CQarelFtdcTradingAccountPasswordUpdateField
{
    char BrokerID[11];    // broker code
    char AccountID[13];   // fund account
    char OldPassword[41]; // current password; never logged in clear
    char NewPassword[41]; // new password; never logged in clear
};

/* Who is connecting, for the address portal behind registered name servers;
 * given to RegisterPortalUserInfo. */
struct COVPortalUserInfoField
{
    char BrokerID[11]; // broker code
    char UserID[16];   // user number; used to ask the portal for gateway addresses
    char LoginMode;    // login-mode character handed to the portal
};

/* Confirmation of the settlement statement: ReqSettlementInfoConfirm,
 * OnRspSettlementInfoConfirm and OnRspQrySettlementInfoConfirm. */
struct CQarelFtdcSettlementInfoConfirmField
{
    char BrokerID[11];   // broker code
    char InvestorID[13]; // investor number
    char ConfirmDate[9]; // in answers: the current trading day
    char ConfirmTime[9]; // left empty by the library
};

/* One chunk of the settlement statement; OnRspQrySettlementInfo delivers
 * the statement as a series of these. */
struct CQarelFtdcSettlementInfoField
{
    char TradingDay[9];  // current trading day
    int  SettlementNo;   // left zero by the library
    char BrokerID[11];   // broker code of the login
    char InvestorID[13]; // investor number of the login
    int  SequenceNo;     // left zero by the library
    char Content[501];   // text of this chunk, ending with a line break
};

/* Balances of the fund account, passed to OnRspQryTradingAccount.  Fields
 * the gateway does not report are left zero. */
struct CQarelFtdcTradingAccountField
{
    char   BrokerID[11];           // broker code, as in the query
    char   AccountID[13];          // fund account
    double PrevMortgage;           // left zero by the library
    double PrevCredit;             // left zero by the library
    double PrevDeposit;            // left zero by the library
    double PrevBalance;            // balance at the last settlement
    double PrevMargin;             // left zero by the library
    double InterestBase;           // left zero by the library
    double Interest;               // left zero by the library
    double Deposit;                // deposits today
    double Withdraw;               // withdrawals today
    double FrozenMargin;           // margin frozen by working orders
    double FrozenCash;             // cash frozen
    double FrozenCommission;       // commission frozen by working orders
    double CurrentMargin;          // margin in use
    double CashIn;                 // left zero by the library
    double Commission;             // commission paid
    double CloseProfit;            // profit of closed positions
    double PositionProfit;         // profit of open positions
    double Balance;                // current balance
    double Available;              // funds available
    double WithdrawQuota;          // amount that may be withdrawn
    double Reserve;                // left zero by the library
    char   TradingDay[9];          // current trading day
    int    SettlementNo;           // left zero by the library
    double Credit;                 // credit amount
    double Mortgage;               // mortgage amount
    double ExchangeMargin;         // margin required by the exchange
    double DeliveryMargin;         // delivery margin
    double ExchangeDeliveryMargin; // left zero by the library
    double ReserveBalance;         // left zero by the library
    char   CurrencyID[4];          // always "RMB"
    double ExtAmount1;             // left zero by the library
    double ExtAmount2;             // left zero by the library
    double ExtAmount3;             // left zero by the library
    double ExtAmount4;             // left zero by the library
    double ExtAmount5;             // left zero by the library
    double ExtAmount6;             // left zero by the library
    double ExtAmount7;             // further amount reported by the gateway
    double ExtAmount8;             // further amount reported by the gateway
    double ExtAmount9;             // further amount reported by the gateway
    double ExtAmount10;            // further amount reported by the gateway
    double ExtAmount11;            // further amount reported by the gateway
    double ExtAmount12;            // further amount reported by the gateway
    double ExtAmount13;            // further amount reported by the gateway
    double ExtAmount14;            // further amount reported by the gateway
};

/* The investor behind the login, passed to OnRspQryInvestor. */
struct CQarelFtdcInvestorField
{
    char InvestorID[13];        // investor number
    char BrokerID[11];          // broker code of the login
    char InvestorGroupID[13];   // investor group
    char InvestorName[81];      // name of the investor
    char IdentityKind;          // kind of identity document; always 'x'
    char IdentityNumber[51];    // identity document number
    int  IsActive;              // always 1
    char Telephone[41];         // telephone number
    char Address[101];          // postal address
    char OpenDate[9];           // date the account was opened
    char Mobile[41];            // mobile telephone number
    char CommissionModelID[13]; // left empty by the library
    char MarginModelID[13];     // left empty by the library
};

/* The investor's trading code at one exchange, passed to
 * OnRspQryTradingCode; the library also keeps these for its own requests. */
struct CQarelFtdcTradingCodeField
{
    char InvestorID[13]; // investor number
    char BrokerID[11];   // broker code of the login
    char ExchangeID[9];  // exchange code
    char ClientCode[11]; // trading code at that exchange
    int  IsActive;       // the character '1' or '2' held as an integer
    char ClientCodeType; // kind of trading code
};

/* The broker's trading parameters, passed to OnRspQryBrokerTradingParams. */
struct CQarelFtdcBrokerTradingParamsField
{
    char BrokerID[11];             // broker code of the login
    char InvestorID[13];           // investor number of the login
    char MarginPriceKind;          // price the margin is computed on; always '4'
    char Algorithm;                // profit/loss algorithm: '1' or '2'
    char AvailableWithCloseProfit; // whether close profit counts as available; always '0'
    char ReservedText1[4];         // left empty by the library
    char ReservedChar1;            // filled by the library from the answer
};

/* The broker's algorithms for one instrument, passed to
 * OnRspQryBrokerTradingAlgos; the library answers this query itself. */
struct CQarelFtdcBrokerTradingAlgosField
{
    char BrokerID[11];            // broker code, as in the query
    char ExchangeID[9];           // exchange code, as in the query
    char InstrumentID[81];        // instrument code, as in the query
    char PositionAlgorithmCode;   // position algorithm: '1', '2' or '3'
    char MarginRateAlgorithmCode; // margin-rate algorithm: '1', '2' or '3'
    char AccountAlgorithmCode;    // funds algorithm: '1', '2' or '3'
};

/* Key for the futures monitoring centre's account service, passed to
 * OnRspQryCFMMCTradingAccountKey. */
struct CQarelFtdcCFMMCTradingAccountKeyField
{
    char BrokerID[11];   // broker code of the login
    char MemberID[11];   // member code of the broker
    char AccountID[13];  // fund account
    int  KeyID;          // number of the key
    char CurrentKey[21]; // the key text
};

/* A notice from the broker, passed to OnRspQryNotice. */
struct CQarelFtdcNoticeField
{
    char BrokerID[11];     // broker code of the login
    char Content[501];     // text of the notice
    char SequenceLabel[2]; // left empty by the library
};

/* A trading notice addressed to the investor, passed to
 * OnRspQryTradingNotice. */
struct CQarelFtdcTradingNoticeField
{
    char  BrokerID[11];     // broker code of the login
    char  InvestorScope;    // whom the notice addresses; always '1'
    char  InvestorID[13];   // investor number
    short SequenceGroup;    // left zero by the library
    char  UserID[16];       // left empty by the library
    char  SendTime[9];      // time the notice was sent
    int   SequenceNo;       // number of the notice
    char  ContentText[501]; // text of the notice
};

/* A trading notice pushed by the gateway, passed to OnRtnTradingNotice. */
struct CQarelFtdcRtnTradingNoticeField
{
    char  BrokerID[11];     // broker code of the login
    char  InvestorID[13];   // investor number
    char  SendTime[9];      // time the notice was sent
    char  ContentText[501]; // text of the notice
    short SequenceGroup;    // group of the notice
    int   SequenceNo;       // number of the notice
};

} // namespace OrvantisAPI

#endif // OVTRADEAPI_OV_FIELDS_SESSION_H
