// CTraderApiImpl: the object behind every CQarelFtdcTraderApi pointer that
// the factory hands out. It holds the instance block, the flow path, the data
// manager, the application's callback objects and the three extension
// objects, and it is what the worker threads borrow (IInstanceHost).
//
// Set-up and tear-down (slots 0..9, 70) are in trader_api_impl.cpp; the
// requests are spread over requests_*.cpp by topic. Every request runs on the
// application's thread and only queues a message.
//
// Owned by the registry through a shared reference; it ends when Release has
// removed it and the last worker that borrowed it lets it go.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "OVTradeAPI.h"
#include "datamgr/data_mgr.h"
#include "protocol/instance_info.h"
#include "protocol/msg_field.h"
#include "workers/instance_host.h"

namespace ov {

class CCndApiImpl;
class COptionApiImpl;
class CXtrApiImpl;
class CTraderQueues;

class CTraderApiImpl final : public OrvantisAPI::CQarelFtdcTraderApi, public IInstanceHost {
public:
    CTraderApiImpl(const SApiInstanceInfo& info, const char* flowPath, CTraderQueues& queues);
    ~CTraderApiImpl() override;
    CTraderApiImpl(const CTraderApiImpl&) = delete;
    CTraderApiImpl& operator=(const CTraderApiImpl&) = delete;

    // IInstanceHost
    SApiInstanceInfo& Info() override { return m_info; }
    SInstanceCallbacks& Callbacks() override { return m_callbacks; }
    CTraderDataMgr& DataMgr() override { return *m_dataMgr; }

    [[nodiscard]] const char* GetFlowPath() const { return m_flowPath.c_str(); }
    [[nodiscard]] CTraderQueues& Queues() const { return m_queues; }

    // ---- set-up and tear-down ----
    void Release() override;
    void Init() override;
    int Join() override;
    const char* GetTradingDay() override;
    void RegisterFront(char* pszFrontAddress) override;
    void RegisterNameServer(char* pszNsAddress) override;
    void RegisterPortalUserInfo(OrvantisAPI::COVPortalUserInfoField* pPortalUserInfo) override;
    void RegisterSpi(OrvantisAPI::CQarelFtdcTraderSpi* pSpi) override;
    void SubscribePrivateTopic(int nResumeType) override;
    void SubscribePublicTopic(int nResumeType) override;
    void* LoadExtApi(void* pSpi, int nKind) override;

    // ---- session, order and transfer requests ----
    int ReqUserLogin(OrvantisAPI::CQarelFtdcReqUserLoginField* pReqUserLogin, int nRequestID) override;
    int ReqUserLogout(OrvantisAPI::CQarelFtdcUserLogoutField* pUserLogout, int nRequestID) override;
    int ReqUserPasswordUpdate(OrvantisAPI::CQarelFtdcUserPasswordUpdateField* pUserPasswordUpdate,
                              int nRequestID) override;
    int ReqTradingAccountPasswordUpdate(
        OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField* pTradingAccountPasswordUpdate,
        int nRequestID) override;
    int ReqOrderInsert(OrvantisAPI::CQarelFtdcInputOrderField* pInputOrder, int nRequestID) override;
    int ReqOrderAction(OrvantisAPI::CQarelFtdcInputOrderActionField* pInputOrderAction, int nRequestID) override;
    int ReqQueryMaxOrderVolume(OrvantisAPI::CQarelFtdcQueryMaxOrderVolumeField* pQueryMaxOrderVolume,
                               int nRequestID) override;
    int ReqSettlementInfoConfirm(OrvantisAPI::CQarelFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                 int nRequestID) override;
    int ReqExecOrderInsert(OrvantisAPI::CQarelFtdcInputExecOrderField* pInputExecOrder, int nRequestID) override;
    int ReqExecOrderAction(OrvantisAPI::CQarelFtdcInputExecOrderActionField* pInputExecOrderAction,
                           int nRequestID) override;
    int ReqForQuoteInsert(OrvantisAPI::CQarelFtdcInputForQuoteField* pInputForQuote, int nRequestID) override;
    int ReqQuoteInsert(OrvantisAPI::CQarelFtdcInputQuoteField* pInputQuote, int nRequestID) override;
    int ReqQuoteAction(OrvantisAPI::CQarelFtdcInputQuoteActionField* pInputQuoteAction, int nRequestID) override;
    int ReqFromBankToFutureByFuture(OrvantisAPI::CQarelFtdcReqTransferField* pReqTransfer, int nRequestID) override;
    int ReqFromFutureToBankByFuture(OrvantisAPI::CQarelFtdcReqTransferField* pReqTransfer, int nRequestID) override;
    int ReqQueryBankAccountMoneyByFuture(OrvantisAPI::CQarelFtdcReqQueryAccountField* pReqQueryAccount,
                                         int nRequestID) override;

