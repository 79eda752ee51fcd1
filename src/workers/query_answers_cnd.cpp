// Answers of the conditional-order interface's queries.
#include "workers/query_answers.h"

namespace ov {

void AddCndAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
