/*
 * OVTradeAPI public headers: bank and transfer records.
 *
 * Records of transfers between the bank and the futures account: the bank
 * accounts registered for the investor, contract and transfer banks, the
 * transfer journal, the transfer and bank-balance requests with their
 * answers, and the pushes that report their results.  Each push record
 * repeats its request record field for field and adds its own at the end.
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
#ifndef OVTRADEAPI_OV_FIELDS_BANK_H
#define OVTRADEAPI_OV_FIELDS_BANK_H

namespace OrvantisAPI {

/* A bank account registered for transfers, passed to
 * OnRspQryAccountregister; the library keeps these, one per bank. */
struct CQarelFtdcAccountregisterField
{
    char TradeDay[9];          // current trading day
    char BankID[4];            // bank code
    char BankBranchCode[5];    // left empty by the library
    char BankAccount[41];      // bank account number
    char BrokerID[11];         // broker code of the login
    char BrokerBranchCode[31]; // left empty by the library
    char AccountID[13];        // fund account
    char IdentityType;         // left zero by the library
    char IdentityNumber[51];   // left empty by the library
    char CustomerName[51];     // left empty by the library
    char CurrencyID[4];        // always "RMB"
    char OpenOrClose;          // left zero by the library
    char RegDate[9];           // left empty by the library
    char OutDate[9];           // left empty by the library
    int  TransferNo;           // left zero by the library
    char CustomerType;         // left zero by the library
    char BankAccountType;      // kind of bank account
};

/* A bank the broker has a transfer contract with, passed to
 * OnRspQryContractBank. */
struct CQarelFtdcContractBankField
{
    char BrokerID[11];    // broker code of the login
    char BankID[4];       // bank code
    char BankBranchNo[5]; // left empty by the library
    char BankName[101];   // name of the bank
};

/* A transfer bank; the shape of OnRspQryTransferBank, which this library
 * never calls. */
struct CQarelFtdcTransferBankField
{
    char BankID[4];       // bank code
    char BankBranchNo[5]; // bank branch code
    char BankName[101];   // name of the bank
    int  IsActive;        // whether the bank is active
};

/* One entry of the transfer journal, passed to OnRspQryTransferSerial. */
struct CQarelFtdcTransferSerialField
{
    int    PlatformSerial;       // serial number of the transfer platform
    char   TradeDate[9];         // date of the transfer
    char   TradingDay[9];        // trading day
    char   TradeTime[9];         // time of the transfer
    char   TransferKindCode[7];  // left empty by the library
    int    SessionID;            // left zero by the library
    char   BankID[4];            // bank code
    char   BankBranchCode[5];    // left empty by the library
    char   BankAccountType;      // always '1'
    char   BankAccount[41];      // bank account
    char   BankSerial[13];       // the bank's serial number
    char   BrokerID[11];         // broker code of the login
    char   BrokerBranchCode[31]; // left empty by the library
    char   FuturesAccountType;   // left zero by the library
    char   AccountID[13];        // fund account
    char   InvestorID[13];       // investor number of the login
    int    FuturesSerial;        // serial number of the futures side
    char   IdentityType;         // left zero by the library
    char   IdentityNumber[51];   // left empty by the library
    char   CurrencyID[4];        // currency, e.g. "RMB"
    double TradeAmount;          // amount transferred
    double CustomerFee;          // left zero by the library
    double BrokerFee;            // left zero by the library
    char   AvailabilityFlag;     // always '1'
    char   OperatorCode[17];     // operator code
    char   BankNewAccount[41];   // left empty by the library
    int    ErrorID;              // left zero by the library
    char   ErrorMsg[256];        // left empty by the library
};

/* A transfer between bank and futures account: given to
 * ReqFromBankToFutureByFuture or ReqFromFutureToBankByFuture and returned
 * by OnRspFromBankToFutureByFuture or OnRspFromFutureToBankByFuture. */
