// Build-time check of the public session, account and notice records.
// Applications compiled against the headers share these layouts with the
// library, so each size is pinned here and a changed field fails the build
// instead of corrupting a call.
#include "ov_fields_session.h"

static_assert(sizeof(OrvantisAPI::CQarelFtdcRspInfoField) == 260, "CQarelFtdcRspInfoField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcReqUserLoginField) == 188, "CQarelFtdcReqUserLoginField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcRspUserLoginField) == 156, "CQarelFtdcRspUserLoginField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcUserLogoutField) == 27, "CQarelFtdcUserLogoutField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcUserPasswordUpdateField) == 109, "CQarelFtdcUserPasswordUpdateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTradingAccountPasswordUpdateField) == 106,
              "CQarelFtdcTradingAccountPasswordUpdateField");
static_assert(sizeof(OrvantisAPI::COVPortalUserInfoField) == 28, "COVPortalUserInfoField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcSettlementInfoConfirmField) == 42, "CQarelFtdcSettlementInfoConfirmField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcSettlementInfoField) == 548, "CQarelFtdcSettlementInfoField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTradingAccountField) == 376, "CQarelFtdcTradingAccountField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInvestorField) == 396, "CQarelFtdcInvestorField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTradingCodeField) == 52, "CQarelFtdcTradingCodeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcBrokerTradingParamsField) == 32, "CQarelFtdcBrokerTradingParamsField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcBrokerTradingAlgosField) == 104, "CQarelFtdcBrokerTradingAlgosField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcCFMMCTradingAccountKeyField) == 64,
              "CQarelFtdcCFMMCTradingAccountKeyField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcNoticeField) == 514, "CQarelFtdcNoticeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTradingNoticeField) == 564, "CQarelFtdcTradingNoticeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcRtnTradingNoticeField) == 540, "CQarelFtdcRtnTradingNoticeField");
