// CTraderLog: the call log. Every call that the application makes into the
// trader interface, and every callback that the library makes to it, leaves
// one text line in the API text log; the operation of each call is named
// <call>_Log, and that name, as "CTraderLog::<call>_Log", heads its line.
//
// Line forms (each value is followed by '|'):
//   request   CTraderLog::ReqOrderInsert_Log:$<id>|<values>
//   NULL      The input parameters of function ReqOrderInsert is NULL!
//   answer    CTraderLog::OnRspQryOrder_Log:$<id>|<true|false>|<values>
//   error     ErrorOnRspQryOrder$<id>|<true|false>|<ErrorID>|<ErrorMsg>|
//   push      CTraderLog::OnRtnOrder_Log:$<values>
// A value is written by the type of its member: a text up to its NUL (never
// past the array), a char as the one character (a NUL char as nothing), an
// int or short in decimal, a double with six decimals whatever the host's
// locale. Password members are written as "******". An answer takes the
// error form when ErrorID is not 0, whatever the record; an answer or push
// given a NULL record writes the values of an all-zero one. The error form
// is the same for every answer, also for those whose answer line has a blank
// of its own.
//
// Lines go at level 0 (Message_Log at level 1) to g_ApiLog, or to the sink
// that SetSink installs. A line is built only when the API log is open and
// takes its level, or a sink is set: building it costs the calling thread's
// time, and requests run on the application's threads. A line is cut at
// 10,239 characters.
//
// Threads: every operation may be called from any thread at any time; each
// builds its line in its own stack buffer. SetSink may be called at any time
// too; a line being built while it changes goes to the old or the new sink.
#pragma once

#include <string>
#include <string_view>

#include "OVTradeAPI.h"

namespace ov {

// An address text ("scheme://host:port/user:password@proxyhost:proxyport")
// with its proxy password replaced by "******": what follows the third ':'
// up to the next '@' (up to the fourth ':' when there is no '@'), when the
// text has a fourth ':'. A text without a password comes back unchanged. Every
// line that shows a registered address shows it through this.
std::string MaskAddressPassword(std::string_view address);

class CTraderLog {
public:
    CTraderLog() = delete;

    // Receives each line in place of g_ApiLog; the text lives for the call.
    using Sink = void (*)(int level, const char* line);
    // nullptr gives the lines back to g_ApiLog.
    static void SetSink(Sink sink);

    // Set-up and connection.
    static void OnFrontConnected_Log();
    static void OnFrontDisconnected_Log(int nReason);
    static void Release_Log();
    static void Init_Log();
    static void GetTradingDay_Log(const char* pszTradingDay);
    static void RegisterFront_Log(const char* pszFrontAddress);
    static void RegisterNameServer_Log(const char* pszNsAddress);
    static void RegisterSpi_Log(const OrvantisAPI::CQarelFtdcTraderSpi* pSpi);
    static void SubscribePrivateTopic_Log(int nResumeType);
    static void SubscribePublicTopic_Log(int nResumeType);
    static void LoadExtApi_Log(const void* pSpi);

