// Answers of the depth market data queries.
#include "workers/query_answers.h"

namespace ov {

void AddMarketAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
