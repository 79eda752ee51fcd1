// CCndApiImpl: the conditional-order extension of one trader instance, created by the
// instance's first LoadExtApi of its kind and deleted with the instance.
// Its requests run on the application's thread and only queue messages,
// through the owner.
#pragma once

#include "OVTradeAPI.h"

namespace ov {

class CTraderApiImpl;

class CCndApiImpl final : public OrvantisAPI::COVCndApi {
public:
    explicit CCndApiImpl(CTraderApiImpl& owner) : m_owner(owner) {}
    ~CCndApiImpl() = default;
    CCndApiImpl(const CCndApiImpl&) = delete;
    CCndApiImpl& operator=(const CCndApiImpl&) = delete;

    int ReqCnd6077(OrvantisAPI::COVCndInputOrderField* pCndInputOrder, int nRequestID) override;
    int ReqCnd6078(OrvantisAPI::COVCndKeyField* pCndKey, int nRequestID) override;
    int ReqCnd6079(OrvantisAPI::COVCndInputOrderField* pCndInputOrder, int nRequestID) override;
    int ReqCnd6080(OrvantisAPI::COVCndKeyField* pCndKey, int nRequestID) override;
    int ReqCnd6081(OrvantisAPI::COVCndKeyFlagField* pCndKeyFlag, int nRequestID) override;
    int ReqCnd6083(OrvantisAPI::COVCndKeyFlagField* pCndKeyFlag, int nRequestID) override;
    int ReqCnd6073(OrvantisAPI::COVReqCnd6073Field* pReqCnd6073, int nRequestID) override;
    int ReqCnd6075(OrvantisAPI::COVReqCnd6075Field* pReqCnd6075, int nRequestID) override;
    int ReqCnd6076(OrvantisAPI::COVReqCnd6074Field* pReqCnd6074, int nRequestID) override;
    int ReqCnd6074(OrvantisAPI::COVReqCnd6074Field* pReqCnd6074, int nRequestID) override;

private:
    CTraderApiImpl& m_owner;
};

}  // namespace ov
