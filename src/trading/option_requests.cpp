// The requests of the option interface are not built yet: each refuses
// with -1 and queues nothing.
#include "trading/option_api_impl.h"

namespace ov {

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

}  // namespace ov
