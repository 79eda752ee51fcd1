// Build-time check of the public conditional-order extension records: an
// application compiled against these headers shares their memory layout with
// the library, so every size is pinned here and a change to a record fails the
// build instead of corrupting a call.
#include "ov_fields_cnd.h"

static_assert(sizeof(OrvantisAPI::COVCndInputOrderField) == 192, "COVCndInputOrderField");
static_assert(sizeof(OrvantisAPI::COVCndKeyField) == 28, "COVCndKeyField");
static_assert(sizeof(OrvantisAPI::COVCndKeyFlagField) == 32, "COVCndKeyFlagField");
static_assert(sizeof(OrvantisAPI::COVReqCnd6073Field) == 120, "COVReqCnd6073Field");
static_assert(sizeof(OrvantisAPI::COVReqCnd6075Field) == 88, "COVReqCnd6075Field");
static_assert(sizeof(OrvantisAPI::COVReqCnd6074Field) == 124, "COVReqCnd6074Field");
static_assert(sizeof(OrvantisAPI::COVCnd6077OrderField) == 648, "COVCnd6077OrderField");
static_assert(sizeof(OrvantisAPI::COVCnd6073OrderField) == 376, "COVCnd6073OrderField");
static_assert(sizeof(OrvantisAPI::COVCndNoticeField) == 212, "COVCndNoticeField");
static_assert(sizeof(OrvantisAPI::COVCndOrderNoticeField) == 464, "COVCndOrderNoticeField");
static_assert(sizeof(OrvantisAPI::COVCndZSZYNoticeField) == 512, "COVCndZSZYNoticeField");
