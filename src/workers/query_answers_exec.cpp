// Answers of the option exercise-order and order-type queries.
#include "workers/query_answers.h"

namespace ov {

void AddExecOrderAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
