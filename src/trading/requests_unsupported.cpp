// The request slots that the trader interface does not support: they queue
// nothing, write no call-log line and return -1.
#include "trading/trader_api_impl.h"

namespace ov {

int CTraderApiImpl::ReqReserved10(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved16(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved17(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved21(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved22(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryTransferBank(OrvantisAPI::CQarelFtdcQryTransferBankField* /*pQryTransferBank*/,
                                       int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryInvestorProductGroupMargin(
    OrvantisAPI::CQarelFtdcQryInvestorProductGroupMarginField* /*pQryInvestorProductGroupMargin*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryExchangeMarginRateAdjust(
    OrvantisAPI::CQarelFtdcQryExchangeMarginRateAdjustField* /*pQryExchangeMarginRateAdjust*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryOptionInstrTradeCost(
    OrvantisAPI::CQarelFtdcQryOptionInstrTradeCostField* /*pQryOptionInstrTradeCost*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryExchangeRate(OrvantisAPI::CQarelFtdcQryExchangeRateField* /*pQryExchangeRate*/,
                                       int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved53(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqQryForQuote(OrvantisAPI::CQarelFtdcQryForQuoteField* /*pQryForQuote*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved61(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved62(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

int CTraderApiImpl::ReqReserved66(void* /*pReserved*/, int /*nRequestID*/)
{
    return -1;
}

}  // namespace ov
