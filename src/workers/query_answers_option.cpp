// Answers of the option interface's queries.
#include "workers/query_answers.h"

namespace ov {

void AddOptionAnswers(CAnswerTable& /*table*/) {}

}  // namespace ov
