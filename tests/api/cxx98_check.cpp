// Compiled as C++98 with -pedantic-errors and without any system header: proves that the public headers are plain
// C++98 and self-contained, the way an application with an old or foreign compiler sees them.  Each callback
// interface is implemented once, as an application would, with a virtual destructor of its own after the slots.
#include "OVTradeAPI.h"

namespace {

class CAppTraderSpi : public OrvantisAPI::CQarelFtdcTraderSpi {
public:
    CAppTraderSpi() : m_nConnects(0), m_nLastRequestID(0) {}
    virtual ~CAppTraderSpi() {}

    virtual void OnFrontConnected() { ++m_nConnects; }
    virtual void OnRspUserLogin(OrvantisAPI::CQarelFtdcRspUserLoginField* pRspUserLogin,
                                OrvantisAPI::CQarelFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
    {
        if (pRspUserLogin != 0 && pRspInfo->ErrorID == 0 && bIsLast) {
            m_nLastRequestID = nRequestID;
        }
    }

private:
    int m_nConnects;
    int m_nLastRequestID;
};

class CAppCndSpi : public OrvantisAPI::COVCndSpi {
public:
    virtual ~CAppCndSpi() {}
};

class CAppOptionSpi : public OrvantisAPI::COVOptionSpi {
public:
    virtual ~CAppOptionSpi() {}
};

class CAppXtrSpi : public OrvantisAPI::COVXtrSpi {
public:
    virtual ~CAppXtrSpi() {}
};

}  // namespace

// Set-up as an application writes it, given an instance from the factory.
int OvCxx98SetUp(OrvantisAPI::CQarelFtdcTraderApi* pApi)
{
    static CAppTraderSpi s_traderSpi;
    static CAppCndSpi s_cndSpi;
    static CAppOptionSpi s_optionSpi;
    static CAppXtrSpi s_xtrSpi;
    char szFront[] = "tcp://127.0.0.1:17001";
    pApi->RegisterSpi(&s_traderSpi);
    pApi->RegisterFront(szFront);
    pApi->SubscribePrivateTopic(0);
    pApi->SubscribePublicTopic(0);
    OrvantisAPI::COVCndApi* pCnd =
        static_cast<OrvantisAPI::COVCndApi*>(pApi->LoadExtApi(static_cast<OrvantisAPI::COVCndSpi*>(&s_cndSpi), 0));
    pApi->LoadExtApi(static_cast<OrvantisAPI::COVOptionSpi*>(&s_optionSpi), 1);
    pApi->LoadExtApi(static_cast<OrvantisAPI::COVXtrSpi*>(&s_xtrSpi), 2);
    pApi->Init();
    OrvantisAPI::COVCndKeyField key = OrvantisAPI::COVCndKeyField();
    return pCnd != 0 ? pCnd->ReqCnd6078(&key, 1) : -1;
}