    // Free text, formatted as printf does; nothing for a NULL format.
    static void Message_Log(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // Requests.
    static void ReqUserLogin_Log(const OrvantisAPI::CQarelFtdcReqUserLoginField* p, int nRequestID);
    static void ReqUserLogout_Log(const OrvantisAPI::CQarelFtdcUserLogoutField* p, int nRequestID);
    static void ReqUserPasswordUpdate_Log(const OrvantisAPI::CQarelFtdcUserPasswordUpdateField* p, int nRequestID);
    static void ReqTradingAccountPasswordUpdate_Log(const OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField* p,
                                                    int nRequestID);
    static void ReqOrderInsert_Log(const OrvantisAPI::CQarelFtdcInputOrderField* p, int nRequestID);
    static void ReqOrderAction_Log(const OrvantisAPI::CQarelFtdcInputOrderActionField* p, int nRequestID);
    static void ReqQueryMaxOrderVolume_Log(const OrvantisAPI::CQarelFtdcQueryMaxOrderVolumeField* p, int nRequestID);
    static void ReqSettlementInfoConfirm_Log(const OrvantisAPI::CQarelFtdcSettlementInfoConfirmField* p,
                                             int nRequestID);
    static void ReqQryOrder_Log(const OrvantisAPI::CQarelFtdcQryOrderField* p, int nRequestID);
    static void ReqQryTrade_Log(const OrvantisAPI::CQarelFtdcQryTradeField* p, int nRequestID);
    static void ReqQryInvestorPosition_Log(const OrvantisAPI::CQarelFtdcQryInvestorPositionField* p, int nRequestID);
    static void ReqQryTradingAccount_Log(const OrvantisAPI::CQarelFtdcQryTradingAccountField* p, int nRequestID);
    static void ReqQryInvestor_Log(const OrvantisAPI::CQarelFtdcQryInvestorField* p, int nRequestID);
    static void ReqQryTradingCode_Log(const OrvantisAPI::CQarelFtdcQryTradingCodeField* p, int nRequestID);
    static void ReqQryInstrumentMarginRate_Log(const OrvantisAPI::CQarelFtdcQryInstrumentMarginRateField* p,
                                               int nRequestID);
    static void ReqQryInstrumentCommissionRate_Log(const OrvantisAPI::CQarelFtdcQryInstrumentCommissionRateField* p,
                                                   int nRequestID);
    static void ReqQryExchange_Log(const OrvantisAPI::CQarelFtdcQryExchangeField* p, int nRequestID);
    static void ReqQryInstrument_Log(const OrvantisAPI::CQarelFtdcQryInstrumentField* p, int nRequestID);
    static void ReqQryProduct_Log(const OrvantisAPI::CQarelFtdcQryProductField* p, int nRequestID);
    static void ReqQryDepthMarketData_Log(const OrvantisAPI::CQarelFtdcQryDepthMarketDataField* p, int nRequestID);
    static void ReqQrySettlementInfo_Log(const OrvantisAPI::CQarelFtdcQrySettlementInfoField* p, int nRequestID);
    static void ReqQryInvestorPositionDetail_Log(const OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField* p,
                                                 int nRequestID);
    static void ReqQryNotice_Log(const OrvantisAPI::CQarelFtdcQryNoticeField* p, int nRequestID);
    static void ReqQrySettlementInfoConfirm_Log(const OrvantisAPI::CQarelFtdcQrySettlementInfoConfirmField* p,
                                                int nRequestID);
    static void ReqQryInvestorPositionCombineDetail_Log(
        const OrvantisAPI::CQarelFtdcQryInvestorPositionCombineDetailField* p, int nRequestID);
    static void ReqQryCFMMCTradingAccountKey_Log(const OrvantisAPI::CQarelFtdcQryCFMMCTradingAccountKeyField* p,
                                                 int nRequestID);
    static void ReqQryEWarrantOffset_Log(const OrvantisAPI::CQarelFtdcQryEWarrantOffsetField* p, int nRequestID);
    static void ReqQryTransferSerial_Log(const OrvantisAPI::CQarelFtdcQryTransferSerialField* p, int nRequestID);
    static void ReqQryAccountregister_Log(const OrvantisAPI::CQarelFtdcQryAccountregisterField* p, int nRequestID);
    static void ReqQryContractBank_Log(const OrvantisAPI::CQarelFtdcQryContractBankField* p, int nRequestID);
    static void ReqQryTradingNotice_Log(const OrvantisAPI::CQarelFtdcQryTradingNoticeField* p, int nRequestID);
    static void ReqQryBrokerTradingParams_Log(const OrvantisAPI::CQarelFtdcQryBrokerTradingParamsField* p,
                                              int nRequestID);
    static void ReqQryBrokerTradingAlgos_Log(const OrvantisAPI::CQarelFtdcQryBrokerTradingAlgosField* p,
                                             int nRequestID);
    static void ReqFromBankToFutureByFuture_Log(const OrvantisAPI::CQarelFtdcReqTransferField* p, int nRequestID);
    static void ReqFromFutureToBankByFuture_Log(const OrvantisAPI::CQarelFtdcReqTransferField* p, int nRequestID);
    static void ReqQueryBankAccountMoneyByFuture_Log(const OrvantisAPI::CQarelFtdcReqQueryAccountField* p,
                                                     int nRequestID);
    static void ReqExecOrderInsert_Log(const OrvantisAPI::CQarelFtdcInputExecOrderField* p, int nRequestID);
    static void ReqExecOrderAction_Log(const OrvantisAPI::CQarelFtdcInputExecOrderActionField* p, int nRequestID);
    static void ReqQryExchangeMarginRate_Log(const OrvantisAPI::CQarelFtdcQryExchangeMarginRateField* p,
                                             int nRequestID);
    static void ReqForQuoteInsert_Log(const OrvantisAPI::CQarelFtdcInputForQuoteField* p, int nRequestID);
    static void ReqQuoteInsert_Log(const OrvantisAPI::CQarelFtdcInputQuoteField* p, int nRequestID);
    static void ReqQuoteAction_Log(const OrvantisAPI::CQarelFtdcInputQuoteActionField* p, int nRequestID);
    static void ReqQryQuote_Log(const OrvantisAPI::CQarelFtdcQryQuoteField* p, int nRequestID);
    static void ReqQryOptionInstrCommRate_Log(const OrvantisAPI::CQarelFtdcQryOptionInstrCommRateField* p,
                                              int nRequestID);
    static void ReqQryExecOrder_Log(const OrvantisAPI::CQarelFtdcQryExecOrderField* p, int nRequestID);
    // Xtr requests. The two position queries head their lines with the bare
    // call name and "$" ("ReqQueryInvestorOpenPosition$7|...").
    static void ReqQueryInvestorOpenPosition_Log(const OrvantisAPI::COVQryInvestorOpenPositionField* p, int nRequestID);
    static void ReqQueryInvestorOpenCombinePosition_Log(const OrvantisAPI::COVQryInvestorOpenCombinePositionField* p,
                                                        int nRequestID);
    static void ReqQryCloseStrategy_Log(const OrvantisAPI::COVQryCloseStrategyField* p, int nRequestID);
    static void ReqQryCombStrategy_Log(const OrvantisAPI::COVQryCombStrategyField* p, int nRequestID);
    static void ReqQryOptionCombStrategy_Log(const OrvantisAPI::COVQryOptionCombStrategyField* p, int nRequestID);
    // The request line (its last value the count), then one
    // "ReqBulkCancelOrder_Key$<id>|..." line per key; a count above the 20
    // keys that the record holds gives the single line
    // "pBulkCancelOrder->nCount is large:$<id>|<count>|".
    static void ReqBulkCancelOrder_Log(const OrvantisAPI::COVBulkCancelOrderField* p, int nRequestID);

    // Answers. A NULL pInfo counts as success.
    static void OnRspUserLogin_Log(const OrvantisAPI::CQarelFtdcRspUserLoginField* p,
                                   const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspUserLogout_Log(const OrvantisAPI::CQarelFtdcUserLogoutField* p,
                                    const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspUserPasswordUpdate_Log(const OrvantisAPI::CQarelFtdcUserPasswordUpdateField* p,
                                            const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                            bool bIsLast);
    static void OnRspTradingAccountPasswordUpdate_Log(const OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField* p,
                                                      const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                      bool bIsLast);
    static void OnRspOrderInsert_Log(const OrvantisAPI::CQarelFtdcInputOrderField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspOrderAction_Log(const OrvantisAPI::CQarelFtdcInputOrderActionField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQueryMaxOrderVolume_Log(const OrvantisAPI::CQarelFtdcQueryMaxOrderVolumeField* p,
                                             const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                             bool bIsLast);
    static void OnRspSettlementInfoConfirm_Log(const OrvantisAPI::CQarelFtdcSettlementInfoConfirmField* p,
                                               const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                               bool bIsLast);
    static void OnRspQryOrder_Log(const OrvantisAPI::CQarelFtdcOrderField* p,
                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryTrade_Log(const OrvantisAPI::CQarelFtdcTradeField* p,
                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryInvestorPosition_Log(const OrvantisAPI::CQarelFtdcInvestorPositionField* p,
                                             const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                             bool bIsLast);
    static void OnRspQryTradingAccount_Log(const OrvantisAPI::CQarelFtdcTradingAccountField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    static void OnRspQryInvestor_Log(const OrvantisAPI::CQarelFtdcInvestorField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryTradingCode_Log(const OrvantisAPI::CQarelFtdcTradingCodeField* p,
                                        const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryInstrumentMarginRate_Log(const OrvantisAPI::CQarelFtdcInstrumentMarginRateField* p,
                                                 const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                 bool bIsLast);
    static void OnRspQryInstrumentCommissionRate_Log(const OrvantisAPI::CQarelFtdcInstrumentCommissionRateField* p,
                                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                     bool bIsLast);
    static void OnRspQryExchange_Log(const OrvantisAPI::CQarelFtdcExchangeField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryInstrument_Log(const OrvantisAPI::CQarelFtdcInstrumentField* p,
                                       const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryProduct_Log(const OrvantisAPI::CQarelFtdcProductField* p,
                                    const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryDepthMarketData_Log(const OrvantisAPI::CQarelFtdcDepthMarketDataField* p,
                                            const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                            bool bIsLast);
    static void OnRspQrySettlementInfo_Log(const OrvantisAPI::CQarelFtdcSettlementInfoField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    // Ends with a blank after the last '|'.
    static void OnRspQryInvestorPositionDetail_Log(const OrvantisAPI::CQarelFtdcInvestorPositionDetailField* p,
                                                   const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                   bool bIsLast);
    static void OnRspQryNotice_Log(const OrvantisAPI::CQarelFtdcNoticeField* p,
                                   const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQrySettlementInfoConfirm_Log(const OrvantisAPI::CQarelFtdcSettlementInfoConfirmField* p,
                                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                  bool bIsLast);
    static void OnRspQryInvestorPositionCombineDetail_Log(
        const OrvantisAPI::CQarelFtdcInvestorPositionCombineDetailField* p,
        const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryCFMMCTradingAccountKey_Log(const OrvantisAPI::CQarelFtdcCFMMCTradingAccountKeyField* p,
                                                   const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                   bool bIsLast);
    static void OnRspQryEWarrantOffset_Log(const OrvantisAPI::CQarelFtdcEWarrantOffsetField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    static void OnRspQryTransferSerial_Log(const OrvantisAPI::CQarelFtdcTransferSerialField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    // Has a blank between the last flag and the '|' after it.
    static void OnRspQryAccountregister_Log(const OrvantisAPI::CQarelFtdcAccountregisterField* p,
                                            const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                            bool bIsLast);
    static void OnRspQryContractBank_Log(const OrvantisAPI::CQarelFtdcContractBankField* p,
                                         const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                         bool bIsLast);
    static void OnRspQryTradingNotice_Log(const OrvantisAPI::CQarelFtdcTradingNoticeField* p,
                                          const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                          bool bIsLast);
    static void OnRspQryBrokerTradingParams_Log(const OrvantisAPI::CQarelFtdcBrokerTradingParamsField* p,
                                                const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                bool bIsLast);
    static void OnRspQryBrokerTradingAlgos_Log(const OrvantisAPI::CQarelFtdcBrokerTradingAlgosField* p,
                                               const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                               bool bIsLast);
    // The three bank answers write BankID and AccountID and end with a blank
    // after the last '|'.
    static void OnRspFromBankToFutureByFuture_Log(const OrvantisAPI::CQarelFtdcReqTransferField* p,
                                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                  bool bIsLast);
    static void OnRspFromFutureToBankByFuture_Log(const OrvantisAPI::CQarelFtdcReqTransferField* p,
                                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                  bool bIsLast);
    static void OnRspQueryBankAccountMoneyByFuture_Log(const OrvantisAPI::CQarelFtdcReqQueryAccountField* p,
                                                       const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                       bool bIsLast);
    static void OnRspExecOrderInsert_Log(const OrvantisAPI::CQarelFtdcInputExecOrderField* p,
                                         const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                         bool bIsLast);
    static void OnRspExecOrderAction_Log(const OrvantisAPI::CQarelFtdcInputExecOrderActionField* p,
                                         const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                         bool bIsLast);
    static void OnRspForQuoteInsert_Log(const OrvantisAPI::CQarelFtdcInputForQuoteField* p,
                                        const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQuoteInsert_Log(const OrvantisAPI::CQarelFtdcInputQuoteField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQuoteAction_Log(const OrvantisAPI::CQarelFtdcInputQuoteActionField* p,
                                     const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryExecOrder_Log(const OrvantisAPI::CQarelFtdcExecOrderField* p,
                                      const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    static void OnRspQryQuote_Log(const OrvantisAPI::CQarelFtdcQuoteField* p,
                                  const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);
    // Option answers.
    static void OnRspOVExecOrderInsert_Log(const OrvantisAPI::CQarelFtdcInputExecOrderField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    static void OnRspQryExecOrderVolume_Log(const OrvantisAPI::COVExecOrderVolumeField* p,
                                            const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                            bool bIsLast);
    // Xtr answers. The open-position answer ends with a blank after the last
    // '|'.
    static void OnRspQryInvestorOpenPosition_Log(const OrvantisAPI::CQarelFtdcInvestorPositionDetailField* p,
                                                 const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                                 bool bIsLast);
    static void OnRspQryInvestorOpenCombinePosition_Log(const OrvantisAPI::COVInvestorOpenCombinePositionField* p,
                                                        const OrvantisAPI::CQarelFtdcRspInfoField* pInfo,
                                                        int nRequestID, bool bIsLast);
    static void OnRspQryCloseStrategy_Log(const OrvantisAPI::COVCloseStrategyField* p,
                                          const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                          bool bIsLast);
    static void OnRspQryCombStrategy_Log(const OrvantisAPI::COVCombStrategyField* p,
                                         const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                         bool bIsLast);
    static void OnRspQryUserProductUrl_Log(const OrvantisAPI::COVUserProductUrlField* p,
                                           const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID,
                                           bool bIsLast);
    static void OnRspQryCrossRate_Log(const OrvantisAPI::COVCrossRateField* p,
                                      const OrvantisAPI::CQarelFtdcRspInfoField* pInfo, int nRequestID, bool bIsLast);

    // Pushes.
    static void OnRtnOrder_Log(const OrvantisAPI::CQarelFtdcOrderField* p);
    static void OnRtnTrade_Log(const OrvantisAPI::CQarelFtdcTradeField* p);
};

}  // namespace ov
