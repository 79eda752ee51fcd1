// The queries of the trader interface are not built yet: each refuses with
// -1 and queues nothing.
#include "trading/trader_api_impl.h"

namespace ov {

int CTraderApiImpl::ReqQryOrder(OrvantisAPI::CQarelFtdcQryOrderField* /*pQryOrder*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTrade(OrvantisAPI::CQarelFtdcQryTradeField* /*pQryTrade*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInvestorPosition(OrvantisAPI::CQarelFtdcQryInvestorPositionField* /*pQryInvestorPosition*/,
                                           int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTradingAccount(OrvantisAPI::CQarelFtdcQryTradingAccountField* /*pQryTradingAccount*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInvestor(OrvantisAPI::CQarelFtdcQryInvestorField* /*pQryInvestor*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTradingCode(OrvantisAPI::CQarelFtdcQryTradingCodeField* /*pQryTradingCode*/,
                                      int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInstrumentMarginRate(
    OrvantisAPI::CQarelFtdcQryInstrumentMarginRateField* /*pQryInstrumentMarginRate*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInstrumentCommissionRate(
    OrvantisAPI::CQarelFtdcQryInstrumentCommissionRateField* /*pQryInstrumentCommissionRate*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryExchange(OrvantisAPI::CQarelFtdcQryExchangeField* /*pQryExchange*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryProduct(OrvantisAPI::CQarelFtdcQryProductField* /*pQryProduct*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInstrument(OrvantisAPI::CQarelFtdcQryInstrumentField* /*pQryInstrument*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryDepthMarketData(OrvantisAPI::CQarelFtdcQryDepthMarketDataField* /*pQryDepthMarketData*/,
                                          int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQrySettlementInfo(OrvantisAPI::CQarelFtdcQrySettlementInfoField* /*pQrySettlementInfo*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInvestorPositionDetail(
    OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField* /*pQryInvestorPositionDetail*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryNotice(OrvantisAPI::CQarelFtdcQryNoticeField* /*pQryNotice*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQrySettlementInfoConfirm(
    OrvantisAPI::CQarelFtdcQrySettlementInfoConfirmField* /*pQrySettlementInfoConfirm*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInvestorPositionCombineDetail(
    OrvantisAPI::CQarelFtdcQryInvestorPositionCombineDetailField* /*pQryInvestorPositionCombineDetail*/,
    int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryCFMMCTradingAccountKey(
    OrvantisAPI::CQarelFtdcQryCFMMCTradingAccountKeyField* /*pQryCFMMCTradingAccountKey*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryEWarrantOffset(OrvantisAPI::CQarelFtdcQryEWarrantOffsetField* /*pQryEWarrantOffset*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryExchangeMarginRate(
    OrvantisAPI::CQarelFtdcQryExchangeMarginRateField* /*pQryExchangeMarginRate*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryOptionInstrCommRate(
    OrvantisAPI::CQarelFtdcQryOptionInstrCommRateField* /*pQryOptionInstrCommRate*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryExecOrder(OrvantisAPI::CQarelFtdcQryExecOrderField* /*pQryExecOrder*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryQuote(OrvantisAPI::CQarelFtdcQryQuoteField* /*pQryQuote*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTransferSerial(OrvantisAPI::CQarelFtdcQryTransferSerialField* /*pQryTransferSerial*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryAccountregister(OrvantisAPI::CQarelFtdcQryAccountregisterField* /*pQryAccountregister*/,
                                          int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryContractBank(OrvantisAPI::CQarelFtdcQryContractBankField* /*pQryContractBank*/,
                                       int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTradingNotice(OrvantisAPI::CQarelFtdcQryTradingNoticeField* /*pQryTradingNotice*/,
                                        int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryBrokerTradingParams(
    OrvantisAPI::CQarelFtdcQryBrokerTradingParamsField* /*pQryBrokerTradingParams*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryBrokerTradingAlgos(
    OrvantisAPI::CQarelFtdcQryBrokerTradingAlgosField* /*pQryBrokerTradingAlgos*/, int /*nRequestID*/)
{
    return -1;
}

}  // namespace ov
