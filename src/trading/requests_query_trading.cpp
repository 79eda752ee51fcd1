// The queries of the trader interface on orders, trades, rates, the bank
// and notices. Not built yet: each refuses with -1 and queues nothing.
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

int CTraderApiImpl::ReqQrySettlementInfo(OrvantisAPI::CQarelFtdcQrySettlementInfoField* /*pQrySettlementInfo*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryNotice(OrvantisAPI::CQarelFtdcQryNoticeField* /*pQryNotice*/, int /*nRequestID*/)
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

}  // namespace ov
