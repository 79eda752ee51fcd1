// The requests of the three extension interfaces are not built yet: each
// refuses with -1 and queues nothing, which is what the interface returns
// for an operation that it does not support.
#include "trading/cnd_api_impl.h"
#include "trading/option_api_impl.h"
#include "trading/xtr_api_impl.h"

namespace ov {

int CCndApiImpl::ReqCnd6077(OrvantisAPI::COVCndInputOrderField* /*pCndInputOrder*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6078(OrvantisAPI::COVCndKeyField* /*pCndKey*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6079(OrvantisAPI::COVCndInputOrderField* /*pCndInputOrder*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6080(OrvantisAPI::COVCndKeyField* /*pCndKey*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6081(OrvantisAPI::COVCndKeyFlagField* /*pCndKeyFlag*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6083(OrvantisAPI::COVCndKeyFlagField* /*pCndKeyFlag*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6073(OrvantisAPI::COVReqCnd6073Field* /*pReqCnd6073*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6075(OrvantisAPI::COVReqCnd6075Field* /*pReqCnd6075*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6076(OrvantisAPI::COVReqCnd6074Field* /*pReqCnd6074*/, int /*nRequestID*/)
{
    return -1;
}

int CCndApiImpl::ReqCnd6074(OrvantisAPI::COVReqCnd6074Field* /*pReqCnd6074*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqQryOVExecOrder(OrvantisAPI::COVQryOVExecOrderField* /*pQryOVExecOrder*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOVExecOrderInsert(OrvantisAPI::CQarelFtdcInputExecOrderField* /*pInputExecOrder*/,
                                         int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqQryExecOrderVolume(OrvantisAPI::COVQryExecOrderVolumeField* /*pQryExecOrderVolume*/,
                                          int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6256(OrvantisAPI::COVReqOption6256Field* /*pReqOption6256*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6258(OrvantisAPI::COVReqOption6258Field* /*pReqOption6258*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6260(OrvantisAPI::COVReqOption6260Field* /*pReqOption6260*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6261(OrvantisAPI::COVReqOption6261Field* /*pReqOption6261*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6262(OrvantisAPI::COVReqOption6262Field* /*pReqOption6262*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6162(OrvantisAPI::COVReqOption6162Field* /*pReqOption6162*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6161(OrvantisAPI::COVReqOption6161Field* /*pReqOption6161*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6163(OrvantisAPI::COVReqOption6163Field* /*pReqOption6163*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6263(OrvantisAPI::COVReqOption6263Field* /*pReqOption6263*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6264(OrvantisAPI::COVReqOption6264Field* /*pReqOption6264*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6266(OrvantisAPI::COVReqOption6266Field* /*pReqOption6266*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6267(OrvantisAPI::COVReqOption6267Field* /*pReqOption6267*/, int /*nRequestID*/)
{
    return -1;
}

int COptionApiImpl::ReqOption6268(OrvantisAPI::COVCndKeyField* /*pCndKey*/, int /*nRequestID*/)
{
    return -1;
}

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
