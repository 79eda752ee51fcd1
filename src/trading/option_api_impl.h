// COptionApiImpl: the option extension of one trader instance, created by the
// instance's first LoadExtApi of its kind and deleted with the instance.
// Its requests run on the application's thread and only queue messages,
// through the owner.
#pragma once

#include "OVTradeAPI.h"

namespace ov {

// The forward declaration is enough because the class only holds a reference. Sources that use the
// owner's members need its full type, which option_requests.cpp gets through request_context.h.
class CTraderApiImpl;

// The object has no state besides its owner, so nothing carries over from one request to the next
// here. What a request needs from the login or the tables is read again on each call.
class COptionApiImpl final : public OrvantisAPI::COVOptionApi {
public:
    explicit COptionApiImpl(CTraderApiImpl& owner) : m_owner(owner) {}
    ~COptionApiImpl() = default;
    // A copy would be a second extension bound to the same owner, outside the single one that the
    // instance creates and deletes.
    COptionApiImpl(const COptionApiImpl&) = delete;
    COptionApiImpl& operator=(const COptionApiImpl&) = delete;

    int ReqQryOVExecOrder(OrvantisAPI::COVQryOVExecOrderField* pQryOVExecOrder, int nRequestID) override;
    int ReqOVExecOrderInsert(OrvantisAPI::CQarelFtdcInputExecOrderField* pInputExecOrder, int nRequestID) override;
    int ReqQryExecOrderVolume(OrvantisAPI::COVQryExecOrderVolumeField* pQryExecOrderVolume, int nRequestID) override;
    int ReqOption6256(OrvantisAPI::COVReqOption6256Field* pReqOption6256, int nRequestID) override;
    int ReqOption6258(OrvantisAPI::COVReqOption6258Field* pReqOption6258, int nRequestID) override;
    int ReqOption6260(OrvantisAPI::COVReqOption6260Field* pReqOption6260, int nRequestID) override;
    int ReqOption6261(OrvantisAPI::COVReqOption6261Field* pReqOption6261, int nRequestID) override;
    int ReqOption6262(OrvantisAPI::COVReqOption6262Field* pReqOption6262, int nRequestID) override;
    int ReqOption6162(OrvantisAPI::COVReqOption6162Field* pReqOption6162, int nRequestID) override;
    int ReqOption6161(OrvantisAPI::COVReqOption6161Field* pReqOption6161, int nRequestID) override;
    int ReqOption6163(OrvantisAPI::COVReqOption6163Field* pReqOption6163, int nRequestID) override;
    int ReqOption6263(OrvantisAPI::COVReqOption6263Field* pReqOption6263, int nRequestID) override;
    int ReqOption6264(OrvantisAPI::COVReqOption6264Field* pReqOption6264, int nRequestID) override;
    int ReqOption6266(OrvantisAPI::COVReqOption6266Field* pReqOption6266, int nRequestID) override;
    int ReqOption6267(OrvantisAPI::COVReqOption6267Field* pReqOption6267, int nRequestID) override;
    // Takes the key record that the conditional-order requests also use. Like the exercise, it
    // goes to the trade queue rather than the query queue.
    int ReqOption6268(OrvantisAPI::COVCndKeyField* pCndKey, int nRequestID) override;

private:
    // Being a reference, it is bound once and cannot be changed, so the owner has to outlive this
    // object.
    CTraderApiImpl& m_owner;
};

}  // namespace ov