struct CQarelFtdcReqTransferField
{
    char   TransferKindCode[7];       // in answers: "202001" bank to futures, "202002" futures to bank
    char   BankID[4];                 // bank code; chooses the registered bank account that is sent
    char   BankBranchCode[5];         // not sent; written to the call log only
    char   BrokerID[11];              // broker code
    char   BrokerBranchCode[31];      // not sent; written to the call log only
    char   TradeDate[9];              // in answers: date of the transfer
    char   TradeTime[9];              // in answers: time of the transfer
    char   BankSerial[13];            // in answers: the bank's serial number
    char   TradingDay[9];             // not sent; written to the call log only
    int    PlatformSerial;            // in answers: serial number of the transfer platform
    char   IsLastFragment;            // not sent; written to the call log only
    int    SessionID;                 // not sent; written to the call log only
    char   CustomerName[51];          // not sent; written to the call log only
    char   IdentityType;              // not sent; written to the call log only
    char   IdentityNumber[51];        // not sent; written to the call log only
    char   CustomerType;              // not sent; written to the call log only
    char   BankAccount[41];           // in answers: bank account (the registered account is sent, not this)
    char   BankPassword[41];          // bank password; never logged in clear
    char   AccountID[13];             // fund account
    char   Password[41];              // fund password; never logged in clear
    int    InstallNo;                 // not sent; written to the call log only
    int    FuturesSerial;             // in answers: serial number of the futures side
    char   UserID[16];                // not sent; written to the call log only
    char   VerifyIdentityFlag;        // not sent; written to the call log only
    char   CurrencyID[4];             // in answers: "RMB"
    double TradeAmount;               // amount to transfer
    double FuturesWithdrawableAmount; // not sent; written to the call log only
    char   FeePayer;                  // not sent; written to the call log only
    double CustomerFee;               // not sent; written to the call log only
    double BrokerFee;                 // not sent; written to the call log only
    char   Message[129];              // not sent; written to the call log only
    char   Digest[36];                // in answers: digest text
    char   BankAccountType;           // in answers: '1'
    char   DeviceID[3];               // not sent; written to the call log only
    char   BankFundsAccountType;      // not sent; written to the call log only
    char   BrokerCodeAtBank[33];      // not sent; written to the call log only
    char   BankFundsAccount[41];      // not sent; written to the call log only
    char   BankPasswordFlag;          // not sent; written to the call log only
    char   FundsPasswordFlag;         // not sent; written to the call log only
    char   OperatorNo[17];            // not sent; written to the call log only
    int    RequestID;                 // in answers: the request's ID
    int    TransferNo;                // not sent; written to the call log only
    char   TransferStatus;            // in answers: '0'
};

/* A query of the bank balance: given to ReqQueryBankAccountMoneyByFuture
 * and returned by OnRspQueryBankAccountMoneyByFuture; the balance itself
 * comes later by OnRtnQueryBankAccountMoneyByFuture. */
struct CQarelFtdcReqQueryAccountField
{
    char TransferKindCode[7];  // in answers: "204002"
    char BankID[4];            // bank code; chooses the registered bank account that is sent
    char BankBranchCode[5];    // not sent; written to the call log only
    char BrokerID[11];         // broker code (the login's broker code is sent)
    char BrokerBranchCode[31]; // not sent; written to the call log only
    char TradeDate[9];         // in answers: current trading day
    char TradeTime[9];         // in answers: time of the query
    char BankSerial[13];       // in answers: the bank's serial number
    char TradingDay[9];        // in answers: current trading day
    int  PlatformSerial;       // in answers: serial number of the transfer platform
    char IsLastFragment;       // not sent; written to the call log only
    int  SessionID;            // not sent; written to the call log only
    char CustomerName[51];     // not sent; written to the call log only
    char IdentityType;         // not sent; written to the call log only
    char IdentityNumber[51];   // not sent; written to the call log only
    char CustomerType;         // in answers: '0'
    char BankAccount[41];      // in answers: bank account (the registered account is sent, not this)
    char BankPassword[41];     // bank password; never logged in clear
    char AccountID[13];        // fund account
    char Password[41];         // fund password; never logged in clear
    int  FuturesSerial;        // in answers: serial number of the futures side
    int  InstallNo;            // not sent; written to the call log only
    char UserID[16];           // not sent; written to the call log only
    char VerifyIdentityFlag;   // not sent; written to the call log only
    char CurrencyID[4];        // not sent; written to the call log only
    char Digest[36];           // in answers: digest text
    char BankAccountType;      // in answers: '1'
    char DeviceID[3];          // not sent; written to the call log only
    char BankFundsAccountType; // not sent; written to the call log only
    char BrokerCodeAtBank[33]; // not sent; written to the call log only
    char BankFundsAccount[41]; // not sent; written to the call log only
    char BankPasswordFlag;     // not sent; written to the call log only
    char FundsPasswordFlag;    // not sent; written to the call log only
    char OperatorNo[17];       // not sent; written to the call log only
    int  RequestID;            // not sent; written to the call log only
    int  TransferNo;           // not sent; written to the call log only
};

/* Result of a transfer, pushed to OnRtnFromBankToFutureByFuture or
 * OnRtnFromFutureToBankByFuture. */