    // ---- queries ----
    int ReqQryOrder(OrvantisAPI::CQarelFtdcQryOrderField* pQryOrder, int nRequestID) override;
    int ReqQryTrade(OrvantisAPI::CQarelFtdcQryTradeField* pQryTrade, int nRequestID) override;
    int ReqQryInvestorPosition(OrvantisAPI::CQarelFtdcQryInvestorPositionField* pQryInvestorPosition,
                               int nRequestID) override;
    int ReqQryTradingAccount(OrvantisAPI::CQarelFtdcQryTradingAccountField* pQryTradingAccount,
                             int nRequestID) override;
    int ReqQryInvestor(OrvantisAPI::CQarelFtdcQryInvestorField* pQryInvestor, int nRequestID) override;
    int ReqQryTradingCode(OrvantisAPI::CQarelFtdcQryTradingCodeField* pQryTradingCode, int nRequestID) override;
    int ReqQryInstrumentMarginRate(OrvantisAPI::CQarelFtdcQryInstrumentMarginRateField* pQryInstrumentMarginRate,
                                   int nRequestID) override;
    int ReqQryInstrumentCommissionRate(
        OrvantisAPI::CQarelFtdcQryInstrumentCommissionRateField* pQryInstrumentCommissionRate, int nRequestID) override;
    int ReqQryExchange(OrvantisAPI::CQarelFtdcQryExchangeField* pQryExchange, int nRequestID) override;
    int ReqQryProduct(OrvantisAPI::CQarelFtdcQryProductField* pQryProduct, int nRequestID) override;
    int ReqQryInstrument(OrvantisAPI::CQarelFtdcQryInstrumentField* pQryInstrument, int nRequestID) override;
    int ReqQryDepthMarketData(OrvantisAPI::CQarelFtdcQryDepthMarketDataField* pQryDepthMarketData,
                              int nRequestID) override;
    int ReqQrySettlementInfo(OrvantisAPI::CQarelFtdcQrySettlementInfoField* pQrySettlementInfo,
                             int nRequestID) override;
    int ReqQryInvestorPositionDetail(OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField* pQryInvestorPositionDetail,
                                     int nRequestID) override;
    int ReqQryNotice(OrvantisAPI::CQarelFtdcQryNoticeField* pQryNotice, int nRequestID) override;
    int ReqQrySettlementInfoConfirm(OrvantisAPI::CQarelFtdcQrySettlementInfoConfirmField* pQrySettlementInfoConfirm,
                                    int nRequestID) override;
    int ReqQryInvestorPositionCombineDetail(
        OrvantisAPI::CQarelFtdcQryInvestorPositionCombineDetailField* pQryInvestorPositionCombineDetail,
        int nRequestID) override;
    int ReqQryCFMMCTradingAccountKey(OrvantisAPI::CQarelFtdcQryCFMMCTradingAccountKeyField* pQryCFMMCTradingAccountKey,
                                     int nRequestID) override;
    int ReqQryEWarrantOffset(OrvantisAPI::CQarelFtdcQryEWarrantOffsetField* pQryEWarrantOffset,
                             int nRequestID) override;
    int ReqQryExchangeMarginRate(OrvantisAPI::CQarelFtdcQryExchangeMarginRateField* pQryExchangeMarginRate,
                                 int nRequestID) override;
    int ReqQryOptionInstrCommRate(OrvantisAPI::CQarelFtdcQryOptionInstrCommRateField* pQryOptionInstrCommRate,
                                  int nRequestID) override;
    int ReqQryExecOrder(OrvantisAPI::CQarelFtdcQryExecOrderField* pQryExecOrder, int nRequestID) override;
    int ReqQryQuote(OrvantisAPI::CQarelFtdcQryQuoteField* pQryQuote, int nRequestID) override;
    int ReqQryTransferSerial(OrvantisAPI::CQarelFtdcQryTransferSerialField* pQryTransferSerial,
                             int nRequestID) override;
    int ReqQryAccountregister(OrvantisAPI::CQarelFtdcQryAccountregisterField* pQryAccountregister,
                              int nRequestID) override;
    int ReqQryContractBank(OrvantisAPI::CQarelFtdcQryContractBankField* pQryContractBank, int nRequestID) override;
    int ReqQryTradingNotice(OrvantisAPI::CQarelFtdcQryTradingNoticeField* pQryTradingNotice, int nRequestID) override;
    int ReqQryBrokerTradingParams(OrvantisAPI::CQarelFtdcQryBrokerTradingParamsField* pQryBrokerTradingParams,
                                  int nRequestID) override;
    int ReqQryBrokerTradingAlgos(OrvantisAPI::CQarelFtdcQryBrokerTradingAlgosField* pQryBrokerTradingAlgos,
                                 int nRequestID) override;

