// Build-time check of the public Xtr extension records: an application
// compiled against these headers shares their memory layout with the library,
// so every size is pinned here and a change to a record fails the build
// instead of corrupting a call.
#include "ov_fields_xtr.h"

// sizeof counts padding as well as members, so this also catches a packing change that alters the
// size. A size is a multiple of the type's alignment, and an odd one such as 105 therefore means
// alignment 1: an unpacked int member would push it to 108 at least.
static_assert(sizeof(OrvantisAPI::COVQryInvestorOpenPositionField) == 105, "COVQryInvestorOpenPositionField");
static_assert(sizeof(OrvantisAPI::COVQryInvestorOpenCombinePositionField) == 105,
              "COVQryInvestorOpenCombinePositionField");
static_assert(sizeof(OrvantisAPI::COVInvestorOpenCombinePositionField) == 320, "COVInvestorOpenCombinePositionField");
static_assert(sizeof(OrvantisAPI::COVBulkCancelKeyField) == 56, "COVBulkCancelKeyField");
static_assert(sizeof(OrvantisAPI::COVBulkCancelOrderField) == 1168, "COVBulkCancelOrderField");
static_assert(sizeof(OrvantisAPI::COVQryCloseStrategyField) == 24, "COVQryCloseStrategyField");
static_assert(sizeof(OrvantisAPI::COVCloseStrategyField) == 71, "COVCloseStrategyField");
static_assert(sizeof(OrvantisAPI::COVQryCombStrategyField) == 39, "COVQryCombStrategyField");
static_assert(sizeof(OrvantisAPI::COVCombStrategyField) == 240, "COVCombStrategyField");
static_assert(sizeof(OrvantisAPI::COVQryOptionCombStrategyField) == 43, "COVQryOptionCombStrategyField");
static_assert(sizeof(OrvantisAPI::COVOptionCombStrategyField) == 128, "COVOptionCombStrategyField");
static_assert(sizeof(OrvantisAPI::COVReqXtr6093Field) == 8, "COVReqXtr6093Field");
static_assert(sizeof(OrvantisAPI::COVRspXtr6093Field) == 96, "COVRspXtr6093Field");
static_assert(sizeof(OrvantisAPI::COVReqXtr6090Field) == 44, "COVReqXtr6090Field");
// 588 is 4 * 147, a multiple of 4 but not of 8, so nothing in this record is aligned to 8 bytes. A
// member aligned that way would raise the size to 592 or more.
static_assert(sizeof(OrvantisAPI::COVTradingNoticeField) == 588, "COVTradingNoticeField");
static_assert(sizeof(OrvantisAPI::COVQryUserProductUrlField) == 35, "COVQryUserProductUrlField");
static_assert(sizeof(OrvantisAPI::COVUserProductUrlField) == 1264, "COVUserProductUrlField");
static_assert(sizeof(OrvantisAPI::COVQryCrossRateField) == 29, "COVQryCrossRateField");
static_assert(sizeof(OrvantisAPI::COVCrossRateField) == 128, "COVCrossRateField");
static_assert(sizeof(OrvantisAPI::COVReqXtr6330Field) == 164, "COVReqXtr6330Field");
static_assert(sizeof(OrvantisAPI::COVReqXtr6329Field) == 33, "COVReqXtr6329Field");
static_assert(sizeof(OrvantisAPI::COVReqXtr6331Field) == 128, "COVReqXtr6331Field");
static_assert(sizeof(OrvantisAPI::COVRspXtr6331Field) == 32, "COVRspXtr6331Field");
// Each check sees only the total. Two members that trade places within it still pass, so member
// order has to be kept by hand, because a compiled application reads by offset.
static_assert(sizeof(OrvantisAPI::COVMatchOrderField) == 332, "COVMatchOrderField");
