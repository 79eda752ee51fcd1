// Build-time check of the public query filter records: an application compiled
// against these headers shares their memory layout with the library, so every
// size is pinned here and a change to a record fails the build instead of
// corrupting a call.
#include "ov_fields_query.h"

static_assert(sizeof(OrvantisAPI::CQarelFtdcQryOrderField) == 153, "CQarelFtdcQryOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTradeField) == 153, "CQarelFtdcQryTradeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInvestorPositionField) == 105, "CQarelFtdcQryInvestorPositionField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTradingAccountField) == 28, "CQarelFtdcQryTradingAccountField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInvestorField) == 24, "CQarelFtdcQryInvestorField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTradingCodeField) == 45, "CQarelFtdcQryTradingCodeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInstrumentMarginRateField) == 106,
              "CQarelFtdcQryInstrumentMarginRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInstrumentCommissionRateField) == 105,
              "CQarelFtdcQryInstrumentCommissionRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryExchangeField) == 9, "CQarelFtdcQryExchangeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryProductField) == 82, "CQarelFtdcQryProductField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInstrumentField) == 202, "CQarelFtdcQryInstrumentField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryDepthMarketDataField) == 81, "CQarelFtdcQryDepthMarketDataField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQrySettlementInfoField) == 33, "CQarelFtdcQrySettlementInfoField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInvestorPositionDetailField) == 105,
              "CQarelFtdcQryInvestorPositionDetailField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryNoticeField) == 11, "CQarelFtdcQryNoticeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQrySettlementInfoConfirmField) == 24,
              "CQarelFtdcQrySettlementInfoConfirmField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInvestorPositionCombineDetailField) == 105,
              "CQarelFtdcQryInvestorPositionCombineDetailField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryCFMMCTradingAccountKeyField) == 24,
              "CQarelFtdcQryCFMMCTradingAccountKeyField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryEWarrantOffsetField) == 114, "CQarelFtdcQryEWarrantOffsetField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryExchangeMarginRateField) == 93, "CQarelFtdcQryExchangeMarginRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryOptionInstrCommRateField) == 105,
              "CQarelFtdcQryOptionInstrCommRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryExecOrderField) == 153, "CQarelFtdcQryExecOrderField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryQuoteField) == 153, "CQarelFtdcQryQuoteField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTransferSerialField) == 32, "CQarelFtdcQryTransferSerialField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryAccountregisterField) == 37, "CQarelFtdcQryAccountregisterField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryContractBankField) == 20, "CQarelFtdcQryContractBankField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTradingNoticeField) == 24, "CQarelFtdcQryTradingNoticeField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryBrokerTradingParamsField) == 24,
              "CQarelFtdcQryBrokerTradingParamsField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryBrokerTradingAlgosField) == 101, "CQarelFtdcQryBrokerTradingAlgosField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryTransferBankField) == 9, "CQarelFtdcQryTransferBankField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryInvestorProductGroupMarginField) == 106,
              "CQarelFtdcQryInvestorProductGroupMarginField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryExchangeMarginRateAdjustField) == 93,
              "CQarelFtdcQryExchangeMarginRateAdjustField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryOptionInstrTradeCostField) == 128,
              "CQarelFtdcQryOptionInstrTradeCostField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryExchangeRateField) == 19, "CQarelFtdcQryExchangeRateField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcQryForQuoteField) == 132, "CQarelFtdcQryForQuoteField");
