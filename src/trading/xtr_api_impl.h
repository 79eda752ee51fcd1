// CXtrApiImpl: the Xtr extension of one trader instance, created by the
// instance's first LoadExtApi of its kind and deleted with the instance.
// Its requests run on the application's thread and only queue messages,
// through the owner.
#pragma once

#include "OVTradeAPI.h"

namespace ov {

class CTraderApiImpl;

class CXtrApiImpl final : public OrvantisAPI::COVXtrApi {
public:
    explicit CXtrApiImpl(CTraderApiImpl& owner) : m_owner(owner) {}
    ~CXtrApiImpl() = default;
    CXtrApiImpl(const CXtrApiImpl&) = delete;
    CXtrApiImpl& operator=(const CXtrApiImpl&) = delete;

    int ReqQueryInvestorOpenPosition(OrvantisAPI::COVQryInvestorOpenPositionField* pQryInvestorOpenPosition,
                                     int nRequestID) override;
    int ReqQueryInvestorOpenCombinePosition(
        OrvantisAPI::COVQryInvestorOpenCombinePositionField* pQryInvestorOpenCombinePosition, int nRequestID) override;
    int ReqBulkCancelOrder(OrvantisAPI::COVBulkCancelOrderField* pBulkCancelOrder, int nRequestID) override;
    int ReqQryCloseStrategy(OrvantisAPI::COVQryCloseStrategyField* pQryCloseStrategy, int nRequestID) override;
    int ReqQryCombStrategy(OrvantisAPI::COVQryCombStrategyField* pQryCombStrategy, int nRequestID) override;
    int ReqQryOptionCombStrategy(OrvantisAPI::COVQryOptionCombStrategyField* pQryOptionCombStrategy,
                                 int nRequestID) override;
    int ReqXtr6093(OrvantisAPI::COVReqXtr6093Field* pReqXtr6093, int nRequestID) override;
    int ReqXtr6090(OrvantisAPI::COVReqXtr6090Field* pReqXtr6090, int nRequestID) override;
    int ReqQryUserProductUrl(OrvantisAPI::COVQryUserProductUrlField* pQryUserProductUrl, int nRequestID) override;
    int ReqQryCrossRate(OrvantisAPI::COVQryCrossRateField* pQryCrossRate, int nRequestID) override;
    int ReqXtr6330(OrvantisAPI::COVReqXtr6330Field* pReqXtr6330, int nRequestID) override;
    int ReqXtr6329(OrvantisAPI::COVReqXtr6329Field* pReqXtr6329, int nRequestID) override;
    int ReqXtr6331(OrvantisAPI::COVReqXtr6331Field* pReqXtr6331, int nRequestID) override;

private:
    CTraderApiImpl& m_owner;
};

}  // namespace ov
