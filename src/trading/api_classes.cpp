// The special members of the four exported interface classes.  They do nothing, but the library exports them: the
// classes' implementations construct and copy through them, and defining them here puts the classes' virtual tables
// and type information into the library as well.
#include "OVTradeAPI.h"

namespace OrvantisAPI {

CQarelFtdcTraderApi::CQarelFtdcTraderApi() {}
CQarelFtdcTraderApi::CQarelFtdcTraderApi(const CQarelFtdcTraderApi&) {}
CQarelFtdcTraderApi& CQarelFtdcTraderApi::operator=(const CQarelFtdcTraderApi&)
{
    return *this;
}
CQarelFtdcTraderApi::~CQarelFtdcTraderApi() {}

COVCndApi::COVCndApi() {}
COVCndApi::COVCndApi(const COVCndApi&) {}
COVCndApi& COVCndApi::operator=(const COVCndApi&)
{
    return *this;
}
COVCndApi::~COVCndApi() {}

COVOptionApi::COVOptionApi() {}
COVOptionApi::COVOptionApi(const COVOptionApi&) {}
COVOptionApi& COVOptionApi::operator=(const COVOptionApi&)
{
    return *this;
}
COVOptionApi::~COVOptionApi() {}

COVXtrApi::COVXtrApi() {}
COVXtrApi::COVXtrApi(const COVXtrApi&) {}
COVXtrApi& COVXtrApi::operator=(const COVXtrApi&)
{
    return *this;
}
COVXtrApi::~COVXtrApi() {}

}  // namespace OrvantisAPI
