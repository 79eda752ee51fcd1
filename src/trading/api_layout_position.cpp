// Build-time check of the public position, rate and reference-data records.
// Applications compiled against the headers share these layouts with the
// library, so each size is pinned here and a changed field fails the build
// instead of corrupting a call.
#include "ov_fields_position.h"

static_assert(sizeof(OrvantisAPI::CQarelFtdcInvestorPositionField) == 376, "CQarelFtdcInvestorPositionField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInvestorPositionDetailField) == 360,
              "CQarelFtdcInvestorPositionDetailField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInvestorPositionCombineDetailField) == 320,
              "CQarelFtdcInvestorPositionCombineDetailField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInstrumentMarginRateField) == 152, "CQarelFtdcInstrumentMarginRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInstrumentCommissionRateField) == 160,
              "CQarelFtdcInstrumentCommissionRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcOptionInstrCommRateField) == 176, "CQarelFtdcOptionInstrCommRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcExchangeMarginRateField) == 128, "CQarelFtdcExchangeMarginRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcExchangeField) == 71, "CQarelFtdcExchangeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcProductField) == 248, "CQarelFtdcProductField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInstrumentField) == 456, "CQarelFtdcInstrumentField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcDepthMarketDataField) == 464, "CQarelFtdcDepthMarketDataField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcInstrumentStatusField) == 148, "CQarelFtdcInstrumentStatusField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcEWarrantOffsetField) == 132, "CQarelFtdcEWarrantOffsetField");