struct CQarelFtdcRtnTransferField
{
    char   TransferKindCode[7];       // "202001" bank to futures, "202002" futures to bank
    char   BankID[4];                 // bank code
    char   BankBranchCode[5];         // left empty by the library
    char   BrokerID[11];              // broker code of the login
    char   BrokerBranchCode[31];      // left empty by the library
    char   TradeDate[9];              // date of the transfer
    char   TradeTime[9];              // time of the transfer
    char   BankSerial[13];            // the bank's serial number
    char   TradingDay[9];             // trading day
    int    PlatformSerial;            // serial number of the transfer platform
    char   IsLastFragment;            // left zero by the library
    int    SessionID;                 // left zero by the library
    char   CustomerName[51];          // left empty by the library
    char   IdentityType;              // left zero by the library
    char   IdentityNumber[51];        // left empty by the library
    char   CustomerType;              // left zero by the library
    char   BankAccount[41];           // bank account
    char   BankPassword[41];          // left empty by the library
    char   AccountID[13];             // fund account
    char   Password[41];              // left empty by the library
    int    InstallNo;                 // left zero by the library
    int    FuturesSerial;             // serial number of the futures side
    char   UserID[16];                // left empty by the library
    char   VerifyIdentityFlag;        // left zero by the library
    char   CurrencyID[4];             // always "RMB"
    double TradeAmount;               // amount transferred
    double FuturesWithdrawableAmount; // left zero by the library
    char   FeePayer;                  // left zero by the library
    double CustomerFee;               // left zero by the library
    double BrokerFee;                 // left zero by the library
    char   Message[129];              // left empty by the library
    char   Digest[36];                // digest text
    char   BankAccountType;           // left zero by the library
    char   DeviceID[3];               // left empty by the library
    char   BankFundsAccountType;      // left zero by the library
    char   BrokerCodeAtBank[33];      // left empty by the library
    char   BankFundsAccount[41];      // left empty by the library
    char   BankPasswordFlag;          // left zero by the library
    char   FundsPasswordFlag;         // left zero by the library
    char   OperatorNo[17];            // operator number
    int    RequestID;                 // left zero by the library
    int    TransferNo;                // left zero by the library
    char   TransferStatus;            // status code of the transfer
    int    ErrorID;                   // left zero by the library
    char   ErrorMsg[256];             // left empty by the library
};

/* Result of a bank balance query, pushed to
 * OnRtnQueryBankAccountMoneyByFuture. */
struct CQarelFtdcRtnQueryAccountField
{
    char   TransferKindCode[7];    // always "204002"
    char   BankID[4];              // bank code
    char   BankBranchCode[5];      // left empty by the library
    char   BrokerID[11];           // broker code of the login
    char   BrokerBranchCode[31];   // left empty by the library
    char   TradeDate[9];           // date of the query
    char   TradeTime[9];           // time of the query
    char   BankSerial[13];         // the bank's serial number
    char   TradingDay[9];          // trading day
    int    PlatformSerial;         // serial number of the transfer platform
    char   IsLastFragment;         // left zero by the library
    int    SessionID;              // left zero by the library
    char   CustomerName[51];       // left empty by the library
    char   IdentityType;           // left zero by the library
    char   IdentityNumber[51];     // left empty by the library
    char   CustomerType;           // left zero by the library
    char   BankAccount[41];        // bank account
    char   BankPassword[41];       // left empty by the library
    char   AccountID[13];          // fund account
    char   Password[41];           // left empty by the library
    int    FuturesSerial;          // serial number of the futures side
    int    InstallNo;              // left zero by the library
    char   UserID[16];             // left empty by the library
    char   VerifyIdentityFlag;     // left zero by the library
    char   CurrencyID[4];          // always "RMB"
    char   Digest[36];             // digest text
    char   BankAccountType;        // kind of bank account
    char   DeviceID[3];            // left empty by the library
    char   BankFundsAccountType;   // left zero by the library
    char   BrokerCodeAtBank[33];   // left empty by the library
    char   BankFundsAccount[41];   // left empty by the library
    char   BankPasswordFlag;       // left zero by the library
    char   FundsPasswordFlag;      // left zero by the library
    char   OperatorNo[17];         // operator number
    int    RequestID;              // left zero by the library
    int    TransferNo;             // left zero by the library
    double BankUsableAmount;       // balance usable at the bank
    double BankWithdrawableAmount; // left zero by the library
    int    ErrorID;                // left zero by the library
    char   ErrorMsg[256];          // left empty by the library
};

} // namespace OrvantisAPI

#endif // OVTRADEAPI_OV_FIELDS_BANK_H
