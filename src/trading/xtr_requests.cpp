// The requests of the Xtr interface are not built yet: each refuses
// with -1 and queues nothing.
#include "trading/xtr_api_impl.h"

namespace ov {

int CXtrApiImpl::ReqQueryInvestorOpenPosition(
    OrvantisAPI::COVQryInvestorOpenPositionField* /*pQryInvestorOpenPosition*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQueryInvestorOpenCombinePosition(
    OrvantisAPI::COVQryInvestorOpenCombinePositionField* /*pQryInvestorOpenCombinePosition*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqBulkCancelOrder(OrvantisAPI::COVBulkCancelOrderField* /*pBulkCancelOrder*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQryCloseStrategy(OrvantisAPI::COVQryCloseStrategyField* /*pQryCloseStrategy*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQryCombStrategy(OrvantisAPI::COVQryCombStrategyField* /*pQryCombStrategy*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQryOptionCombStrategy(OrvantisAPI::COVQryOptionCombStrategyField* /*pQryOptionCombStrategy*/,
                                          int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqXtr6093(OrvantisAPI::COVReqXtr6093Field* /*pReqXtr6093*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqXtr6090(OrvantisAPI::COVReqXtr6090Field* /*pReqXtr6090*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQryUserProductUrl(OrvantisAPI::COVQryUserProductUrlField* /*pQryUserProductUrl*/,
                                      int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqQryCrossRate(OrvantisAPI::COVQryCrossRateField* /*pQryCrossRate*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqXtr6330(OrvantisAPI::COVReqXtr6330Field* /*pReqXtr6330*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqXtr6329(OrvantisAPI::COVReqXtr6329Field* /*pReqXtr6329*/, int /*nRequestID*/)
{
    return -1;
}

int CXtrApiImpl::ReqXtr6331(OrvantisAPI::COVReqXtr6331Field* /*pReqXtr6331*/, int /*nRequestID*/)
{
    return -1;
}

}  // namespace ov