    // ---- not supported: each returns -1 ----
    int ReqReserved10(void* pReserved, int nRequestID) override;
    int ReqReserved16(void* pReserved, int nRequestID) override;
    int ReqReserved17(void* pReserved, int nRequestID) override;
    int ReqReserved21(void* pReserved, int nRequestID) override;
    int ReqReserved22(void* pReserved, int nRequestID) override;
    int ReqQryTransferBank(OrvantisAPI::CQarelFtdcQryTransferBankField* pQryTransferBank, int nRequestID) override;
    int ReqQryInvestorProductGroupMargin(
        OrvantisAPI::CQarelFtdcQryInvestorProductGroupMarginField* pQryInvestorProductGroupMargin,
        int nRequestID) override;
    int ReqQryExchangeMarginRateAdjust(
        OrvantisAPI::CQarelFtdcQryExchangeMarginRateAdjustField* pQryExchangeMarginRateAdjust, int nRequestID) override;
    int ReqQryOptionInstrTradeCost(OrvantisAPI::CQarelFtdcQryOptionInstrTradeCostField* pQryOptionInstrTradeCost,
                                   int nRequestID) override;
    int ReqQryExchangeRate(OrvantisAPI::CQarelFtdcQryExchangeRateField* pQryExchangeRate, int nRequestID) override;
    int ReqReserved53(void* pReserved, int nRequestID) override;
    int ReqQryForQuote(OrvantisAPI::CQarelFtdcQryForQuoteField* pQryForQuote, int nRequestID) override;
    int ReqReserved61(void* pReserved, int nRequestID) override;
    int ReqReserved62(void* pReserved, int nRequestID) override;
    int ReqReserved66(void* pReserved, int nRequestID) override;

    // The common end of a request: pushes the message onto its queue within
    // 3 s; 0 when queued, 1 when the queue stayed full.
    int Queue(int queue, const SOVFMsgField& msg);
    // A message record started for this instance: FuncNo, RequestID, IsLast,
    // a copy of the request record and the success error block.
    template <typename Record>
    SOVFMsgField NewMessage(int funcNo, int requestId, bool isLast, const Record* record) const
    {
        static_assert(sizeof(Record) <= sizeof(SOVFMsgField::ReqData));
        SOVFMsgField msg = NewMessage(funcNo, requestId, isLast);
        if (record != nullptr) {
            std::memcpy(msg.ReqData, record, sizeof(Record));
        }
        return msg;
    }
    [[nodiscard]] SOVFMsgField NewMessage(int funcNo, int requestId, bool isLast) const;

private:
    SApiInstanceInfo m_info;
    std::string m_flowPath;
    CTraderQueues& m_queues;
    SInstanceCallbacks m_callbacks;
    std::unique_ptr<CTraderDataMgr> m_dataMgr;
    std::unique_ptr<CCndApiImpl> m_cndApi;
    std::unique_ptr<COptionApiImpl> m_optionApi;
    std::unique_ptr<CXtrApiImpl> m_xtrApi;
};

}  // namespace ov
