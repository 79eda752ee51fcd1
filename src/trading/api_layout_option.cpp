// Build-time check of the public option extension records: an application
// compiled against these headers shares their memory layout with the library,
// so every size is pinned here and a change to a record fails the build
// instead of corrupting a call.
#include "ov_fields_option.h"

static_assert(sizeof(OrvantisAPI::COVExecOrderField) == 740, "COVExecOrderField");
static_assert(sizeof(OrvantisAPI::COVQryOVExecOrderField) == 172, "COVQryOVExecOrderField");
static_assert(sizeof(OrvantisAPI::COVQryExecOrderVolumeField) == 189, "COVQryExecOrderVolumeField");
static_assert(sizeof(OrvantisAPI::COVExecOrderVolumeField) == 208, "COVExecOrderVolumeField");
static_assert(sizeof(OrvantisAPI::COVReqOption6161Field) == 20, "COVReqOption6161Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6161Field) == 48, "COVRspOption6161Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6162Field) == 101, "COVReqOption6162Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6162Field) == 115, "COVRspOption6162Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6163Field) == 104, "COVReqOption6163Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6163Field) == 124, "COVRspOption6163Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6256Field) == 115, "COVReqOption6256Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6256Field) == 136, "COVRspOption6256Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6258Field) == 114, "COVReqOption6258Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6258Field) == 216, "COVRspOption6258Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6260Field) == 105, "COVReqOption6260Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6260Field) == 248, "COVRspOption6260Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6261Field) == 105, "COVReqOption6261Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6261Field) == 128, "COVRspOption6261Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6262Field) == 106, "COVReqOption6262Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6262Field) == 336, "COVRspOption6262Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6263Field) == 217, "COVReqOption6263Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6263Field) == 504, "COVRspOption6263Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6264Field) == 123, "COVReqOption6264Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6264Field) == 576, "COVRspOption6264Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6266Field) == 207, "COVReqOption6266Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6266Field) == 336, "COVRspOption6266Field");
static_assert(sizeof(OrvantisAPI::COVReqOption6267Field) == 124, "COVReqOption6267Field");
static_assert(sizeof(OrvantisAPI::COVRspOption6267Field) == 224, "COVRspOption6267Field");
