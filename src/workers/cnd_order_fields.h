// The conditional orders that the gateway answers with: a 6077-kind order
// (6077, 6079, 6081 and the query 6078) and a 6073-kind order (6073, 6075
// and the query 6074). A trade answer and a query row carry the same
// values, the row one field earlier: its values begin at field 3, the
// answer's at field 4 after the "Y". Both are filled here, field k of the
// row being field k + shift of the line read.
//
// Threads: the trade-answer and query-answer threads; the records are the
// callers'.
#pragma once

#include "OVTradeAPI.h"
#include "workers/answer_frame.h"

namespace ov {

// How far a trade answer's values stand from a query row's.
inline constexpr int kTradeAnswerShift = 1;

void FillCnd6077Order(const CAnswerRow& line, int shift, OrvantisAPI::COVCnd6077OrderField& out);
void FillCnd6073Order(const CAnswerRow& line, int shift, OrvantisAPI::COVCnd6073OrderField& out);

}  // namespace ov
