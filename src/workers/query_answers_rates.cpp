// Answers of the rate and maximum-volume queries.
#include "workers/query_answers.h"

namespace ov {

void AddRateAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
