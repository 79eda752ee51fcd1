// The requests of the conditional-order interface are not built yet: each refuses
// with -1 and queues nothing.
#include "trading/cnd_api_impl.h"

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

}  // namespace ov
