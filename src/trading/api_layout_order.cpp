// Build-time check of the public order, trade, exercise and quote records.
// Applications compiled against the headers share these layouts with the
// library, so each size is pinned here and a changed field fails the build
// instead of corrupting a call.
#include "ov_fields_order.h"

static_assert(sizeof(OrvantisAPI::CQarelFtdcInputOrderField) == 240, "CQarelFtdcInputOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputOrderActionField) == 200, "CQarelFtdcInputOrderActionField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcOrderField) == 808, "CQarelFtdcOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTradeField) == 376, "CQarelFtdcTradeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQueryMaxOrderVolumeField) == 112, "CQarelFtdcQueryMaxOrderVolumeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputExecOrderField) == 172, "CQarelFtdcInputExecOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputExecOrderActionField) == 184, "CQarelFtdcInputExecOrderActionField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcExecOrderField) == 656, "CQarelFtdcExecOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputForQuoteField) == 134, "CQarelFtdcInputForQuoteField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcForQuoteField) == 540, "CQarelFtdcForQuoteField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputQuoteField) == 216, "CQarelFtdcInputQuoteField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInputQuoteActionField) == 184, "CQarelFtdcInputQuoteActionField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQuoteField) == 744, "CQarelFtdcQuoteField");
