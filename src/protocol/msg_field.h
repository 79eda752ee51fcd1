// SOVFMsgField: the one message record that every queue of the library
// carries and every flow file stores byte for byte, so its layout is a file
// format: 3,496 bytes, little-endian, fixed offsets (pinned below).
//
// A producer starts from an all-zero record (SOVFMsgField{}) and sets what it
// needs. ETraderQueue names the seven queues of the library's registry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ov_fields_session.h"
#include "protocol/func_no.h"

namespace ov {

struct SOVFMsgField {
    int32_t InstanceNo;  // owning interface instance; 0 when none is known
    int32_t FuncNo;      // function number, answer key or push code; 0 = connect
    int32_t RequestID;   // application's request ID, or the Source of a return
    uint8_t IsLast;      // 1 on the last row of an answer and on single answers
    char Text[2049];     // command line out, or answer row / push line in
    uint8_t Padding[2];
    uint8_t ReqData[1168];                        // copy of the caller's request record, zero behind it
    OrvantisAPI::CQarelFtdcRspInfoField RspInfo;  // error block
    // On a query of the application's, its line's late fields (LateField
    // bits, protocol/line_writer.h); on a fill on its way to the fetch of
    // its order and back, the re-query mark.
    int32_t Reserved;
};

static_assert(sizeof(SOVFMsgField) == 3496);
static_assert(offsetof(SOVFMsgField, FuncNo) == 4);
static_assert(offsetof(SOVFMsgField, RequestID) == 8);
static_assert(offsetof(SOVFMsgField, IsLast) == 12);
static_assert(offsetof(SOVFMsgField, Text) == 13);
static_assert(offsetof(SOVFMsgField, ReqData) == 2064);
static_assert(offsetof(SOVFMsgField, RspInfo) == 3232);
static_assert(offsetof(SOVFMsgField, Reserved) == 3492);

enum ETraderQueue : int {
    TQ_CONN_REQ = 0,   // connect and reconnect messages
    TQ_TRADE_REQ = 1,  // trade-type requests
    TQ_TRADE_RSP = 2,  // answers of trade requests, local error answers
    TQ_QRY_REQ = 3,    // query requests
    TQ_QRY_RSP = 4,    // query answer rows
    TQ_RTN = 5,        // pushes: live, built by the library, replayed
    TQ_FLOW = 6,       // records to append to the flow file
    TQ_COUNT = 7
};

}  // namespace ov
