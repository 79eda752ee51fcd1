// Build-time check of the public bank and transfer records.
// Applications compiled against the headers share these layouts with the
// library, so each size is pinned here and a changed field fails the build
// instead of corrupting a call.
#include "ov_fields_bank.h"

static_assert(sizeof(OrvantisAPI::CQarelFtdcAccountregisterField) == 248, "CQarelFtdcAccountregisterField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcContractBankField) == 121, "CQarelFtdcContractBankField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTransferBankField) == 116, "CQarelFtdcTransferBankField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcTransferSerialField) == 584, "CQarelFtdcTransferSerialField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcReqTransferField) == 704, "CQarelFtdcReqTransferField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcReqQueryAccountField) == 524, "CQarelFtdcReqQueryAccountField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcRtnTransferField) == 960, "CQarelFtdcRtnTransferField");
static_assert(sizeof(OrvantisAPI::CQarelFtdcRtnQueryAccountField) == 808, "CQarelFtdcRtnQueryAccountField");
