// The queries of the trader interface on reference data, market data,
// the account and positions. Not built yet: each refuses with -1 and queues
// nothing.
#include "trading/trader_api_impl.h"

namespace ov {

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

int CTraderApiImpl::ReqQryInvestorPositionDetail(
    OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField* /*pQryInvestorPositionDetail*/, int /*nRequestID*/)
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
